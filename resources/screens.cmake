# Screen layouts, field definitions and texts: resources/screens/**/*.scr into
# ZOR4BASE/WZORRSC1..5.DAT.
file(GLOB_RECURSE SCREEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.scr)
list(SORT SCREEN_SOURCES)
set(SCREEN_FOLDER ${PROG_DIR}/ZOR4BASE)
set(SCREEN_STAMP ${CMAKE_CURRENT_BINARY_DIR}/wzorrsc.stamp)  # the files are inside the folder's database
add_custom_command(
  OUTPUT ${SCREEN_STAMP}
  COMMAND zorrc screens ${SCREEN_SOURCES} ${SCREEN_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E touch ${SCREEN_STAMP}
  DEPENDS zorrc ${SCREEN_SOURCES}
  COMMENT "Compiling the screen layouts into WZORRSC1..5.DAT"
  JOB_POOL zor4base
  VERBATIM)
add_custom_target(resources_screens DEPENDS ${SCREEN_STAMP})
add_dependencies(resources resources_screens)
