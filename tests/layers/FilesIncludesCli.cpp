// Must not compile: the file actions sit below the front ends.
#include "cli/Help.h"
