/*
 * Turns the program's arguments into the state the window starts in, or into a text and an exit
 * code that end the start. ReadStartOptions parses the whole argument list before it creates any
 * options, so a refused value leaves no half-read result behind: the caller gets either complete
 * StartOptions or a StartExit, with code 0 for help and version and 2 for a usage error.
 * StartWindow then takes those options and applies them to an existing form, settings first and
 * picture last. The setting options and their help lines are both generated from kSettings, so the
 * two agree.
 */
#include "app/Start.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <optional>
#include <vector>

#include "app/MainWindow.h"
#include "drawing/DarkOption.h"
#include "drawing/DrawingPreset.h"

namespace daljice {
namespace {

// The length is passed because a string_view need not end in a zero byte.
QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A whole number from `least` up to 2^31 - 1 (a setting: from -2^31), with an optional sign.
bool ReadWhole(const QString& text, long long least, long long& value) {
  // Text that is no number, or too large for 64 bits, clears this flag. `value` is overwritten
  // even then, so callers use it only after a true result.
  bool whole = false;
  value = text.toLongLong(&whole);
  // The upper bound keeps the callers' casts to int lossless: 2147483648 parses as a long long but
  // is refused here.
  return whole && value >= least && value <= 2147483647LL;
}

QString HelpText(const QString& usage) {
  // The arg call binds to the literal before the + joins it to `usage`, so a percent sign in the
  // program's name is never taken for a place marker.
  QString text = usage + QStringLiteral(
      "Find straight line segments in a BMP, PNG, TIFF or JPEG picture. PICTURE is opened at start,\n"
      "as Odpri would open it. The options are razpoznaj's of the same names and hold for every run:\n"
      "  --dark N|auto       count a pixel as a point when each of its red, green and blue values\n"
      "                      is at most N (0 to 255; default 0); auto: each picture's own ink level\n"
      "  --thin              reduce thick strokes to their centre lines first\n"
      "  --drawing           start in the drawing mode, for line drawings (floor plans, sketches,\n"
      "                      scans): the stroke engine; with --passes or --pair-distance, the\n"
      "                      pass engine: %1\n"
      "  --passes N          run up to N times over what earlier runs left unexplained\n"
      "  --pair-distance N   count only pairs of points at most N pixels apart\n"
      "  --refine            list the refined segments: ends fitted to the strokes\n")
      .arg(FromView(DrawingPresetOptions()));
  // The column is 21 characters wide: four for the indent and dashes, two for " N", which leaves
  // 15 for the option's name. A label must have at least one character, as its last one is cut
  // off.
  for (const SettingInfo& info : kSettings) {
    // The longest option fills the column: a space keeps it apart from its text.
    text += QStringLiteral("  --%1 N").arg(FromView(info.option)).leftJustified(21) + QLatin1Char(' ') +
            QStringLiteral("the first text of \"%1\" (default %2)\n").arg(FromView(info.label).chopped(1), FromView(info.defaultText));
  }
  text += QStringLiteral(
      "  -h, --help          show this help and exit\n"
      "  --version           show the version and exit\n"
      "In the window: Ctrl+R turns the drawing mode on and off, Ctrl+L switches between the found\n"
      "segments over the picture and the painted marks, Ctrl++ and Ctrl+- zoom, Ctrl+0 fits the\n"
      "picture to the window, Ctrl+1 shows it at its size; the picture's menu (right button) has\n"
      "them all. A picture file dropped on the window opens. Esc stops a run.\n");
  return text;
}

}  // namespace

std::variant<StartOptions, StartExit> ReadStartOptions(const QStringList& arguments) {
  // An empty argument list still gives a name to print.
  const QString program = QFileInfo(arguments.value(0, QStringLiteral("Project1"))).fileName();
  const QString usage = QStringLiteral("Usage: %1 [--dark N] [--thin] [PICTURE.bmp]\n"
                                       "       %1 --drawing [options] [PICTURE]\n").arg(program);
  QCommandLineParser parser;
  const QCommandLineOption help(QStringList{"h", "help"}, QStringLiteral("Show this help and exit."));
  const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
  const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Points: each channel at most N."), QStringLiteral("N"));
  const QCommandLineOption thin(QStringLiteral("thin"), QStringLiteral("Thin strokes to centre lines."));
  const QCommandLineOption drawing(QStringLiteral("drawing"), QStringLiteral("The drawing mode."));
  const QCommandLineOption passes(QStringLiteral("passes"), QStringLiteral("Runs."), QStringLiteral("N"));
  const QCommandLineOption pairDistance(QStringLiteral("pair-distance"), QStringLiteral("Near pairs."), QStringLiteral("N"));
  const QCommandLineOption refine(QStringLiteral("refine"), QStringLiteral("Refined segments."));
  // Kept in the order of kSettings, so that one index finds both an option and its setting further
  // down.
  std::vector<QCommandLineOption> settings;
  for (const SettingInfo& info : kSettings) settings.emplace_back(FromView(info.option), FromView(info.help), QStringLiteral("N"));
  for (const QCommandLineOption* option : {&help, &version, &dark, &thin, &drawing, &passes, &pairDistance, &refine}) {
    parser.addOption(*option);
  }
  for (const QCommandLineOption& option : settings) parser.addOption(option);
  // Parse errors come before help: an unknown option beside --help exits with 2. Values are
  // checked later, so --help with a bad --passes still shows the help.
  if (!parser.parse(arguments)) return StartExit{2, QStringLiteral("%1: %2\n%3").arg(program, parser.errorText(), usage)};
  if (parser.isSet(help)) return StartExit{0, HelpText(usage)};
  if (parser.isSet(version)) return StartExit{0, program + u' ' + QCoreApplication::applicationVersion() + u'\n'};

  const QStringList pictures = parser.positionalArguments();
  if (pictures.size() > 1) return StartExit{2, QStringLiteral("%1: only one picture can be opened\n%2").arg(program, usage)};
  const auto refuse = [&](const QString& option, const QString& rule) {
    return StartExit{2, QStringLiteral("%1: --%2 must be %3\n%4").arg(program, option, rule, usage)};
  };
  StartOptions options;
  if (parser.isSet(dark)) {
    options.given.dark = true;
    const QString text = parser.value(dark);
    bool whole = false;
    const int value = text.toInt(&whole);
    // Text that is no int is passed on with nullopt, which leaves it to ReadDarkChoice to accept a
    // word such as auto.
    const std::optional<DarkChoice> choice =
        ReadDarkChoice(text.toStdString(), whole ? std::optional<long long>(value) : std::nullopt);
    if (!choice) return refuse(QStringLiteral("dark"), QStringLiteral("a whole number from 0 to 255\n(or auto)"));
    options.darkAuto = choice->automatic;
    // With auto, points.darkness keeps its default and darkAuto carries the choice.
    if (!choice->automatic) options.points.darkness = choice->darkness;
  }
  options.points.thin = parser.isSet(thin);
  long long value = 0;
  if (parser.isSet(passes)) {
    if (!ReadWhole(parser.value(passes), 1, value)) return refuse(QStringLiteral("passes"), QStringLiteral("a whole number of at least 1"));
    options.passes = static_cast<int>(value);
    options.given.passes = true;
  }
  if (parser.isSet(pairDistance)) {
    if (!ReadWhole(parser.value(pairDistance), 0, value)) {
      return refuse(QStringLiteral("pair-distance"), QStringLiteral("a whole number of at least 0"));
    }
    options.pairDistance = static_cast<int>(value);
    options.given.pairDistance = true;
  }
  options.refine = parser.isSet(refine);
  options.drawing = parser.isSet(drawing);
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (!parser.isSet(settings[i])) continue;
    const QString text = parser.value(settings[i]);
    if (!ReadWhole(text, -2147483648LL, value)) return refuse(settings[i].names().first(), QStringLiteral("a whole number"));
    // The number was parsed only as a check; the field gets the text as typed, so "+7" stays "+7".
    // The slot is chosen by the Setting value, not by the position in kSettings.
    options.settings[static_cast<std::size_t>(kSettings[i].setting)] = text;
  }
  // Absolute, as the open dialog confirms names: the error messages and a later dialog see it so.
  if (!pictures.isEmpty()) options.picture = QDir::cleanPath(QFileInfo(pictures.first()).absoluteFilePath());
  return options;
}

void StartWindow(TForm1& form, const StartOptions& options) {
  form.SetStartOptions(options);
  form.show();
  // Without a window manager (a bare X server) no window becomes active by itself, and tool tips
  // show only over the active window.
  form.activateWindow();
  if (!options.picture.isEmpty()) {
    // Opened from the event loop, after this function has returned, so the lambda holds its own
    // copy of the name. With the form as context, the call is dropped if the form is destroyed
    // first.
    QTimer::singleShot(0, &form, [&form, picture = options.picture] { form.OpenFile(picture); });
  }
}

}  // namespace daljice
