# Base files of the program folder: the printers (WZORPRN.DB) laid out empty
# for the users to fill, and the form variables (WZORVAR.DB) built from
# dictionary/wzorvar.dict.
set(EMPTY_BASE_FILES ${PROG_DIR}/ZOR4BASE/WZORPRN.DB)
set(VARIABLES_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/dictionary/wzorvar.dict)
set(EMPTY_BASE_STAMP ${CMAKE_CURRENT_BINARY_DIR}/emptybase.stamp)  # the files are inside the folder's database
add_custom_command(
  OUTPUT ${EMPTY_BASE_STAMP}
  COMMAND zorrc empty ${KEYS_OUTPUT} ${EMPTY_BASE_FILES}
  COMMAND zorrc variables ${KEYS_OUTPUT} ${VARIABLES_SOURCE} ${PROG_DIR}/ZOR4BASE/WZORVAR.DB
  COMMAND ${CMAKE_COMMAND} -E touch ${EMPTY_BASE_STAMP}
  DEPENDS zorrc ${KEYS_STAMP} ${VARIABLES_SOURCE}
  COMMENT "Creating WZORPRN.DB and building WZORVAR.DB"
  JOB_POOL zor4base
  VERBATIM)
add_custom_target(resources_basefiles DEPENDS ${EMPTY_BASE_STAMP})
add_dependencies(resources_basefiles resources_keys)
add_dependencies(resources resources_basefiles)
