# Base files the users fill themselves, laid out empty: the printers
# (WZORPRN.DB) and the form variables (WZORVAR.DB).
set(EMPTY_BASE_FILES ${PROG_DIR}/ZOR4BASE/WZORPRN.DB ${PROG_DIR}/ZOR4BASE/WZORVAR.DB)
set(EMPTY_BASE_STAMP ${CMAKE_CURRENT_BINARY_DIR}/emptybase.stamp)  # the files are inside the folder's database
add_custom_command(
  OUTPUT ${EMPTY_BASE_STAMP}
  COMMAND zorrc empty ${KEYS_OUTPUT} ${EMPTY_BASE_FILES}
  COMMAND ${CMAKE_COMMAND} -E touch ${EMPTY_BASE_STAMP}
  DEPENDS zorrc ${KEYS_STAMP}
  COMMENT "Creating the empty base files WZORPRN.DB and WZORVAR.DB"
  VERBATIM)
add_custom_target(resources_basefiles DEPENDS ${EMPTY_BASE_STAMP})
add_dependencies(resources_basefiles resources_keys)
add_dependencies(resources resources_basefiles)
