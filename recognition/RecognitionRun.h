#pragma once
// RecognitionRun: what "Razpoznaj" does. One synchronous run over the picture of a front end:
//
//   1. empty both lists; size and zero the frequency table and the totals
//   2. caption "Pregledujem tocke":              CollectPoints   (black pixels -> point list)
//   3. caption "Racunanje transformacije...":    BuildPairs      (every pair -> angle, offset)
//   4. caption "Graditev pogostostne tabele...": BuildFrequency, SelectPeaks (-> candidates)
//   5.                                           GroupCandidates (-> averaged lines, coefficient list)
//   6.                                           TraceLine for each line (-> segments, segment list)
//   7. caption "Program"
//
// Every stage runs even when the one before produced nothing. An error (daljice::Error) stops the
// run at once and propagates to the caller; the caption keeps the last stage's text and the lists,
// counters, marks and tables keep what was produced. RunCancelled thrown by the front end's event
// pump propagates the same way.
#include "recognition/PointMask.h"
#include "recognition/RunWindow.h"
#include "recognition/Stages.h"
#include "recognition/Tables.h"

namespace daljice {

// Seconds spent in each stage of one run, wall clock. Grouping includes the coefficient list;
// frequency includes the peak selection.
struct StageTimings {
  double scan = 0;
  double pairs = 0;
  double frequency = 0;
  double grouping = 0;
  double tracing = 0;
};

// The stages' choices (StageOptions, Stages.h: the pair path and kernel, the slice, the pair
// distance, the trace's start) and the run's own.
struct RunOptions : StageOptions {
  StageTimings* timings = nullptr;  // filled, stage by stage, when given
  // Which pixels are points. Any other rule than the default is applied to the picture as the
  // scan begins (ApplyPointRule), so the stages see its points as black pixels.
  PointRule points;
};

void RecognitionRun(RunWindow& window, WorkingTables& tables, const RunOptions& options);
// The run with the default options: the fast pair path, no timings.
void RecognitionRun(RunWindow& window, WorkingTables& tables);

}  // namespace daljice
