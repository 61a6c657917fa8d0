// Must not compile: the surface knows nothing of the recognition.
#include "recognition/Tables.h"
