#include "recognition/RecognitionRun.h"

#include <algorithm>

namespace daljice {

void RecognitionRun(RunWindow& window, WorkingTables& tables) {
  RunContext run(window, tables);
  window.ClearLists();
  const PictureSurface& surface = window.Surface();
  // No offset of a pair can exceed width + height - 2 in magnitude.
  tables.frequency.Prepare(static_cast<long long>(surface.Width()) + surface.Height() - 2);
  std::fill(std::begin(tables.angleTotals), std::end(tables.angleTotals), 0);
  tables.selectedAngles.Clear();

  tables.points.Clear();
  window.SetCaption("Pregledujem tocke");
  CollectPoints(run);

  window.SetCaption("Racunanje transformacije...");
  BuildPairs(run);

  window.SetCaption("Graditev pogostostne tabele...");
  BuildFrequency(run);
  SelectPeaks(run);

  GroupCandidates(run);
  for (int k = 1; k <= tables.lines.Count(); ++k) TraceLine(run, tables.lines[k]);

  window.SetCaption("Program");
}

}  // namespace daljice
