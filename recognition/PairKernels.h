#pragma once
// The pair kernels: for one first point a and a run of later second points, each pair's counter in
// a frequency table, or -1 when the kernel leaves the pair to the scalar path (FirstPoint::Of).
// One kernel per instruction set; each decides a pair only when the bounds of PairBounds.h clear
// every boundary, so all give the same counters and differ only in how many pairs they leave.
//
// The counter of cell (g, o) in a table of reach R is CellIndex::Of((g, o), R), the layout of
// FrequencyTable::Row(o + R)[g]; the vector kernels form it lane by lane with CellIndex::kRowLength.
#include <cstdint>

#include "recognition/FastPairs.h"
#include "recognition/PairBounds.h"

namespace daljice::pair_kernels {

// Second points are read in groups of this many: the coordinate arrays must be readable up to the
// count rounded up to it (the padding repeats the last point).
inline constexpr int kWidestGroup = 16;

struct IndexSpan {
  std::int32_t lowest = INT32_MAX;  // the smallest and largest counter index given, when any
  std::int32_t highest = -1;
  long long firstTier = 0;  // of the indices given, those a single-precision first tier decided
};

// index[j] for j = 0..count - 1: the counter of pair (a, (xb[j], yb[j])) in a table of the given
// reach, or -1 (undecided, one of the families a kernel leaves to the scalar path, or an offset
// beyond the reach). Widens
// `span` to every index given and adds to its firstTier.
using IndexFunction = void (*)(const pair_bounds::DirectionTables& t, Point a, const double* xb,
                               const double* yb, int count, int reach, std::int32_t* index, IndexSpan& span);

void IndexPlain(const pair_bounds::DirectionTables& t, Point a, const double* xb, const double* yb, int count,
                int reach, std::int32_t* index, IndexSpan& span);
#if defined(__x86_64__)
void IndexAvx2(const pair_bounds::DirectionTables& t, Point a, const double* xb, const double* yb, int count,
               int reach, std::int32_t* index, IndexSpan& span);
void IndexAvx512(const pair_bounds::DirectionTables& t, Point a, const double* xb, const double* yb, int count,
                 int reach, std::int32_t* index, IndexSpan& span);
// The single-precision tier (PairBounds.h, kSingleProductLimit) first, IndexAvx512 for what it leaves.
void IndexAvx512Single(const pair_bounds::DirectionTables& t, Point a, const double* xb, const double* yb,
                       int count, int reach, std::int32_t* index, IndexSpan& span);
#endif

// The kernel's function; `kernel` must be resolved and available.
IndexFunction KernelFunction(PairKernel kernel);

}  // namespace daljice::pair_kernels
