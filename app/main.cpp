// Project1: the application with its one window, Form1. The event loop runs until the window is
// closed, which ends the program; nothing is kept at the end. The command line is in Start.h.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <variant>

#include "app/MainWindow.h"
#include "app/Start.h"

namespace {

// Prints what a finished command line says; returns its exit status.
int Finish(const daljice::StartExit& exit) {
  std::fputs(exit.text.toLocal8Bit().constData(), exit.status == 0 ? stdout : stderr);
  return exit.status;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationVersion(QStringLiteral(DALJICE_VERSION));
  // --help and --version are answered before the application connects to a display, so that they
  // work in a terminal without one. Everything else is read once Qt has taken out its own options
  // (-platform, -display, ...), which the first reading does not know and so does not judge.
  QStringList given;
  for (int i = 0; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
  if (const auto early = daljice::ReadStartOptions(given);
      std::holds_alternative<daljice::StartExit>(early) && std::get<daljice::StartExit>(early).status == 0) {
    return Finish(std::get<daljice::StartExit>(early));
  }

  QApplication application(argc, argv);
  const auto read = daljice::ReadStartOptions(QApplication::arguments());
  if (const auto* exit = std::get_if<daljice::StartExit>(&read)) return Finish(*exit);
  daljice::TForm1 form;
  daljice::StartWindow(form, std::get<daljice::StartOptions>(read));
  return application.exec();
}
