# The layers hold: a file of a lower layer that includes a header of a higher one (or of Qt) does
# not compile. Each probe below is one such file, built on its own by a test that passes only when
# the compiler stops at the forbidden include; the control probe, which includes only what its
# layer may see, must build. The probes are never part of the normal build.
set(DALJICE_LAYER_PROBES_DIR ${CMAKE_CURRENT_LIST_DIR})

# daljice_layer_probe(name layer-target file [ALLOWED]): builds `file` as a source of a library
# that links `layer-target`, seeing exactly what that layer's own sources see.
function(daljice_layer_probe name layer file)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${DALJICE_LAYER_PROBES_DIR}/${file})
  target_link_libraries(${name} PRIVATE ${layer})
  add_test(NAME layers.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name})
  # Two builds of one tree must not run at once.
  set_tests_properties(layers.${name} PROPERTIES RESOURCE_LOCK build_tree TIMEOUT 300)
  if(NOT "${ARGN}" STREQUAL "ALLOWED")
    set_tests_properties(layers.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "fatal error: [^\n]*: No such file or directory")
  endif()
endfunction()

daljice_layer_probe(surface_sees_itself daljice_surface SurfaceSeesItself.cpp ALLOWED)
daljice_layer_probe(surface_cannot_include_recognition daljice_surface SurfaceIncludesRecognition.cpp)
daljice_layer_probe(surface_cannot_include_qt daljice_surface SurfaceIncludesQt.cpp)
daljice_layer_probe(recognition_cannot_include_files daljice_recognition RecognitionIncludesFiles.cpp)
daljice_layer_probe(recognition_cannot_include_app daljice_recognition RecognitionIncludesApp.cpp)
daljice_layer_probe(recognition_cannot_include_drawing daljice_recognition RecognitionIncludesDrawing.cpp)
daljice_layer_probe(strokes_cannot_include_recognition daljice_strokes StrokesIncludesRecognition.cpp)
daljice_layer_probe(files_cannot_include_recognition daljice_files FilesIncludesRecognition.cpp)
daljice_layer_probe(files_cannot_include_cli daljice_files FilesIncludesCli.cpp)
if(TARGET daljice_window)
  daljice_layer_probe(app_cannot_include_cli daljice_window AppIncludesCli.cpp)
endif()
if(TARGET daljice_python_layer)
  daljice_layer_probe(python_cannot_include_cli daljice_python_layer PythonIncludesCli.cpp)
endif()
