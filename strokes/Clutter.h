#pragma once
// Straight-looking strokes that are no lines: the stems and bars of letters and digits.
//
// A letter is a small patch of ink of its own, and its straight strokes explain only part of it
// (the rest is curves and pieces too short to list), while a short line, a dash or a small square
// is all explained by its segments. So a segment is left out when the 8-connected patch of ink
// it lies on fits in a square of StrokeOptions::textSize and the segments on that patch cover
// less than four fifths of its ink, or when the patch is under half that size across and under
// four times it along (a word of small print whose letters a faint scan ran together) and they
// cover less than half of it (such a word is mostly curves; a figure as long and low, a short wire
// and its pad, mostly lines). Covered ink is the ink on the stroke of one of its segments (within
// half its width across, and along it past each end by as much, since an end stops that short of
// the ink's), counted in darkness, so an anti-aliased stroke's half-dark pixels count half and two
// crossing strokes' ink counts once. A stroke explains no more than one of the drawing's widest
// pens would (half as wide again as nine in ten of the segments too long for a letter): a scan
// blurs a word into one blob, whose strokes come out as wide as its letters are tall.
//
// Some letters are all straight strokes (I, T, H, E) and so are explained; they stand in words.
// A word is two or more such small patches side by side in a row (a label as short as "R2"): of like height (the lower at
// least half the higher, their heights overlapping by three fifths), at most three fifths of
// their height apart, and at least 5 px high, so a dashed line's dashes make no word. When one of
// a word's patches is a letter by the rule above, a curved one, the segments on all its patches
// are left out. A row of ticks or of small squares, all explained, is kept.
#include <memory>
#include <vector>

#include "strokes/Arena.h"

#include "strokes/Ink.h"
#include "strokes/Strokes.h"

namespace daljice {

// The patches of ink of a picture, found once (from its ink alone, so beside the joining).
class Patches;
class LetterPatches {
 public:
  LetterPatches(const InkMap& ink, const StrokeOptions& options);
  ~LetterPatches();
  LetterPatches(const LetterPatches&) = delete;
  LetterPatches& operator=(const LetterPatches&) = delete;

 private:
  friend void DropLetters(std::vector<StrokeSegment>&, const LetterPatches&, const StrokeOptions&);
  std::unique_ptr<Arena> memory_;
  std::unique_ptr<Patches> patches_;
};

void DropLetters(std::vector<StrokeSegment>& segments, const LetterPatches& letters, const StrokeOptions& options);

}  // namespace daljice
