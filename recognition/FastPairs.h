#pragma once
// The frequency cells of pairs of points without the extended computation wherever it cannot
// change them.
//
// A pair's cell (inclination g, offset o) only depends on which side of a few boundaries its exact
// values lie: the half degrees for g, the half pixels for o, and the comparisons u < 0, v <= 0 and
// u <= v that pick the offset. The exact values are rationals of the integer coordinates: with
// dx = xa - xb, dy = ya - yb and C = ya * dx - xa * dy, the crossings are u = C / dx and
// v = -C / dy, and tan(angle) = dx / dy. The extended computation (TransformPair) only differs from
// them by the rounding of the stored angle and of the stores; PairBounds.h bounds that difference
// for each pair, and the exact path is taken for the few pairs whose bound does not clear every
// boundary. The cells are therefore always those of CellOf(TransformPair(a, b)), whichever kernel
// computes them.
//
// Coordinates must lie in 0..kFastCoordinateLimit; FastPairsCover says whether a point list does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recognition/Tables.h"

namespace daljice {

// The bounds (PairBounds.h) are derived for coordinates up to 65535; a picture with a point beyond
// takes the exact path for the whole run.
inline constexpr int kFastCoordinateLimit = 65535;

// Whether every point of the list lies within 0..kFastCoordinateLimit in both coordinates.
bool FastPairsCover(const Point* points, int count);

// The instruction sets the pair kernels are written for; Avx512Single puts a single-precision
// tier in front of Avx512. Automatic takes the one named by the environment variable
// DALJICE_PAIR_KERNEL (avx512-single, avx512, avx2 or plain) when it is set, else the fastest the
// processor has. All give the same cells; they differ in speed only.
enum class PairKernel { Automatic, Avx512Single, Avx512, Avx2, Plain };

// "avx512-single", "avx512", "avx2", "plain" or "automatic".
const char* KernelName(PairKernel kernel);
// Whether this processor can run the kernel (Automatic and Plain always).
bool KernelAvailable(PairKernel kernel);
// The kernel a request stands for: never Automatic. Throws a daljice::Error when the kernel (or
// the one DALJICE_PAIR_KERNEL names) is unknown or not available on this processor.
PairKernel ResolveKernel(PairKernel requested);

// The cells of the pairs (a, rest[i]) for i = 0..count - 1, each rest[i] coming after a in scan
// order: cells[i] = CellOf(TransformPair(a, rest[i])). Returns how many of the pairs needed the
// exact transform. Throws what CellOf(TransformPair()) throws (never, within the coordinate limit).
long long FastCells(PairKernel kernel, Point a, const Point* rest, int count, Cell* cells);

// The pairs' decisions (PairDecisions, Tables.h: together n (n - 1) / 2), and whether every offset
// fell inside the table.
struct PairCountResult : PairDecisions {
  bool inReach = true;      // false: some offset fell outside the table; the counts are incomplete
};

// Counts the cells of every pair of a point list on 1 + (cores - 1, at most 7) threads that live
// as long as the counter. Each thread counts into a table of its own, kept between runs; the sums
// do not depend on the number of threads or on which thread took which first points.
class PairCounter {
 public:
  // threads = 0: one per core, at most eight. The first points are counted in rounds of at most
  // `roundPairs` pairs, each carried into the 64-bit table before the next; the default keeps a
  // thread's 32-bit counters from overflowing, a smaller one serves tests of the carry.
  explicit PairCounter(int threads = 0, long long roundPairs = INT32_MAX);
  ~PairCounter();
  PairCounter(const PairCounter&) = delete;
  PairCounter& operator=(const PairCounter&) = delete;

  int Threads() const;

  // Counts every pair (points[i], points[j]), i < j < n, into `counts` (zero on entry, its reach
  // covering every offset) and sets totals[g] to the pairs of inclination g. Lists shorter than
  // kThreadedPoints stay on the calling thread. `kernel` must be resolved (ResolveKernel).
  PairCountResult Count(const Point* points, int n, PairKernel kernel, FrequencyTable& counts,
                        std::int64_t totals[kInclinations]);
  // Adds to `counts` the pairs (points[i], points[j]) with first <= i < last and i < j < n, and
  // to totals[g] those of inclination g: the same counts, taken a slice of first points at a
  // time, so a caller can do other work between slices. The result's kernelPairs counts the
  // slice's pairs.
  PairCountResult CountFirstPoints(const Point* points, int n, int first, int last, PairKernel kernel,
                                   FrequencyTable& counts, std::int64_t totals[kInclinations]);

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
  long long roundPairs_;
  std::vector<CountingTable> tables_;  // one per thread, zero between uses
  std::vector<double> xs_, ys_;         // the coordinates, padded for the vector kernels
};

// The end of a run of first points (0-based) of a list of n points that starts at `first`: at
// least one point, and as many more as keep the run's pairs (first point i has n - 1 - i) within
// `limit`. Never beyond n - 1, the last first point's end.
int FirstPointsWithin(int first, int n, long long limit);

// Below this many points (32,640 pairs, about 0.1 ms) waking the other threads costs more than
// they save.
inline constexpr int kThreadedPoints = 256;

}  // namespace daljice
