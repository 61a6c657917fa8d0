# The layers of the project and what each may see.
#
#   surface  <-  recognition, strokes, files (none sees another)  <-  drawing  <-  app (the window),
#                                                                              cli, python
#
# Sources include each other as "<folder>/<Header>.h". A target does not get the repository root
# as its include folder (that would let any file include any other); it gets a folder of its own
# in the build tree holding a link named after each layer it may use. The links travel with
# target_link_libraries, so a lower layer that includes a header of a higher one fails to compile.
get_filename_component(DALJICE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# daljice_layer(target folder [PUBLIC|PRIVATE]): `target` sees the headers of `folder` (and passes
# them on to its users when PUBLIC, the default).
function(daljice_layer target folder)
  set(scope PUBLIC)
  if(ARGC GREATER 2)
    set(scope ${ARGV2})
  endif()
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${DALJICE_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
