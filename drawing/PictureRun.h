#pragma once
// One picture's recognition as a front end asks for it: the options resolved (the drawing preset
// filled in where the user said nothing), the plain run or the drawing mode's passes over a fresh
// MemoryWindow, and what the outputs read afterwards. The command line and the Python module both
// run a picture through here, so `razpoznaj --json` and `daljice.detect` cannot drift apart.
//
// Coordinates are pixels: x the column from 0 at the left, y the row from 0 at the top, pixel
// centres at whole numbers.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawing/Drawing.h"
#include "drawing/DrawingChoices.h"
#include "recognition/MemoryWindow.h"
#include "recognition/PointMask.h"
#include "recognition/RecognitionRun.h"
#include "recognition/Settings.h"

namespace daljice {

// Every choice of one run, after the preset (ApplyDrawingPreset).
struct RunRequest {
  std::array<std::string, kSettingCount> settings;  // field texts; "" keeps the field's default
  PointRule points;         // which pixels are points, unless darkAuto
  bool darkAuto = false;    // each picture's own ink and paper (AutoPointRule)
  int passes = 1;           // at least 1
  int pairDistance = 0;     // 0: every pair
  bool refine = false;
  bool strokes = false;     // the stroke engine (the preset's, unless passes were asked for)
  bool preset = false;      // the drawing preset: "segments" are the refined ones
  bool exact = false;       // the plain extended-precision pair path
  bool arcs = false;        // the stroke engine lists circles and arcs (StrokeOptions::arcs)

  // The drawing options as DrawingChoices holds them.
  DrawingChoices Choices() const { return {points, darkAuto, passes, pairDistance, refine, strokes, arcs}; }

  // Any drawing option runs the passes of DrawingRun instead of the plain run.
  bool DrawingMode() const { return preset || strokes || refine || passes > 1 || pairDistance > 0; }
};

// Which of the options the preset may fill a front end's user gave (DrawingChoices.h); the
// settings count as given when their text is not empty.
using GivenOptions = GivenChoices;

// Turns the drawing preset (DrawingPreset()) on in `request`; what was given keeps its value.
void ApplyDrawingPreset(RunRequest& request, const GivenOptions& given);

// An averaged line: the plain run's, or the last pass's of a drawing run.
struct FoundLine {
  double a, b;  // inclination in degrees and offset, as in the coefficient list
  long long votes;
};

struct PictureRun {
  // The window the run went over: its lists, counters, caption and listed segments, and the
  // picture with the run's marks.
  std::unique_ptr<MemoryWindow> window;
  Picture original;               // the picture as loaded, when asked for (keepOriginal)
  std::vector<FoundLine> lines;   // the plain run's averaged lines (the last pass's)
  long long points = 0;           // points of the plain run (of the last pass)
  long long pairs = 0;            // pairs of the plain run (of the last pass)
  std::optional<DrawingResult> drawing;  // the drawing mode's passes, when it ran
  PointRule rule;                 // the point rule the run used (darkAuto resolved)
  long long darkPixels = 0;       // pixels darker than kHintDarkness (Hints.h), counted before the run
  // Counts behind the warnings (RunWarnings.h), taken from the tables after the run.
  long long selectedAngles = 0, lineCount = 0;  // of the plain run (of the last pass)
  long long pointsPassedBy = 0;   // of a plain run, the points no listed segment explains (PointsPassedBy)
  std::optional<std::string> error;  // the message that stopped the run; "Out of memory" too
  bool outOfMemory = false;
  StageTimings timings;
  int width = 0, height = 0;      // of the picture run, held in colour or in grey

  // The segments a consumer of the result gets, as JSON "segments" holds them: the refined ones
  // under the drawing preset, otherwise the listed ones.
  std::vector<RealSegment> Segments(bool preset) const;
};

// Runs `request` over `picture` with the given tables. Never throws for a failure of the run
// itself: its message goes to `error` with what was produced before it; only the window's own
// allocation can throw (std::bad_alloc). `onPump` is called at every event pump of the run.
PictureRun RunPicture(Picture picture, const RunRequest& request, WorkingTables& tables, bool keepOriginal,
                      const std::function<void(const MemoryWindow&)>& onPump = {});

// Whether a run of `request` reads nothing of its picture but the greys: the drawing mode's stroke
// engine, when no output reads the colours (the caller knows its outputs).
bool ReadsGreyOnly(const RunRequest& request);

// The same run from the picture's grey plane alone (ReadsGreyOnly(request) must hold): the window
// holds an empty picture, and the engine takes the plane over as its ink map, so a large drawing
// is held at one byte a pixel. Its results are those of the run over the colour picture.
PictureRun RunPicture(GreyPlane grey, const RunRequest& request, WorkingTables& tables,
                      const std::function<void(const MemoryWindow&)>& onPump = {});

}  // namespace daljice
