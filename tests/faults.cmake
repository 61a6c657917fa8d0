# Faults: razpoznaj killed at each of its writes, flushes and renames (see KillLoopTest.cpp).
# The shim is preloaded into the program and is built without sanitizers, so it also works
# beside AddressSanitizer's runtime in the sanitized build.
add_library(kill_shim SHARED KillShim.cpp)
target_compile_options(kill_shim PRIVATE -fno-sanitize=all)
target_link_options(kill_shim PRIVATE -fno-sanitize=all)
target_link_libraries(kill_shim PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(kill_shim PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

daljice_add_test(kill_loop_test SOURCES KillLoopTest.cpp TestPictures.cpp LIBS daljice_recognition daljice_files)
target_compile_definitions(kill_loop_test PRIVATE RAZPOZNAJ_PATH="$<TARGET_FILE:razpoznaj>"
                           KILL_SHIM_PATH="$<TARGET_FILE:kill_shim>")
add_dependencies(kill_loop_test razpoznaj kill_shim)

# Odd shapes and the edge of the 1 GiB rule (see OddSizesTest.cpp for the slow case left out).
daljice_add_test(odd_sizes_test SOURCES OddSizesTest.cpp LIBS daljice_surface)
target_compile_definitions(odd_sizes_test PRIVATE RAZPOZNAJ_PATH="$<TARGET_FILE:razpoznaj>")
add_dependencies(odd_sizes_test razpoznaj)

# Not tests: soak programs, each printing resident memory and open descriptors at its start and
# end. Build them by name: cmake --build <dir> --target batch_soak window_soak
add_executable(batch_soak EXCLUDE_FROM_ALL BatchSoak.cpp TestPictures.cpp)
target_link_libraries(batch_soak PRIVATE daljice_recognition nlohmann_json::nlohmann_json)
target_compile_definitions(batch_soak PRIVATE RAZPOZNAJ_PATH="$<TARGET_FILE:razpoznaj>")
set_target_properties(batch_soak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(batch_soak razpoznaj)
if(Qt6Widgets_FOUND)
  add_executable(window_soak EXCLUDE_FROM_ALL WindowSoak.cpp)
  target_link_libraries(window_soak PRIVATE daljice_window)
  target_compile_definitions(window_soak PRIVATE DALJICE_BENCH_PICTURES="${PROJECT_SOURCE_DIR}/bench/pictures")
  set_target_properties(window_soak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
