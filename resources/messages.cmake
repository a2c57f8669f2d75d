# Numbered messages: resources/messages/**/*.msg into ZOR4BASE/WZORRSC6.DAT.
file(GLOB_RECURSE MESSAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/messages/*.msg)
list(SORT MESSAGE_SOURCES)
set(MESSAGE_FILE ${PROG_DIR}/ZOR4BASE/WZORRSC6.DAT)
set(MESSAGE_STAMP ${CMAKE_CURRENT_BINARY_DIR}/wzorrsc6.stamp)  # the file is inside the folder's database
add_custom_command(
  OUTPUT ${MESSAGE_STAMP}
  COMMAND zorrc messages ${MESSAGE_SOURCES} ${MESSAGE_FILE}
  COMMAND ${CMAKE_COMMAND} -E touch ${MESSAGE_STAMP}
  DEPENDS zorrc ${MESSAGE_SOURCES}
  COMMENT "Compiling the numbered messages into WZORRSC6.DAT"
  JOB_POOL zor4base
  VERBATIM)
add_custom_target(resources_messages DEPENDS ${MESSAGE_STAMP})
add_dependencies(resources resources_messages)
