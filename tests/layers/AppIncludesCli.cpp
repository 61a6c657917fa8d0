// Must not compile: the window stands beside the command line, not on it; what both write is in
// drawing/ and files/.
#include "cli/Outputs.h"
