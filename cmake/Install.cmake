# Install layout (bin/, share/tallyhash/images, the desktop entry, icons,
# AppStream metadata, the manual) and the Debian package built with CPack.
include(GNUInstallDirs)

if(WIN32)
  # The resource script pulls in the icon and the manifest: rebuild it when they change.
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/app/tallyhash.rc APPEND PROPERTY OBJECT_DEPENDS
               ${PROJECT_SOURCE_DIR}/app/tallyhash.ico ${PROJECT_SOURCE_DIR}/app/tallyhash.manifest)
  if(MSVC)
    # The manifest comes from the resource script; a linker-made one would clash.
    target_link_options(tallyhash PRIVATE /MANIFEST:NO)
  endif()
endif()

set(TALLYHASH_APP_ID org.tallyhash.tallyhash)
set(TALLYHASH_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tallyhash)

install(TARGETS tallyhash tallyhash-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The program reads images/ relative to its working folder, which the desktop
# entry sets to the installed share/tallyhash.
file(GLOB TALLYHASH_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/images/*.png)
install(FILES ${TALLYHASH_PICTURES} DESTINATION ${TALLYHASH_DATA_DIR}/images)

# Freedesktop integration: hicolor icons, AppStream metadata, desktop entry.
set(TALLYHASH_FREEDESKTOP OFF)
if(UNIX AND NOT APPLE)
  set(TALLYHASH_FREEDESKTOP ON)
endif()

# The application icon at every size drawn, named tallyhash-<size>.png.
if(TALLYHASH_FREEDESKTOP)
  file(GLOB TALLYHASH_ICON_SIZES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/images/icon/tallyhash-*.png)
  foreach(png IN LISTS TALLYHASH_ICON_SIZES)
    string(REGEX REPLACE ".*tallyhash-([0-9]+)\\.png$" "\\1" size "${png}")
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tallyhash.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/images/icon/tallyhash.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  install(FILES ${TALLYHASH_TRANSLATED_DIR}/${TALLYHASH_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The catalogs: in share/locale, or on Windows in locale/ beside the programs,
# where they look for them.
if(TALLYHASH_FREEDESKTOP)
  set(TALLYHASH_LOCALE_DESTINATION ${CMAKE_INSTALL_DATADIR}/locale)
else()
  set(TALLYHASH_LOCALE_DESTINATION ${CMAKE_INSTALL_BINDIR}/locale)
endif()
foreach(lang IN LISTS TALLYHASH_LANGUAGES)
  install(FILES ${TALLYHASH_LOCALE_DIR}/${lang}/LC_MESSAGES/tallyhash.mo
          DESTINATION ${TALLYHASH_LOCALE_DESTINATION}/${lang}/LC_MESSAGES)
endforeach()

# The manual, as Markdown and as one HTML page made at build time.
find_program(TALLYHASH_CMARK cmark-gfm)
set(TALLYHASH_MANUAL_HTML ${PROJECT_BINARY_DIR}/docs/manual.html)
if(TALLYHASH_CMARK)
  add_custom_command(
    OUTPUT ${TALLYHASH_MANUAL_HTML}
    COMMAND ${CMAKE_COMMAND} -DCMARK=${TALLYHASH_CMARK} -DMANUAL=${PROJECT_SOURCE_DIR}/docs/manual.md
            -DOUT=${TALLYHASH_MANUAL_HTML} -P ${PROJECT_SOURCE_DIR}/docs/render-manual.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/manual.md ${PROJECT_SOURCE_DIR}/docs/render-manual.cmake
    COMMENT "Rendering the manual as HTML"
    VERBATIM)
  add_custom_target(manual ALL DEPENDS ${TALLYHASH_MANUAL_HTML})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.md ${TALLYHASH_MANUAL_HTML}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  message(WARNING "cmark-gfm not found: the manual is installed as Markdown only")
  install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The command line's manual page, where manual pages are read.
if(UNIX)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/tallyhash-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The desktop entry and the "docs" link depend on the prefix, which is only
# known at install time (cmake --install --prefix, or CPack's /usr).
if(TALLYHASH_FREEDESKTOP)
  file(RELATIVE_PATH TALLYHASH_DOCS_LINK /${TALLYHASH_DATA_DIR} /${CMAKE_INSTALL_DOCDIR})
  install(CODE "
    set(TALLYHASH_DATA_PATH \"\${CMAKE_INSTALL_PREFIX}/${TALLYHASH_DATA_DIR}\")
    if(IS_ABSOLUTE \"${TALLYHASH_DATA_DIR}\")
      set(TALLYHASH_DATA_PATH \"${TALLYHASH_DATA_DIR}\")
    endif()
    configure_file(\"${TALLYHASH_TRANSLATED_DIR}/${TALLYHASH_APP_ID}.desktop.in\"
                   \"${PROJECT_BINARY_DIR}/packaging/${TALLYHASH_APP_ID}.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
         TYPE FILE FILES \"${PROJECT_BINARY_DIR}/packaging/${TALLYHASH_APP_ID}.desktop\")
    # The file managers' context menus: Dolphin's service menu and Nemo's actions.
    configure_file(\"${TALLYHASH_TRANSLATED_DIR}/${TALLYHASH_APP_ID}.servicemenu.desktop.in\"
                   \"${PROJECT_BINARY_DIR}/packaging/${TALLYHASH_APP_ID}.servicemenu.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/kio/servicemenus\"
         TYPE FILE FILES \"${PROJECT_BINARY_DIR}/packaging/${TALLYHASH_APP_ID}.servicemenu.desktop\")
    foreach(mode hash verify shred)
      configure_file(\"${TALLYHASH_TRANSLATED_DIR}/tallyhash-\${mode}.nemo_action.in\"
                     \"${PROJECT_BINARY_DIR}/packaging/tallyhash-\${mode}.nemo_action\" @ONLY)
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/nemo/actions\"
           TYPE FILE FILES \"${PROJECT_BINARY_DIR}/packaging/tallyhash-\${mode}.nemo_action\")
    endforeach()
    # The Instructions box sends the user to a \"docs\" folder beside the pictures.
    set(link \"\$ENV{DESTDIR}\${TALLYHASH_DATA_PATH}/docs\")
    message(STATUS \"Installing: \${link} -> ${TALLYHASH_DOCS_LINK}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${TALLYHASH_DOCS_LINK}\" \"\${link}\" SYMBOLIC)
  ")
else()
  # No symbolic links to count on: the "docs" folder holds a copy of the manual.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.md DESTINATION ${TALLYHASH_DATA_DIR}/docs)
  if(TALLYHASH_CMARK)
    install(FILES ${TALLYHASH_MANUAL_HTML} DESTINATION ${TALLYHASH_DATA_DIR}/docs)
  endif()
endif()

# Debian package: cpack -G DEB in the build folder. Packaging needs only the
# programs and the manual, so it does not wait for (or fail with) every test
# binary of the tree; build tallyhash, tallyhash-cli and manual before
# packaging or installing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
if(NOT TALLYHASH_FREEDESKTOP)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyhash)
set(CPACK_PACKAGE_VENDOR "Tallyhash developers")
set(CPACK_PACKAGE_CONTACT "Tallyhash developers <maintainers@tallyhash.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Compute and verify digests of files and text, and shred files")
set(CPACK_PACKAGE_DESCRIPTION
    "Tallyhash computes the digest of files and text with 22 algorithms
(ADLER32, CRC32, MD5, RIPEMD-160, RIPEMD-256, SHA-1, the SHA-2 and SHA-3
families, TIGER, WHIRLPOOL, BLAKE2, BLAKE3, XXH3 and XXH128), verifies files against a digest you type or paste,
trades digests with the clipboard and shreds files. The tallyhash-cli
command does the same from scripts and servers without a display, in
the conventions of the sha256sum family.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps turns the linked libraries (the toolkit's GTK 3 build,
# Crypto++, the C++ runtime) into versioned dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# librnp is loaded when a signature is checked, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "librnp0")
# The icons live in the hicolor theme; GTK needs its index to find them.
# The toolkit's own catalogs translate its stock buttons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, wx3.2-i18n")
include(CPack)
