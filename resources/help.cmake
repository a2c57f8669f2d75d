# Help: help/*.hlp into ZOR4BASE/WZORDTL.HLP (the topics) and WZORNDX.HLP
# (their numbers and names). Both are plain files beside the data files.
file(GLOB HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/*.hlp)
list(SORT HELP_SOURCES)
set(HELP_TOPICS ${PROG_DIR}/ZOR4BASE/WZORDTL.HLP)
set(HELP_INDEX ${PROG_DIR}/ZOR4BASE/WZORNDX.HLP)
add_custom_command(
  OUTPUT ${HELP_TOPICS} ${HELP_INDEX}
  COMMAND ${CMAKE_COMMAND} -DTOPICS=${HELP_TOPICS} -DINDEX=${HELP_INDEX} "-DSOURCES=${HELP_SOURCES}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/help/helpfiles.cmake
  DEPENDS ${HELP_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/help/helpfiles.cmake
  COMMENT "Writing the help files WZORDTL.HLP and WZORNDX.HLP"
  VERBATIM)
add_custom_target(resources_help DEPENDS ${HELP_TOPICS} ${HELP_INDEX})
add_dependencies(resources resources_help)
