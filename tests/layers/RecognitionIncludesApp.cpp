// Must not compile: the recognition talks to a front end only through RunWindow.
#include "app/MainWindow.h"
