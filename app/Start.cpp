#include "app/Start.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "app/MainWindow.h"

namespace daljice {

std::variant<StartOptions, StartExit> ReadStartOptions(const QStringList& arguments) {
  const QString program = QFileInfo(arguments.value(0, QStringLiteral("Project1"))).fileName();
  const QString usage = QStringLiteral("Usage: %1 [--dark N] [--thin] [PICTURE.bmp]\n").arg(program);
  QCommandLineParser parser;
  const QCommandLineOption help(QStringList{"h", "help"}, QStringLiteral("Show this help and exit."));
  const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
  const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Points: each channel at most N."), QStringLiteral("N"));
  const QCommandLineOption thin(QStringLiteral("thin"), QStringLiteral("Thin strokes to centre lines."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(dark);
  parser.addOption(thin);
  if (!parser.parse(arguments)) return StartExit{2, QStringLiteral("%1: %2\n%3").arg(program, parser.errorText(), usage)};
  if (parser.isSet(help)) {
    return StartExit{0, usage + QStringLiteral("Find straight line segments in a BMP picture. PICTURE is opened "
                                               "at start, as Odpri would open it.\n"
                                               "  --dark N     count a pixel as a point when each of its red, green\n"
                                               "               and blue values is at most N (0 to 255; default 0)\n"
                                               "  --thin       reduce thick strokes to their centre lines first\n"
                                               "  -h, --help   show this help and exit\n"
                                               "  --version    show the version and exit\n")};
  }
  if (parser.isSet(version)) return StartExit{0, program + u' ' + QCoreApplication::applicationVersion() + u'\n'};

  const QStringList pictures = parser.positionalArguments();
  if (pictures.size() > 1) return StartExit{2, QStringLiteral("%1: only one picture can be opened\n%2").arg(program, usage)};
  StartOptions options;
  if (parser.isSet(dark)) {
    bool whole = false;
    const int value = parser.value(dark).toInt(&whole);
    if (!whole || value < 0 || value > 255) {
      return StartExit{2, QStringLiteral("%1: --dark must be a whole number from 0 to 255\n%2").arg(program, usage)};
    }
    options.points.darkness = value;
  }
  options.points.thin = parser.isSet(thin);
  // Absolute, as the open dialog confirms names: the error messages and a later dialog see it so.
  if (!pictures.isEmpty()) options.picture = QDir::cleanPath(QFileInfo(pictures.first()).absoluteFilePath());
  return options;
}

void StartWindow(TForm1& form, const StartOptions& options) {
  form.SetPointRule(options.points);
  form.show();
  // Without a window manager (a bare X server) no window becomes active by itself, and tool tips
  // show only over the active window.
  form.activateWindow();
  if (!options.picture.isEmpty()) {
    QTimer::singleShot(0, &form, [&form, picture = options.picture] { form.OpenFile(picture); });
  }
}

}  // namespace daljice
