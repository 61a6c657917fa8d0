#include "recognition/PointMask.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace daljice {
namespace {

// The eight neighbours of pixel i of a mask, outside the mask reading 0, named as in Guo and
// Hall's paper: p2 above, then clockwise (p3 above right ... p9 above left).
struct Neighbours {
  bool p2, p3, p4, p5, p6, p7, p8, p9;
};

Neighbours NeighboursOf(const PointMask& mask, int width, int height, int x, int y) {
  const auto at = [&](int dx, int dy) {
    const int nx = x + dx, ny = y + dy;
    if (nx < 0 || ny < 0 || nx >= width || ny >= height) return false;
    return mask[MaskIndex(nx, ny, width)] != 0;
  };
  return {at(0, -1), at(1, -1), at(1, 0), at(1, 1), at(0, 1), at(-1, 1), at(-1, 0), at(-1, -1)};
}

// Whether the pixel may go in the given sub-iteration: it joins exactly one 8-connected run of
// neighbours (C = 1), it is neither an end point nor interior (N in 2..3), and it lies on the
// side the sub-iteration peels (south-east first, then north-west).
bool Removable(const Neighbours& n, bool firstSubIteration) {
  const int c = (!n.p2 && (n.p3 || n.p4)) + (!n.p4 && (n.p5 || n.p6)) + (!n.p6 && (n.p7 || n.p8)) +
                (!n.p8 && (n.p9 || n.p2));
  const int n1 = (n.p9 || n.p2) + (n.p3 || n.p4) + (n.p5 || n.p6) + (n.p7 || n.p8);
  const int n2 = (n.p2 || n.p3) + (n.p4 || n.p5) + (n.p6 || n.p7) + (n.p8 || n.p9);
  const int count = std::min(n1, n2);
  const bool side = firstSubIteration ? ((n.p6 || n.p7 || !n.p9) && n.p8) : ((n.p2 || n.p3 || !n.p5) && n.p4);
  return c == 1 && count >= 2 && count <= 3 && !side;
}

// Adds to the mask every pixel at most `faint` dark that is 8-connected to a point through such
// pixels.
void GrowIntoFaint(PointMask& mask, const Picture& picture, int faint) {
  const int width = picture.Width(), height = picture.Height();
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i]) open.push_back(i);
  }
  while (!open.empty()) {
    const std::size_t i = open.back();
    open.pop_back();
    const int x = MaskColumn(i, width), y = MaskRow(i, width);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const std::size_t j = MaskIndex(nx, ny, width);
        if (mask[j] || !IsDark(picture.At(nx, ny), faint)) continue;
        mask[j] = 1;
        open.push_back(j);
      }
    }
  }
}

}  // namespace

PointMask PointsOf(const Picture& picture, const PointRule& rule) {
  PointMask mask(static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height()));
  std::size_t i = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    const Colour* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) mask[i++] = IsDark(row[x], rule.darkness) ? 1 : 0;
  }
  if (rule.faint > rule.darkness) GrowIntoFaint(mask, picture, rule.faint);
  if (rule.thin) ThinMask(mask, picture.Width(), picture.Height());
  return mask;
}

long long ApplyPointRule(PictureSurface& surface, const PointRule& rule) {
  Picture& picture = surface.picture();
  long long points = 0;
  if (rule.IsDefault()) {
    for (int y = 0; y < picture.Height(); ++y) points += std::count(picture.Row(y), picture.Row(y) + picture.Width(), kBlack);
    return points;
  }
  const ShownPoints shown = ShowPointsForRun(picture, PointsOf(picture, rule));
  const PixelRect& changed = shown.changed;
  if (!changed.Empty()) surface.Damage(changed.left, changed.top, changed.right, changed.bottom);
  return shown.points;
}

ShownPoints ShowPointsForRun(Picture& picture, const PointMask& mask) {
  ShownPoints shown;
  PixelRect& changed = shown.changed;
  std::size_t i = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    Colour* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x, ++i) {
      const Colour becomes = ShownForRun(mask[i] != 0, row[x]);
      shown.points += mask[i];
      if (becomes == row[x]) continue;
      row[x] = becomes;
      if (changed.Empty()) changed = {x, y, x, y};
      changed = {std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x), y};
    }
  }
  return shown;
}

namespace {

struct InkAndPaper {
  int ink = 0, paper = 0;
};

InkAndPaper LevelsOf(const Picture& picture) {
  long long histogram[256] = {};
  long long pixels = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    const Colour* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) {
      ++histogram[std::max({RedOf(row[x]), GreenOf(row[x]), BlueOf(row[x])})];
      ++pixels;
    }
  }
  if (pixels == 0) return {};
  // The level at or below which at least `share` of the pixels lie.
  const auto level = [&](long long count) {
    long long below = 0;
    for (int v = 0; v < 256; ++v) {
      below += histogram[v];
      if (below >= count) return v;
    }
    return 255;
  };
  return {level(std::max(1LL, pixels / 1000)), level((pixels + 1) / 2)};
}

}  // namespace

int InkDarkness(const Picture& picture) {
  const InkAndPaper levels = LevelsOf(picture);
  if (levels.paper <= levels.ink) return 0;
  return (levels.ink + levels.paper) / 2;
}

int FaintInkDarkness(const Picture& picture) {
  const InkAndPaper levels = LevelsOf(picture);
  if (levels.paper <= levels.ink) return 0;
  return levels.ink + (levels.paper - levels.ink) * 3 / 4;
}

long long CountDarkerThan(const Picture& picture, int darkness) {
  long long count = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    const Colour* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) count += darkness > 0 && IsDark(row[x], darkness - 1) ? 1 : 0;
  }
  return count;
}

void ThinMask(PointMask& mask, int width, int height) {
  // Only pixels still set can change, so each pass walks the list of those instead of the picture.
  std::vector<std::size_t> set;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i]) set.push_back(i);
  }
  std::vector<std::size_t> removed;
  for (bool changed = true; changed;) {
    changed = false;
    for (const bool first : {true, false}) {
      removed.clear();
      for (const std::size_t i : set) {
        const int x = MaskColumn(i, width);
        const int y = MaskRow(i, width);
        if (Removable(NeighboursOf(mask, width, height, x, y), first)) removed.push_back(i);
      }
      // A sub-iteration decides on the mask as it was before it: remove only afterwards.
      for (const std::size_t i : removed) mask[i] = 0;
      if (!removed.empty()) {
        changed = true;
        std::erase_if(set, [&](std::size_t i) { return mask[i] == 0; });
      }
    }
  }
}

}  // namespace daljice
