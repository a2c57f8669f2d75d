# Key definitions of every data file: keys/wzoridx.keys compiled into the
# base folder's WZORIDX.DB, which file creation reads. Data files live inside
# the folder's database, so a stamp file tells the build the step is done.
set(KEYS_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/keys/wzoridx.keys)
set(KEYS_OUTPUT ${PROG_DIR}/ZOR4BASE/WZORIDX.DB)
set(KEYS_STAMP ${CMAKE_CURRENT_BINARY_DIR}/wzoridx.stamp)
add_custom_command(
  OUTPUT ${KEYS_STAMP}
  COMMAND zorrc keys ${KEYS_SOURCE} ${KEYS_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${KEYS_STAMP}
  DEPENDS zorrc ${KEYS_SOURCE}
  COMMENT "Compiling key definitions into ZOR4BASE/WZORIDX.DB"
  JOB_POOL zor4base
  VERBATIM)
add_custom_target(resources_keys DEPENDS ${KEYS_STAMP})
add_dependencies(resources resources_keys)
