# The BMP reader and writer: fault fixtures built in memory, and the shared picture suite checked
# against Qt's decoder.
daljice_add_test(bmp_file_test SOURCES BmpFileTest.cpp AllocationGuard.cpp LIBS daljice_surface)
# Qt's decoder is the oracle; without Qt the suite is checked by the fuzz seeds and hostile tests only.
if(TARGET Qt6::Gui)
  daljice_add_test(bmp_suite_test SOURCES BmpSuiteTest.cpp LIBS daljice_surface Qt6::Gui)
endif()
