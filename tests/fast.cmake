# The fast pair path against the exact computation (DALJICE_LONG_DIFFERENTIAL=1 for the long run).
daljice_add_test(fast_path_test SOURCES FastPathTest.cpp TestPictures.cpp LIBS daljice_recognition)
