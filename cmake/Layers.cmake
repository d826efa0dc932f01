# Each folder of src/ is one static library that links only the folders below it. Its headers are
# reached as "<folder>/...", through an include root that holds that folder alone (a link in the
# build tree), so an include that runs back up to a higher folder finds no file and does not build.
function(cuebrow_layer folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  add_library(cuebrow_${folder} STATIC ${ARG_SOURCES})
  target_include_directories(cuebrow_${folder} PUBLIC ${root})
  target_link_libraries(cuebrow_${folder} PUBLIC ${ARG_LINKS} cuebrow_options
                        PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()
