// The frequency stage and the selection of its peaks.
#include "recognition/NestedRuns.h"
#include "recognition/StageInternals.h"
#include "recognition/Stages.h"

namespace daljice {

using stage_internals::kPairsPerPump;

namespace {

// The plain counting loop over the records from..m.
void CountRecords(RunContext& run, long long from, long long m) {
  auto& tables = run.tables;
  RecordCells records(tables);
  for (long long k = from; k <= m; ++k) {
    tables.CountPair(records.At(k));
    if (k % kPairsPerPump == 0) {
      run.window.PumpEvents();
      run.ShowPointCounter(k);
    }
  }
}

}  // namespace

void BuildFrequency(RunContext& run) {
  auto& tables = run.tables;
  const std::uint64_t previous = tables.generation;
  const std::uint64_t stamp = BeginStage(tables);
  // The near pairs were counted into the table by the pair stage itself.
  if (run.options.maxPairDistance > 0) return;
  tables.frequency.Clear();
  const long long m = tables.pairs.Count();
  // The frequency table is zero; prepared counts are what the loop would add to it.
  if (!TakeCounts(tables, previous, m)) {
    CountRecords(run, 1, m);
    return;
  }
  for (long long k = kPairsPerPump; k <= m; k += kPairsPerPump) {
    try {
      run.window.PumpEvents();
    } catch (...) {
      if (!TouchedSince(tables, stamp)) KeepOnlyCountedBefore(tables, k);
      throw;
    }
    if (TouchedSince(tables, stamp)) {
      // Another run reset the tables inside the pump: count the remaining records over them.
      run.ShowPointCounter(k);
      CountRecords(run, k + 1, m);
      return;
    }
    run.ShowPointCounter(k);
  }
}

void SelectPeaks(RunContext& run) {
  auto& tables = run.tables;
  BeginStage(tables);
  const Extended mean = Stored(static_cast<Extended>(tables.pairs.Count()) * kOneOver180);
  const Extended angleFactor = Stored(run.ReadSetting(Setting::AngleFactor) * kOneHundredth);
  const Extended angleThreshold = mean * angleFactor;
  tables.selectedAngles.Clear();
  for (int g = 0; g < kInclinations; ++g) {
    if (tables.angleTotals[g] > angleThreshold) tables.selectedAngles.Append(g);
  }

  const Extended offsetFactor = Stored(run.ReadSetting(Setting::OffsetFactor) * kOneHundredth);
  const int reach = tables.frequency.Reach();
  tables.candidates.Clear();
  for (int i = 1; i <= tables.selectedAngles.Count(); ++i) {
    const int g = tables.selectedAngles[i];
    const Extended hundredth = Stored(tables.angleTotals[g] * kOneHundredth);
    const Extended cellThreshold = hundredth * offsetFactor;
    for (int o = -reach; o <= reach; ++o) {
      if (tables.frequency.At(o, g) > cellThreshold) tables.candidates.Append({g, o});
    }
  }
}

}  // namespace daljice
