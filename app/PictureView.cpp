#include "app/PictureView.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <new>

namespace daljice {
namespace {

// Colours are 0x00BBGGRR; RGB32 pixels are 0xFFRRGGBB.
inline QRgb ToRgb(Colour colour) { return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

void CopyPixels(const Picture& picture, int left, int top, int right, int bottom, QImage& image) {
  for (int y = top; y <= bottom; ++y) {
    const Colour* from = picture.Row(y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = left; x <= right; ++x) to[x] = ToRgb(from[x]);
  }
}

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::ShowPicture(const Picture& picture) {
  const int width = picture.Width();
  const int height = picture.Height();
  QImage image;
  if (width > 0 && height > 0) {
    image = QImage(width, height, QImage::Format_RGB32);
    if (image.isNull()) throw std::bad_alloc();
    CopyPixels(picture, 0, 0, width - 1, height - 1, image);
  }
  image_ = std::move(image);
  if (!image_.isNull()) resize(width, height);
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
  update(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void PictureView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  // The view is opaque; only a picture without pixels leaves part of it uncovered.
  if (!image_.rect().contains(area)) painter.fillRect(area, palette().window());
  painter.drawImage(area.topLeft(), image_, area);
}

}  // namespace daljice
