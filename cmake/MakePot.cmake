# Writes POT: every marked text of the sources (_(), wxTRANSLATE, wxPLURAL,
# wxGETTEXT_IN_CONTEXT), then the desktop entries' and the
# metainfo's names and comments. Paths relative to SOURCE_DIR, so that each
# entry names where it is used.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/ui/*.cpp ${SOURCE_DIR}/ui/*.h
     ${SOURCE_DIR}/cli/*.cpp ${SOURCE_DIR}/cli/*.h ${SOURCE_DIR}/digest/*.cpp ${SOURCE_DIR}/digest/*.h
     ${SOURCE_DIR}/worker/*.cpp ${SOURCE_DIR}/worker/*.h)
list(SORT sources)
set(common --from-code=UTF-8 --add-comments=TRANSLATORS: --package-name=tallyhash --package-version=${VERSION}
           --msgid-bugs-address=maintainers@tallyhash.invalid --output=${POT}.new)
execute_process(
  COMMAND ${XGETTEXT} ${common} --language=C++ --keyword=_ --keyword=wxTRANSLATE --keyword=wxPLURAL:1,2
          --keyword=wxGETTEXT_IN_CONTEXT:1c,2 --keyword=wxGETTEXT_IN_CONTEXT_PLURAL:1c,2,3
          ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "xgettext failed on the sources")
endif()
# The sources are UTF-8; said so, the joins below need not guess.
file(READ ${POT}.new text)
string(REPLACE "charset=CHARSET" "charset=UTF-8" text "${text}")
file(WRITE ${POT}.new "${text}")
file(GLOB nemo_actions RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/packaging/*.nemo_action.in)
list(SORT nemo_actions)
foreach(desktop packaging/org.tallyhash.tallyhash.desktop.in packaging/org.tallyhash.tallyhash.servicemenu.desktop.in
                ${nemo_actions})
  execute_process(COMMAND ${XGETTEXT} ${common} --join-existing --language=Desktop ${desktop}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "xgettext failed on ${desktop}")
  endif()
endforeach()
execute_process(COMMAND ${XGETTEXT} ${common} --join-existing packaging/org.tallyhash.tallyhash.metainfo.xml
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "xgettext failed on the metainfo")
endif()

# Only its date changed: the committed template stays as it is.
set(old "")
set(new "")
if(EXISTS ${POT})
  file(STRINGS ${POT} old REGEX "^[^\"]|^\"[^P]|^\"P[^O]")
endif()
file(STRINGS ${POT}.new new REGEX "^[^\"]|^\"[^P]|^\"P[^O]")
if(old STREQUAL new)
  file(REMOVE ${POT}.new)
else()
  file(RENAME ${POT}.new ${POT})
endif()
