// Project1: the application with its one window, Form1. The event loop runs until the window is
// closed, which ends the program; nothing is read at start or kept at the end.
#include <QApplication>

#include "app/MainWindow.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  daljice::TForm1 form;
  form.show();
  // Without a window manager (a bare X server) no window becomes active by itself, and tool tips
  // show only over the active window.
  form.activateWindow();
  return application.exec();
}
