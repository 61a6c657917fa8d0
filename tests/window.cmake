# The window's tests: Qt Test on the offscreen platform, so a plain ctest needs no display.
if(Qt6Widgets_FOUND AND Qt6Test_FOUND)
  add_executable(window_test WindowTest.cpp)
  target_link_libraries(window_test PRIVATE daljice_window Qt6::Test)
  set_target_properties(window_test PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The drawing mode's lists are checked against razpoznaj's, on the benchmark's pictures.
  target_compile_definitions(window_test PRIVATE DALJICE_RAZPOZNAJ="$<TARGET_FILE:razpoznaj>"
                             DALJICE_BENCH_PICTURES="${PROJECT_SOURCE_DIR}/bench/pictures"
                             DALJICE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_dependencies(window_test razpoznaj)
  add_test(NAME window_test COMMAND window_test)
  set_tests_properties(window_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)

  # The window on a real X server with a window manager, driven by xdotool as a person would;
  # skipped when xvfb-run, openbox or xdotool is missing. Not in the sanitized build: there the
  # window's code is checked offscreen, and the X client libraries' own allocations are not ours
  # to answer for.
  if(NOT DALJICE_SANITIZE)
    add_test(NAME window_x_test
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/WindowOnX.sh $<TARGET_FILE:Project1> $<TARGET_FILE:razpoznaj>
              ${PROJECT_SOURCE_DIR}/bench/pictures)
    set_tests_properties(window_x_test PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
  endif()

  # Not a test: times a run in the window against the same run over MemoryWindow, as the command
  # line does it. Build it by name: cmake --build <dir> --target window_bench
  add_executable(window_bench EXCLUDE_FROM_ALL WindowBench.cpp)
  target_link_libraries(window_bench PRIVATE daljice_window)
  target_compile_definitions(window_bench PRIVATE DALJICE_BENCH_PICTURES="${PROJECT_SOURCE_DIR}/bench/pictures")
  set_target_properties(window_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

  # Not a test: screenshots of the window under Xvfb (see the file's head for the command).
  add_executable(window_shot EXCLUDE_FROM_ALL WindowShot.cpp)
  target_link_libraries(window_shot PRIVATE daljice_window Qt6::Test)
  set_target_properties(window_shot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
