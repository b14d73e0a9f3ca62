# Writes OUT: TEMPLATE (a desktop entry with KIND --desktop, AppStream metadata
# with --xml) with the translations of the catalogs in PO_DIR for LANGUAGES.
# msgfmt reads the catalogs from WORK_DIR, where the LINGUAS file lists them;
# with no catalog the template is copied as it is.
if(NOT LANGUAGES)
  configure_file(${TEMPLATE} ${OUT} COPYONLY)
  return()
endif()
foreach(lang IN LISTS LANGUAGES)
  configure_file(${PO_DIR}/${lang}.po ${WORK_DIR}/${lang}.po COPYONLY)
endforeach()
execute_process(COMMAND ${MSGFMT} ${KIND} --template=${TEMPLATE} -d ${WORK_DIR} -o ${OUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "msgfmt ${KIND} failed on ${TEMPLATE}")
endif()
