# The column dictionary: dictionary/wzorccol.dict compiled into the dictionary
# folder's WZORCCOL.DB, which lists, reports and supplemental indexes read.
set(DICT_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/dictionary/wzorccol.dict)
set(DICT_OUTPUT ${PROG_DIR}/ZORCDICT/WZORCCOL.DB)
set(DICT_STAMP ${CMAKE_CURRENT_BINARY_DIR}/wzorccol.stamp)  # the file is inside the folder's database
add_custom_command(
  OUTPUT ${DICT_STAMP}
  COMMAND zorrc dictionary ${DICT_SOURCE} ${DICT_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${DICT_STAMP}
  DEPENDS zorrc ${DICT_SOURCE}
  COMMENT "Compiling the column dictionary into ZORCDICT/WZORCCOL.DB"
  VERBATIM)
add_custom_target(resources_dictionary DEPENDS ${DICT_STAMP})
add_dependencies(resources resources_dictionary)
