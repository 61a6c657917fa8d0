#pragma once
// WindowDialogs: the modal dialogs of the window (OpenDialog1, SaveDialog1 and the error box)
// behind one small interface, so that tests can answer them without a blocking event loop. The
// program uses QtDialogs.
#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;

namespace daljice {

class WindowDialogs {
 public:
  virtual ~WindowDialogs() = default;

  // The open dialog: the confirmed file name, or nothing when the user cancels. `current` is the
  // name it last confirmed ("" before the first time), offered again.
  virtual std::optional<QString> AskOpenFile(const QString& current) = 0;
  // The save dialog, the same way; the name only serves to choose a folder.
  virtual std::optional<QString> AskSaveFile(const QString& current) = 0;
  // The error box: `text` with a stop icon and one OK button, titled `title`; returns when closed.
  virtual void ShowError(const QString& title, const QString& text) = 0;
};

// The kinds of picture the window reads, as the open dialog offers them: a kind added is a row.
struct PictureKind {
  const char* name;
  const char* patterns;  // space-separated
};
inline constexpr PictureKind kPictureKinds[] = {
    {"Bitmap", "*.bmp"},
    {"PNG", "*.png"},
    {"TIFF", "*.tif *.tiff"},
    {"JPEG", "*.jpg *.jpeg *.jpe *.jfif"},
};

// The open dialog's filters: one per kind, in its order, then "All pictures" with all of them.
QStringList OpenFilters();

// Qt's own dialogs, created at once as children of the window and kept for its life:
//  - OpenDialog1: the filter "Bitmap (*.bmp)" chosen, then one per other kind and "All pictures"
//    (OpenFilters), read-only files hidden, any name accepted (a missing file is the load's to
//    report);
//  - SaveDialog1: every file shown, no question when the name exists, starting in the home folder
//    (this platform has no drive C: to start in).
// Both are Qt's own widgets rather than the platform's, so their options mean the same everywhere.
// In both the offered name is selected, so typing replaces it, and the box of suggestions under
// the name field closes with the dialog and lets the click that closes it act.
class QtDialogs final : public WindowDialogs {
 public:
  explicit QtDialogs(QWidget* window);

  std::optional<QString> AskOpenFile(const QString& current) override;
  std::optional<QString> AskSaveFile(const QString& current) override;
  void ShowError(const QString& title, const QString& text) override;

 private:
  QWidget* window_;
  QFileDialog* open_;
  QFileDialog* save_;
};

// The error box's text for an error message: a full stop is appended when the last character's
// code is above that of ".", so a message ending in a letter or digit gets one and one ending in
// ")" or "." does not.
QString ErrorBoxText(const QString& message);

// The title of the error box: the executable's file name, without folder, up to its first dot.
QString ApplicationTitle(const QString& executablePath);

}  // namespace daljice
