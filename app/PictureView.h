#pragma once
// PictureView: Image1, the view of the shown picture. It keeps its own display copy of the picture
// and takes the picture's size. The copy is refreshed only where the recognition painted, so a run
// that pumps events thousands of times never converts the whole picture per pump.
#include <QImage>
#include <QWidget>

#include "surface/Picture.h"
#include "surface/PictureSurface.h"

namespace daljice {

class PictureView final : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);

  // Shows a whole new picture and takes its size, unless the picture has no pixels, in which case
  // the view keeps its size and shows nothing. Throws std::bad_alloc, changing nothing, when the
  // display copy cannot be made.
  void ShowPicture(const Picture& picture);
  // Copies the painted box of `picture` (the picture last shown, marked since) into the display
  // copy and repaints only that box.
  void ShowDamage(const Picture& picture, const PixelRect& damage);

  // The display copy, in Format_RGB32.
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace daljice
