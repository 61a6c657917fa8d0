#pragma once
// What the stage files (ScanStage.cpp, PairStage.cpp, FrequencyStage.cpp, GroupingStage.cpp,
// TracingStage.cpp) share beyond Stages.h; not for use outside recognition/.

namespace daljice::stage_internals {

// How often the stages pump events: the front end stays responsive, and the pumps fall at the
// same points on every path (the fast pair path replays them).
inline constexpr int kRowsPerPump = 10;     // the scan, before every 10th row
inline constexpr int kPairsPerPump = 1000;  // the counting, after every 1000th pair (then the point counter)
inline constexpr int kStepsPerPump = 100;   // the tracing, after every 100th step

}  // namespace daljice::stage_internals
