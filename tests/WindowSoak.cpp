// window_soak: many runs in a row in the window, as a user clicks them, watching for growth.
//
//   QT_QPA_PLATFORM=offscreen window_soak [--runs N] [PICTURE.bmp]
//
// Opens the picture (default: the benchmark picture c_eight.bmp) with "Odpri", then N times
// (default 1000) clicks "Osvezi" and "Razpoznaj" and handles the events the run left behind.
// Every run must list exactly what the first one listed. Prints resident memory and open file
// descriptors after the first run (the working tables are touched by then) and every 100 runs;
// exits 1 when a run's lists differ or an error was shown.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>
#include <memory>

#include "ProcessFigures.h"
#include "app/MainWindow.h"

namespace {

struct SoakDialogs final : daljice::WindowDialogs {
  explicit SoakDialogs(QString name) : name(std::move(name)) {}
  std::optional<QString> AskOpenFile(const QString&) override { return name; }
  std::optional<QString> AskSaveFile(const QString&) override { return std::nullopt; }
  void ShowError(const QString&, const QString& text) override {
    std::fprintf(stderr, "window_soak: %s\n", qPrintable(text));
    ++errors;
  }
  QString name;
  int errors = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(1);
  int runs = 1000;
  if (arguments.size() >= 2 && arguments[0] == "--runs") {
    runs = std::max(1, arguments[1].toInt());
    arguments = arguments.mid(2);
  }
  const QString name = arguments.isEmpty() ? QString::fromUtf8(DALJICE_BENCH_PICTURES "/c_eight.bmp") : arguments[0];

  auto owned = std::make_unique<SoakDialogs>(name);
  SoakDialogs& dialogs = *owned;
  daljice::TForm1 form(std::move(owned));
  form.show();
  const auto click = [&](const char* button) {
    form.findChild<QPushButton*>(button)->click();
    QCoreApplication::processEvents();
  };
  const auto lists = [&] {
    return form.findChild<QPlainTextEdit*>("Memo1")->toPlainText() + u'\x1F' +
           form.findChild<QPlainTextEdit*>("Memo2")->toPlainText();
  };
  click("Button2");
  QString first;
  int differing = 0;
  for (int run = 1; run <= runs; ++run) {
    click("Button3");
    click("Button1");
    if (run == 1) first = lists();
    else if (lists() != first) ++differing;
    if (run == 1 || run % 100 == 0 || run == runs) {
      std::printf("run %5d  VmRSS %7ld KiB  fds %3ld\n", run, daljice::testing_soak::ResidentKiB(),
                  daljice::testing_soak::OpenDescriptors());
      std::fflush(stdout);
    }
  }
  std::printf("%d runs, %d with other lists than the first, %d errors shown; first lists %d characters\n", runs,
              differing, dialogs.errors, static_cast<int>(first.size()));
  return differing == 0 && dialogs.errors == 0 ? 0 : 1;
}
