// Must not compile: the recognition does not read or write files.
#include "files/FileActions.h"
