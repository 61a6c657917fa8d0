#include "strokes/Arcs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "strokes/Geometry.h"

namespace daljice {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kMaxTurnDegrees = 100;   // between two pieces of a chain
constexpr double kMinBendDegrees = 20;    // of a chain that is a curve
constexpr double kInkShare = 0.9;         // of an arc's length that is ink
constexpr double kGapInkShare = 0.8;      // of a gap between two arcs of one circle
constexpr double kMaxRadius = 5000;       // beyond it a chain is a line for any picture
// How far apart two pieces of a chain may end, beyond half the width: where a curve passes 45
// degrees its pieces change from the column half to the row half, and their ends part a little.
constexpr double kLinkReach = 4;

struct Point {
  double x, y;
};

struct Circle {
  double cx = 0, cy = 0, r = 0;
};

// A piece of a curve: a listed segment (index into the list) or a short one (-1).
struct Chord {
  Point a, b;
  double width;
  int listed;
  double Length() const { return Distance(b.x - a.x, b.y - a.y); }
};

// The circle of least squares of x^2 + y^2 + Dx + Ey + F over the points (Kasa's), taken about
// their mean so the sums keep their digits; r = 0 when the points lie on a line.
Circle FitAlgebraic(std::span<const Point> points) {
  double mx = 0, my = 0;
  for (const Point& p : points) {
    mx += p.x;
    my += p.y;
  }
  const double n = static_cast<double>(points.size());
  mx /= n;
  my /= n;
  double suu = 0, suv = 0, svv = 0, suz = 0, svz = 0, sz = 0;
  for (const Point& p : points) {
    const double u = p.x - mx, v = p.y - my, z = u * u + v * v;
    suu += u * u;
    suv += u * v;
    svv += v * v;
    suz += u * z;
    svz += v * z;
    sz += z;
  }
  // The mean makes the sums of u and v zero, so D and E come from a 2 x 2 system.
  const double det = suu * svv - suv * suv;
  if (!(std::abs(det) > 1e-12 * (suu + svv) * (suu + svv))) return {};
  const double d = -(suz * svv - svz * suv) / det;
  const double e = -(svz * suu - suz * suv) / det;
  const double f = -sz / n;
  Circle c{mx - d / 2, my - e / 2, 0};
  const double rr = d * d / 4 + e * e / 4 - f;
  c.r = rr > 0 ? std::sqrt(rr) : 0;
  return c;
}

// The circle of least squared distances to the points, from `start` by Gauss-Newton.
Circle FitGeometric(std::span<const Point> points, Circle c) {
  for (int step = 0; step < 12; ++step) {
    std::array<double, 6> a{};  // the normal equations' matrix, upper half: 00 01 02 11 12 22
    std::array<double, 3> g{};
    for (const Point& p : points) {
      const double dx = p.x - c.cx, dy = p.y - c.cy, rho = Distance(dx, dy);
      if (rho <= 0) continue;
      const double j0 = -dx / rho, j1 = -dy / rho, j2 = -1, res = rho - c.r;
      a[0] += j0 * j0, a[1] += j0 * j1, a[2] += j0 * j2, a[3] += j1 * j1, a[4] += j1 * j2, a[5] += j2 * j2;
      g[0] += j0 * res, g[1] += j1 * res, g[2] += j2 * res;
    }
    // Solve A delta = -g by Cramer's rule: three unknowns.
    const double m00 = a[0], m01 = a[1], m02 = a[2], m11 = a[3], m12 = a[4], m22 = a[5];
    const double det = m00 * (m11 * m22 - m12 * m12) - m01 * (m01 * m22 - m12 * m02) + m02 * (m01 * m12 - m11 * m02);
    if (!(std::abs(det) > 1e-12)) break;
    const double b0 = -g[0], b1 = -g[1], b2 = -g[2];
    const double d0 = (b0 * (m11 * m22 - m12 * m12) - m01 * (b1 * m22 - m12 * b2) + m02 * (b1 * m12 - m11 * b2)) / det;
    const double d1 = (m00 * (b1 * m22 - m12 * b2) - b0 * (m01 * m22 - m12 * m02) + m02 * (m01 * b2 - b1 * m02)) / det;
    const double d2 = (m00 * (m11 * b2 - b1 * m12) - m01 * (m01 * b2 - b1 * m02) + b0 * (m01 * m12 - m11 * m02)) / det;
    c.cx += d0;
    c.cy += d1;
    c.r += d2;
    if (std::abs(d0) + std::abs(d1) + std::abs(d2) < 1e-4) break;
  }
  return c;
}

// The angle of a point seen from the centre, counter-clockwise on the picture, in [0, 360).
double PageAngle(const Circle& c, double x, double y) {
  const double a = std::atan2(c.cy - y, x - c.cx) / kDegree;
  return a < 0 ? a + 360 : (a >= 360 ? a - 360 : a);
}

double Wrap(double degrees) {
  const double a = std::fmod(degrees, 360.0);
  return a < 0 ? a + 360 : a;
}

// An arc while it is being found: its circle, its angles (start, counter-clockwise extent), the
// centres its circle was measured on.
struct Found {
  Circle circle;
  double start = 0, extent = 0, width = 1;
  std::vector<Point> centres;
  bool whole = false;
  // Whether a piece that is no part of the arc goes on from its start or its end (a line it
  // meets): such an end is not taken on over the ink.
  bool metAtStart = false, metAtEnd = false;
  bool alive = true;
};

class ArcFinder {
 public:
  ArcFinder(const InkMap& ink, const StrokeOptions& options) : ink_(ink), options_(options) {}

  void Find(std::vector<StrokeSegment>& segments, std::span<const StrokeSegment> shortOnes,
            std::vector<StrokeArc>& arcs, std::vector<StrokeCircle>& circles) {
    for (std::size_t k = 0; k < segments.size(); ++k) AddChord(segments[k], static_cast<int>(k));
    for (const StrokeSegment& s : shortOnes) AddChord(s, -1);
    IndexEnds();
    used_.assign(chords_.size(), false);
    inChain_.assign(chords_.size(), 0);
    // Longer pieces first: a curve's chain starts from its surest piece.
    std::vector<int> order(chords_.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int p, int q) { return chords_[p].Length() > chords_[q].Length(); });
    // The pieces of a chain that is no arc start no chain of their own: it would be the same.
    std::vector<char> tried(chords_.size(), 0);
    for (int seed : order) {
      if (used_[seed] || tried[seed]) continue;
      const Chain chain = FollowChain(seed);
      Found arc;
      const bool made = MakeArc(chain, arc);
      for (const auto& [k, forward] : chain) {
        if (made) {
          used_[k] = true;
        } else {
          tried[k] = 1;
        }
      }
      if (made) found_.push_back(std::move(arc));
    }
    for (Found& arc : found_) ExtendOverInk(arc);
    JoinArcsOfOneCircle();
    DropChords(segments);
    List(arcs, circles);
  }

 private:
  void AddChord(const StrokeSegment& s, int listed) {
    Chord c{{s.x0, s.y0}, {s.x1, s.y1}, s.width, listed};
    if (c.Length() >= 2) chords_.push_back(c);
  }

  static long long CellKey(double x, double y) {
    return (static_cast<long long>(FloorToInt(x / kCell)) << 32) ^ static_cast<long long>(static_cast<unsigned>(FloorToInt(y / kCell)));
  }

  void IndexEnds() {
    for (std::size_t k = 0; k < chords_.size(); ++k) {
      cells_[CellKey(chords_[k].a.x, chords_[k].a.y)].push_back(static_cast<int>(2 * k));
      cells_[CellKey(chords_[k].b.x, chords_[k].b.y)].push_back(static_cast<int>(2 * k + 1));
    }
  }

  Point EndOf(int end) const { return end % 2 == 0 ? chords_[end / 2].a : chords_[end / 2].b; }

  // The chord ends within `reach` of p.
  template <typename Visit>
  void ForEndsNear(Point p, double reach, Visit visit) const {
    const int x0 = FloorToInt((p.x - reach) / kCell), x1 = FloorToInt((p.x + reach) / kCell);
    const int y0 = FloorToInt((p.y - reach) / kCell), y1 = FloorToInt((p.y + reach) / kCell);
    for (int cy = y0; cy <= y1; ++cy) {
      for (int cx = x0; cx <= x1; ++cx) {
        const auto it = cells_.find((static_cast<long long>(cx) << 32) ^ static_cast<long long>(static_cast<unsigned>(cy)));
        if (it == cells_.end()) continue;
        for (int end : it->second) {
          const Point q = EndOf(end);
          if (Distance(q.x - p.x, q.y - p.y) <= reach) visit(end);
        }
      }
    }
  }

  // The chord's ends and middle in the chain's order: `forward` from a to b.
  void AddPoints(int chord, bool forward, std::vector<Point>& points) const {
    const Chord& c = chords_[chord];
    const Point mid{(c.a.x + c.b.x) / 2, (c.a.y + c.b.y) / 2};
    points.push_back(forward ? c.a : c.b);
    points.push_back(mid);
    points.push_back(forward ? c.b : c.a);
  }

  double ChainTolerance(double width) const { return 0.5 * options_.straightness + 0.25 + 0.25 * width; }

  bool FitsOneCircle(std::span<const Point> points, double width, Circle& circle) const {
    circle = FitAlgebraic(points);
    if (circle.r <= 0 || circle.r > kMaxRadius) return false;
    const double tolerance = ChainTolerance(width);
    for (const Point& p : points) {
      if (std::abs(Distance(p.x - circle.cx, p.y - circle.cy) - circle.r) > tolerance) return false;
    }
    return true;
  }

  // The chain of chords from `seed` both ways, each step the least turn that keeps one circle:
  // each chord with whether the chain runs through it from a to b. The chain runs from the
  // front's start to the back's end.
  using Chain = std::vector<std::pair<int, bool>>;
  Chain FollowChain(int seed) {
    metAtFront_ = metAtBack_ = false;
    Chain chain{{seed, true}};
    inChain_[seed] = 1;
    int turnSign = 0;
    double width = chords_[seed].width;
    for (int side = 0; side < 2; ++side) {
      const int outward = side == 0 ? 1 : -1;  // the front is followed against the chain
      for (;;) {
        const auto [last, forward] = side == 0 ? chain.back() : chain.front();
        const Chord& c = chords_[last];
        // The open end, and the direction the chain leaves it in.
        const bool atB = (side == 0) == forward;
        const Point p = atB ? c.b : c.a;
        const Point q = atB ? c.a : c.b;
        const double length = c.Length();
        const double ux = (p.x - q.x) / length, uy = (p.y - q.y) / length;
        // The pieces that may go on the chain there, least turn first: those that end nearest,
        // then those a little further.
        struct Next {
          int end, sign;
          double turn;
        };
        std::vector<Next> next;
        const auto gather = [&](double reach, double beyond) {
          next.clear();
          ForEndsNear(p, reach, [&](int end) {
            const int k = end / 2;
            if (used_[k] || inChain_[k]) return;
            const Chord& n = chords_[k];
            const Point from = end % 2 == 0 ? n.a : n.b, to = end % 2 == 0 ? n.b : n.a;
            if (Distance(from.x - p.x, from.y - p.y) <= beyond) return;
            const double nl = n.Length();
            const double vx = (to.x - from.x) / nl, vy = (to.y - from.y) / nl;
            const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
            const double turn = std::atan2(std::abs(cross), dot);
            const int sign = turn > 2 * kDegree ? outward * (cross > 0 ? 1 : -1) : 0;
            if (turn >= kMaxTurnDegrees * kDegree || (turnSign != 0 && sign != 0 && sign != turnSign)) return;
            next.push_back({end, sign, turn});
          });
          std::sort(next.begin(), next.end(), [](const Next& x, const Next& y) {
            return x.turn < y.turn || (x.turn == y.turn && x.end < y.end);
          });
        };
        const double halfWidth = 0.5 * std::max(c.width, 1.0);
        int best = -1, bestSign = 0;
        bool nForward = true, met = false;
        const double w0 = width;
        double w = width;
        for (int reach = 0; reach < 2 && best < 0 && !met; ++reach) {
          if (reach == 0) {
            gather(2.0 + halfWidth, -1);
          } else {
            gather(kLinkReach + halfWidth, 2.0 + halfWidth);
          }
          met = met || !next.empty();
          std::vector<Point> points;
          for (const auto& [i, f] : chain) AddPoints(i, f, points);
          const std::size_t base = points.size();
          for (const Next& n : next) {
            const int k = n.end / 2;
            // The chord joins so that its end meets the chain.
            const bool f = side == 0 ? n.end % 2 == 0 : n.end % 2 == 1;
            points.resize(base);
            AddPoints(k, f, points);
            w = std::max(w0, chords_[k].width);
            Circle circle;
            if (!FitsOneCircle(points, w, circle)) continue;
            best = n.end;
            bestSign = n.sign;
            nForward = f;
            break;
          }
        }
        if (best < 0) {
          (side == 0 ? metAtBack_ : metAtFront_) = met;
          break;
        }
        const int k = best / 2;
        if (bestSign != 0) turnSign = bestSign;
        width = w;
        inChain_[k] = 1;
        if (side == 0) {
          chain.push_back({k, nForward});
        } else {
          chain.insert(chain.begin(), {k, nForward});
        }
      }
    }
    for (const auto& [k, forward] : chain) inChain_[k] = 0;
    return chain;
  }

  // The darkness-weighted centre of the run of ink across the circle at `degrees`, found within
  // `reach` of the circle; false when there is no ink there or the run is wider than a stroke.
  bool CentreAcross(const Circle& c, double degrees, double reach, Point& centre, bool& inkThere) const {
    const double ux = std::cos(degrees * kDegree), uy = -std::sin(degrees * kDegree);
    constexpr double kStep = 0.5;
    const int half = static_cast<int>(std::ceil((options_.maxWidth / 2.0 + 2) / kStep));
    // A one-pixel curve steps diagonally, and a ray across it may pass between two of its
    // pixels: the rays half a pixel to either side are read when the first finds no ink.
    double shift = 0;
    auto darkness = [&](int i) {
      const double rho = c.r + i * kStep;
      const int x = RoundToInt(c.cx + rho * ux - shift * uy), y = RoundToInt(c.cy + rho * uy + shift * ux);
      return ink_.Contains(x, y) ? ink_.Darkness(x, y) : 0;
    };
    const int near = static_cast<int>(std::ceil(reach / kStep));
    int seed = 0;
    bool found = false;
    for (double s : {0.0, 0.5, -0.5}) {
      shift = s;
      for (int d = 0; d <= near && !found; ++d) {
        for (int i : {d, -d}) {
          if (darkness(i) >= ink_.level) {
            seed = i;
            found = true;
            break;
          }
        }
      }
      if (found) break;
    }
    inkThere = found;
    if (!found) return false;
    int lo = seed, hi = seed;
    while (lo > -half && darkness(lo - 1) >= ink_.level) --lo;
    while (hi < half && darkness(hi + 1) >= ink_.level) ++hi;
    if (lo == -half || hi == half) return false;
    double sw = 0, st = 0;
    for (int i = lo; i <= hi; ++i) {
      const double d = darkness(i);
      sw += d * d;
      st += d * d * i * kStep;
    }
    const double t = st / sw;
    centre = {c.cx + (c.r + t) * ux - shift * uy, c.cy + (c.r + t) * uy + shift * ux};
    return true;
  }

  // The share of the arc from `start` over `extent` degrees that is ink, every `spacing` pixels
  // along it; the centres across it go to `centres` when given.
  double InkAlong(const Circle& c, double start, double extent, double width, std::vector<Point>* centres,
                  double spacing = 1) const {
    const int n = std::max(2, static_cast<int>(std::ceil(extent * kDegree * c.r / spacing)));
    int inked = 0;
    for (int i = 0; i < n; ++i) {
      const double a = start + (i + 0.5) * extent / n;
      Point p;
      bool there = false;
      const bool ok = CentreAcross(c, a, 0.5 * width + 1.0, p, there);
      if (there) ++inked;
      if (ok && centres != nullptr) centres->push_back(p);
    }
    return static_cast<double>(inked) / n;
  }

  bool MakeArc(const Chain& chain, Found& arc) const {
    if (chain.size() < 2) return false;
    std::vector<Point> points;
    double width = 0, length = 0;
    for (const auto& [k, forward] : chain) {
      AddPoints(k, forward, points);
      width += chords_[k].width * chords_[k].Length();
      length += chords_[k].Length();
    }
    width /= length;
    Circle circle = FitAlgebraic(points);
    if (circle.r <= 0 || circle.r > kMaxRadius) return false;
    // The angles the chain covers, in its own order, unwrapped.
    double turned = 0, previous = PageAngle(circle, points.front().x, points.front().y);
    const double first = previous;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const double a = PageAngle(circle, points[i].x, points[i].y);
      double d = a - previous;
      if (d > 180) d -= 360;
      if (d < -180) d += 360;
      turned += d;
      previous = a;
    }
    const double extent = std::min(360.0, std::abs(turned));
    if (extent < kMinBendDegrees) return false;
    if (circle.r * (1 - std::cos(std::min(extent, 180.0) * kDegree / 2)) < options_.straightness) return false;
    arc.start = turned > 0 ? first : Wrap(first + turned);
    arc.metAtStart = turned > 0 ? metAtFront_ : metAtBack_;
    arc.metAtEnd = turned > 0 ? metAtBack_ : metAtFront_;
    arc.extent = extent;
    arc.width = width;
    // Measured on the ink: the centres across the stroke, the circle through them.
    arc.circle = circle;
    // The first round settles the circle and the ends on a centre every few pixels (at least a
    // dozen), the second measures every pixel and the circle is fitted again to the centres
    // left once the ends are trimmed.
    double share = 0;
    for (int round = 0; round < 2; ++round) {
      const double length = arc.extent * kDegree * arc.circle.r;
      arc.centres.clear();
      share = InkAlong(arc.circle, arc.start, arc.extent, width, &arc.centres,
                       round == 0 ? std::clamp(length / 12, 1.0, 3.0) : 1.0);
      if (arc.centres.size() < 5) return false;
      arc.circle = FitGeometric(arc.centres, arc.circle);
      if (!(arc.circle.r > 0) || arc.circle.r > kMaxRadius) return false;
      if (!TrimEnds(arc)) return false;
    }
    arc.circle = FitGeometric(arc.centres, arc.circle);
    if (!(arc.circle.r > 0) || arc.circle.r > kMaxRadius) return false;
    // The centres measured (a stroke's run across the circle there, not a crossing's blot) lie
    // along most of it.
    const double tolerance = OnCircleTolerance(width);
    const auto on = std::count_if(arc.centres.begin(), arc.centres.end(), [&](const Point& p) {
      return std::abs(Distance(p.x - arc.circle.cx, p.y - arc.circle.cy) - arc.circle.r) <= tolerance;
    });
    if (static_cast<double>(on) < 0.75 * arc.extent * kDegree * arc.circle.r) return false;
    return Holds(arc, share) && !Polygon(chain, arc);
  }

  // Whether the ink along the chords is straight where the circle would bow: a polygon of many
  // sides drawn as lines, whose edges the chords are. A curve's centres lie on the circle across
  // the middle of a chord as at its ends; a polygon's fall inside it there, by up to the bow of
  // the chord. Told from the chords whose bow the circle makes 0.4 px at least, and only on
  // circles of 20 px and more: the pixels of a small circle, and of any circle where it runs
  // along an axis or a diagonal, make straight stretches of their own, and a polygon whose
  // edges bow less is drawn as round as a circle.
  bool Polygon(const Chain& chain, const Found& arc) const {
    const Circle& c = arc.circle;
    if (c.r < 20) return false;
    std::vector<double> shares;
    for (const auto& [k, forward] : chain) {
      const Chord& chord = chords_[k];
      const double bow = chord.Length() * chord.Length() / (8 * c.r);
      if (bow < 0.4) continue;
      const double a = PageAngle(c, chord.a.x, chord.a.y), b = PageAngle(c, chord.b.x, chord.b.y);
      double from = a, span = Wrap(b - a);
      if (span > 180) {
        from = b;
        span = 360 - span;
      }
      double middle = 0, ends = 0;
      int inMiddle = 0, atEnds = 0;
      for (const Point& p : arc.centres) {
        const double u = Wrap(PageAngle(c, p.x, p.y) - from) / span - 0.5;
        if (!(std::abs(u) <= 0.5)) continue;
        const double d = Distance(p.x - c.cx, p.y - c.cy) - c.r;
        if (std::abs(u) < 0.25) {
          middle += d;
          ++inMiddle;
        } else {
          ends += d;
          ++atEnds;
        }
      }
      if (inMiddle < 2 || atEnds < 2) continue;
      // A polygon's edge: the ends' centres lie outside the middle's by half the bow.
      shares.push_back((ends / atEnds - middle / inMiddle) / (0.5 * bow));
    }
    if (shares.size() < 3) return false;
    // Most of the edges bow, not just those along the axes.
    std::sort(shares.begin(), shares.end());
    return shares[shares.size() / 2] > 0.7 && shares[shares.size() / 4] > 0.35;
  }

  // An end piece's pieces may run on a little into the line the curve meets at a tangent: the
  // arc ends where its centres last lie on its circle, within the tolerance of going on.
  bool TrimEnds(Found& arc) const {
    const double tolerance = OnCircleTolerance(arc.width);
    const auto off = [&](const Point& p) {
      return std::abs(Distance(p.x - arc.circle.cx, p.y - arc.circle.cy) - arc.circle.r) > tolerance;
    };
    std::size_t first = 0, last = arc.centres.size();
    while (first < last && off(arc.centres[first])) ++first;
    while (last > first && off(arc.centres[last - 1])) --last;
    if (last - first < 5) return false;
    if (first == 0 && last == arc.centres.size()) return true;
    const Circle& c = arc.circle;
    const double from = PageAngle(c, arc.centres[first].x, arc.centres[first].y);
    const double to = PageAngle(c, arc.centres[last - 1].x, arc.centres[last - 1].y);
    const double cut = Wrap(from - arc.start);
    const double extent = Wrap(to - from);
    if (cut > arc.extent || extent > arc.extent) return true;  // the centres came out of order
    arc.start = from;
    arc.extent = extent;
    arc.centres.erase(arc.centres.begin() + static_cast<std::ptrdiff_t>(last), arc.centres.end());
    arc.centres.erase(arc.centres.begin(), arc.centres.begin() + static_cast<std::ptrdiff_t>(first));
    return true;
  }

  double OnCircleTolerance(double width) const { return 0.5 * options_.straightness + 0.1 + 0.25 * width; }

  // Whether a measured arc, ink along `inkShare` of it, is ink along nine tenths of it and its
  // centres lie on its circle.
  bool Holds(const Found& arc, double inkShare) const {
    if (inkShare < kInkShare) return false;
    double sum = 0;
    for (const Point& p : arc.centres) {
      const double d = Distance(p.x - arc.circle.cx, p.y - arc.circle.cy) - arc.circle.r;
      sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(arc.centres.size())) <= 0.5 * options_.straightness + 0.1 * arc.width;
  }

  // How many degrees the arc goes on from its end (`way` 1) or its start (-1) over ink whose
  // centres stay on its circle: through a crossing stroke, and on to where the ink ends or leaves
  // the circle (a line it meets at a tangent).
  double InkBeyond(const Found& arc, int way) const {
    const Circle& c = arc.circle;
    const double step = 1.0 / c.r / kDegree;  // a pixel
    const double from = way > 0 ? arc.start + arc.extent : arc.start;
    const double tolerance = OnCircleTolerance(arc.width);
    double reached = 0;
    int off = 0;
    for (double gone = step; gone + arc.extent <= 360.0; gone += step) {
      Point p;
      bool there = false;
      const bool ok = CentreAcross(c, from + way * gone, 0.5 * arc.width + 1.0, p, there);
      if (!there) break;
      if (ok && std::abs(Distance(p.x - c.cx, p.y - c.cy) - c.r) > tolerance) {
        if (++off >= 2) break;
        continue;
      }
      off = 0;
      reached = gone;
    }
    return reached;
  }

  void ExtendOverInk(Found& arc) const {
    // A line that goes on from an end parts from the circle so slowly at a tangent that its
    // centres stay on the circle for pixels: such an end stays where the pieces of the arc end.
    const double after = arc.metAtEnd ? 0 : InkBeyond(arc, 1), before = arc.metAtStart ? 0 : InkBeyond(arc, -1);
    arc.start = Wrap(arc.start - before);
    arc.extent = std::min(360.0, arc.extent + before + after);
  }

  // Whether the arc lies along the circle, every two pixels: a short arc's circle is measured
  // less surely than its place, and the circle of a piece cut short by crossings may stray.
  bool LiesOn(const Found& arc, const Circle& c) const {
    const double tolerance = OnCircleTolerance(arc.width);
    const int n = std::max(2, static_cast<int>(std::ceil(arc.extent * kDegree * arc.circle.r / 2)));
    for (int i = 0; i <= n; ++i) {
      const double a = (arc.start + arc.extent * i / n) * kDegree;
      const double x = arc.circle.cx + arc.circle.r * std::cos(a), y = arc.circle.cy - arc.circle.r * std::sin(a);
      if (std::abs(Distance(x - c.cx, y - c.cy) - c.r) > tolerance) return false;
    }
    return true;
  }

  bool SameCircle(const Circle& p, const Circle& q) const {
    const double tolerance = 1.0 + 0.02 * std::max(p.r, q.r);
    return Distance(p.cx - q.cx, p.cy - q.cy) <= tolerance && std::abs(p.r - q.r) <= tolerance;
  }

  // Whether the gap from `start` over `extent` degrees of an arc's circle is one to join over.
  bool Bridgeable(const Found& arc, double start, double extent) const {
    const double length = extent * kDegree * arc.circle.r;
    if (length > 4.0 + 4.0 * std::max(arc.width, 1.0)) return false;
    if (length <= 1.0) return true;
    return InkAlong(arc.circle, start, extent, arc.width, nullptr) >= kGapInkShare;
  }

  // Takes `b` into `a` when they are one arc cut apart; true when they were.
  bool Join(Found& a, const Found& b) const {
    Found joined = a;
    const double bIn = Wrap(b.start - a.start), aIn = Wrap(a.start - b.start);
    if (bIn <= a.extent) {
      joined.extent = std::max(a.extent, bIn + b.extent);
    } else if (aIn <= b.extent) {
      joined.start = b.start;
      joined.extent = std::max(b.extent, aIn + a.extent);
    } else {
      const double afterA = Wrap(b.start - (a.start + a.extent)), afterB = Wrap(a.start - (b.start + b.extent));
      if (afterA <= afterB) {
        if (!Bridgeable(a, a.start + a.extent, afterA)) return false;
        joined.extent = a.extent + afterA + b.extent;
      } else {
        if (!Bridgeable(a, b.start + b.extent, afterB)) return false;
        joined.start = b.start;
        joined.extent = b.extent + afterB + a.extent;
      }
    }
    joined.centres.insert(joined.centres.end(), b.centres.begin(), b.centres.end());
    joined.circle = FitGeometric(joined.centres, a.circle);
    joined.width = (a.width * a.extent + b.width * b.extent) / (a.extent + b.extent);
    joined.extent = std::min(joined.extent, 360.0);
    if (!Holds(joined, InkAlong(joined.circle, joined.start, joined.extent, joined.width, nullptr))) return false;
    a = std::move(joined);
    return true;
  }

  void CloseIfWhole(Found& arc) const {
    if (arc.extent >= 360.0 || Bridgeable(arc, arc.start + arc.extent, 360.0 - arc.extent)) {
      arc.whole = true;
      arc.start = 0;
      arc.extent = 360;
    }
  }

  void JoinArcsOfOneCircle() {
    // Larger arcs take in smaller ones first.
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Found& p, const Found& q) { return p.extent * p.circle.r > q.extent * q.circle.r; });
    for (bool joined = true; joined;) {
      joined = false;
      for (std::size_t i = 0; i < found_.size(); ++i) {
        if (!found_[i].alive || found_[i].whole) continue;
        for (std::size_t j = 0; j < found_.size(); ++j) {
          if (j == i || !found_[j].alive || found_[j].whole) continue;
          if (!SameCircle(found_[i].circle, found_[j].circle) && !LiesOn(found_[j], found_[i].circle)) continue;
          if (Join(found_[i], found_[j])) {
            found_[j].alive = false;
            joined = true;
          }
        }
      }
    }
    for (Found& arc : found_) {
      if (arc.alive) CloseIfWhole(arc);
    }
    // A piece on a circle found whole is part of it.
    for (const Found& circle : found_) {
      if (!circle.alive || !circle.whole) continue;
      for (Found& arc : found_) {
        if (arc.alive && !arc.whole && (SameCircle(arc.circle, circle.circle) || LiesOn(arc, circle.circle))) {
          arc.alive = false;
        }
      }
    }
  }

  // Whether every pixel of the segment lies on the arc, within its angles.
  bool OnArc(const StrokeSegment& s, const Found& arc) const {
    const double tolerance = options_.straightness + 0.5 * std::max(arc.width, s.width);
    const Circle& c = arc.circle;
    const double length = Distance(s.x1 - s.x0, s.y1 - s.y0);
    const int n = std::max(2, static_cast<int>(std::ceil(length)));
    const double slack = (tolerance + 1.0) / c.r / kDegree;
    for (int i = 0; i <= n; ++i) {
      const double x = s.x0 + (s.x1 - s.x0) * i / n, y = s.y0 + (s.y1 - s.y0) * i / n;
      if (std::abs(Distance(x - c.cx, y - c.cy) - c.r) > tolerance) return false;
      if (!arc.whole && Wrap(PageAngle(c, x, y) - arc.start + slack) > arc.extent + 2 * slack) return false;
    }
    return true;
  }

  void DropChords(std::vector<StrokeSegment>& segments) const {
    std::vector<char> chord(segments.size(), 0);
    for (const Found& arc : found_) {
      if (!arc.alive) continue;
      const Circle& c = arc.circle;
      const double reach = c.r + options_.straightness + arc.width + 1;
      for (std::size_t k = 0; k < segments.size(); ++k) {
        const StrokeSegment& s = segments[k];
        if (chord[k]) continue;
        if (std::max(std::abs(s.x0 - c.cx), std::abs(s.y0 - c.cy)) > reach) continue;
        if (OnArc(s, arc)) chord[k] = 1;
      }
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < segments.size(); ++k) {
      if (!chord[k]) segments[kept++] = segments[k];
    }
    segments.resize(kept);
  }

  void List(std::vector<StrokeArc>& arcs, std::vector<StrokeCircle>& circles) const {
    for (const Found& arc : found_) {
      if (!arc.alive) continue;
      const Circle& c = arc.circle;
      if (arc.whole) {
        circles.push_back({c.cx, c.cy, c.r, arc.width});
      } else {
        const double start = Wrap(arc.start);
        arcs.push_back({c.cx, c.cy, c.r, start, start + arc.extent, arc.width});
      }
    }
    std::sort(arcs.begin(), arcs.end(), [](const StrokeArc& p, const StrokeArc& q) {
      return std::tie(p.cy, p.cx, p.radius, p.start) < std::tie(q.cy, q.cx, q.radius, q.start);
    });
    std::sort(circles.begin(), circles.end(), [](const StrokeCircle& p, const StrokeCircle& q) {
      return std::tie(p.cy, p.cx, p.radius) < std::tie(q.cy, q.cx, q.radius);
    });
  }

  static constexpr double kCell = 8;
  const InkMap& ink_;
  const StrokeOptions& options_;
  std::vector<Chord> chords_;
  std::unordered_map<long long, std::vector<int>> cells_;
  std::vector<bool> used_;
  std::vector<char> inChain_;
  bool metAtFront_ = false, metAtBack_ = false;  // of the last chain followed
  std::vector<Found> found_;
};

}  // namespace

void FindArcs(std::vector<StrokeSegment>& segments, std::span<const StrokeSegment> shortOnes, const InkMap& ink,
              const StrokeOptions& options, std::vector<StrokeArc>& arcs, std::vector<StrokeCircle>& circles) {
  ArcFinder(ink, options).Find(segments, shortOnes, arcs, circles);
}

}  // namespace daljice
