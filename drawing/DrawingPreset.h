#pragma once
// The drawing mode as one preset: what `razpoznaj --drawing`, the window's drawing mode, the
// Python module's `drawing=True` and the benchmarks turn on. Every front end reads it here, so a
// change of the preset is one change.
//
// An option a user gives beside the preset keeps the user's value; the front end decides that,
// the preset only says what is on when nothing else is said.
#include <span>
#include <string>

#include "drawing/Drawing.h"
#include "recognition/PointMask.h"
#include "recognition/Settings.h"
#include "surface/Picture.h"

namespace daljice {

// A setting field's text under the preset.
struct PresetSetting {
  Setting setting;
  const char* text;
};

struct DrawingPresetValues {
  // The stroke engine (strokes/Strokes.h); the values below are then the pass engine's, which
  // --passes or --pair-distance given beside the preset ask for.
  bool strokes;
  bool darkAuto;      // each picture's own ink level (AutoPointRule)
  bool thin;          // strokes thinned to their centre lines
  int passes;         // runs over what earlier runs left unexplained
  int pairDistance;   // only pairs at most this many pixels apart
  bool refine;        // ends fitted to the points; split at gaps, overlapping pieces merged
  std::span<const PresetSetting> settings;  // field texts; the others keep their defaults
};

// The preset.
const DrawingPresetValues& DrawingPreset();

// The pass engine's part of the preset spelled as command-line options, for help texts and the
// manual: "--dark auto --thin --passes 8 --pair-distance 20 --refine --angle-factor 50 --offset-factor 300".
std::string DrawingPresetOptions();

// `rule` with the darkness and faint limits of `picture`'s own ink and paper (InkDarkness,
// FaintInkDarkness); its thinning as given.
PointRule AutoPointRule(const Picture& picture, PointRule rule);

}  // namespace daljice
