#pragma once
// The drawing options as a front end holds them (the window's start options and its drawing mode;
// razpoznaj reads the same options), and the run they ask for. A front end records which options
// the user gave, so that the preset fills in only the others.
#include "drawing/Drawing.h"
#include "recognition/PointMask.h"
#include "surface/Picture.h"

namespace daljice {

struct DrawingChoices {
  PointRule points;       // --dark N, --thin
  bool darkAuto = false;  // --dark auto: each picture's own ink level
  int passes = 1;         // --passes
  int pairDistance = 0;   // --pair-distance; 0: every pair
  bool refine = false;    // --refine: the lists give the refined segments
  bool strokes = false;   // the stroke engine in place of the passes (the preset's own)
  bool arcs = false;      // --arcs: the stroke engine lists circles and arcs

  // Any of the drawing options runs DrawingRun (its passes or the stroke engine) instead of the
  // plain run.
  bool RunsPasses() const { return strokes || refine || passes > 1 || pairDistance > 0; }
};

// Which of the options the preset may override were given by the user.
struct GivenChoices {
  bool dark = false;
  bool passes = false;
  bool pairDistance = false;
};

// `choices` under DrawingPreset(): what was not given takes the preset's value; thinning and
// refining are on when either asks for them. The preset's stroke engine runs unless the passes
// or the pair distance were given: those ask for the pass engine.
DrawingChoices WithDrawingPreset(DrawingChoices choices, const GivenChoices& given);

// The options of a drawing run over `picture` (the picture as the run will see it): `run` with the
// point rule of `choices` (the picture's own ink level under darkAuto), the pair distance and the
// trace from where a line enters the picture. For a plain run (not RunsPasses) only `run.points`
// of the result is meant.
// The stroke engine's options under `choices`: a darkness limit given (--dark N, not auto) sets
// its ink level; the rest are the engine's defaults.
StrokeOptions StrokeOptionsFor(const DrawingChoices& choices);

DrawingOptions DrawingOptionsFor(const DrawingChoices& choices, const Picture& picture, RunOptions run);

}  // namespace daljice
