// The drawing mode over a small picture with its options, all cut from the input: the passes
// (pair distance, refining, splitting and merging) or the stroke engine, under the drawing preset
// or not, with any point rule. daljice::Error and a cancelled run (the budgets of FuzzWindow.h)
// are expected outcomes; anything else (a crash, undefined behaviour, a leak, a hang, another
// exception), or a segment with an end that is not a finite number, is a finding.
//
// Input layout, each part optional (missing bytes read as zero):
//   width, height        one byte each: 1..64 pixels
//   flags                bit 0 the drawing preset (ApplyDrawingPreset), 1 the stroke engine,
//                        2 refine, 3 thin, 4 dark "auto", 5 the exact pair path, 6 the pixel runs
//                        fill columns instead of rows
//   passes               one byte: 1..8
//   pair distance        one byte: 0..63
//   dark, faint          one byte each: the point rule's darkness and faint level
//   six settings         each a length byte (0..11) and that many characters
//   pixels               one byte a run: the top three bits pick a grey (white the most likely,
//                        then black, and three greys for the darkness rules), the low five bits
//                        the run's length less one
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "FuzzWindow.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingChoices.h"
#include "drawing/DrawingPreset.h"
#include "drawing/PictureRun.h"
#include "surface/Error.h"

namespace {

using namespace daljice;
using namespace daljice::fuzzing;

constexpr Colour kGreys[8] = {kWhite, kWhite, kWhite, kBlack, kBlack, RgbColour(64, 64, 64),
                              RgbColour(128, 128, 128), RgbColour(200, 200, 200)};

Picture Draw(Input& in, int width, int height, bool byColumns) {
  Picture picture(width, height);
  const int total = width * height;
  for (int at = 0; at < total && !in.Empty();) {
    const std::uint8_t code = in.Byte();
    for (int n = (code & 31) + 1; n > 0 && at < total; --n, ++at) {
      picture.At(byColumns ? at / height : at % width, byColumns ? at % height : at / width) = kGreys[code >> 5];
    }
  }
  return picture;
}

bool Finite(const RealSegment& s) {
  return std::isfinite(s.x0) && std::isfinite(s.y0) && std::isfinite(s.x1) && std::isfinite(s.y1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const int width = in.Byte() % kMaxSide + 1;
  const int height = in.Byte() % kMaxSide + 1;
  const std::uint8_t flags = in.Byte();
  RunRequest request;
  request.strokes = flags & 2;
  request.refine = flags & 4;
  request.points.thin = flags & 8;
  request.darkAuto = flags & 16;
  request.exact = flags & 32;
  request.passes = in.Byte() % 8 + 1;
  request.pairDistance = in.Byte() % 64;
  request.points.darkness = in.Byte();
  request.points.faint = in.Byte();
  for (std::string& text : request.settings) text = in.Text(in.Byte() % 12);
  if (flags & 1) ApplyDrawingPreset(request, {.dark = !request.darkAuto, .passes = true, .pairDistance = true});
  Picture picture = Draw(in, width, height, flags & 64);

  // As RunPicture runs the drawing mode, with the budgets' window and slice.
  FuzzWindow window(std::move(picture));
  for (const auto& info : kSettings) {
    const std::string& text = request.settings[static_cast<int>(info.setting)];
    if (!text.empty()) window.Field(info.setting) = text;
  }
  DrawingOptions options;
  options.run = FuzzOptions();
  options.run.pairs = request.exact ? PairPath::Exact : PairPath::Fast;
  options.run.points =
      request.darkAuto && !request.strokes ? AutoPointRule(window.picture, request.points) : request.points;
  options.run.maxPairDistance = request.pairDistance;
  options.run.traceFromEntry = true;
  options.passes = request.passes;
  options.strokes = request.strokes;
  options.stroke = StrokeOptionsFor(request.Choices());
  window.onPump = [&] {
    if (window.pumps > kPumpBudget) throw RunCancelled{};
  };
  DrawingResult result;
  try {
    DrawingRun(window, Tables(), options, result);
  } catch (const Error&) {
    return 0;
  } catch (const RunCancelled&) {
    return 0;
  }
  for (const RealSegment& segment : result.refined) {
    if (!Finite(segment)) std::abort();
  }
  for (const DrawnSegment& segment : result.segments) {
    if (!Finite(segment.onLine)) std::abort();
  }
  return 0;
}
