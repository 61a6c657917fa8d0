// The Python module stands beside the command line, not on it: its run is drawing/PictureRun.h.
#include "cli/Options.h"
