#include "strokes/Pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "strokes/Arena.h"

namespace daljice {
namespace {

// A run of ink in one lane: from `start` to `end` (inclusive) along the lane.
struct Run {
  int lane;
  int start, end;
  float centre;  // weighted by darkness squared, over the run and the pixel beyond each of its ends
  float mass;    // the darkness summed over the same pixels
};

template <typename T>
using Pmr = std::pmr::vector<T>;

struct RunSet {
  explicit RunSet(std::pmr::memory_resource* memory) : runs(memory), laneFirst(memory) {}
  Pmr<Run> runs;       // lane by lane, each lane's runs in order along it
  Pmr<int> laneFirst;  // the runs of lane L are [laneFirst[L], laneFirst[L + 1])
};

// A run's centre weighs each pixel by its darkness squared: the faint halo of a stroke that meets
// the run (a wire's at a T, blurred in a scan) pulls it less off its own stroke's core, while the
// fading pixel beyond each end still tells where a thin stroke lies between two pixels.
void AddDark(double& mass, double& moment, double& weight, int darkness, int position) {
  mass += darkness;
  const double w = static_cast<double>(darkness) * darkness;
  weight += w;
  moment += w * position;
}

Run MakeRun(int lane, int start, int end, double mass, double moment, double weight) {
  const float centre = weight > 0 ? static_cast<float>(moment / weight) : 0.5f * static_cast<float>(start + end);
  return {lane, start, end, centre, static_cast<float>(mass)};
}

// How many runs each column holds: laneFirst as RunSet has it.
void CountColumnRuns(const InkMap& ink, Pmr<int>& laneFirst) {
  const int width = ink.width, height = ink.height, level = ink.level;
  laneFirst.assign(static_cast<std::size_t>(width) + 1, 0);
  int* count = laneFirst.data() + 1;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = ink.darkness.data() + ink.Index(0, y);
    const std::uint8_t* above = y > 0 ? row - width : nullptr;
    ForStretchesWithInk(ink, y, false, [&](int x0, int x1) {
      for (int x = x0; x < x1; ++x) {
        // A run starts where ink lies below paper (or the top edge).
        count[x] += row[x] >= level && (above == nullptr || above[x] < level);
      }
    });
  }
  for (int x = 0; x < width; ++x) laneFirst[static_cast<std::size_t>(x) + 1] += laneFirst[static_cast<std::size_t>(x)];
}

// Runs down every column, read row by row so the picture is read in its order: counted first,
// so that each column's runs go straight to their place.
RunSet ColumnRuns(const InkMap& ink, std::pmr::memory_resource* memory) {
  const int width = ink.width, height = ink.height, level = ink.level;
  RunSet set(memory);
  CountColumnRuns(ink, set.laneFirst);
  set.runs.resize(static_cast<std::size_t>(set.laneFirst.back()));
  Pmr<int> open(static_cast<std::size_t>(width), -1, memory);
  Pmr<double> mass(static_cast<std::size_t>(width), memory), moment(static_cast<std::size_t>(width), memory),
      weight(static_cast<std::size_t>(width), memory);
  Pmr<int> next(set.laneFirst.begin(), set.laneFirst.end() - 1, memory);
  const auto emit = [&](const Run& run) { set.runs[static_cast<std::size_t>(next[static_cast<std::size_t>(run.lane)]++)] = run; };
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = ink.darkness.data() + ink.Index(0, y);
    const std::uint8_t* above = y > 0 ? row - width : nullptr;
    // A column's run is open only below ink: where neither row has ink, nothing starts or ends.
    ForStretchesWithInk(ink, y, true, [&](int x0, int x1) {
      for (int x = x0; x < x1; ++x) {
        const int d = row[x];
        if (d >= level) {
          if (open[x] < 0) {
            open[x] = y;
            mass[x] = moment[x] = weight[x] = 0;
            if (above) AddDark(mass[x], moment[x], weight[x], above[x], y - 1);
          }
          AddDark(mass[x], moment[x], weight[x], d, y);
        } else if (open[x] >= 0) {
          AddDark(mass[x], moment[x], weight[x], d, y);
          emit(MakeRun(x, open[x], y - 1, mass[x], moment[x], weight[x]));
          open[x] = -1;
        }
      }
    });
  }
  for (int x = 0; x < width; ++x) {
    if (open[x] >= 0) emit(MakeRun(x, open[x], height - 1, mass[x], moment[x], weight[x]));
  }
  return set;
}

RunSet RowRuns(const InkMap& ink, std::pmr::memory_resource* memory) {
  const int width = ink.width, height = ink.height, level = ink.level;
  RunSet set(memory);
  CountRowRuns(ink, set.laneFirst);
  set.runs.reserve(static_cast<std::size_t>(set.laneFirst.back()));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = ink.darkness.data() + ink.Index(0, y);
    int x = 0;
    while (x < width) {
      x = NextInk(ink, y, x);
      if (x == width) break;
      const int start = x;
      double mass = 0, moment = 0, weight = 0;
      if (start > 0) AddDark(mass, moment, weight, row[start - 1], start - 1);
      while (x < width && row[x] >= level) {
        AddDark(mass, moment, weight, row[x], x);
        ++x;
      }
      if (x < width) AddDark(mass, moment, weight, row[x], x);
      set.runs.push_back(MakeRun(y, start, x - 1, mass, moment, weight));
    }
  }
  return set;
}

// next[i]: the run of the following lane that run i alone touches and that touches run i alone;
// -1 where there is none. Runs longer than `longest` take no part.
Pmr<int> LinkRuns(const RunSet& set, int longest, Pmr<char>& hasPrevious, std::pmr::memory_resource* memory) {
  const std::size_t count = set.runs.size();
  Pmr<int> next(count, -1, memory), outPartner(count, -1, memory);
  Pmr<std::uint8_t> out(count, 0, memory), in(count, 0, memory);
  const auto shortRun = [&](const Run& r) { return r.end - r.start + 1 <= longest; };
  const int lanes = static_cast<int>(set.laneFirst.size()) - 1;
  for (int lane = 0; lane + 1 < lanes; ++lane) {
    int j = set.laneFirst[lane + 1];
    const int jEnd = set.laneFirst[lane + 2];
    for (int i = set.laneFirst[lane]; i < set.laneFirst[lane + 1]; ++i) {
      const Run& a = set.runs[i];
      if (!shortRun(a)) continue;
      while (j < jEnd && set.runs[j].end < a.start - 1) ++j;
      for (int k = j; k < jEnd && set.runs[k].start <= a.end + 1; ++k) {
        if (!shortRun(set.runs[k])) continue;
        out[i] = static_cast<std::uint8_t>(std::min(out[i] + 1, 2));
        in[k] = static_cast<std::uint8_t>(std::min(in[k] + 1, 2));
        outPartner[i] = k;
      }
    }
  }
  hasPrevious.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const int k = outPartner[i];
    if (out[i] == 1 && in[static_cast<std::size_t>(k)] == 1) {
      next[i] = k;
      hasPrevious[static_cast<std::size_t>(k)] = 1;
    }
  }
  return next;
}

struct ChainPoint {
  double x, y;
  float mass;
};

// Where the chain is cut: indices of its points, the first and the last included, into `cuts`.
// `cut` and `stack` are the caller's, kept from chain to chain.
void CutsWhereItBends(const Pmr<ChainPoint>& points, double tolerance, Pmr<int>& cuts, Pmr<char>& cut,
                      Pmr<std::pair<int, int>>& stack) {
  cut.assign(points.size(), 0);
  cut.front() = cut.back() = 1;
  stack.assign(1, {0, static_cast<int>(points.size()) - 1});
  while (!stack.empty()) {
    const auto [first, last] = stack.back();
    stack.pop_back();
    if (last - first < 2) continue;
    const double dx = points[last].x - points[first].x, dy = points[last].y - points[first].y;
    const double length = Distance(dx, dy);
    double worst = 0;
    int at = -1;
    for (int k = first + 1; k < last; ++k) {
      const double ex = points[k].x - points[first].x, ey = points[k].y - points[first].y;
      const double d = length > 0 ? std::abs(ex * dy - ey * dx) / length : Distance(ex, ey);
      if (d > worst) {
        worst = d;
        at = k;
      }
    }
    if (worst > tolerance) {
      cut[static_cast<std::size_t>(at)] = 1;
      stack.push_back({first, at});
      stack.push_back({at, last});
    }
  }
  cuts.clear();
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (cut[k]) cuts.push_back(static_cast<int>(k));
  }
}

// The signed turn from one piece's direction to the next's, in radians; both pointing along
// the chain.
double Turn(const Piece& a, const Piece& b) {
  const double ax = a.x1 - a.x0, ay = a.y1 - a.y0, bx = b.x1 - b.x0, by = b.y1 - b.y0;
  return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

// Pieces of a curve: three or more in a row, each turning the same way by less than 45 degrees.
void CurvePieces(const Pmr<Piece>& pieces, Pmr<char>& curve) {
  curve.assign(pieces.size(), 0);
  constexpr double kMaxTurn = 0.785;
  std::size_t begin = 0;
  while (begin + 1 < pieces.size()) {
    const double first = Turn(pieces[begin], pieces[begin + 1]);
    std::size_t end = begin + 1;  // pieces [begin, end] turn the same way
    if (first != 0 && std::abs(first) < kMaxTurn) {
      while (end + 1 < pieces.size()) {
        const double t = Turn(pieces[end], pieces[end + 1]);
        if (t == 0 || std::abs(t) >= kMaxTurn || (t > 0) != (first > 0)) break;
        ++end;
      }
      if (end - begin + 1 >= 3) {
        for (std::size_t k = begin; k <= end; ++k) curve[k] = 1;
      }
    }
    begin = end;
  }
}

// How far the middle of the parabola through the centres (least squares, across the line
// against along it) lies from the chord between its ends: an arc's chords bow, a straight
// stroke's centres only scatter.
double Sagitta(const Pmr<ChainPoint>& points, int first, int last, const FittedLine& line, double from, double to) {
  const double half = 0.5 * (to - from), middle = 0.5 * (to + from);
  if (last - first < 4 || std::abs(half) < 2) return 0;
  // In u = (t - middle) / half, from -1 to 1, the fit a + b u + c u^2 bows by c at the middle.
  double s0 = 0, s2 = 0, s4 = 0, r0 = 0, r2 = 0;
  for (int k = first; k <= last; ++k) {
    const double u = (line.Along(points[k].x, points[k].y) - middle) / half;
    const double v = line.Across(points[k].x, points[k].y);
    const double u2 = u * u;
    s0 += 1;
    s2 += u2;
    s4 += u2 * u2;
    r0 += v;
    r2 += v * u2;
  }
  // The odd powers drop out for points spread evenly about the middle; the even ones give c.
  const double det = s0 * s4 - s2 * s2;
  return std::abs(det) > 1e-12 ? std::abs((s0 * r2 - s2 * r0) / det) : 0;
}

Piece MakePiece(const Pmr<ChainPoint>& points, int first, int last, Lanes lanes, double inkDarkness) {
  Piece piece{};
  double mass = 0;
  for (int k = first; k <= last; ++k) {
    piece.centres.Add(points[k].x, points[k].y);
    mass += points[k].mass;
  }
  const FittedLine line = FitLine(piece.centres);
  const double a = line.Along(points[first].x, points[first].y), b = line.Along(points[last].x, points[last].y);
  piece.x0 = line.X(a);
  piece.y0 = line.Y(a);
  piece.x1 = line.X(b);
  piece.y1 = line.Y(b);
  // A run crosses the stroke slanting: its length is the width over the cosine of the slant.
  const double slant = lanes == Lanes::Columns ? std::abs(line.ux) : std::abs(line.uy);
  piece.width = mass / (last - first + 1) / std::max(1.0, inkDarkness) * slant;
  piece.sagitta = Sagitta(points, first, last, line, a, b);
  return piece;
}

}  // namespace

// A piece of fewer runs is left out.
constexpr double kFewestRuns = 3;

// A piece that bows more than this (px) is a chord of a curve.
constexpr double kCurveSagitta = 0.7;

int LongestRun(int maxWidth) { return static_cast<int>(std::ceil(maxWidth * 1.44)); }

// The working memory of one half: runs, links and chains, at most a few dozen bytes per pixel of
// ink and a few per lane.
std::size_t WorkReserve(const InkMap& ink, Lanes lanes) {
  const std::size_t lanes_ = static_cast<std::size_t>(lanes == Lanes::Columns ? ink.width : ink.height);
  return (std::size_t{1} << 20) + 160 * static_cast<std::size_t>(ink.inkPixels) + 48 * lanes_;
}

std::pmr::vector<Piece> FindPieces(const InkMap& ink, Lanes lanes, const StrokeOptions& options,
                                   std::pmr::memory_resource* piecesMemory) {
  // The runs and their links are given back as the half ends, before the joining takes memory of
  // its own: only the pieces outlive it.
  Arena work(WorkReserve(ink, lanes));
  std::pmr::memory_resource* memory = work.Resource();
  const RunSet set = lanes == Lanes::Columns ? ColumnRuns(ink, memory) : RowRuns(ink, memory);
  Pmr<char> hasPrevious(memory);
  const int longest = LongestRun(options.maxWidth);
  const Pmr<int> next = LinkRuns(set, longest, hasPrevious, memory);
  const double minSlant = std::cos(46.0 * 3.14159265358979323846 / 180.0);

  Pmr<Piece> found(piecesMemory);
  Pmr<ChainPoint> points(memory);
  Pmr<Piece> chainPieces(memory);
  Pmr<int> cuts(memory);
  Pmr<char> cut(memory), curve(memory);
  Pmr<std::pair<int, int>> stack(memory);
  for (std::size_t start = 0; start < set.runs.size(); ++start) {
    const Run& head = set.runs[start];
    if (hasPrevious[start] || head.end - head.start + 1 > longest) continue;
    points.clear();
    for (int i = static_cast<int>(start); i >= 0; i = next[static_cast<std::size_t>(i)]) {
      const Run& r = set.runs[static_cast<std::size_t>(i)];
      if (lanes == Lanes::Columns) {
        points.push_back({static_cast<double>(r.lane), static_cast<double>(r.centre), r.mass});
      } else {
        points.push_back({static_cast<double>(r.centre), static_cast<double>(r.lane), r.mass});
      }
    }
    if (points.size() < 2) continue;
    CutsWhereItBends(points, options.straightness, cuts, cut, stack);
    chainPieces.clear();
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
      Piece piece = MakePiece(points, cuts[c], cuts[c + 1], lanes, ink.inkDarkness);
      piece.free0 = c == 0;
      piece.free1 = c + 2 == cuts.size();
      chainPieces.push_back(piece);
    }
    if (options.dropCurves) {
      CurvePieces(chainPieces, curve);
    } else {
      curve.assign(chainPieces.size(), 0);
    }
    for (std::size_t k = 0; k < chainPieces.size(); ++k) {
      const Piece& piece = chainPieces[k];
      if (curve[k] || (options.dropCurves && piece.sagitta > kCurveSagitta)) continue;
      const double dx = std::abs(piece.x1 - piece.x0), dy = std::abs(piece.y1 - piece.y0);
      const double length = Distance(dx, dy);
      const double along = lanes == Lanes::Columns ? dx : dy;
      // Two runs make no stroke: they are where strokes meet, or grain.
      if (piece.centres.n < kFewestRuns || length <= 0 || along < minSlant * length) continue;
      found.push_back(piece);
    }
  }
  return found;
}

}  // namespace daljice
