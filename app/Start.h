#pragma once
// The start of Project1: its command line and the window's first moments.
//
//   Project1 [--dark N|auto] [--thin] [--drawing] [--passes N] [--pair-distance N] [--refine]
//            [--angle-factor N ...] [PICTURE]
//
// PICTURE is opened once the window is up, exactly as if it had been confirmed in the open dialog
// (so a desktop's "Open with" shows that picture); without it the window shows the built-in one.
// The other options are razpoznaj's of the same names and set what every run of the session does:
// --dark and --thin which pixels are points, --passes, --pair-distance and --refine the drawing
// run, the six settings the fields' first texts. --drawing starts in the drawing mode (the window
// can turn it on and off). Without options the window looks as it always did.
#include <QString>
#include <QStringList>
#include <array>
#include <variant>

#include "drawing/DrawingChoices.h"
#include "recognition/PointMask.h"
#include "recognition/Settings.h"

namespace daljice {

class TForm1;

// What the command line asks of the window. Options are added here and read in ReadStartOptions.
struct StartOptions {
  QString picture;  // an absolute path, or "" for the built-in picture
  PointRule points;
  bool darkAuto = false;
  int passes = 1;
  int pairDistance = 0;
  bool refine = false;
  bool drawing = false;  // --drawing: start in the drawing mode
  GivenChoices given{};  // which of the options the drawing mode's preset may set were given
  std::array<QString, kSettingCount> settings{};  // a field's first text; null: its default

  // The drawing options as given, before the preset.
  DrawingChoices Choices() const { return {points, darkAuto, passes, pairDistance, refine}; }
};

// A command line that ends the program at once: what to print and the exit status, 0 for --help
// and --version (printed to standard output), 2 for a usage error (to standard error).
struct StartExit {
  int status = 0;
  QString text;
};

// Reads the arguments, the program's name first (as QCoreApplication::arguments() gives them,
// Qt's own options already taken out). A relative PICTURE is taken from the current folder.
std::variant<StartOptions, StartExit> ReadStartOptions(const QStringList& arguments);

// Shows the window and then, from the event loop, opens the picture asked for, so that an error
// box about it appears over the shown window.
void StartWindow(TForm1& form, const StartOptions& options);

}  // namespace daljice
