# Company templates: resources/templates/*.txt built by zortmpl into the
# base folder (archives, plain template files, form files from resources/forms).
file(GLOB TEMPLATE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/templates/*.txt)
file(GLOB FORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/forms/*.FMT)
set(TEMPLATES_STAMP ${CMAKE_CURRENT_BINARY_DIR}/templates.stamp)
add_custom_command(
  OUTPUT ${TEMPLATES_STAMP}
  COMMAND zortmpl ${PROG_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/templates ${CMAKE_CURRENT_SOURCE_DIR}/forms
  COMMAND ${CMAKE_COMMAND} -E touch ${TEMPLATES_STAMP}
  DEPENDS zortmpl ${KEYS_STAMP} ${TEMPLATE_SOURCES} ${FORM_SOURCES}
  COMMENT "Building the company templates into ZOR4BASE"
  JOB_POOL zor4base
  VERBATIM)
add_custom_target(resources_templates DEPENDS ${TEMPLATES_STAMP})
add_dependencies(resources_templates resources_keys)
add_dependencies(resources resources_templates)
