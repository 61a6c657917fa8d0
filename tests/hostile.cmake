# Hostile inputs: picture files that lie about themselves, files that change or vanish between
# loads, saving where it cannot be done, and every setting at the edges of its range.
daljice_add_test(hostile_input_test SOURCES HostileInputTest.cpp AllocationGuard.cpp LIBS daljice_files)
daljice_add_test(extreme_settings_test SOURCES ExtremeSettingsTest.cpp TestPictures.cpp LIBS daljice_recognition)
