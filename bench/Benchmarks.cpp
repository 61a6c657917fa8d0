// Benchmarks of a whole recognition run and of each stage, on the benchmark pictures beside the
// checkout (perf/*.bmp) and on a picture built here. Every iteration starts from the unmarked
// picture with warm working tables, as a window that runs again after "Osvezi" would; restoring
// the picture is not timed.
//
//   build/bin/daljice-bench --benchmark_filter=WholeRun/c_eight
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "app/FileActions.h"
#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"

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

std::map<std::string, Picture>& Pictures() {
  static std::map<std::string, Picture> pictures;
  return pictures;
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
  benchmark::DoNotOptimize(window.memo2.size());
}

void WholeRun(benchmark::State& state, const std::string& name) {
  const Picture& original = Pictures().at(name);
  MemoryWindow window(original);
  for (auto _ : state) {
    window.picture = original;
    Timed(state, window, [&] { daljice::RecognitionRun(window, Tables()); });
  }
  state.counters["pairs"] = Tables().pairs.Count();
  state.counters["ns_per_pair"] = benchmark::Counter(
      static_cast<double>(Tables().pairs.Count()) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

// One stage alone: `prepare` brings the tables and the picture to the stage's start (not timed).
template <typename Prepare, typename Stage>
void OneStage(benchmark::State& state, const std::string& name, const std::string& searchWidth,
              Prepare prepare, Stage stage) {
  const Picture& original = Pictures().at(name);
  MemoryWindow window(original);
  window.Field(daljice::Setting::SearchWidth) = searchWidth;
  for (auto _ : state) {
    window.picture = original;
    RunContext run(window, Tables());
    prepare(run);
    Timed(state, window, [&] { stage(run); });
  }
  state.counters["pairs"] = Tables().pairs.Count();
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

void Register(const std::string& name) {
  auto add = [](const std::string& label, auto function) {
    return benchmark::RegisterBenchmark(label.c_str(), function)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  add("WholeRun/" + name, [name](benchmark::State& s) { WholeRun(s, name); });
  add("Scan/" + name, [name](benchmark::State& s) { OneStage(s, name, "2", StartRun, daljice::CollectPoints); });
  add("Pairs/" + name, [name](benchmark::State& s) {
    OneStage(s, name, "2", ToPairs, daljice::BuildPairs);
    s.counters["ns_per_pair"] = benchmark::Counter(Tables().pairs.Count() * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  });
  add("Frequency/" + name, [name](benchmark::State& s) {
    OneStage(s, name, "2", ToFrequency, [](RunContext& run) { daljice::BuildFrequency(run), daljice::SelectPeaks(run); });
  });
  add("Trace/" + name, [name](benchmark::State& s) { OneStage(s, name, "2", ToTrace, TraceAll); });
  add("TraceWide/" + name, [name](benchmark::State& s) { OneStage(s, name, "60", ToTrace, TraceAll); });
}

}  // namespace

int main(int argc, char** argv) {
  Pictures().emplace("eight_built", EightSegments());
  const std::filesystem::path perf = std::filesystem::path(DALJICE_SHARED_DIR) / "perf";
  if (std::filesystem::is_directory(perf)) {
    for (const auto& entry : std::filesystem::directory_iterator(perf)) {
      if (entry.path().extension() != ".bmp") continue;
      try {
        Pictures().emplace(entry.path().stem().string(), daljice::LoadPicture(entry.path().string()));
      } catch (const daljice::Error& error) {
        std::fprintf(stderr, "skipping %s: %s\n", entry.path().c_str(), error.what());
      }
    }
  }
  for (const auto& [name, picture] : Pictures()) Register(name);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
