// Control: a surface file sees the surface headers.
#include "surface/Picture.h"

int SurfaceProbe() { return daljice::Picture(1, 1).Width(); }
