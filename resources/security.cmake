# The function table: security/zorgen2.txt compiled into ZOR4BASE/ZORGEN2.DB,
# the right each menu command needs.
set(SECURITY_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/security/zorgen2.txt)
set(SECURITY_OUTPUT ${PROG_DIR}/ZOR4BASE/ZORGEN2.DB)
set(SECURITY_HEADER ${CMAKE_BINARY_DIR}/security/function.h)  # the right numbers
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/security)
set(SECURITY_STAMP ${CMAKE_CURRENT_BINARY_DIR}/zorgen2.stamp)  # the file is inside the folder's database
add_custom_command(
  OUTPUT ${SECURITY_STAMP}
  COMMAND zorrc security ${SECURITY_SOURCE} ${CMAKE_SOURCE_DIR}/inc/zormenu.h ${KEYS_OUTPUT} ${SECURITY_OUTPUT} ${SECURITY_HEADER}
  COMMAND ${CMAKE_COMMAND} -E touch ${SECURITY_STAMP}
  DEPENDS zorrc ${SECURITY_SOURCE} ${CMAKE_SOURCE_DIR}/inc/zormenu.h ${KEYS_STAMP}
  BYPRODUCTS ${SECURITY_HEADER}
  COMMENT "Compiling the function table into ZOR4BASE/ZORGEN2.DB and security/function.h"
  JOB_POOL zor4base
  VERBATIM)
add_custom_target(resources_security DEPENDS ${SECURITY_STAMP})
add_dependencies(resources_security resources_keys)
add_dependencies(resources resources_security)
