#pragma once
// The start of Project1: its command line and the window's first moments.
//
//   Project1 [--dark N] [--thin] [PICTURE]
//
// PICTURE is opened once the window is up, exactly as if it had been confirmed in the open dialog
// (so a desktop's "Open with" shows that picture); without it the window shows the built-in one.
// --dark and --thin set which pixels are points for every run of the session (as razpoznaj's
// options of the same names); the window's texts stay as they are.
#include <QString>
#include <QStringList>
#include <variant>

#include "recognition/PointMask.h"

namespace daljice {

class TForm1;

// What the command line asks of the window. Options are added here and read in ReadStartOptions.
struct StartOptions {
  QString picture;  // an absolute path, or "" for the built-in picture
  PointRule points;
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
