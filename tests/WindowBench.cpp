// window_bench: what a recognition run costs in the window compared with the same run over
// MemoryWindow, the front end of the command line.
//
//   window_bench [--runs N] [--drawing] [PICTURE.bmp ...]
//   window_bench --stop [PICTURE.bmp ...]
//
// --drawing times the drawing mode against DrawingRun under the same preset, as razpoznaj
// --drawing runs it.
// Without pictures it times the built-in picture and the shared 2000-point picture. Each run in
// the window is a click on "Razpoznaj" after "Osvezi" restored the unmarked picture, timed until
// the events the run left behind (the final repaint) are handled. One untimed run of each front end
// first touches the working tables. Prints the median times and their ratio.
//
// --stop times how long a run takes to stop: for each picture, runs stopped at 0.5, 1, 2 and 4 s
// with the picture's menu entry (what Esc triggers), each timed from the request until the click
// returns (the run unwound, the lists emptied, the picture shown as before). A run that ends
// before its stop is said so.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "files/FileActions.h"
#include "app/MainWindow.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingChoices.h"
#include "drawing/DrawingPreset.h"
#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"
#include "surface/BmpFile.h"

namespace {

using daljice::Picture;

// Opens the one picture it is given; reports errors on stderr.
struct BenchDialogs final : daljice::WindowDialogs {
  explicit BenchDialogs(QString name) : name(std::move(name)) {}
  std::optional<QString> AskOpenFile(const QString&) override { return name; }
  std::optional<QString> AskSaveFile(const QString&) override { return std::nullopt; }
  void ShowError(const QString&, const QString& text) override {
    std::fprintf(stderr, "window_bench: %s\n", qPrintable(text));
  }
  QString name;
};

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

bool drawing = false;

double MemoryRunSeconds(const Picture& picture, daljice::WorkingTables& tables) {
  daljice::MemoryWindow window(picture);
  QElapsedTimer clock;
  clock.start();
  if (drawing) {
    for (const daljice::PresetSetting& setting : daljice::DrawingPreset().settings) window.Field(setting.setting) = setting.text;
    const daljice::DrawingChoices choices = daljice::WithDrawingPreset({}, {});
    daljice::DrawingResult result;
    daljice::DrawingRun(window, tables, daljice::DrawingOptionsFor(choices, window.picture, {}), result);
  } else {
    daljice::RecognitionRun(window, tables);
  }
  return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
}

double WindowRunSeconds(daljice::TForm1& form) {
  form.findChild<QPushButton*>("Button3")->click();
  QCoreApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  form.findChild<QPushButton*>("Button1")->click();
  QCoreApplication::processEvents();
  return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
}

void Bench(const QString& name, int runs) {
  const Picture picture = daljice::LoadPicture(QFile::encodeName(name).toStdString());

  auto tables = std::make_unique<daljice::WorkingTables>();
  MemoryRunSeconds(picture, *tables);
  std::vector<double> memory;
  for (int i = 0; i < runs; ++i) memory.push_back(MemoryRunSeconds(picture, *tables));

  daljice::TForm1 form(std::make_unique<BenchDialogs>(name));
  form.show();
  form.SetDrawingMode(drawing);
  form.findChild<QPushButton*>("Button2")->click();
  WindowRunSeconds(form);
  std::vector<double> window;
  for (int i = 0; i < runs; ++i) window.push_back(WindowRunSeconds(form));

  const double m = Median(memory), w = Median(window);
  std::printf("%-40s %dx%d  memory %9.3f ms  window %9.3f ms  ratio %.3f\n",
              qPrintable(QFileInfo(name).fileName()), picture.Width(), picture.Height(), m * 1e3,
              w * 1e3, w / m);
}

void BenchStop(const QString& name) {
  daljice::TForm1 form(std::make_unique<BenchDialogs>(name));
  form.show();
  form.findChild<QPushButton*>("Button2")->click();
  QAction* stop = form.findChild<QAction*>("StopRun");
  for (const int after : {500, 1000, 2000, 4000}) {
    form.findChild<QPushButton*>("Button3")->click();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    qint64 asked = -1;
    QTimer::singleShot(after, &form, [&] {
      asked = clock.nsecsElapsed();
      stop->trigger();
    });
    clock.start();
    form.findChild<QPushButton*>("Button1")->click();
    const qint64 ended = clock.nsecsElapsed();
    if (asked < 0) {
      std::printf("%-40s stop at %4d ms: the run ended first, after %.1f ms\n", qPrintable(QFileInfo(name).fileName()),
                  after, static_cast<double>(ended) * 1e-6);
    } else {
      std::printf("%-40s stop at %4d ms: stopped %.1f ms after the request (caption %s)\n",
                  qPrintable(QFileInfo(name).fileName()), after, static_cast<double>(ended - asked) * 1e-6,
                  qPrintable(form.windowTitle()));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(1);
  int runs = 5;
  if (arguments.size() >= 2 && arguments[0] == "--runs") {
    runs = std::max(1, arguments[1].toInt());
    arguments = arguments.mid(2);
  }
  if (!arguments.isEmpty() && arguments[0] == "--drawing") {
    drawing = true;
    arguments = arguments.mid(1);
  }
  const bool stopping = !arguments.isEmpty() && arguments[0] == "--stop";
  if (stopping) arguments = arguments.mid(1);
  QTemporaryDir dir;
  if (arguments.isEmpty()) {
    const std::vector<std::uint8_t> bytes = daljice::EncodeBmp(daljice::DefaultPicture());
    QFile file(dir.filePath("built-in.bmp"));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    file.close();
    arguments << file.fileName() << QString::fromUtf8(DALJICE_BENCH_PICTURES "/c_eight.bmp");
  }
  try {
    for (const QString& name : arguments) stopping ? BenchStop(name) : Bench(name, runs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
