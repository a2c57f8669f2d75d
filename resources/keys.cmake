# Key definitions of every data file: keys/wzoridx.keys compiled into the
# base folder's WZORIDX.DB, which file creation reads.
set(KEYS_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/keys/wzoridx.keys)
set(KEYS_OUTPUT ${PROG_DIR}/ZOR4BASE/WZORIDX.DB)
add_custom_command(
  OUTPUT ${KEYS_OUTPUT}
  COMMAND zorrc keys ${KEYS_SOURCE} ${KEYS_OUTPUT}
  DEPENDS zorrc ${KEYS_SOURCE}
  COMMENT "Compiling key definitions into ZOR4BASE/WZORIDX.DB"
  VERBATIM)
add_custom_target(resources_keys DEPENDS ${KEYS_OUTPUT})
add_dependencies(resources resources_keys)
