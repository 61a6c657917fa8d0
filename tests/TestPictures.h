#pragma once
// Pictures for the tests, built in code: white with black pixels where a case puts them.
#include <functional>

#include "surface/Picture.h"

namespace daljice::testing_pictures {

// A white picture with black pixels wherever `isBlack(x, y)` holds.
Picture Drawn(int width, int height, const std::function<bool(int, int)>& isBlack);

// A white picture with a black horizontal run in `row` over the columns first..last.
void BlackRow(Picture& picture, int row, int first, int last);
void BlackColumn(Picture& picture, int column, int first, int last);

}  // namespace daljice::testing_pictures
