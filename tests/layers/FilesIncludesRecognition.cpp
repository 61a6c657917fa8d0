// Must not compile: the file actions need only pictures.
#include "recognition/Tables.h"
