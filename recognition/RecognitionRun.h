#pragma once
// RecognitionRun: what "Razpoznaj" does. One synchronous run over the picture of a front end:
//
//   1. empty both lists; size and zero the frequency table and the totals
//   2. caption "Pregledujem tocke":              CollectPoints   (black pixels -> point list)
//   3. caption "Racunanje transformacije...":    BuildPairs      (every pair -> angle, offset)
//   4. caption "Graditev pogostostne tabele...": BuildFrequency, SelectPeaks (-> candidates)
//   5.                                           GroupCandidates (-> averaged lines, Memo1)
//   6.                                           TraceLine for each line (-> segments, Memo2)
//   7. caption "Program"
//
// Every stage runs even when the one before produced nothing. An error (daljice::Error) stops the
// run at once and propagates to the caller; the caption keeps the last stage's text and the lists,
// counters, marks and tables keep what was produced. RunCancelled thrown by the front end's event
// pump propagates the same way.
#include "recognition/RunWindow.h"
#include "recognition/Stages.h"
#include "recognition/Tables.h"

namespace daljice {

void RecognitionRun(RunWindow& window, WorkingTables& tables);

}  // namespace daljice
