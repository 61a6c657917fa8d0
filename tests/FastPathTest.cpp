// The fast pair path against the plain exact computation: pair by pair, and over whole runs on
// random and hand-made pictures, comparing everything a run shows or leaves in its tables.
//
// The long version (more random pairs and pictures) runs with DALJICE_LONG_DIFFERENTIAL=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "recognition/FastPairs.h"
#include "recognition/MemoryWindow.h"
#include "recognition/PairTransform.h"
#include "recognition/RecognitionRun.h"
#include "surface/BmpFile.h"
#include "FileContents.h"
#include "TestNames.h"

namespace daljice {
namespace {

using namespace testing_pictures;

// Every kernel, each test skipped where the processor lacks its instruction set.
const auto kKernels = testing::Values(PairKernel::Avx512Single, PairKernel::Avx512, PairKernel::Avx2, PairKernel::Plain);

// A kernel's name as a test name takes: letters, digits and underscores.
std::string KernelLabel(PairKernel kernel) {
  std::string label = KernelName(kernel);
  std::replace(label.begin(), label.end(), '-', '_');
  return label;
}

void SkipUnavailable(PairKernel kernel) {
  if (!KernelAvailable(kernel)) GTEST_SKIP() << "this processor lacks the " << KernelName(kernel) << " kernel's instructions";
}

bool LongVersion() {
  const char* flag = std::getenv("DALJICE_LONG_DIFFERENTIAL");
  return flag != nullptr && std::string(flag) == "1";
}

// ---------------------------------------------------------------------------------------------
// Pair by pair

// Compares FastCells for first point a against every point of `rest` (all after a in scan order)
// with the exact cell; returns the number of pairs that took the exact transform.
long long ExpectSameCells(PairKernel kernel, Point a, const std::vector<Point>& rest) {
  std::vector<Cell> fast(rest.size());
  const long long exact = FastCells(kernel, a, rest.data(), static_cast<int>(rest.size()), fast.data());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const Cell expected = CellOf(TransformPair(a, rest[i]));
    EXPECT_EQ(fast[i], expected) << "(" << a.x << ", " << a.y << ") - (" << rest[i].x << ", " << rest[i].y << ")";
    if (fast[i] != expected) return exact;  // one report per first point is enough
  }
  return exact;
}

bool InScanOrder(Point a, Point b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

// Second points for a first point, in scan order, each produced by `make` (false: skip).
std::vector<Point> After(Point a, int count, const std::function<bool(int, Point&)>& make) {
  std::vector<Point> rest;
  for (int i = 0; i < count; ++i) {
    Point b;
    if (make(i, b) && b.x >= 0 && b.y >= 0 && b.x <= kFastCoordinateLimit && b.y <= kFastCoordinateLimit &&
        InScanOrder(a, b)) {
      rest.push_back(b);
    }
  }
  return rest;
}

class FastCellsByKernel : public testing::TestWithParam<PairKernel> {
 protected:
  void SetUp() override { SkipUnavailable(GetParam()); }
};

TEST_P(FastCellsByKernel, MatchTheExactCellsOfRandomPairs) {
  std::mt19937 random(20240601);
  const int firstPoints = LongVersion() ? 20000 : 1500;
  long long pairs = 0, exact = 0;
  for (int f = 0; f < firstPoints; ++f) {
    // Mostly picture-sized coordinates; some up to 4095, some wide or tall up to the limit.
    const int kind = f % 10;
    const int spanX = kind == 0 ? 4096 : kind == 1 ? kFastCoordinateLimit + 1 : kind == 2 ? 401 : 1001;
    const int spanY = kind == 0 ? 4096 : kind == 1 ? 401 : kind == 2 ? kFastCoordinateLimit + 1 : 1001;
    std::uniform_int_distribution<int> column(0, spanX - 1), row(0, spanY - 1);
    const Point a{column(random), row(random)};
    const std::vector<Point> rest = After(a, 400, [&](int, Point& b) {
      b = {column(random), row(random)};
      return true;
    });
    pairs += static_cast<long long>(rest.size());
    exact += ExpectSameCells(GetParam(), a, rest);
  }
  RecordProperty("pairs", std::to_string(pairs));
  RecordProperty("exact_pairs", std::to_string(exact));
  std::printf("%s: random pairs: %lld, exact transforms: %lld (%.3f%%)\n", KernelName(GetParam()), pairs, exact,
              100.0 * exact / pairs);
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastCellsByKernel, kKernels,
                         [](const auto& info) { return KernelLabel(info.param); });

// The families whose cell the fast path fixes or shares, and the exact half-pixel crossings that
// it must leave to the exact transform.
struct Family {
  const char* name;
  std::function<bool(Point a, int i, Point& b)> second;
};
DALJICE_PRINT_ROW_AS_TEXT(Family)

// Steps (p, q), p <= q, whose ratio p / q lies within a hair of a half-degree boundary
// tan((j + 1/2) degrees): the convergents of each boundary's continued fraction up to q = 4000.
// Their inclination is left by every bound (the single-precision tier's margin is the widest).
const std::vector<Point>& NearHalfDegreeSteps() {
  static const std::vector<Point> steps = [] {
    std::vector<Point> found;
    for (int j = 0; j < 45; ++j) {
      long double x = std::tan((j + 0.5L) * 3.14159265358979323846264338327950288L / 180);
      long long p0 = 1, q0 = 0, p1 = static_cast<long long>(std::floor(x)), q1 = 1;
      for (int term = 0; term < 20 && q1 <= 4000; ++term) {
        if (p1 > 0) found.push_back({static_cast<int>(p1), static_cast<int>(q1)});
        const long double fraction = x - std::floor(x);
        if (fraction == 0) break;
        x = 1 / fraction;
        const auto a = static_cast<long long>(std::floor(x));
        const long long p2 = a * p1 + p0, q2 = a * q1 + q0;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
      }
    }
    return found;
  }();
  return steps;
}

class FastCellFamilies : public testing::TestWithParam<std::tuple<PairKernel, Family>> {
 protected:
  void SetUp() override { SkipUnavailable(std::get<0>(GetParam())); }
};

TEST_P(FastCellFamilies, MatchTheExactCells) {
  const PairKernel kernel = std::get<0>(GetParam());
  const Family& family = std::get<1>(GetParam());
  std::mt19937 random(7);
  const int step = LongVersion() ? 3 : 37;
  for (int xa = 0; xa <= 1000; xa += step) {
    for (int ya = 0; ya <= 1000; ya += step) {
      const Point a{xa, ya};
      ExpectSameCells(kernel, a, After(a, 300, [&](int i, Point& b) { return family.second(a, i, b); }));
    }
  }
  // And the corners and far edges of the coordinate range.
  for (const Point a : {Point{kFastCoordinateLimit, 0}, Point{0, 0}, Point{kFastCoordinateLimit, kFastCoordinateLimit - 1},
                        Point{4095, 4000}, Point{kFastCoordinateLimit - 5, 300}, Point{300, kFastCoordinateLimit - 5},
                        Point{0, kFastCoordinateLimit - 400}}) {
    ExpectSameCells(kernel, a, After(a, 300, [&](int i, Point& b) { return family.second(a, i, b); }));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Families, FastCellFamilies,
    testing::Combine(kKernels, testing::Values(
        Family{"Vertical", [](Point a, int i, Point& b) { b = {a.x, a.y + 1 + i * 13}; return true; }},
        Family{"Horizontal", [](Point a, int i, Point& b) { b = {a.x + 1 + i * 13, a.y}; return true; }},
        Family{"FallingDiagonal", [](Point a, int i, Point& b) { b = {a.x - 1 - i * 3, a.y + 1 + i * 3}; return true; }},
        Family{"RisingDiagonal", [](Point a, int i, Point& b) { b = {a.x + 1 + i * 3, a.y + 1 + i * 3}; return true; }},
        Family{"NearlyVertical", [](Point a, int i, Point& b) { b = {a.x + (i % 2 ? 1 : -1), a.y + 1 + i * 13}; return true; }},
        Family{"NearlyHorizontal", [](Point a, int i, Point& b) { b = {a.x + (i % 2 ? 1 : -1) * (1 + i * 13), a.y + 1}; return true; }},
        // u = C / dx is exactly k + 1/2: dx even and C = dx * (k + 1/2). Built from the line through
        // a with direction (2p, q), q odd: the crossing with column 0 is then often a half.
        Family{"HalfPixelCrossings",
               [](Point a, int i, Point& b) {
                 const int p = 1 + i % 17, q = 1 + 2 * (i % 23);
                 b = {a.x - 2 * p, a.y + q};
                 const long long c = static_cast<long long>(a.y) * (a.x - b.x) - static_cast<long long>(a.x) * (a.y - b.y);
                 return (2 * c) % (a.x - b.x) == 0 && ((2 * c) / (a.x - b.x)) % 2 != 0;
               }},
        // Each step steep and flat, leftwards and rightwards.
        Family{"NearHalfDegrees",
               [](Point a, int i, Point& b) {
                 const std::vector<Point>& steps = NearHalfDegreeSteps();
                 const Point step = steps[static_cast<std::size_t>(i / 4) % steps.size()];
                 const int sign = i % 2 ? 1 : -1;
                 b = i % 4 < 2 ? Point{a.x + sign * step.x, a.y + step.y} : Point{a.x + sign * step.y, a.y + step.x};
                 return true;
               }},
        // Lines through the origin: u = v = 0.
        Family{"ThroughTheOrigin",
               [](Point a, int i, Point& b) {
                 const int k = 2 + i;
                 b = {a.x * k, a.y * k};
                 return a.x + a.y > 0;
               }})),
    [](const auto& info) { return KernelLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name; });

// ---------------------------------------------------------------------------------------------
// Whole runs

// What a run shows at one pump: caption, labels and the painted box with a hash of its pixels.
std::string PumpState(MemoryWindow& window) {
  std::string state = window.caption + "|" + window.pointCounter + "|" + window.pairCounter;
  const PixelRect box = window.surface.TakeDamage();
  if (!box.Empty()) {
    unsigned long long hash = 1469598103934665603ull;
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) hash = (hash ^ window.picture.At(x, y)) * 1099511628211ull;
    }
    state += "|" + std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(box.right) +
             "," + std::to_string(box.bottom) + ":" + std::to_string(hash);
  }
  return state;
}

void ExpectSameRuns(PairKernel kernel, const Picture& picture, const std::string& what,
                    long long pairsPerSlice = kPairsPerSlice) {
  auto runWith = [&](PairPath path, MemoryWindow& window, WorkingTables& tables, std::vector<std::string>& pumps) {
    window.onPump = [&] { pumps.push_back(PumpState(window)); };
    RunOptions options;
    options.pairs = path;
    options.kernel = kernel;
    options.pairsPerSlice = pairsPerSlice;
    RecognitionRun(window, tables, options);
  };
  MemoryWindow exactWindow(picture), fastWindow(picture);
  auto exactTables = std::make_unique<WorkingTables>();
  auto fastTables = std::make_unique<WorkingTables>();
  std::vector<std::string> exactPumps, fastPumps;
  runWith(PairPath::Exact, exactWindow, *exactTables, exactPumps);
  runWith(PairPath::Fast, fastWindow, *fastTables, fastPumps);

  SCOPED_TRACE(what);
  EXPECT_EQ(fastWindow.pumps, exactWindow.pumps);
  EXPECT_EQ(fastPumps, exactPumps);
  EXPECT_EQ(fastWindow.caption, exactWindow.caption);
  EXPECT_EQ(fastWindow.pointCounter, exactWindow.pointCounter);
  EXPECT_EQ(fastWindow.pairCounter, exactWindow.pairCounter);
  EXPECT_EQ(fastWindow.coefficientLines, exactWindow.coefficientLines);
  EXPECT_EQ(fastWindow.segmentLines, exactWindow.segmentLines);
  EXPECT_EQ(fastWindow.segments, exactWindow.segments);
  EXPECT_TRUE(fastWindow.picture == exactWindow.picture);
  const WorkingTables& e = *exactTables;
  const WorkingTables& f = *fastTables;
  EXPECT_EQ(f.points.Count(), e.points.Count());
  EXPECT_EQ(f.pairs.Count(), e.pairs.Count());
  ASSERT_EQ(f.frequency.Reach(), e.frequency.Reach());
  int differing = 0;
  for (int o = -e.frequency.Reach(); o <= e.frequency.Reach(); ++o) {
    for (int g = 0; g < kInclinations; ++g) differing += f.frequency.At(o, g) != e.frequency.At(o, g) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0) << "cells of the frequency table differ";
  EXPECT_TRUE(std::equal(std::begin(f.angleTotals), std::end(f.angleTotals), std::begin(e.angleTotals)));
  ASSERT_EQ(f.selectedAngles.Count(), e.selectedAngles.Count());
  for (int i = 1; i <= e.selectedAngles.Count(); ++i) EXPECT_EQ(f.selectedAngles[i], e.selectedAngles[i]);
  ASSERT_EQ(f.candidates.Count(), e.candidates.Count());
  for (int i = 1; i <= e.candidates.Count(); ++i) EXPECT_EQ(f.candidates[i], e.candidates[i]);
  ASSERT_EQ(f.lines.Count(), e.lines.Count());
  for (int i = 1; i <= e.lines.Count(); ++i) {
    EXPECT_EQ(f.lines[i].a, e.lines[i].a);
    EXPECT_EQ(f.lines[i].b, e.lines[i].b);
    EXPECT_EQ(f.lines[i].votes, e.lines[i].votes);
  }
}

// Random segments plus noise: some exactly at 45 degrees, some vertical or horizontal, some with
// offsets on half pixels (slopes p/q with q even), then isolated noise pixels.
Picture RandomPicture(std::mt19937& random, int width, int height, int maxPoints) {
  Picture picture(width, height);
  int black = 0;
  auto paint = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height || black >= maxPoints) return;
    if (picture.At(x, y) != kBlack) ++black;
    picture.At(x, y) = kBlack;
  };
  std::uniform_int_distribution<int> kind(0, 5);
  const int segments = std::uniform_int_distribution<int>(1, 8)(random);
  for (int s = 0; s < segments; ++s) {
    const int x0 = std::uniform_int_distribution<int>(0, width - 1)(random);
    const int y0 = std::uniform_int_distribution<int>(0, height - 1)(random);
    const int length = std::uniform_int_distribution<int>(5, std::max(6, maxPoints / segments))(random);
    int p = 0, q = 0;
    switch (kind(random)) {
      case 0: p = 1, q = 1; break;    // rising diagonal on screen
      case 1: p = -1, q = 1; break;   // falling diagonal
      case 2: p = 0, q = 1; break;    // vertical
      case 3: p = 1, q = 0; break;    // horizontal
      case 4: p = std::uniform_int_distribution<int>(1, 5)(random), q = 2 * std::uniform_int_distribution<int>(1, 4)(random); break;
      default: p = std::uniform_int_distribution<int>(-9, 9)(random), q = std::uniform_int_distribution<int>(1, 9)(random);
    }
    const int steps = std::max({std::abs(p), std::abs(q), 1});
    for (int t = 0; t < length; ++t) paint(x0 + p * t / steps, y0 + q * t / steps);
  }
  const int noise = std::uniform_int_distribution<int>(0, std::max(0, maxPoints - black) / 4)(random);
  for (int i = 0; i < noise; ++i) {
    paint(std::uniform_int_distribution<int>(0, width - 1)(random), std::uniform_int_distribution<int>(0, height - 1)(random));
  }
  return picture;
}

class FastRunsByKernel : public testing::TestWithParam<PairKernel> {
 protected:
  void SetUp() override { SkipUnavailable(GetParam()); }
};

TEST_P(FastRunsByKernel, GiveTheExactRunOnRandomPictures) {
  std::mt19937 random(1234);
  const int pictures = LongVersion() ? 600 : 240;
  for (int i = 0; i < pictures; ++i) {
    // Mostly small pictures; every 40th is large with up to 2000 points, every 40th wide or tall
    // beyond 4096 pixels.
    const bool large = i % 40 == 39, wide = i % 40 == 19;
    int width = large ? 1000 : std::uniform_int_distribution<int>(20, 400)(random);
    int height = large ? 1000 : std::uniform_int_distribution<int>(20, 300)(random);
    if (wide) (i % 80 == 19 ? width : height) = std::uniform_int_distribution<int>(4097, 9000)(random);
    const int points = large || LongVersion() ? 2000 : 300;
    ExpectSameRuns(GetParam(), RandomPicture(random, width, height, points), "random picture " + std::to_string(i));
    if (HasFailure()) return;
  }
}

// Beyond the fast path's coordinate limit: the run must fall back to the exact path as a whole.
Picture FarColumn() {
  Picture p(kFastCoordinateLimit + 10, 6);
  BlackColumn(p, kFastCoordinateLimit + 3, 1, 5);
  p.At(10, 3) = kBlack;
  return p;
}

// The wide picture of the benchmark, 6000 x 400 with 2000 points on segments and noise.
Picture WideSegments() {
  std::mt19937 random(6000);
  return RandomPicture(random, 6000, 400, 2000);
}

const std::vector<std::pair<std::string, std::function<Picture()>>>& GoldenPictures() {
  static const std::vector<std::pair<std::string, std::function<Picture()>>> pictures = {
      {"default", DefaultPicture},
      {"slope one half", SlopeOneHalf},
      {"rising diagonal", RisingDiagonal},
      {"crossing", Crossing},
      {"far column", FarColumn},
      {"wide segments", WideSegments},
      {"empty", [] { return Picture(30, 30); }},
      {"one point", [] { return Drawn(30, 30, [](int x, int y) { return x == 3 && y == 4; }); }},
      {"two points", [] { return Drawn(30, 30, [](int x, int y) { return (x == 3 && y == 4) || (x == 0 && y == 29); }); }},
  };
  return pictures;
}

TEST_P(FastRunsByKernel, GiveTheExactRunOnTheGoldenPictures) {
  for (const auto& [name, picture] : GoldenPictures()) ExpectSameRuns(GetParam(), picture(), name);
}

// Counted a few pairs at a time, the slices cross first points many times in every run.
TEST_P(FastRunsByKernel, GiveTheExactRunCountedInSmallSlices) {
  for (const auto& [name, picture] : GoldenPictures()) ExpectSameRuns(GetParam(), picture(), name + ", slices of 1000", 1000);
}

TEST_P(FastRunsByKernel, GiveTheExactRunOnTheBenchmarkPictures) {
  const std::filesystem::path folder = DALJICE_BENCH_PICTURES;
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".bmp") continue;
    ExpectSameRuns(GetParam(), DecodeBmp(testing_files::ReadFileBytes(entry.path())), entry.path().filename().string());
    ++pictures;
  }
  EXPECT_EQ(pictures, 5) << "benchmark pictures in " << folder;
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastRunsByKernel, kKernels, [](const auto& info) { return KernelLabel(info.param); });

// The switch: DALJICE_PAIR_KERNEL picks the kernel of an automatic run, and a name it does not
// know stops the run with its message.
TEST(PairKernelSwitch, FollowsTheEnvironment) {
  const char* saved = std::getenv("DALJICE_PAIR_KERNEL");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("DALJICE_PAIR_KERNEL", "plain", 1);
  EXPECT_EQ(ResolveKernel(PairKernel::Automatic), PairKernel::Plain);
  if (KernelAvailable(PairKernel::Avx2)) {
    EXPECT_EQ(ResolveKernel(PairKernel::Avx2), PairKernel::Avx2) << "an explicit kernel overrides the environment";
  }
  setenv("DALJICE_PAIR_KERNEL", "sse9", 1);
  try {
    ResolveKernel(PairKernel::Automatic);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Unknown pair kernel \"sse9\" in DALJICE_PAIR_KERNEL (avx512-single, avx512, avx2, plain or automatic)");
  }
  setenv("DALJICE_PAIR_KERNEL", "automatic", 1);
  EXPECT_NE(ResolveKernel(PairKernel::Automatic), PairKernel::Automatic);
  if (saved != nullptr) {
    setenv("DALJICE_PAIR_KERNEL", previous.c_str(), 1);
  } else {
    unsetenv("DALJICE_PAIR_KERNEL");
  }
}

// Counted in rounds of a few pairs, each carried into the wide table, the counts and totals are
// those of one round, on one thread and on several.
TEST(PairCounter, CarriesRoundsIntoTheWideTableExactly) {
  std::mt19937 random(7);
  std::vector<Point> points;
  for (int i = 0; i < 700; ++i) points.push_back({static_cast<int>(random() % 300), static_cast<int>(random() % 200)});
  std::sort(points.begin(), points.end(), [](Point a, Point b) { return InScanOrder(a, b); });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  const int n = static_cast<int>(points.size());
  auto count = [&](int threads, long long roundPairs, std::int64_t (&totals)[kInclinations]) {
    PairCounter counter(threads, roundPairs);
    FrequencyTable table;
    table.Prepare(498);
    counter.Count(points.data(), n, PairKernel::Plain, table, totals);
    std::vector<std::int64_t> cells;
    for (int o = -table.Reach(); o <= table.Reach(); ++o) {
      for (int g = 0; g < kInclinations; ++g) cells.push_back(table.At(o, g));
    }
    return cells;
  };
  std::int64_t wholeTotals[kInclinations];
  const std::vector<std::int64_t> whole = count(1, INT32_MAX, wholeTotals);
  for (const auto& [threads, roundPairs] : {std::pair{1, 1000LL}, std::pair{3, 1000LL}, std::pair{2, 1LL}}) {
    std::int64_t totals[kInclinations];
    EXPECT_EQ(count(threads, roundPairs, totals), whole) << threads << " threads, rounds of " << roundPairs;
    EXPECT_TRUE(std::equal(std::begin(totals), std::end(totals), std::begin(wholeTotals)));
  }
}

// A second run started inside a pump of the first works on the same tables. The interrupted fast
// stage must go on as the plain loop does over whatever that run left.
struct Interruption {
  const char* name;
  long long pump;  // the pump (counted from 1) inside which the second run starts
  // The second run is stopped at its first pump, before it forms any pair: the first run's
  // records formed so far stay in PairTable beneath the ones it goes on to store.
  bool secondStops = false;
  long long pairsPerSlice = kPairsPerSlice;
};
DALJICE_PRINT_ROW_AS_TEXT(Interruption)

class FastPathInterrupted : public testing::TestWithParam<Interruption> {};

TEST_P(FastPathInterrupted, GoesOnAsThePlainLoopDoes) {
  const Interruption& c = GetParam();
  struct Outcome {
    std::vector<std::string> coefficientLines, segmentLines;
    std::string pointCounter, pairCounter;
    std::vector<std::int64_t> totals;
    long long pairs;
    std::uint64_t cells;
  };
  auto run = [&](PairPath path) {
    // Two points more than the default picture, in another column, so the inner run differs.
    Picture picture = DefaultPicture();
    MemoryWindow window(picture);
    WorkingTables tables;
    bool started = false, stopped = false;
    window.onPump = [&] {
      if (started && c.secondStops && !stopped) {
        stopped = true;
        throw RunCancelled{};
      }
      if (window.pumps != c.pump || started) return;
      started = true;
      Picture other(120, 90);
      for (int y = 10; y < 80; ++y) other.At(7 + y / 3, y) = kBlack;
      window.picture = other;
      try {
        RecognitionRun(window, tables);
      } catch (const RunCancelled&) {
      }
    };
    RunOptions options;
    options.pairs = path;
    options.pairsPerSlice = c.pairsPerSlice;
    RecognitionRun(window, tables, options);
    std::uint64_t cells = 0;  // a hash of the whole table; wraps by design
    for (int o = -tables.frequency.Reach(); o <= tables.frequency.Reach(); ++o) {
      for (int g = 0; g < kInclinations; ++g) {
        cells = cells * 31 + static_cast<std::uint32_t>(tables.frequency.At(o, g));
      }
    }
    return Outcome{window.coefficientLines, window.segmentLines, window.pointCounter, window.pairCounter,
                   std::vector<std::int64_t>(std::begin(tables.angleTotals), std::end(tables.angleTotals)),
                   tables.pairs.Count(), cells};
  };
  const Outcome exact = run(PairPath::Exact);
  const Outcome fast = run(PairPath::Fast);
  EXPECT_EQ(fast.coefficientLines, exact.coefficientLines);
  EXPECT_EQ(fast.segmentLines, exact.segmentLines);
  EXPECT_EQ(fast.pointCounter, exact.pointCounter);
  EXPECT_EQ(fast.pairCounter, exact.pairCounter);
  EXPECT_EQ(fast.totals, exact.totals);
  EXPECT_EQ(fast.pairs, exact.pairs);
  EXPECT_EQ(fast.cells, exact.cells);
}

// The default picture pumps 30 times while scanning, 228 times forming pairs, 26 times counting.
INSTANTIATE_TEST_SUITE_P(Pumps, FastPathInterrupted,
                         testing::Values(Interruption{"DuringTheScan", 12}, Interruption{"FirstPairPump", 31},
                                         Interruption{"DuringThePairs", 140}, Interruption{"LastPairPump", 258},
                                         Interruption{"DuringTheCounting", 270},
                                         Interruption{"SecondRunStoppedBeforeItsPairs", 140, true},
                                         Interruption{"DuringThePairsCountedInSlices", 140, false, 500},
                                         Interruption{"SecondRunStoppedInASlicedStage", 140, true, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

// A front end that stops the run inside a pump keeps the tables as the plain loop left them.
TEST(FastPath, StoppedInsideACountingPumpKeepsOnlyThePairsCountedSoFar) {
  for (const long long stopAt : {31LL, 100LL, 259LL, 265LL, 284LL}) {
    auto run = [&](PairPath path, WorkingTables& tables, MemoryWindow& window) {
      window.onPump = [&] {
        if (window.pumps == stopAt) throw RunCancelled{};
      };
      RunOptions options;
      options.pairs = path;
      EXPECT_THROW(RecognitionRun(window, tables, options), RunCancelled);
    };
    MemoryWindow exactWindow, fastWindow;
    auto exact = std::make_unique<WorkingTables>();
    auto fast = std::make_unique<WorkingTables>();
    run(PairPath::Exact, *exact, exactWindow);
    run(PairPath::Fast, *fast, fastWindow);
    SCOPED_TRACE("stopped at pump " + std::to_string(stopAt));
    EXPECT_EQ(fastWindow.pointCounter, exactWindow.pointCounter);
    EXPECT_EQ(fastWindow.pairCounter, exactWindow.pairCounter);
    EXPECT_TRUE(fastWindow.picture == exactWindow.picture);
    EXPECT_EQ(fast->pairs.Count(), exact->pairs.Count());
    EXPECT_EQ(fast->frequency.At(-184, 90), exact->frequency.At(-184, 90));
    EXPECT_EQ(fast->angleTotals[90], exact->angleTotals[90]);
  }
}

}  // namespace
}  // namespace daljice
