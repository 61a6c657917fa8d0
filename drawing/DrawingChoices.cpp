/*
 * Turns the options a front end collected into the options a drawing run takes. WithDrawingPreset
 * fills in what the user left open, and its result can go on to DrawingOptionsFor, which settles
 * the point rule against the picture and carries the stroke engine's options along.
 */
#include "drawing/DrawingChoices.h"

#include "drawing/DrawingPreset.h"

namespace daljice {

DrawingChoices WithDrawingPreset(DrawingChoices choices, const GivenChoices& given) {
  const DrawingPresetValues& preset = DrawingPreset();
  if (!given.dark) choices.darkAuto = preset.darkAuto;
  choices.points.thin = choices.points.thin || preset.thin;
  if (!given.passes) choices.passes = preset.passes;
  if (!given.pairDistance) choices.pairDistance = preset.pairDistance;
  choices.refine = choices.refine || preset.refine;
  // With --passes given the preset's engine stays off, but a `strokes` already set in `choices` is
  // kept.
  choices.strokes = choices.strokes || (preset.strokes && !given.passes && !given.pairDistance);
  return choices;
}

StrokeOptions StrokeOptionsFor(const DrawingChoices& choices) {
  StrokeOptions options;
  // A darkness limit the user gave is the ink level on white paper: channels up to N are as dark
  // as 255 - N below white.
  if (!choices.darkAuto && choices.points.darkness > 0) options.inkLevel = 255 - choices.points.darkness;
  options.arcs = choices.arcs;
  return options;
}

DrawingOptions DrawingOptionsFor(const DrawingChoices& choices, const Picture& picture, RunOptions run) {
  run.points = choices.darkAuto ? AutoPointRule(picture, choices.points) : choices.points;
  run.maxPairDistance = choices.pairDistance;
  // Reads the choices as they stand, so a preset must be merged in before this.
  run.traceFromEntry = choices.RunsPasses();
  DrawingOptions options;
  options.run = run;
  options.passes = choices.passes;
  options.strokes = choices.strokes;
  options.stroke = StrokeOptionsFor(choices);
  return options;
}

}  // namespace daljice
