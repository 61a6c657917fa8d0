// What the stages share: RunContext. Each stage is in a file of its own: ScanStage.cpp,
// PairStage.cpp, FrequencyStage.cpp, GroupingStage.cpp, TracingStage.cpp.
#include "recognition/Stages.h"

namespace daljice {

int RunContext::ReadSetting(Setting setting) { return ReadIntSetting(window.FieldText(setting)); }

}  // namespace daljice
