/*
 * Sorts strokes into a few classes for drawing output: pens by width and inks by colour. PensOf
 * judges the widths against each other, so a pen is relative to its drawing, while InkOf and
 * InkClassOf judge each segment alone, first sampling a colour from the picture and then naming
 * its class.
 */
#include "drawing/Inks.h"

#include <algorithm>
#include <cmath>

namespace daljice {
namespace {

// Indexed by the Pen value in PenClassOf, so the order must follow the enum.
constexpr PenClass kPens[] = {{Pen::Thin, "THIN", 7, 0.18}, {Pen::Medium, "MEDIUM", 7, 0.35}, {Pen::Thick, "THICK", 7, 0.7}};

// By hue, every 60 degrees from red.
constexpr InkClass kColours[] = {{"RED", 1}, {"YELLOW", 2}, {"GREEN", 3}, {"CYAN", 4}, {"BLUE", 5}, {"MAGENTA", 6}};
// IsBlackInk compares addresses, so black must be returned as a reference to this one object; a
// copy would not be recognised.
constexpr InkClass kBlackInk{"BLACK", 7};

int Brightness(Colour c) { return RedOf(c) + GreenOf(c) + BlueOf(c); }

}  // namespace

const PenClass& PenClassOf(Pen pen) { return kPens[static_cast<int>(pen)]; }

// Widths 2, 2, 3, 6 step by 1.5 at 3 and by 2 at 6, giving Thin, Thin, Medium, Thick. With a
// single break the wider group is Thick and Medium stays unused; with none, all are Thin.
std::vector<Pen> PensOf(std::span<const double> widths) {
  std::vector<double> sorted(widths.begin(), widths.end());
  std::sort(sorted.begin(), sorted.end());
  // The steps between neighbouring widths, largest first; a step is a break between pens when
  // the wider is at least kPenStep times the narrower.
  constexpr double kPenStep = 1.3;
  std::vector<std::pair<double, double>> steps;  // (ratio, the wider width)
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    // The floor avoids division by zero and keeps tiny widths from making huge ratios.
    const double narrower = std::max(0.5, sorted[k - 1]);
    if (sorted[k] >= kPenStep * narrower) steps.push_back({sorted[k] / narrower, sorted[k]});
  }
  std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<double> breaks;  // where the next pen begins, at most two
  for (std::size_t k = 0; k < std::min<std::size_t>(2, steps.size()); ++k) breaks.push_back(steps[k].second);
  std::sort(breaks.begin(), breaks.end());
  std::vector<Pen> pens;
  for (const double w : widths) {
    const auto passed = std::count_if(breaks.begin(), breaks.end(), [&](double b) { return w >= b; });
    pens.push_back(passed == 0 ? Pen::Thin : passed == 2 || breaks.size() == 1 ? Pen::Thick : Pen::Medium);
  }
  return pens;
}

// Takes the darkest pixel of the 3 by 3 block around each sample, so a line slightly off its
// stroke still meets ink, then the median of each channel, so crossings with other strokes sway it
// little.
Colour InkOf(const Picture& picture, const RealSegment& s) {
  const double length = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
  // At least one step, so a segment of zero length does not divide by zero.
  const int steps = std::max(1, static_cast<int>(std::ceil(length)));
  std::vector<int> red, green, blue;
  for (int k = 0; k <= steps; ++k) {
    const double t = static_cast<double>(k) / steps;
    const int cx = static_cast<int>(std::lround(s.x0 + t * (s.x1 - s.x0)));
    const int cy = static_cast<int>(std::lround(s.y0 + t * (s.y1 - s.y0)));
    Colour darkest = kNoColour;
    for (int y = cy - 1; y <= cy + 1; ++y) {
      for (int x = cx - 1; x <= cx + 1; ++x) {
        if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) continue;
        if (darkest == kNoColour || Brightness(picture.At(x, y)) < Brightness(darkest)) darkest = picture.At(x, y);
      }
    }
    if (darkest == kNoColour) continue;
    red.push_back(RedOf(darkest));
    green.push_back(GreenOf(darkest));
    blue.push_back(BlueOf(darkest));
  }
  if (red.empty()) return kBlack;
  const auto median = [](std::vector<int>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return static_cast<std::uint32_t>(v[v.size() / 2]);
  };
  return median(red) | (median(green) << 8) | (median(blue) << 16);
}

const InkClass& InkClassOf(Colour ink) {
  const int r = RedOf(ink), g = GreenOf(ink), b = BlueOf(ink);
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  // The second test drops pale tints: 250, 190, 190 has a spread of 60 but 750 is below 760, so it
  // counts as black.
  if (high - low < 60 || 3 * high < 4 * low) return kBlackInk;
  // The hue, in degrees from red.
  const double span = high - low;
  double hue = high == r ? 60 * (g - b) / span : high == g ? 120 + 60 * (b - r) / span : 240 + 60 * (r - g) / span;
  if (hue < 0) hue += 360;
  // A hue of 350 rounds to 6, which the remainder brings back to red.
  return kColours[static_cast<int>(std::lround(hue / 60)) % 6];
}

bool IsBlackInk(const InkClass& ink) { return &ink == &kBlackInk; }

}  // namespace daljice
