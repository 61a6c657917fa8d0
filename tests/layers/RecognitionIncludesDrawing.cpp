// Must not compile: the drawing mode is built on the recognition, never the other way round.
#include "drawing/Drawing.h"
