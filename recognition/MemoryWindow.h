#pragma once
// MemoryWindow: a RunWindow with no screen. It holds a picture, the six field texts, the caption,
// the two counters and the two lists in memory, starting as a freshly opened window does (caption
// "Form1", the point counter "0", the pair counter "Label2", an empty coefficient list and a
// segment list of one empty line). The command line and the tests run the recognition over it.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "recognition/RunWindow.h"
#include "recognition/Settings.h"

namespace daljice {

class MemoryWindow : public RunWindow {
 public:
  explicit MemoryWindow(Picture picture = DefaultPicture());
  MemoryWindow(const MemoryWindow&) = delete;
  MemoryWindow& operator=(const MemoryWindow&) = delete;

  std::string& Field(Setting setting) { return fields[static_cast<int>(setting)]; }
  const std::string& Field(Setting setting) const { return fields[static_cast<int>(setting)]; }

  std::string FieldText(Setting setting) override { return Field(setting); }
  void SetCaption(std::string_view text) override { caption = text; }
  void SetPointCounter(std::string_view text) override { pointCounter = text; }
  void SetPairCounter(std::string_view text) override { pairCounter = text; }
  void ClearLists() override {
    coefficientLines.clear();
    segmentLines.clear();
  }
  void AppendCoefficientLine(std::string_view line) override { coefficientLines.emplace_back(line); }
  void AppendSegmentLine(std::string_view line) override { segmentLines.emplace_back(line); }
  void PumpEvents() override {
    ++pumps;
    if (onPump) onPump();
  }
  PictureSurface& Surface() override { return surface; }
  void SegmentListed(const Segment& segment) override { segments.push_back(segment); }

  Picture picture;
  PictureSurface surface{picture};
  std::array<std::string, kSettingCount> fields;
  std::string caption = "Form1";
  std::string pointCounter = "0";
  std::string pairCounter = "Label2";
  std::vector<std::string> coefficientLines;
  std::vector<std::string> segmentLines{""};
  std::vector<Segment> segments;
  long long pumps = 0;
  std::function<void()> onPump;  // called at every event pump, for instance to change a field
};

}  // namespace daljice
