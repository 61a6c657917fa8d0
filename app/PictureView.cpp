#include "app/PictureView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <new>

namespace daljice {
namespace {

// The scaled copy of a zoomed-out view costs some 20 ms for a 2000 x 1500 picture; made again at
// most this often while a run paints, it takes a few percent of the run.
constexpr qint64 kScaledEveryMs = 250;

// Colours are 0x00BBGGRR; RGB32 pixels are 0xFFRRGGBB.
inline QRgb ToRgb(Colour colour) { return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

void CopyPixels(const Picture& picture, int left, int top, int right, int bottom, QImage& image) {
  for (int y = top; y <= bottom; ++y) {
    const Colour* from = picture.Row(y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = left; x <= right; ++x) to[x] = ToRgb(from[x]);
  }
}

QImage DisplayCopy(const Picture& picture) {
  QImage image;
  if (picture.Width() > 0 && picture.Height() > 0) {
    image = QImage(picture.Width(), picture.Height(), QImage::Format_RGB32);
    if (image.isNull()) throw std::bad_alloc();
    CopyPixels(picture, 0, 0, picture.Width() - 1, picture.Height() - 1, image);
  }
  return image;
}

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::ShowPicture(const Picture& picture) {
  image_ = DisplayCopy(picture);
  overlay_ = QImage();
  found_.clear();
  chosen_ = -1;
  scaledStale_ = true;
  TakeScaledSize();
  update();
}

void PictureView::ShowDamage(const Picture& picture, const PixelRect& damage) {
  if (damage.Empty() || image_.isNull() || picture.Width() != image_.width() ||
      picture.Height() != image_.height()) {
    return;
  }
  const int left = std::max(damage.left, 0);
  const int top = std::max(damage.top, 0);
  const int right = std::min(damage.right, image_.width() - 1);
  const int bottom = std::min(damage.bottom, image_.height() - 1);
  if (right < left || bottom < top) return;
  CopyPixels(picture, left, top, right, bottom, image_);
  if (overlayShown()) return;  // the painted picture is not in view
  scaledStale_ = true;
  update(ViewRect(QRect(QPoint(left, top), QPoint(right, bottom))));
}

void PictureView::SetOverlay(const Picture& overlay) {
  if (overlay.Width() != image_.width() || overlay.Height() != image_.height()) return;
  overlay_ = DisplayCopy(overlay);
  scaledStale_ = true;
  update();
}

void PictureView::ShowOverlay(bool shown) {
  if (overlayShown_ == shown) return;
  overlayShown_ = shown;
  scaledStale_ = true;
  update();
}

void PictureView::SetFoundSegments(std::vector<QLineF> segments, bool overMarks) {
  found_ = std::move(segments);
  overMarks_ = overMarks;
  chosen_ = -1;
  update();
}

void PictureView::ChooseSegment(int index) {
  chosen_ = index >= 0 && index < static_cast<int>(found_.size()) ? index : -1;
  update();
}

QRect PictureView::SegmentRect(int index) const {
  if (index < 0 || index >= static_cast<int>(found_.size())) return {};
  const QLineF& s = found_[static_cast<std::size_t>(index)];
  const QRectF box = QRectF(s.p1(), s.p2()).normalized();
  return QRectF(box.x() * zoom_, box.y() * zoom_, (box.width() + 1) * zoom_, (box.height() + 1) * zoom_).toAlignedRect();
}

void PictureView::SetZoom(double zoom) {
  if (zoom == zoom_ || !(zoom > 0)) return;
  zoom_ = zoom;
  scaledStale_ = true;
  TakeScaledSize();
  update();
}

void PictureView::TakeScaledSize() {
  if (image_.isNull()) return;
  // At least one pixel, so that a picture zoomed far out still shows where it is.
  resize(std::max(1, static_cast<int>(std::lround(image_.width() * zoom_))),
         std::max(1, static_cast<int>(std::lround(image_.height() * zoom_))));
}

QRect PictureView::ViewRect(const QRect& pictureRect) const {
  if (zoom_ == 1) return pictureRect;
  // Widened by a pixel: a scaled pixel's edges fall between the view's pixels.
  const QRectF scaled(pictureRect.x() * zoom_, pictureRect.y() * zoom_, pictureRect.width() * zoom_,
                      pictureRect.height() * zoom_);
  return scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void PictureView::PaintFoundSegments(QPainter& painter) const {
  const bool all = foundSegmentsDrawn();
  if (!all && chosen_ < 0) return;
  // Over a lightened picture, so the ink under a segment no longer hides it.
  if (all && overlayShown()) painter.fillRect(rect(), QColor(255, 255, 255, 150));
  painter.setRenderHint(QPainter::Antialiasing);
  // Pixel centres lie half a pixel in from the pixel's corner; wider when zoomed in, so a line
  // keeps to about a picture pixel's width.
  const double width = std::max(kFoundWidth, std::min(zoom_, 4.0));
  const auto line = [&](const QLineF& s) {
    return QLineF((s.x1() + 0.5) * zoom_, (s.y1() + 0.5) * zoom_, (s.x2() + 0.5) * zoom_, (s.y2() + 0.5) * zoom_);
  };
  QPen pen(kFoundColour, width, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(pen);
  if (all) {
    for (const QLineF& s : found_) painter.drawLine(line(s));
  }
  if (chosen_ >= 0) {
    pen.setColor(kChosenColour);
    pen.setWidthF(width + 2);
    painter.setPen(pen);
    painter.drawLine(line(found_[static_cast<std::size_t>(chosen_)]));
  }
}

void PictureView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  const QImage& shown = Shown();
  if (zoom_ == 1) {
    // The view is opaque; only a picture without pixels leaves part of it uncovered.
    if (!shown.rect().contains(area)) painter.fillRect(area, palette().window());
    painter.drawImage(area.topLeft(), shown, area);
    PaintFoundSegments(painter);
    return;
  }
  painter.fillRect(area, palette().window());
  if (shown.isNull()) return;
  if (zoom_ > 1) {
    // Zoomed in, each picture pixel is a square of its colour.
    const QRectF source(area.x() / zoom_, area.y() / zoom_, area.width() / zoom_, area.height() / zoom_);
    const QRect whole = source.toAlignedRect() & shown.rect();
    painter.drawImage(QRectF(whole.x() * zoom_, whole.y() * zoom_, whole.width() * zoom_, whole.height() * zoom_),
                      shown, QRectF(whole));
    PaintFoundSegments(painter);
    return;
  }
  if (scaledStale_ && (!scaledClock_.isValid() || scaledClock_.elapsed() >= kScaledEveryMs || scaled_.size() != size())) {
    scaled_ = shown.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaledStale_ = false;
    scaledClock_.start();
  } else if (scaledStale_ && !refreshQueued_) {
    // Painted again once the scaled copy may be made again.
    refreshQueued_ = true;
    QTimer::singleShot(kScaledEveryMs - scaledClock_.elapsed(), this, [this] {
      refreshQueued_ = false;
      update();
    });
  }
  painter.drawImage(area.topLeft(), scaled_, area);
  PaintFoundSegments(painter);
}

}  // namespace daljice
