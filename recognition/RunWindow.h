#pragma once
// RunWindow: everything a recognition run needs of its front end, and nothing more. The window and
// the command line each implement it; the run never sees a widget.
#include <string>
#include <string_view>

#include "recognition/Settings.h"
#include "surface/PictureSurface.h"

namespace daljice {

// A listed segment: its start and end pixel, as the two lines of the segment list give them, and
// the index of the averaged line it was traced on in the line list (from 1; 0 when not known).
struct Segment {
  int startX, startY, endX, endY;
  int line = 0;
  friend bool operator==(const Segment&, const Segment&) = default;
};

class RunWindow {
 public:
  virtual ~RunWindow() = default;

  // The current text of a setting's field (Edit1..Edit6).
  virtual std::string FieldText(Setting setting) = 0;
  // The window caption, which names the stage.
  virtual void SetCaption(std::string_view text) = 0;
  // The point counter and the pair counter; the frequency stage shows its progress, the pairs
  // counted, in the point counter. The run sets them only when their text changes, but at every
  // point where a change could become visible.
  virtual void SetPointCounter(std::string_view text) = 0;
  virtual void SetPairCounter(std::string_view text) = 0;
  // Empties the coefficient list (the averaged lines, "a=90, b=-184") and the segment list (two
  // lines per segment, "Z: X=184,Y=30" and "K: X=184,Y= 257").
  virtual void ClearLists() = 0;
  virtual void AppendCoefficientLine(std::string_view line) = 0;
  virtual void AppendSegmentLine(std::string_view line) = 0;
  // Handles every pending window event and returns. A front end that must stop the run (its
  // window is closing) throws RunCancelled from here.
  virtual void PumpEvents() = 0;
  // The shown picture.
  virtual PictureSurface& Surface() = 0;
  // Told of each listed segment, right after its two lines went to the segment list.
  virtual void SegmentListed(const Segment& /*segment*/) {}

};

// Thrown by a front end's PumpEvents to end a run without a message.
struct RunCancelled {};

}  // namespace daljice
