#pragma once
// PictureView: Image1, the view of the shown picture. It keeps its own display copy of the picture
// and takes the picture's size, times its zoom. The copy is refreshed only where the recognition
// painted, so a run that pumps events thousands of times never converts the whole picture per
// pump.
//
// Besides the painted picture it can show another one of the same size instead, the overlay (the
// picture with the found segments drawn over it), until told to show the painted one again.
// Zoomed out, the view shows the picture scaled down by averaging, so one-pixel strokes stay
// visible; that scaled copy is made again at most four times a second while a run paints.
//
// The found segments are drawn over the overlay at the screen's resolution, not the picture's: the
// picture lightened, each segment a line of kFoundWidth screen pixels at least in kFoundColour,
// so found and missed strokes look apart at every zoom; one chosen segment in kChosenColour.
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QLineF>
#include <QWidget>
#include <vector>

#include "surface/Picture.h"
#include "surface/PictureSurface.h"

namespace daljice {

inline const QColor kFoundColour{0, 170, 0};
inline const QColor kChosenColour{230, 0, 110};
inline constexpr double kFoundWidth = 2;  // screen pixels, at the least

class PictureView final : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);

  // Shows a whole new picture and takes its size, unless the picture has no pixels, in which case
  // the view keeps its size and shows nothing. The overlay goes with the old picture. Throws
  // std::bad_alloc, changing nothing, when the display copy cannot be made.
  void ShowPicture(const Picture& picture);
  // Copies the painted box of `picture` (the picture last shown, marked since) into the display
  // copy and repaints only that box.
  void ShowDamage(const Picture& picture, const PixelRect& damage);

  // Keeps `overlay` (a picture of the shown one's size; another size is ignored) as the overlay,
  // shown when ShowOverlay(true) asks for it. Throws std::bad_alloc as ShowPicture does.
  void SetOverlay(const Picture& overlay);
  // Shows the overlay (when one is kept) or the painted picture.
  void ShowOverlay(bool shown);
  bool overlayShown() const { return overlayShown_ && !overlay_.isNull(); }

  // The found segments, between pixel centres of the picture; drawn over the overlay, and over
  // the painted picture too when `overMarks` (a run that paints no marks). Gone with the picture.
  void SetFoundSegments(std::vector<QLineF> segments, bool overMarks);
  // The segment of that list to show apart (-1: none), and where it lies in the view.
  void ChooseSegment(int index);
  int chosenSegment() const { return chosen_; }
  QRect SegmentRect(int index) const;
  const std::vector<QLineF>& foundSegments() const { return found_; }
  // Whether the found segments are drawn in the picture shown now.
  bool foundSegmentsDrawn() const { return !found_.empty() && (overlayShown() || overMarks_); }

  // The view's pixels per picture pixel (1 at start); the view takes the picture's size times it.
  void SetZoom(double zoom);
  double zoom() const { return zoom_; }

  // The display copy, in Format_RGB32.
  const QImage& image() const { return image_; }
  // The overlay's display copy; null when none is kept.
  const QImage& overlay() const { return overlay_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage& Shown() const { return overlayShown() ? overlay_ : image_; }
  void TakeScaledSize();
  QRect ViewRect(const QRect& pictureRect) const;
  void PaintFoundSegments(QPainter& painter) const;

  QImage image_;
  QImage overlay_;
  bool overlayShown_ = false;
  std::vector<QLineF> found_;
  bool overMarks_ = false;
  int chosen_ = -1;
  double zoom_ = 1;
  QImage scaled_;             // Shown() averaged down to the view's size, when zoomed out
  bool scaledStale_ = true;
  QElapsedTimer scaledClock_;  // since scaled_ was last made
  bool refreshQueued_ = false;
};

}  // namespace daljice
