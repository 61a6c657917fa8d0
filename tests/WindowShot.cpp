// window_shot: screenshots of the real window on a real screen (run it under Xvfb), for looking at
// the layout and the marks rather than testing them.
//
//   xvfb-run -s '-screen 0 1024x768x24' window_shot OUT_DIR
//
// Writes OUT_DIR/before.png (at start), OUT_DIR/after.png (after "Razpoznaj" on the built-in
// picture) and OUT_DIR/hint.png (the tool tip of Edit1), each the screen around the window.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <cstdio>

#include "app/MainWindow.h"

namespace {

bool Shoot(const QWidget& form, const QString& path) {
  QTest::qWait(300);
  const QRect around = form.frameGeometry().adjusted(-20, -20, 20, 60);
  const QPixmap shot = form.screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
  if (!shot.save(path)) {
    std::fprintf(stderr, "window_shot: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_shot OUT_DIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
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
