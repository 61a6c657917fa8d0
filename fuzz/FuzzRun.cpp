// A whole recognition run over MemoryWindow on a small picture and six setting texts, all cut
// from the input. daljice::Error is an expected outcome (a capacity, a floating-point fault);
// anything else (a crash, undefined behaviour, a leak, a hang, another exception) is a finding.
//
// Each run has a budget of event pumps: past it the pump cancels the run (RunCancelled, what a
// closing window does), an expected outcome too. The stages pump every 10 rows, 1000 counted
// pairs and 100 trace steps, so the budget bounds what one input costs: a huge search width on
// every line of a 64 x 64 picture would otherwise trace for tens of seconds under the sanitizers
// (HostileInput and ExtremeSettings test such runs to their end). The grouping stage does not
// pump: with tolerances that make every cell of the table a candidate it compares tens of
// thousands of candidates with one another, reading two settings for each comparison, seconds an
// input. So the window also cancels the run at its 20,001st setting read and its 257th
// coefficient line.
//
// Input layout, each part optional (missing bytes read as zero):
//   width, height        one byte each: 1..64 pixels
//   flags                bit 0: the pixel runs fill columns instead of rows
//                        bit 1: run again after reloading the same picture; both runs must agree
//                        bit 2: replace the picture inside an event pump (what "Osvezi" does when
//                               clicked during a run), then three bytes: pump number, new width
//                               and height, and one byte for its content
//   six settings         each a length byte (0..11) and that many characters, read through
//                        ReadIntSetting by the stage that needs them
//   pixels               one byte a run: the top three bits pick a colour (white is the most
//                        likely, then black, so runs find points and lines), the low five bits
//                        the run's length less one
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "FuzzWindow.h"
#include "recognition/FastPairs.h"
#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"
#include "surface/Error.h"

namespace {

using namespace daljice;

using fuzzing::FuzzOptions;
using fuzzing::FuzzWindow;
using fuzzing::Input;
using fuzzing::kMaxSide;
using fuzzing::kPumpBudget;
using fuzzing::Tables;

constexpr Colour kRunColours[8] = {kWhite, kWhite, kWhite, kBlack,
                                   kBlack, kPointYellow, kScanRed, kTraceBlue};

Picture Draw(Input& in, int width, int height, bool byColumns) {
  Picture picture(width, height);
  const int total = width * height;
  int at = 0;
  while (at < total && !in.Empty()) {
    const std::uint8_t code = in.Byte();
    const Colour colour = kRunColours[code >> 5];
    for (int n = (code & 31) + 1; n > 0 && at < total; --n, ++at) {
      const int x = byColumns ? at / height : at % width;
      const int y = byColumns ? at % height : at / width;
      picture.At(x, y) = colour;
    }
  }
  return picture;
}

bool IsStageCaption(const std::string& caption) {
  return caption == "Pregledujem tocke" || caption == "Racunanje transformacije..." ||
         caption == "Graditev pogostostne tabele..." || caption == "Program";
}

struct Outcome {
  bool failed = false;
  std::string message;
  std::vector<std::string> coefficientLines, segmentLines;
  bool operator==(const Outcome&) const = default;
};

Outcome Run(FuzzWindow& window) {
  Outcome outcome;
  window.reads = 0;
  const long long firstPump = window.pumps;
  const std::function<void()> onPump = window.onPump;
  window.onPump = [&] {
    if (onPump) onPump();
    if (window.pumps - firstPump > kPumpBudget) throw RunCancelled{};
  };
  try {
    RecognitionRun(window, Tables(), FuzzOptions());
  } catch (const Error& error) {
    outcome.failed = true;
    outcome.message = error.what();
  } catch (const RunCancelled&) {
    outcome.failed = true;
    outcome.message = "cancelled";
  }
  window.onPump = onPump;
  if (!IsStageCaption(window.caption)) std::abort();
  if (!outcome.failed && window.caption != "Program") std::abort();
  // Every listed segment is two lines of the segment list, and nothing else is in it.
  if (window.segmentLines.size() != 2 * window.segments.size()) std::abort();
  outcome.coefficientLines = window.coefficientLines;
  outcome.segmentLines = window.segmentLines;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const int width = in.Byte() % kMaxSide + 1;
  const int height = in.Byte() % kMaxSide + 1;
  const std::uint8_t flags = in.Byte();
  const bool byColumns = flags & 1;
  const bool runTwice = flags & 2;
  const bool replace = flags & 4;
  long long replaceAtPump = 0;
  int newWidth = 1, newHeight = 1;
  Colour newFill = kWhite;
  if (replace) {
    replaceAtPump = in.Byte();
    newWidth = in.Byte() % kMaxSide + 1;
    newHeight = in.Byte() % kMaxSide + 1;
    newFill = kRunColours[in.Byte() >> 5];
  }
  std::string settings[kSettingCount];
  for (std::string& text : settings) text = in.Text(in.Byte() % 12);
  const Picture picture = Draw(in, width, height, byColumns);

  FuzzWindow window(picture);
  for (int i = 0; i < kSettingCount; ++i) window.Field(kSettings[i].setting) = settings[i];
  if (replace) {
    window.onPump = [&] {
      if (window.pumps == replaceAtPump) window.picture = Picture(newWidth, newHeight, newFill);
    };
  }
  const Outcome first = Run(window);
  if (!replace && !first.failed) {
    // Every scanned pixel was painted red, and later marks are yellow or blue: no other colour
    // survives a run that ran to its end.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Colour c = window.picture.At(x, y);
        if (c != kScanRed && c != kPointYellow && c != kTraceBlue) std::abort();
      }
  }
  if (runTwice && !replace) {
    window.picture = picture;
    window.segments.clear();
    if (!(Run(window) == first)) std::abort();
  }
  return 0;
}
