#pragma once
// Pictures for the tests, built in code: white with black pixels where a case puts them; and one
// run of the recognition over such a picture.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "recognition/RecognitionRun.h"
#include "recognition/Settings.h"
#include "surface/Picture.h"

namespace daljice::testing_pictures {

// A white picture with black pixels wherever `isBlack(x, y)` holds.
Picture Drawn(int width, int height, const std::function<bool(int, int)>& isBlack);

// A white picture with a black horizontal run in `row` over the columns first..last.
void BlackRow(Picture& picture, int row, int first, int last);
void BlackColumn(Picture& picture, int column, int first, int last);

// The worked pictures of the golden runs.
Picture SlopeOneHalf();        // 200 x 150: (20 + t, 30 + (t + 1) / 2) for t = 0..160
Picture Crossing();            // 200 x 200: row 100 over columns 50..149, column 100 over rows 50..149
Picture RisingDiagonal();      // 200 x 200: (30 + t, 149 - t) for t = 0..99
Picture RowWithGap(int secondStart);  // 200 x 120: row 50 over columns 20..79 and secondStart..139
Picture RunToLastColumn();     // 120 x 60: row 20 over columns 60..119, and (10, 50)
Picture RunFromColumnZero();   // 120 x 60: row 20 over columns 0..59
Picture WideWithFarColumn();   // 3000 x 40: column 2500 over rows 5..34

using SettingTexts = std::vector<std::pair<Setting, std::string>>;

// What a run left in its headless window and tables.
struct RunOutcome {
  bool stopped = false;  // by a daljice::Error, whose text is `message`
  std::string message;
  std::string caption;
  std::vector<std::string> coefficientLines, segmentLines;
  int points = 0, pairs = 0;  // the counts of the point list and the pair table
  Picture picture;            // as painted
};

// Runs the recognition once on `picture` with fresh tables, the given field texts and the defaults
// for the other fields.
RunOutcome RunPicture(Picture picture, const SettingTexts& settings = {}, const RunOptions& options = {});

}  // namespace daljice::testing_pictures
