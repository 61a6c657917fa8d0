// Benchmarks of a whole recognition run and of each stage, on the project's benchmark pictures
// (bench/pictures/*.bmp) and on a picture built here. Every iteration starts from the unmarked
// picture with warm working tables, as a window that runs again after "Osvezi" would; restoring
// the picture is not timed.
//
//   build/bin/daljice-bench --benchmark_filter=WholeRun/c_eight
//
// WholeRun and Pairs take the fast pair path (the kernel DALJICE_PAIR_KERNEL names, else the
// widest), WholeRunExact and PairsExact the plain exact one, Pairs1Thread the fast one on a single
// thread; ns_per_pair is the time divided by the run's pairs, kernel_share and family_share the
// share of the pairs the kernel and the scalar path decided, exact_pairs the exact transforms,
// peak_mb the process's peak resident memory so far. bench/compare_houghlinesp.py sets WholeRun
// beside OpenCV's HoughLinesP. NearPairs is the pair stage counting only pairs at most 20 pixels
// apart, Drawing the pass engine's drawing run (razpoznaj --drawing --passes 4: passes, near pairs,
// refinement), Strokes the stroke engine that razpoznaj --drawing runs, with its steps' times
// (ink_ms: the ink map, runs_ms: the two halves' runs and pieces, joining_ms: the joining and the
// letters) as counters, each the mean over the iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "files/FileActions.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingPreset.h"
#include "recognition/FastPairs.h"
#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"
#include "strokes/Strokes.h"

namespace {

using daljice::MemoryWindow;
using daljice::Picture;
using daljice::RunContext;
using daljice::WorkingTables;
using Clock = std::chrono::steady_clock;

// 2000 black points on eight segments of 250 pixels in a 1000 x 1000 picture.
Picture EightSegments() {
  Picture picture(1000, 1000);
  const int directions[8][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {2, 1}, {1, 2}, {6, 1}, {-1, 6}};
  for (int s = 0; s < 8; ++s) {
    const int dx = directions[s][0], dy = directions[s][1];
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int x0 = 100 + (s % 4) * 200, y0 = 300 + (s / 4) * 300;
    for (int t = 0; t < 250; ++t) {
      picture.At(x0 + dx * t / steps, y0 + dy * t / steps) = daljice::kBlack;
    }
  }
  return picture;
}

// 2000 black points in a picture of any size: four segments of 250 pixels across it and 1000
// scattered ones, the same every time. For the pair stage's cost at wide coordinates.
Picture SpreadPoints(int width, int height) {
  Picture picture(width, height);
  int black = 0;
  auto paint = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height || picture.At(x, y) == daljice::kBlack) return;
    picture.At(x, y) = daljice::kBlack;
    ++black;
  };
  for (int s = 0; s < 4; ++s) {
    const int x0 = width / 8 + s * width / 5, y0 = height / 10 + s * height / 6;
    const int x1 = width - 1 - s * width / 7, y1 = height - 1 - s * height / 9;
    for (int t = 0; t < 250; ++t) paint(x0 + (x1 - x0) * t / 250, y0 + (y1 - y0) * t / 250);
  }
  std::mt19937 random(2000);
  while (black < 2000) {
    paint(std::uniform_int_distribution<int>(0, width - 1)(random), std::uniform_int_distribution<int>(0, height - 1)(random));
  }
  return picture;
}

// The process's peak resident memory so far, in MB (0 where /proc is missing).
double PeakMemoryMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

std::map<std::string, Picture>& Pictures() {
  static std::map<std::string, Picture> pictures;
  return pictures;
}

// Pictures built only when a benchmark of theirs runs, so that peak_mb and the start-up of a
// filtered run do not carry an 8000 x 8000 picture nobody asked for.
std::map<std::string, std::function<Picture()>>& Built() {
  static std::map<std::string, std::function<Picture()>> built;
  return built;
}

const Picture& PictureNamed(const std::string& name) {
  auto found = Pictures().find(name);
  if (found == Pictures().end()) found = Pictures().emplace(name, Built().at(name)()).first;
  return found->second;
}

WorkingTables& Tables() {
  static auto tables = std::make_unique<WorkingTables>();
  return *tables;
}

template <typename Stage>
void Timed(benchmark::State& state, MemoryWindow& window, Stage&& stage) {
  const auto start = Clock::now();
  stage();
  state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  benchmark::DoNotOptimize(window.segmentLines.size());
}

// Nanoseconds per pair of the run, as a plain number.
void PerPair(benchmark::State& state, double seconds, long long iterations) {
  const double pairs = Tables().pairs.Count();
  if (pairs > 0 && iterations > 0) state.counters["ns_per_pair"] = seconds / iterations / pairs * 1e9;
}

// The share of the pairs each tier of the fast path decided: the kernel (and of all pairs, its
// single-precision tier), the scalar path without an exact transform (families of fixed or shared
// cells), and the number of exact transforms.
void TierShares(benchmark::State& state) {
  const daljice::PairDecisions& deferred = Tables().deferred.decided;
  const double pairs = static_cast<double>(deferred.kernelPairs + deferred.familyPairs + deferred.exactPairs);
  if (pairs == 0) return;
  state.counters["kernel_share"] = static_cast<double>(deferred.kernelPairs) / pairs;
  state.counters["single_share"] = static_cast<double>(deferred.firstTierPairs) / pairs;
  state.counters["family_share"] = static_cast<double>(deferred.familyPairs) / pairs;
  state.counters["exact_pairs"] = static_cast<double>(deferred.exactPairs);
}

// The whole run; the counters give each stage's mean milliseconds and the pairs that took the
// exact transform on the fast path.
void WholeRun(benchmark::State& state, const std::string& name, daljice::PairPath path) {
  const Picture& original = PictureNamed(name);
  MemoryWindow window(original);
  daljice::StageTimings timings, sum;
  daljice::RunOptions options;
  options.pairs = path;
  options.timings = &timings;
  double seconds = 0;
  long long iterations = 0;
  for (auto _ : state) {
    window.picture = original;
    const auto start = Clock::now();
    daljice::RecognitionRun(window, Tables(), options);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    ++iterations;
    sum.scan += timings.scan, sum.pairs += timings.pairs, sum.frequency += timings.frequency;
    sum.grouping += timings.grouping, sum.tracing += timings.tracing;
  }
  const double ms = 1e3 / static_cast<double>(std::max<long long>(iterations, 1));
  state.counters["scan_ms"] = sum.scan * ms;
  state.counters["pairs_ms"] = sum.pairs * ms;
  state.counters["freq_ms"] = sum.frequency * ms;
  state.counters["trace_ms"] = (sum.grouping + sum.tracing) * ms;
  state.counters["pairs"] = Tables().pairs.Count();
  if (path == daljice::PairPath::Fast) TierShares(state);
  state.counters["peak_mb"] = PeakMemoryMb();
  PerPair(state, seconds, iterations);
}

// One stage alone: `prepare` brings the tables and the picture to the stage's start (not timed).
template <typename Prepare, typename Stage>
void OneStage(benchmark::State& state, const std::string& name, const std::string& searchWidth,
              Prepare prepare, Stage stage, daljice::PairPath path = daljice::PairPath::Fast, int threads = 0) {
  const Picture& original = PictureNamed(name);
  MemoryWindow window(original);
  window.Field(daljice::Setting::SearchWidth) = searchWidth;
  double seconds = 0;
  long long iterations = 0;
  // The pair stage on a given number of threads: a counter of its own for the benchmark's tables.
  std::unique_ptr<daljice::PairCounter> saved;
  if (threads > 0) {
    saved = std::move(Tables().deferred.counter);
    Tables().deferred.counter = std::make_unique<daljice::PairCounter>(threads);
  }
  for (auto _ : state) {
    window.picture = original;
    RunContext run(window, Tables());
    run.options.pairs = path;
    prepare(run);
    const auto start = Clock::now();
    Timed(state, window, [&] { stage(run); });
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++iterations;
  }
  state.counters["pairs"] = Tables().pairs.Count();
  PerPair(state, seconds, iterations);
  if (saved) Tables().deferred.counter = std::move(saved);
}

void StartRun(RunContext& run) {
  const auto& surface = run.window.Surface();
  run.tables.frequency.Prepare(static_cast<long long>(surface.Width()) + surface.Height() - 2);
  std::fill(std::begin(run.tables.angleTotals), std::end(run.tables.angleTotals), 0);
  run.tables.points.Clear();
}
void ToPairs(RunContext& run) { StartRun(run), daljice::CollectPoints(run); }
void ToFrequency(RunContext& run) { ToPairs(run), daljice::BuildPairs(run); }
void ToGrouping(RunContext& run) { ToFrequency(run), daljice::BuildFrequency(run), daljice::SelectPeaks(run); }
void ToTrace(RunContext& run) { ToGrouping(run), daljice::GroupCandidates(run); }
void TraceAll(RunContext& run) {
  for (int k = 1; k <= run.tables.lines.Count(); ++k) daljice::TraceLine(run, run.tables.lines[k]);
}

// The drawing run with the settings of razpoznaj --drawing, the darkness fixed (the pictures are
// black on white).
void Drawing(benchmark::State& state, const std::string& name) {
  const Picture& original = PictureNamed(name);
  MemoryWindow window(original);
  const daljice::DrawingPresetValues& preset = daljice::DrawingPreset();
  for (const daljice::PresetSetting& setting : preset.settings) window.Field(setting.setting) = setting.text;
  daljice::DrawingOptions options;
  options.passes = preset.passes;
  options.run.maxPairDistance = preset.pairDistance;
  options.run.traceFromEntry = true;
  options.run.points = {128, preset.thin, 0};
  daljice::DrawingResult result;
  for (auto _ : state) {
    window.picture = original;
    window.segments.clear();
    const auto start = Clock::now();
    daljice::DrawingRun(window, Tables(), options, result);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["passes"] = result.passes;
  state.counters["pairs"] = static_cast<double>(result.pairs);
  state.counters["segments"] = static_cast<double>(result.refined.size());
}

// The stroke engine with its default options, from the picture as it was read.
void Strokes(benchmark::State& state, const std::string& name) {
  const Picture& picture = PictureNamed(name);
  const daljice::StrokeOptions options;
  daljice::StrokeTimings sum;
  std::size_t segments = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const daljice::StrokeResult result = daljice::FindStrokes(picture, options);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    sum.ink += result.timings.ink;
    sum.runs += result.timings.runs;
    sum.joining += result.timings.joining;
    segments = result.segments.size();
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["ink_ms"] = sum.ink / n;
  state.counters["runs_ms"] = sum.runs / n;
  state.counters["joining_ms"] = sum.joining / n;
  state.counters["segments"] = static_cast<double>(segments);
}

void RegisterDrawing(const std::string& name) {
  auto add = [](const std::string& label, auto function) {
    return benchmark::RegisterBenchmark(label.c_str(), function)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  add("NearPairs/" + name, [name](benchmark::State& s) {
    OneStage(s, name, "2", ToPairs, [](RunContext& run) {
      run.options.maxPairDistance = 20;
      daljice::BuildPairs(run);
    });
  });
  add("Drawing/" + name, [name](benchmark::State& s) { Drawing(s, name); });
  add("Strokes/" + name, [name](benchmark::State& s) { Strokes(s, name); });
}

// A floor plan of 29,600 points, far beyond what counting every pair serves: 1600 x 1200, walls
// along every 100th row and every 150th column.
Picture WallGrid() {
  Picture picture(1600, 1200);
  for (int y = 100; y < 1200; y += 100) {
    for (int x = 0; x < 1600; ++x) picture.At(x, y) = daljice::kBlack;
  }
  for (int x = 150; x < 1600; x += 150) {
    for (int y = 0; y < 1200; ++y) picture.At(x, y) = daljice::kBlack;
  }
  return picture;
}

void Register(const std::string& name) {
  auto add = [](const std::string& label, auto function) {
    return benchmark::RegisterBenchmark(label.c_str(), function)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  add("WholeRun/" + name, [name](benchmark::State& s) { WholeRun(s, name, daljice::PairPath::Fast); });
  add("WholeRunExact/" + name, [name](benchmark::State& s) { WholeRun(s, name, daljice::PairPath::Exact); });
  add("Scan/" + name, [name](benchmark::State& s) { OneStage(s, name, "2", StartRun, daljice::CollectPoints); });
  add("Pairs/" + name, [name](benchmark::State& s) { OneStage(s, name, "2", ToPairs, daljice::BuildPairs); });
  add("Pairs1Thread/" + name, [name](benchmark::State& s) {
    OneStage(s, name, "2", ToPairs, daljice::BuildPairs, daljice::PairPath::Fast, 1);
  });
  add("PairsExact/" + name, [name](benchmark::State& s) {
    OneStage(s, name, "2", ToPairs, daljice::BuildPairs, daljice::PairPath::Exact);
  });
  add("Frequency/" + name, [name](benchmark::State& s) {
    OneStage(s, name, "2", ToFrequency, [](RunContext& run) { daljice::BuildFrequency(run), daljice::SelectPeaks(run); });
  });
  add("Trace/" + name, [name](benchmark::State& s) { OneStage(s, name, "2", ToTrace, TraceAll); });
  add("TraceWide/" + name, [name](benchmark::State& s) { OneStage(s, name, "60", ToTrace, TraceAll); });
}

}  // namespace

int main(int argc, char** argv) {
  Built().emplace("eight_built", EightSegments);
  Built().emplace("spread_6000x400", [] { return SpreadPoints(6000, 400); });
  Built().emplace("spread_8000x8000", [] { return SpreadPoints(8000, 8000); });
  // The project's own pictures (bench/pictures): a missing or broken one is an error, not a
  // benchmark silently left out.
  try {
    for (const auto& entry : std::filesystem::directory_iterator(DALJICE_BENCH_PICTURES)) {
      if (entry.path().extension() != ".bmp") continue;
      Pictures().emplace(entry.path().stem().string(), daljice::LoadPicture(entry.path().string()));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "daljice-bench: %s\n", error.what());
    return 1;
  }
  for (const auto& [name, picture] : Pictures()) Register(name), RegisterDrawing(name);
  for (const auto& [name, make] : Built()) Register(name), RegisterDrawing(name);
  // Only the drawing run suits it: every pair would be 438 million.
  Built().emplace("wall_grid", WallGrid);
  RegisterDrawing("wall_grid");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
