// window_shot: screenshots of the real window on a real screen (run it under Xvfb), for looking at
// the layout and the marks rather than testing them. scripts/screenshots.sh makes the README's.
//
//   xvfb-run -s '-screen 0 1024x768x24' window_shot OUT_DIR
//   xvfb-run -s '-screen 0 1280x1024x24' window_shot OUT.png PICTURE [--drawing] [--zoom N]
//       [--size WxH] [--choose K]
//
// The first writes OUT_DIR/before.png (at start), OUT_DIR/after.png (after "Razpoznaj" on the
// built-in picture) and OUT_DIR/hint.png (the tool tip of Edit1), each the screen around the
// window. The second opens PICTURE as Odpri does (in the drawing mode with --drawing), presses
// Razpoznaj, with --zoom shows it at N zoom steps from its own size (each 1.25 times; 6 steps are
// 3.8 times, 0 its own size; without, fitted), with
// --choose clicks the K-th segment's line in the segment list, and writes the screen around the
// window, its size WxH (default 1000x700).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>
#include <cstdio>

#include "app/MainWindow.h"

namespace {

bool Shoot(const QWidget& form, const QString& path, int margin = 20) {
  QTest::qWait(500);
  const QRect around = form.frameGeometry().adjusted(-margin, -margin, margin, margin + (margin > 0 ? 40 : 0));
  const QPixmap shot = form.screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
  if (!shot.save(path)) {
    std::fprintf(stderr, "window_shot: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

int ShootDefault(const QString& folder) {
  const QDir out(folder);
  daljice::TForm1 form;
  form.show();
  form.activateWindow();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  if (!Shoot(form, out.filePath("before.png"))) return 1;

  form.findChild<QPushButton*>("Button1")->click();
  if (!Shoot(form, out.filePath("after.png"))) return 1;

  auto* field = form.findChild<QLineEdit*>("Edit1");
  QToolTip::showText(field->mapToGlobal(QPoint(10, 18)), field->toolTip(), field);
  return Shoot(form, out.filePath("hint.png")) ? 0 : 1;
}

int ShootPicture(const QStringList& arguments) {
  const QString out = arguments[0], picture = arguments[1];
  bool drawing = false;
  int zoomSteps = -1, choose = -1;
  QSize size(1000, 700);
  for (int i = 2; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    const bool valued = i + 1 < arguments.size();
    if (a == "--drawing") {
      drawing = true;
    } else if (a == "--zoom" && valued) {
      zoomSteps = arguments[++i].toInt();
    } else if (a == "--choose" && valued) {
      choose = arguments[++i].toInt();
    } else if (a == "--size" && valued) {
      const QStringList wh = arguments[++i].split('x');
      size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
    } else {
      std::fprintf(stderr, "window_shot: unknown argument %s\n", qPrintable(a));
      return 2;
    }
  }
  daljice::TForm1 form;
  form.move(40, 40);
  form.resize(size);
  form.show();
  form.activateWindow();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  if (drawing) form.SetDrawingMode(true);
  form.OpenFile(picture);
  QTest::qWait(200);
  QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
  if (zoomSteps >= 0) {
    form.ZoomToActualSize();
    form.ZoomBy(zoomSteps);
  }
  if (choose >= 0) {
    auto* memo2 = form.findChild<QPlainTextEdit*>("Memo2");
    memo2->setTextCursor(QTextCursor(memo2->document()->findBlockByNumber(2 * choose)));
  }
  return Shoot(form, out, 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = application.arguments().mid(1);
  if (arguments.size() == 1) return ShootDefault(arguments[0]);
  if (arguments.size() >= 2) return ShootPicture(arguments);
  std::fprintf(stderr, "usage: window_shot OUT_DIR | window_shot OUT.png PICTURE [--drawing] [--zoom N] [--size WxH] [--choose K]\n");
  return 2;
}
