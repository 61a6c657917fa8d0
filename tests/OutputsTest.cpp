// The command line's outputs table and its writers, on runs and drawings built in memory. The
// vector files are read back by real readers (ezdxf, rsvg-convert) in tests/readers.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "cli/DxfOutput.h"
#include "cli/Jobs.h"
#include "cli/Outputs.h"
#include "cli/Report.h"
#include "cli/SvgOutput.h"
#include "cli/VectorDrawing.h"
#include "drawing/Inks.h"
#include "drawing/SvgText.h"
#include "files/PngFile.h"
#include "surface/BmpFile.h"

namespace daljice {
namespace {

const OutputFormat& FormatNamed(std::string_view option) {
  for (const OutputFormat& format : kOutputs) {
    if (format.option == option) return format;
  }
  throw std::logic_error("no such output");
}

TEST(Outputs, NamesAreCheckedAgainstTheFormatsExtensions) {
  struct Case {
    std::string_view option, name;
    bool accepted;
  } cases[] = {
      {"marked", "out.bmp", true},  {"marked", "out.PNG", true},   {"marked", "out", true},
      {"marked", "out.svg", false}, {"overlay", "a.b/out", true},  {"svg", "plan.svg", true},
      {"svg", "plan.SVG", true},    {"svg", "plan.png", false},    {"dxf", "plan.dxf", true},
      {"dxf", "plan.svg", false},   {"dxf", "-", true},
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptsName(FormatNamed(c.option), c.name), c.accepted) << c.option << " " << c.name;
  EXPECT_EQ(RefusedNameMessage(FormatNamed("marked"), "out.jpg"),
            "--marked out.jpg: only BMP and PNG pictures can be written (name the file .bmp or .png)");
  EXPECT_EQ(RefusedNameMessage(FormatNamed("dxf"), "plan.svg"),
            "--dxf plan.svg: only DXF drawings can be written (name the file .dxf)");
}

TEST(Outputs, BatchNamesTakeEachFormatsExtension) {
  Options options;
  options.pictures = {"in/a.png", "b.bmp"};
  options.outputs = {"marked", "", "svgs", "dxfs"};
  std::string usageError;
  const std::vector<Job> jobs = JobsOf(options, usageError);
  ASSERT_EQ(usageError, "");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].outputs, (OutputFiles{"marked/a.bmp", "", "svgs/a.svg", "dxfs/a.dxf"}));
  EXPECT_EQ(jobs[1].outputs, (OutputFiles{"marked/b.bmp", "", "svgs/b.svg", "dxfs/b.dxf"}));
}

TEST(Outputs, LinesAreClippedToThePixelCentres) {
  struct Case {
    double a, b;
    std::vector<RealSegment> clipped;
  } cases[] = {
      {90, -184, {{184, 299, 184, 0}}},  // vertical, upwards on screen
      {0, 10, {{0, 10, 399, 10}}},       // horizontal
      {45, 10, {{0, 10, 10, 0}}},        // leaves through row 0
      {0, 300, {}},                      // below the last row
      {90, -400, {}},                    // right of the last column
  };
  for (const Case& c : cases) {
    const std::vector<RealSegment> got = ClippedLine(c.a, c.b, 400, 300);
    ASSERT_EQ(got.size(), c.clipped.size()) << c.a << " " << c.b;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x0, c.clipped[i].x0, 1e-9);
      EXPECT_NEAR(got[i].y0, c.clipped[i].y0, 1e-9);
      EXPECT_NEAR(got[i].x1, c.clipped[i].x1, 1e-9);
      EXPECT_NEAR(got[i].y1, c.clipped[i].y1, 1e-9);
    }
  }
}

TEST(Outputs, NumbersReadBackExactly) {
  for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
           {184, "184"}, {30.5, "30.5"}, {-0.0, "0"}, {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}, {-7e-5, "-7e-05"}}) {
    EXPECT_EQ(NumberText(value), text);
  }
}

// The group code and value pairs of a DXF text, read as a DXF reader reads them.
std::vector<std::pair<int, std::string>> DxfPairs(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::pair<int, std::string>> pairs;
  for (std::string code, value; std::getline(in, code) && std::getline(in, value);) pairs.emplace_back(std::stoi(code), value);
  return pairs;
}

TEST(Outputs, DxfFlipsRowsUpwardsAndScalesToDrawingUnits) {
  const VectorDrawing drawing{10, 5, {{0, 0, 9, 4}}, {{0, 2, 9, 2}}};
  const auto pairs = DxfPairs(DxfText(drawing, 2.5, DxfUnits::Millimetres));
  // Each LINE: its layer and its two ends, in the order written.
  std::vector<std::vector<std::string>> lines;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i] != std::pair<int, std::string>{0, "LINE"}) continue;
    lines.emplace_back();
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) lines.back().push_back(pairs[j].second);
  }
  EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{{"LINES", "0", "5", "0", "22.5", "5", "0"},
                                                          {"SEGMENTS", "0", "10", "0", "22.5", "0", "0"}}));
  const auto after = [&](const std::string& variable) {
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
      if (pairs[i].first == 9 && pairs[i].second == variable) return pairs[i + 1].second;
    }
    return std::string("(missing)");
  };
  EXPECT_EQ(after("$ACADVER"), "AC1009");
  EXPECT_EQ(after("$INSUNITS"), "4");
  EXPECT_EQ(pairs.back(), (std::pair<int, std::string>{0, "EOF"}));
}

// The header's extent is the box of what is drawn (a CAD program opens zoomed to it), in drawing
// units with Y upwards; a drawing of nothing keeps the picture's box.
TEST(Outputs, DxfExtentIsTheBoxOfWhatIsDrawn) {
  struct Case {
    VectorDrawing drawing;
    double scale;
    std::vector<std::string> extent;  // $EXTMIN x, y, z, $EXTMAX x, y, z
  } const cases[] = {
      {{100, 50, {{20, 10, 30.5, 40}, {60, 45, 25, 12}}, {}}, 1, {"20", "4", "0", "60", "39", "0"}},
      {{100, 50, {{20, 10, 30.5, 40}}, {{0, 25, 99, 25}}}, 2, {"0", "18", "0", "198", "78", "0"}},
      {{100, 50, {}, {}}, 2, {"0", "0", "0", "198", "98", "0"}},
  };
  for (const Case& c : cases) {
    const auto pairs = DxfPairs(DxfText(c.drawing, c.scale));
    std::vector<std::string> extent;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (pairs[i].first != 9 || (pairs[i].second != "$EXTMIN" && pairs[i].second != "$EXTMAX")) continue;
      for (std::size_t j = i + 1; j < i + 4; ++j) extent.push_back(pairs[j].second);
    }
    EXPECT_EQ(extent, c.extent) << c.drawing.segments.size() << " segments, " << c.drawing.lines.size() << " lines";
  }
}

// The stroke engine's segments carry their widths and inks: the SVG draws each at its width (a
// colour ink in its colour), the DXF puts it on its pen's layer, or its colour's.
TEST(Outputs, StrokesGoOnTheirPensAndInksLayers) {
  struct PenCase {
    const char* name;
    std::vector<double> widths;
    std::vector<Pen> pens;
  };
  const PenCase pens[] = {
      {"one pen", {1.1, 1.0, 1.2}, {Pen::Thin, Pen::Thin, Pen::Thin}},
      {"walls and lines", {1.0, 5.1, 1.2}, {Pen::Thin, Pen::Thick, Pen::Thin}},
      {"a plan's three pens, scanned", {1.3, 3.1, 5.2, 1.0, 2.9, 4.9}, {Pen::Thin, Pen::Medium, Pen::Thick, Pen::Thin, Pen::Medium, Pen::Thick}},
      {"none", {}, {}},
  };
  for (const PenCase& c : pens) EXPECT_EQ(PensOf(c.widths), c.pens) << c.name;

  struct InkCase {
    Colour ink;
    std::string_view layer;
    int colour;
  };
  const auto rgb = [](int r, int g, int b) { return static_cast<Colour>(r | g << 8 | b << 16); };
  const InkCase inks[] = {{kBlack, "BLACK", 7}, {rgb(90, 90, 95), "BLACK", 7}, {rgb(230, 10, 0), "RED", 1},
                          {rgb(0, 150, 0), "GREEN", 3}, {rgb(0, 0, 220), "BLUE", 5}, {rgb(200, 0, 200), "MAGENTA", 6},
                          {rgb(0, 160, 200), "CYAN", 4}, {rgb(200, 200, 0), "YELLOW", 2}};
  for (const InkCase& c : inks) {
    EXPECT_EQ(InkClassOf(c.ink).layer, c.layer) << c.layer;
    EXPECT_EQ(InkClassOf(c.ink).colour, c.colour) << c.layer;
  }

  VectorDrawing drawing{20, 10, {{0, 0, 19, 0}, {0, 5, 19, 5}, {0, 9, 19, 9}}, {}};
  drawing.widths = {1, 5, 1};
  drawing.inks = {kBlack, kBlack, rgb(230, 10, 0)};
  std::vector<std::string> layers;
  const auto pairs = DxfPairs(DxfText(drawing));
  for (std::size_t i = 0; i + 2 < pairs.size(); ++i) {
    if (pairs[i] == std::pair<int, std::string>{0, "LINE"}) layers.push_back(pairs[i + 1].second);
  }
  EXPECT_EQ(layers, (std::vector<std::string>{"THIN", "THICK", "RED"}));
  const std::string svg = SvgText(drawing);
  EXPECT_NE(svg.find("y2=\"5\" stroke-width=\"5\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("stroke-width=\"1\" stroke=\"#e60a00\"/>"), std::string::npos) << svg;
}

TEST(Outputs, UnitNamesRoundTrip) {
  EXPECT_EQ(DxfUnitNames(), "unitless, in, ft, mm, cm or m");
  EXPECT_EQ(DxfUnitsNamed("m"), DxfUnits::Metres);
  EXPECT_EQ(DxfUnitsNamed("inch"), std::nullopt);
}

TEST(Outputs, PicturesTakeTheirKindFromTheName) {
  RunRequest request;
  WorkingTables tables;
  const PictureRun run = RunPicture(DefaultPicture(), request, tables, true);
  const OutputOptions options;
  const OutputContext context{run, options};
  const std::string png = FormatNamed("marked").write(context, "out.PNG");
  const std::string bmp = FormatNamed("marked").write(context, "-");
  EXPECT_EQ(DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}), run.window->picture);
  EXPECT_EQ(DecodeBmp({reinterpret_cast<const std::uint8_t*>(bmp.data()), bmp.size()}), run.window->picture);
  // The overlay draws on the picture as loaded, not on the painted one.
  const std::string overlay = FormatNamed("overlay").write(context, "o.bmp");
  const Picture drawn = DecodeBmp({reinterpret_cast<const std::uint8_t*>(overlay.data()), overlay.size()});
  EXPECT_EQ(drawn.At(184, 100), 0x0000FF00u);
  EXPECT_EQ(drawn.At(10, 10), 0x00FFFFFFu);
}

// --json's object is written member by member, not built whole: its text must be what the tree's
// dump() gives, names in their order (a later Set replaces), escapes and nesting included.
TEST(Outputs, JsonWrittenMemberByMemberIsTheWholeTreesText) {
  const std::vector<std::vector<double>> segments = {{1.5, 2, 3, 4}, {-0.25, 1e-7, 1e300, 0}};
  const auto element = [](const std::vector<double>& s) -> nlohmann::json {
    return {{"start", {s[0], s[1]}}, {"end", {s[2], s[3]}}};
  };
  JsonMembers members;
  nlohmann::json tree;
  members.Set("width", 640);
  tree["width"] = 640;
  members.Set("file", "na\xc4\x8drt \"x\"\n.bmp");
  tree["file"] = "na\xc4\x8drt \"x\"\n.bmp";
  members.SetList("segments", std::vector<std::vector<double>>{}, element);
  members.SetList("memo1", std::vector<std::string>{"a=90, b=-184"}, [](const std::string& l) { return nlohmann::json(l); });
  tree["memo1"] = {"a=90, b=-184"};
  members.SetList("segments", segments, element);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& s : segments) list.push_back(element(s));
  tree["segments"] = list;
  members.SetList("lines", std::vector<int>{}, [](int) { return nlohmann::json(); });
  tree["lines"] = nlohmann::json::array();
  members.Set("Zed", nullptr);
  tree["Zed"] = nullptr;
  EXPECT_EQ(members.Dump(), tree.dump());
  EXPECT_EQ(JsonMembers().Dump(), nlohmann::json::object().dump());
}

// The long lists are written as text, number by number: each number's text must be the one the
// tree's dump() gives it, so a list reads back to the same values, integer or real.
TEST(Outputs, NumbersWrittenAsTextAreTheTreesText) {
  const std::vector<long long> integers = {0, -1, 289, std::numeric_limits<long long>::min(),
                                           std::numeric_limits<long long>::max()};
  const std::vector<double> reals = {0.0, -0.0, 3.0, 1.5, -0.25, 0.01, 184.37, -953.999999999833, 1e-7,
                                     1e15, 1e16, 1e300, 5e-324, 663342822032153.3,  // not the shortest in dump()
                                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (const long long value : integers) {
    std::string text;
    AppendJsonNumber(text, value);
    EXPECT_EQ(text, nlohmann::json(value).dump());
  }
  for (const double value : reals) {
    std::string text;
    AppendJsonNumber(text, value);
    EXPECT_EQ(text, nlohmann::json(value).dump()) << value;
  }
  JsonMembers members;
  members.SetListText("lines", reals, [](std::string& text, double value) { AppendJsonNumber(text, value); });
  EXPECT_EQ(members.Dump(), nlohmann::json({{"lines", reals}}).dump());
}

}  // namespace
}  // namespace daljice
