#pragma once
// The stages of a recognition run, in the order the run calls them. Each reads and writes the
// working tables, talks to the front end only through RunWindow, and reads a setting's field at
// the moment it needs the value. Errors (daljice::Error) stop the run where they arise; whatever a
// stage produced before stays in the tables, the lists and the picture.
#include "recognition/FastPairs.h"
#include "recognition/RunWindow.h"
#include "recognition/Tables.h"

namespace daljice {

// How the pair stage computes the pairs' cells. Both give the same cells, counters, labels, marks
// and event pumps; they differ in speed and in what PairTable holds afterwards:
//  - Exact: every pair through TransformPair, each record stored in PairTable; the frequency
//    stage counts the records with CellOf. The reference.
//  - Fast: every pair's cell from exact integer ratios with a rigorous bound, TransformPair only
//    where the bound does not decide; the counts go to the frequency stage directly, and PairTable
//    keeps its count but not its records (see DeferredPairs in Tables.h). Used for point lists
//    within kFastCoordinateLimit, and never by a run started inside another run's event pump.
enum class PairPath { Exact, Fast };

// Pairs the fast path counts ahead of its visible steps at a time: about 50 ms of counting, so the
// pumps of a list of tens of thousands of points (a billion pairs and more) keep coming.
inline constexpr long long kPairsPerSlice = 1 << 24;

// The choices of a run that its stages read; RunOptions (RecognitionRun.h) holds them with the
// rest of what a caller chooses.
struct StageOptions {
  // Exact is the plain reference computation; Fast gives the same visible results and frequency
  // table, but leaves PairTable's records unfilled (only its count is kept). A run started inside
  // another run's event pump always takes the exact path.
  PairPath pairs = PairPath::Fast;
  // The fast path's kernel (FastPairs.h); Automatic follows DALJICE_PAIR_KERNEL, else takes the
  // widest the processor has. A kernel the processor lacks stops the run with a daljice::Error.
  PairKernel kernel = PairKernel::Automatic;
  // Pairs the fast path counts ahead of its visible steps (at least 1; see BuildPairs); the
  // default keeps the pumps about 50 ms apart at most, tests take a few to cross slices on small
  // pictures.
  long long pairsPerSlice = kPairsPerSlice;
  // 0: every pair of points is counted (the plain run). Otherwise only pairs at most this many
  // pixels apart, by FormNearPairs (NearPairs.h), for large line drawings; the frequency stage
  // then finds its counts made.
  int maxPairDistance = 0;
  // Trace a line whose walk starts beyond the picture from where it enters it (TraceLine); the
  // plain trace lists nothing on such a line (the drawing mode sets it).
  bool traceFromEntry = false;
};

// What the stages of one run share: the front end, the tables, the run's choices, and the
// counters' last texts.
class RunContext {
 public:
  RunContext(RunWindow& window, WorkingTables& tables) : window(window), tables(tables) {}

  RunWindow& window;
  WorkingTables& tables;
  StageOptions options;

  int ReadSetting(Setting setting);
  // Set the point / pair counter to the decimal text of a count, calling the front end only on a
  // change.
  // Inline: the scan and the pair stage call them for every point.
  void ShowPointCounter(long long count) {
    if (pointCounterKnown_ && pointCounter_ == count) return;
    pointCounterKnown_ = true;
    pointCounter_ = count;
    window.SetPointCounter(IntText(count));
  }
  void ShowPairCounter(long long count) {
    if (pairCounterKnown_ && pairCounter_ == count) return;
    pairCounterKnown_ = true;
    pairCounter_ = count;
    window.SetPairCounter(IntText(count));
  }

 private:
  bool pointCounterKnown_ = false, pairCounterKnown_ = false;
  long long pointCounter_ = 0, pairCounter_ = 0;
};

// Scans every pixel row by row, left to right; paints each red; collects the black ones into the
// point list, and shows the count in the point counter after each pixel. Pumps events before every 10th row.
void CollectPoints(RunContext& run);

// Forms every pair of collected points in the pair table. Paints each first point yellow (the last
// point never is one), shows in the pair counter the pairs formed before it, and pumps events. The
// exact path refuses, before it starts, a list whose records PairTable could not keep
// (PairTable::kMaxKept). With PairPath::Fast the cells of the pairs are counted for the frequency
// stage a slice of first points (about pairsPerSlice pairs) ahead of their per-point steps (paint,
// counter, pump), which follow in the same order as the plain loop gives them; nothing of the
// tables that a front end can observe differs at any pump.
void BuildPairs(RunContext& run);

// Counts the pairs by cell; pumps events and shows the count in the point counter every 1000
// pairs. After a fast pair stage it takes the prepared counts and only repeats the pumps and
// counters.
void BuildFrequency(RunContext& run);

// Selects the inclinations whose totals exceed mean * AngleFactor%, then within them the offset
// cells holding more than (total / 100) * OffsetFactor%; both strict, both in extended precision.
void SelectPeaks(RunContext& run);

// Merges each candidate into the first earlier seed whose tolerance box holds it (measured against
// the seed, not the growing mean) and writes "a=<round a>, b=<round b>" lines to the coefficient
// list.
void GroupCandidates(RunContext& run);

// Walks a line across the picture, listing each run of point marks longer than MinLength in the
// segment list and painting the steps outside runs blue. `index` is the line's index in the line
// list, passed on with each listed segment.
void TraceLine(RunContext& run, const Line& line, int index = 0);

}  // namespace daljice
