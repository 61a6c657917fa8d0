daljice_add_test(numbers_test SOURCES NumbersTest.cpp LIBS daljice_recognition)
target_link_libraries(numbers_test PRIVATE quadmath)
daljice_add_test(pair_transform_test SOURCES PairTransformTest.cpp LIBS daljice_recognition)
daljice_add_test(recognition_run_test SOURCES RecognitionRunTest.cpp TestPictures.cpp LIBS daljice_recognition)
daljice_add_test(file_actions_test SOURCES FileActionsTest.cpp LIBS daljice_files)
daljice_add_test(cli_test SOURCES CliTest.cpp TestPictures.cpp LIBS daljice_recognition daljice_files nlohmann_json::nlohmann_json)
target_compile_definitions(cli_test PRIVATE RAZPOZNAJ_PATH="$<TARGET_FILE:razpoznaj>")
add_dependencies(cli_test razpoznaj)
target_compile_definitions(cli_test PRIVATE RAZPOZNAJ_MANUAL="${CMAKE_BINARY_DIR}/packaging/razpoznaj.1")
add_dependencies(cli_test manual)
# PNG files, read through libspng; libpng is the tests' independent writer, zlib builds chunks
# with right CRCs.
find_package(PNG REQUIRED)
daljice_add_test(png_file_test SOURCES PngFileTest.cpp TestPictures.cpp AllocationGuard.cpp
  LIBS daljice_files daljice_recognition PNG::PNG)
# The PNG suites of tests/data/pngsuite against Qt's decoder (libpng behind QImage).
if(TARGET Qt6::Gui)
  daljice_add_test(png_suite_test SOURCES PngSuiteTest.cpp AllocationGuard.cpp LIBS daljice_files Qt6::Gui PNG::PNG)
endif()
# TIFF and JPEG files of tests/data/scans against the references of their libraries' own decoders.
daljice_add_test(scan_readers_test SOURCES ScanReadersTest.cpp AllocationGuard.cpp LIBS daljice_files)
daljice_add_test(point_mask_test SOURCES PointMaskTest.cpp TestPictures.cpp LIBS daljice_recognition)
daljice_add_test(tables_test SOURCES TablesTest.cpp LIBS daljice_recognition)
daljice_add_test(refine_test SOURCES RefineTest.cpp LIBS daljice_drawing)
daljice_add_test(drawing_test SOURCES DrawingTest.cpp TestPictures.cpp LIBS daljice_drawing)
daljice_add_test(strokes_test SOURCES StrokesTest.cpp LIBS daljice_strokes)
daljice_add_test(arcs_test SOURCES ArcsTest.cpp LIBS daljice_strokes)
# The command line's terminal status, built from its source: the program has no library of its own.
daljice_add_test(run_status_test SOURCES RunStatusTest.cpp ${PROJECT_SOURCE_DIR}/cli/Progress.cpp LIBS Threads::Threads)
daljice_layer(run_status_test cli PRIVATE)
# The command line's outputs and their writers, through its library.
daljice_add_test(outputs_test SOURCES OutputsTest.cpp LIBS daljice_cli)
# The vector outputs read back by real readers: ezdxf reads the DXF, rsvg-convert renders the SVG
# (pytest, with Pillow to read the rendering). Debian's python3 carries them (scripts/setup.sh).
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME readers.vector_outputs
    COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_SOURCE_DIR}/readers)
  set_tests_properties(readers.vector_outputs PROPERTIES
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;RAZPOZNAJ=$<TARGET_FILE:razpoznaj>;DALJICE_BENCH_PICTURES=${PROJECT_SOURCE_DIR}/bench/pictures"
    TIMEOUT 600)
elseif(DALJICE_REQUIRE_TESTS)
  message(FATAL_ERROR "python3 is needed for the tests of the vector outputs (scripts/setup.sh installs it)")
endif()
# A picture file's pixels as the readers read them, for the scripts that compare them with other
# decoders (scripts/read_suites.py); no test of its own.
add_executable(decode_picture DecodeToPng.cpp)
target_link_libraries(decode_picture PRIVATE daljice_files)
