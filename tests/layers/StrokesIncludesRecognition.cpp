// Must not compile: the stroke engine reads the picture alone, never the pair recognition.
#include "recognition/Settings.h"
