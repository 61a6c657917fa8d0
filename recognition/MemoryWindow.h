#pragma once
// MemoryWindow: a RunWindow with no screen. It holds a picture, the six field texts, the caption,
// the two counters and the two lists in memory, starting as a freshly opened window does (caption
// "Form1", Label1 "0", Label2 "Label2", an empty coefficient list and a segment list of one empty
// line). The command line and the tests run the recognition over it.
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
  void SetLabel1(std::string_view text) override { label1 = text; }
  void SetLabel2(std::string_view text) override { label2 = text; }
  void ClearLists() override {
    memo1.clear();
    memo2.clear();
  }
  void AppendMemo1(std::string_view line) override { memo1.emplace_back(line); }
  void AppendMemo2(std::string_view line) override { memo2.emplace_back(line); }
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
  std::string label1 = "0";
  std::string label2 = "Label2";
  std::vector<std::string> memo1;
  std::vector<std::string> memo2{""};
  std::vector<Segment> segments;
  long long pumps = 0;
  std::function<void()> onPump;  // called at every event pump, for instance to change a field
};

}  // namespace daljice
