// The fast pair path's entry points and its threaded counting. The bounds and the scalar path are
// in PairBounds.cpp, the kernels in PairKernels*.cpp.
#include "recognition/FastPairs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "recognition/PairBounds.h"
#include "recognition/PairKernels.h"

namespace daljice {

using pair_bounds::Directions;
using pair_bounds::DirectionTables;
using pair_bounds::FirstPoint;
using pair_kernels::IndexFunction;
using pair_kernels::IndexSpan;
using pair_kernels::kWidestGroup;

namespace {

// Second points per kernel call: their indices (2 KB) stay in the first-level cache between the
// kernel writing them and the counting loop reading them.
constexpr int kChunk = 512;

// Consecutive first points a thread takes at a time. Blocks rather than one run per thread: the
// cost of a first point is not just its number of pairs (exact transforms cluster, short lists
// cost more per pair), so fixed runs came out uneven by a quarter. Eight first points of the
// longest lists still take only about 0.1 ms.
constexpr int kBlock = 8;

// A reach for FastCells that holds every offset of coordinates within the limit (at most
// 2 * 65535 in magnitude) while keeping the counter indices within 32 bits.
constexpr int kCellsReach = 1 << 20;

// What one thread counted besides its table.
struct ThreadCounts {
  IndexSpan span;              // the counters it wrote
  long long scalarPairs = 0;   // pairs the kernel left to FirstPoint::Of
  long long exactPairs = 0;    // of those, the ones that took the exact transform
  long long firstTierPairs = 0;  // pairs a first tier of the kernel decided
  bool inReach = true;
  std::exception_ptr failure;
};

// Counts the pairs of the first points first..last - 1 (0-based) into `table`. xs and ys hold the
// points' coordinates, padded by kWidestGroup copies of the last.
void CountRange(const DirectionTables& t, IndexFunction kernel, const Point* points, const double* xs,
                const double* ys, int n, int first, int last, CountingTable& table, ThreadCounts& out) {
  const int reach = table.Reach();
  std::int32_t* base = table.Row(0);
  alignas(64) std::int32_t index[kChunk + kWidestGroup];
  for (int i = first; i < last; ++i) {
    FirstPoint a(t, points[i]);
    for (int from = i + 1; from < n; from += kChunk) {
      const int batch = std::min(kChunk, n - from);
      kernel(t, points[i], xs + from, ys + from, batch, reach, index, out.span);
      for (int j = 0; j < batch; ++j) {
        if (index[j] >= 0) {
          ++base[index[j]];
          continue;
        }
        ++out.scalarPairs;
        const Cell cell = a.Of(points[from + j], out.exactPairs, true);
        if (cell.offset < -reach || cell.offset > reach) {
          out.inReach = false;
          continue;
        }
        const std::int32_t at = CellIndex::Of(cell, reach);
        ++base[at];
        out.span.lowest = std::min(out.span.lowest, at);
        out.span.highest = std::max(out.span.highest, at);
      }
    }
  }
}

// Counts the pairs of first points taken a block at a time from `next` until `end` is reached.
void CountBlocks(const DirectionTables& t, IndexFunction kernel, const Point* points, const double* xs,
                 const double* ys, int n, std::atomic<int>& next, int end, CountingTable& table, ThreadCounts& out) {
  try {
    for (;;) {
      const int first = next.fetch_add(kBlock, std::memory_order_relaxed);
      if (first >= end) break;
      CountRange(t, kernel, points, xs, ys, n, first, std::min(first + kBlock, end), table, out);
    }
  } catch (...) {
    out.failure = std::current_exception();
  }
}

}  // namespace

bool FastPairsCover(const Point* points, int count) {
  for (int i = 0; i < count; ++i) {
    if (points[i].x < 0 || points[i].x > kFastCoordinateLimit || points[i].y < 0 ||
        points[i].y > kFastCoordinateLimit) {
      return false;
    }
  }
  return true;
}

long long FastCells(PairKernel kernel, Point a, const Point* rest, int count, Cell* cells) {
  const DirectionTables& t = Directions();
  const IndexFunction index = pair_kernels::KernelFunction(ResolveKernel(kernel));
  FirstPoint first(t, a);
  long long exact = 0;
  double xb[kChunk + kWidestGroup], yb[kChunk + kWidestGroup];
  std::int32_t at[kChunk + kWidestGroup];
  for (int from = 0; from < count; from += kChunk) {
    const int batch = std::min(kChunk, count - from);
    for (int i = 0; i < batch + kWidestGroup; ++i) {
      const Point& b = rest[from + std::min(i, batch - 1)];
      xb[i] = b.x, yb[i] = b.y;
    }
    IndexSpan span;
    index(t, a, xb, yb, batch, kCellsReach, at, span);
    for (int i = 0; i < batch; ++i) {
      cells[from + i] = at[i] >= 0 ? CellIndex::CellAt(at[i], kCellsReach) : first.Of(rest[from + i], exact);
    }
  }
  return exact;
}

// ---------------------------------------------------------------------------------------------
// The threads

// Helper threads that wait for a job and run it, each with its own number; started with the
// first job and stopped with the counter.
struct PairCounter::Pool {
  explicit Pool(int helpers) : helpers(helpers) {}

  ~Pool() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads) thread.join();
  }

  // Runs job(k) for k = 0..helpers, job(0) on the calling thread, and returns when all are done.
  // The job must not throw.
  void Run(const std::function<void(int)>& job) {
    if (threads.empty()) {
      for (int k = 1; k <= helpers; ++k) threads.emplace_back([this, k] { Serve(k); });
    }
    {
      const std::lock_guard<std::mutex> lock(mutex);
      current = &job;
      pending = helpers;
      ++round;
    }
    wake.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return pending == 0; });
    current = nullptr;
  }

  void Serve(int k) {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return stop || round != seen; });
        if (stop) return;
        seen = round;
        job = current;
      }
      (*job)(k);
      const std::lock_guard<std::mutex> lock(mutex);
      if (--pending == 0) finished.notify_one();
    }
  }

  const int helpers;
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::condition_variable wake, finished;
  const std::function<void(int)>* current = nullptr;
  std::uint64_t round = 0;  // bumped for every job, so a helper runs each once
  int pending = 0;
  bool stop = false;
};

PairCounter::PairCounter(int threads, long long roundPairs) : roundPairs_(std::clamp<long long>(roundPairs, 1, INT32_MAX)) {
  if (threads <= 0) {
    // More than eight threads would gain little on 2 million pairs and cost a table each.
    threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  }
  pool_ = std::make_unique<Pool>(threads - 1);
  tables_.resize(static_cast<std::size_t>(threads));
}

PairCounter::~PairCounter() = default;

int PairCounter::Threads() const { return pool_->helpers + 1; }

int FirstPointsWithin(int first, int n, long long limit) {
  long long pairs = 0;
  int end = first;
  while (end < n - 1 && (end == first || pairs + (n - 1 - end) <= limit)) pairs += n - 1 - end++;
  return end;
}

PairCountResult PairCounter::Count(const Point* points, int n, PairKernel kernel, FrequencyTable& counts,
                                   std::int64_t totals[kInclinations]) {
  std::fill(totals, totals + kInclinations, 0);
  return CountFirstPoints(points, n, 0, n - 1, kernel, counts, totals);
}

PairCountResult PairCounter::CountFirstPoints(const Point* points, int n, int first, int last, PairKernel kernel,
                                              FrequencyTable& counts, std::int64_t totals[kInclinations]) {
  PairCountResult result;
  last = std::min(last, n - 1);
  if (n < 2 || first >= last) return result;
  const DirectionTables& t = Directions();  // built before any thread reads it
  const IndexFunction index = pair_kernels::KernelFunction(kernel);
  if (static_cast<std::size_t>(n) + kWidestGroup > xs_.size()) {
    xs_.resize(static_cast<std::size_t>(n) + kWidestGroup), ys_.resize(static_cast<std::size_t>(n) + kWidestGroup);
  }
  // The padding repeats the last point: lanes read beyond a list then still pair distinct points in
  // scan order, whose r lies within 0..1 and so indexes the bins. Only the second points of the
  // slice are needed.
  for (int i = first + 1; i < n + kWidestGroup; ++i) {
    const Point& p = points[std::min(i, n - 1)];
    xs_[static_cast<std::size_t>(i)] = p.x, ys_[static_cast<std::size_t>(i)] = p.y;
  }
  const bool many = n >= kThreadedPoints;
  const int threads = many ? Threads() : 1;
  // The pairs of many points reach rows all over the tables; those of a few points, a few rows.
  if (many) counts.ExpectDenseWrites();
  for (int k = 0; k < threads; ++k) {
    CountingTable& table = tables_[static_cast<std::size_t>(k)];
    if (table.Reach() != counts.Reach()) table.Prepare(counts.Reach());
    if (many) table.ExpectDenseWrites();
  }
  const std::span<CountingTable> used(tables_.data(), static_cast<std::size_t>(threads));
  std::vector<ThreadCounts> parts(static_cast<std::size_t>(threads));
  // Rounds of first points whose pairs fit a thread's counters, each carried into `counts`.
  long long pairs = 0;
  for (int from = first; from < last;) {
    const int end = std::min(FirstPointsWithin(from, n, roundPairs_), last);
    for (int i = from; i < end; ++i) pairs += n - 1 - i;
    std::atomic<int> next{from};
    const std::function<void(int)> job = [&](int k) {
      CountBlocks(t, index, points, xs_.data(), ys_.data(), n, next, end, used[static_cast<std::size_t>(k)],
                  parts[static_cast<std::size_t>(k)]);
    };
    if (threads == 1) {
      job(0);
    } else {
      pool_->Run(job);
    }
    for (int k = 0; k < threads; ++k) {
      ThreadCounts& part = parts[static_cast<std::size_t>(k)];
      if (part.span.highest >= 0) used[static_cast<std::size_t>(k)].MarkDirtyRows(CellIndex::RowOf(part.span.lowest), CellIndex::RowOf(part.span.highest));
      part.firstTierPairs += part.span.firstTier;
      part.span = IndexSpan{};
    }
    counts.Absorb(used, totals);
    from = end;
  }
  for (const ThreadCounts& part : parts) {
    if (part.failure) std::rethrow_exception(part.failure);
  }
  long long scalar = 0;
  for (const ThreadCounts& part : parts) {
    result.inReach = result.inReach && part.inReach;
    result.exactPairs += part.exactPairs;
    result.firstTierPairs += part.firstTierPairs;
    scalar += part.scalarPairs;
  }
  result.familyPairs = scalar - result.exactPairs;
  result.kernelPairs = pairs - scalar;
  return result;
}

}  // namespace daljice
