# Translations: gettext catalogs for the window, the command line, the desktop
# entry and the AppStream metadata.
#   tallyhash-pot        extracts po/tallyhash.pot from the sources (committed)
#   tallyhash-po-update  merges every po/<lang>.po with the template
#   translations (ALL)   compiles each po/<lang>.po into
#                        <build>/locale/<lang>/LC_MESSAGES/tallyhash.mo, where
#                        the programs of a build folder find it, and makes the
#                        translated desktop entry and metainfo
# A bad format in a catalog fails the build (msgfmt -c --check-format).
find_program(TALLYHASH_XGETTEXT xgettext)
find_program(TALLYHASH_MSGFMT msgfmt)
find_program(TALLYHASH_MSGMERGE msgmerge)

set(TALLYHASH_PO_DIR ${PROJECT_SOURCE_DIR}/po)
set(TALLYHASH_POT ${TALLYHASH_PO_DIR}/tallyhash.pot)
set(TALLYHASH_LOCALE_DIR ${PROJECT_BINARY_DIR}/locale)
file(GLOB TALLYHASH_PO_FILES CONFIGURE_DEPENDS ${TALLYHASH_PO_DIR}/*.po)
set(TALLYHASH_LANGUAGES)
foreach(po IN LISTS TALLYHASH_PO_FILES)
  get_filename_component(lang ${po} NAME_WE)
  list(APPEND TALLYHASH_LANGUAGES ${lang})
endforeach()

# The desktop entries (the menu's, Dolphin's and Nemo's) and the metainfo,
# translated (as they are with no catalog).
file(GLOB TALLYHASH_NEMO_ACTIONS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/*.nemo_action.in)
set(TALLYHASH_DESKTOP_TEMPLATES ${PROJECT_SOURCE_DIR}/packaging/org.tallyhash.tallyhash.desktop.in
                                ${PROJECT_SOURCE_DIR}/packaging/org.tallyhash.tallyhash.servicemenu.desktop.in
                                ${TALLYHASH_NEMO_ACTIONS})
set(TALLYHASH_METAINFO ${PROJECT_SOURCE_DIR}/packaging/org.tallyhash.tallyhash.metainfo.xml)
set(TALLYHASH_TRANSLATED_DIR ${PROJECT_BINARY_DIR}/packaging/translated)

if(NOT TALLYHASH_MSGFMT)
  if(TALLYHASH_PO_FILES)
    message(FATAL_ERROR "msgfmt (gettext) is needed to build the catalogs in po/")
  endif()
  file(COPY ${TALLYHASH_DESKTOP_TEMPLATES} ${TALLYHASH_METAINFO} DESTINATION ${TALLYHASH_TRANSLATED_DIR})
  return()
endif()

if(TALLYHASH_XGETTEXT)
  add_custom_target(tallyhash-pot
    COMMAND ${CMAKE_COMMAND} -DXGETTEXT=${TALLYHASH_XGETTEXT} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DPOT=${TALLYHASH_POT} -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/MakePot.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Extracting po/tallyhash.pot"
    VERBATIM)
endif()
if(TALLYHASH_MSGMERGE)
  set(merges)
  foreach(po IN LISTS TALLYHASH_PO_FILES)
    list(APPEND merges COMMAND ${TALLYHASH_MSGMERGE} --quiet --update --backup=none ${po} ${TALLYHASH_POT})
  endforeach()
  add_custom_target(tallyhash-po-update ${merges} COMMENT "Merging po/*.po with po/tallyhash.pot" VERBATIM)
endif()

set(TALLYHASH_MO_FILES)
foreach(lang IN LISTS TALLYHASH_LANGUAGES)
  set(mo ${TALLYHASH_LOCALE_DIR}/${lang}/LC_MESSAGES/tallyhash.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TALLYHASH_LOCALE_DIR}/${lang}/LC_MESSAGES
    COMMAND ${TALLYHASH_MSGFMT} -c --check-format -o ${mo} ${TALLYHASH_PO_DIR}/${lang}.po
    DEPENDS ${TALLYHASH_PO_DIR}/${lang}.po
    COMMENT "Compiling the ${lang} catalog"
    VERBATIM)
  list(APPEND TALLYHASH_MO_FILES ${mo})
endforeach()

# msgfmt --desktop and --xml read the languages from a LINGUAS file beside
# the catalogs: the build folder gets one, from the po/*.po there are.
set(linguas_dir ${PROJECT_BINARY_DIR}/po)
string(REPLACE ";" "\n" linguas "${TALLYHASH_LANGUAGES}")
file(GENERATE OUTPUT ${linguas_dir}/LINGUAS CONTENT "${linguas}\n")
set(translated_files)
foreach(template IN LISTS TALLYHASH_DESKTOP_TEMPLATES TALLYHASH_METAINFO)
  get_filename_component(name ${template} NAME)
  set(out ${TALLYHASH_TRANSLATED_DIR}/${name})
  if(name MATCHES "\\.xml$")
    set(kind --xml)
  else()
    set(kind --desktop)
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TALLYHASH_TRANSLATED_DIR}
    COMMAND ${CMAKE_COMMAND} -DMSGFMT=${TALLYHASH_MSGFMT} -DKIND=${kind} -DTEMPLATE=${template} -DOUT=${out}
            -DPO_DIR=${TALLYHASH_PO_DIR} -DWORK_DIR=${linguas_dir} "-DLANGUAGES=${TALLYHASH_LANGUAGES}"
            -P ${PROJECT_SOURCE_DIR}/cmake/TranslateFile.cmake
    DEPENDS ${template} ${TALLYHASH_PO_FILES} ${PROJECT_SOURCE_DIR}/cmake/TranslateFile.cmake
    COMMENT "Translating ${name}"
    VERBATIM)
  list(APPEND translated_files ${out})
endforeach()
add_custom_target(translations ALL DEPENDS ${TALLYHASH_MO_FILES} ${translated_files})
