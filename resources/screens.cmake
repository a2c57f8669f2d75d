# Screen layouts, field definitions and texts: resources/screens/*.scr into
# ZOR4BASE/WZORRSC1..5.DAT.
file(GLOB SCREEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.scr)
list(SORT SCREEN_SOURCES)
set(SCREEN_FOLDER ${PROG_DIR}/ZOR4BASE)
set(SCREEN_FILES ${SCREEN_FOLDER}/WZORRSC1.DAT ${SCREEN_FOLDER}/WZORRSC2.DAT ${SCREEN_FOLDER}/WZORRSC3.DAT
                 ${SCREEN_FOLDER}/WZORRSC4.DAT ${SCREEN_FOLDER}/WZORRSC5.DAT)
add_custom_command(
  OUTPUT ${SCREEN_FILES}
  COMMAND zorrc screens ${SCREEN_SOURCES} ${SCREEN_FOLDER}
  DEPENDS zorrc ${SCREEN_SOURCES}
  COMMENT "Compiling the screen layouts into WZORRSC1..5.DAT"
  VERBATIM)
add_custom_target(resources_screens DEPENDS ${SCREEN_FILES})
add_dependencies(resources resources_screens)
