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
  return choices;
}

DrawingOptions DrawingOptionsFor(const DrawingChoices& choices, const Picture& picture, RunOptions run) {
  run.points = choices.darkAuto ? AutoPointRule(picture, choices.points) : choices.points;
  run.maxPairDistance = choices.pairDistance;
  run.traceFromEntry = choices.RunsPasses();
  DrawingOptions options;
  options.run = run;
  options.passes = choices.passes;
  return options;
}

}  // namespace daljice
