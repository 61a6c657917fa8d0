// razpoznaj's output writers (the outputs table: --marked, --overlay, --svg, --dxf) over a run's
// result built from the input: a small picture, its averaged lines and segments as a plain or a
// drawing run would leave them, and the output options. Each output is read back: the SVG must be
// well-formed XML, the DXF sound (OutputChecks.h), and a picture must decode to the run's size.
// daljice::Error is an expected outcome (a picture that cannot be encoded); anything else is a
// finding.
//
// Input layout, each part optional (missing bytes read as zero):
//   width, height     one byte each: 1..64 pixels
//   flags             bit 0 a drawing run (refined segments and its lines), 1 --drawing (the
//                     refined segments are the result), 2 --with-lines, 3 the pictures as PNG
//                     rather than BMP
//   scale, units      one byte each, picking from the tables below
//   counts            one byte each: lines, then segments, then refined segments (0..31)
//   each line         a and b, two bytes each (signed, in 1/64 degrees and 1/16 pixels)
//   each segment      four coordinates, one byte each, from -8 to 247 pixels
//   each refined      four coordinates, two bytes each (signed, in 1/256 pixels)
//   pixels            one byte each: a grey level, row by row
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "OutputChecks.h"
#include "cli/Outputs.h"
#include "files/PngFile.h"
#include "surface/BmpFile.h"
#include "surface/Error.h"

namespace {

using namespace daljice;
using namespace daljice::fuzzing;

constexpr double kScales[] = {1, 0.5, 0.1, 25.4, 1e-6, 1e6, 3.0 / 7, 1e-300, 1e300};
constexpr DxfUnits kUnits[] = {DxfUnits::Unitless, DxfUnits::Inches, DxfUnits::Feet, DxfUnits::Millimetres,
                               DxfUnits::Centimetres, DxfUnits::Metres};

PictureRun RunOf(Input& in, int width, int height, bool drawing) {
  const int lineCount = in.Byte() % 32, segmentCount = in.Byte() % 32, refinedCount = in.Byte() % 32;
  PictureRun run;
  std::vector<std::pair<double, double>> lines;
  for (int i = 0; i < lineCount; ++i) {
    const double a = in.Signed16() / 64.0, b = in.Signed16() / 16.0;
    lines.emplace_back(a, b);
  }
  std::vector<Segment> segments;
  for (int i = 0; i < segmentCount; ++i) {
    Segment s{in.Byte() - 8, in.Byte() - 8, in.Byte() - 8, in.Byte() - 8, lineCount == 0 ? 0 : i % lineCount + 1};
    segments.push_back(s);
  }
  std::vector<RealSegment> refined;
  for (int i = 0; i < refinedCount; ++i) {
    const double x0 = in.Signed16() / 256.0, y0 = in.Signed16() / 256.0;
    const double x1 = in.Signed16() / 256.0, y1 = in.Signed16() / 256.0;
    refined.push_back({x0, y0, x1, y1});
  }
  Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width && !in.Empty(); ++x) {
      const std::uint8_t grey = in.Byte();
      picture.At(x, y) = RgbColour(grey, grey, grey);
    }
  run.original = picture;
  run.window = std::make_unique<MemoryWindow>(std::move(picture));
  if (drawing) {
    run.drawing.emplace();
    for (auto [a, b] : lines) run.drawing->lines.push_back({a, b, 2, 1});
    for (const Segment& s : segments) run.drawing->segments.push_back({s, 1, {}});
    run.drawing->refined = refined;
  } else {
    for (auto [a, b] : lines) run.lines.push_back({a, b, 2});
    run.window->segments = segments;
  }
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const int width = in.Byte() % 64 + 1;
  const int height = in.Byte() % 64 + 1;
  const std::uint8_t flags = in.Byte();
  OutputOptions options;
  options.preset = flags & 2;
  options.withLines = flags & 4;
  options.scale = kScales[in.Byte() % std::size(kScales)];
  options.units = kUnits[in.Byte() % std::size(kUnits)];
  const PictureRun run = RunOf(in, width, height, flags & 1);
  const OutputContext context{run, options};
  const bool png = flags & 8;
  for (const OutputFormat& format : kOutputs) {
    const std::string name = "out." + std::string(format.extension == "bmp" && png ? "png" : format.extension);
    std::string bytes;
    try {
      bytes = format.write(context, name);
    } catch (const Error&) {
      continue;
    }
    if (format.extension == "svg") {
      if (!IsWellFormedXml(bytes)) std::abort();
    } else if (format.extension == "dxf") {
      if (!IsSoundDxf(bytes)) std::abort();
    } else {
      const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      const Picture back = png ? DecodePng(file) : DecodeBmp(file);
      if (back.Width() != width || back.Height() != height) std::abort();
    }
  }
  return 0;
}
