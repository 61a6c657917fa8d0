#include "app/WindowDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QWindow>

namespace daljice {
namespace {

// A file is read-only when its owner may not write it (what a read-only attribute amounts to
// here, and what holds even for root) or when this user may not. Folders always stay, so the user
// can still walk through them.
class HideReadOnlyFiles final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr) return true;
    const QModelIndex index = files->index(row, 0, parent);
    if (files->isDir(index)) return true;
    const QFileInfo info = files->fileInfo(index);
    return info.permission(QFileDevice::WriteOwner) && info.isWritable();
  }
};

// The box of suggestions under a file dialog's name field is a popup window, which takes every
// click while it is up. Qt's completer closes it on a click outside and swallows that click, so the
// dialog's own Open button needed two; and Enter confirms the dialog with the box still up, so it
// hung on below the window and swallowed the first click there instead. With this filter on the
// box (installed after the completer's own, so it sees the press first) a click outside closes the
// box and then goes where it was aimed, as beside any suggestion list on the desktop.
class ClickPassesSuggestions final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* box = static_cast<QWidget*>(watched);
    const auto* press = static_cast<const QMouseEvent*>(event);
    const QPoint global = press->globalPosition().toPoint();
    if (box->rect().contains(box->mapFromGlobal(global))) return false;  // a suggestion chosen
    box->hide();
    QWidget* target = QApplication::widgetAt(global);
    if (target == nullptr || BlockedByModal(*target)) return true;  // e.g. a window frame
    TakeClickFocus(*target);
    // Delivered at once, as the start of a click of the target's own, so that the release that
    // follows reaches it however quickly it comes.
    QWindow* handle = target->window()->windowHandle();
    if (handle == nullptr) return true;
    const QPointF local = handle->mapFromGlobal(global);
    QMouseEvent aimed(QEvent::MouseButtonPress, local, local, QPointF(global), press->button(), press->buttons(),
                      press->modifiers());
    QCoreApplication::sendEvent(handle, &aimed);
    return true;
  }

 private:
  static bool BlockedByModal(const QWidget& target) {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != target.window() && !modal->isAncestorOf(&target);
  }
  // A press made by the window system moves the focus to the nearest control that takes it by
  // click; one sent by the program does not, so that is done here.
  static void TakeClickFocus(QWidget& target) {
    for (QWidget* widget = &target; widget != nullptr; widget = widget->parentWidget()) {
      if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
        widget->setFocus(Qt::MouseFocusReason);
        return;
      }
      if (widget->isWindow()) return;
    }
  }
};

// The name a dialog offers (the one it last confirmed) is selected whenever its field takes the
// focus other than by a click while the user has not edited it, so that typing replaces it. Set
// only when the dialog opens, the selection would be lost when the dialog's folder listing, which
// loads in a thread, writes the name into the field again before the window is activated.
class SelectOfferedName final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
      auto* field = static_cast<QLineEdit*>(watched);
      if (!field->isModified()) field->selectAll();
    }
    return false;
  }
};

QLineEdit* NameField(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

QFileDialog* MakeDialog(QWidget* window, const char* name, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(window);
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(QFileDialog::AnyFile);
  return dialog;
}

// The suggestion box closes with its dialog and lets a click beside it through. Done once per
// completer, when the dialog is first asked: it makes its controls only when they are needed.
void HandleSuggestionBox(QFileDialog* dialog, QLineEdit* field) {
  QCompleter* completer = field->completer();
  static constexpr char kHandled[] = "daljiceSuggestionBoxHandled";
  if (completer == nullptr || completer->property(kHandled).toBool()) return;
  completer->setProperty(kHandled, true);
  QAbstractItemView* box = completer->popup();  // made now if need be, with the completer's filter
  box->installEventFilter(new ClickPassesSuggestions(completer));
  QObject::connect(dialog, &QDialog::finished, box, &QWidget::hide);
}

std::optional<QString> Ask(QFileDialog* dialog, const QString& current) {
  if (!current.isEmpty()) dialog->selectFile(current);
  if (QLineEdit* field = NameField(dialog)) {
    HandleSuggestionBox(dialog, field);
    static constexpr char kSelecting[] = "daljiceSelectsOfferedName";
    if (!field->property(kSelecting).toBool()) {
      field->setProperty(kSelecting, true);
      field->installEventFilter(new SelectOfferedName(field));
    }
    // Offered selected, so that typing a new name replaces the kept one instead of adding to it.
    field->setModified(false);
    field->selectAll();
  }
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.first();
}

}  // namespace

QtDialogs::QtDialogs(QWidget* window)
    : window_(window),
      open_(MakeDialog(window, "OpenDialog1", QFileDialog::AcceptOpen)),
      save_(MakeDialog(window, "SaveDialog1", QFileDialog::AcceptSave)) {
  open_->setProxyModel(new HideReadOnlyFiles(open_));
  // Bitmaps stay the first and chosen entry; the other kinds the window reads follow, and one entry
  // lists every picture it reads (files/PictureFormat.h).
  open_->setNameFilters({QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("PNG (*.png)"),
                         QStringLiteral("Pictures (*.bmp *.png *.tif *.tiff *.jpg *.jpeg *.jpe *.jfif)")});
  open_->selectNameFilter(QStringLiteral("Bitmap (*.bmp)"));

  save_->setOption(QFileDialog::DontConfirmOverwrite);
  save_->setDirectory(QDir::homePath());
}

std::optional<QString> QtDialogs::AskOpenFile(const QString& current) { return Ask(open_, current); }

std::optional<QString> QtDialogs::AskSaveFile(const QString& current) { return Ask(save_, current); }

void QtDialogs::ShowError(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, window_);
  box.exec();
}

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

QString ApplicationTitle(const QString& executablePath) {
  return QFileInfo(executablePath).fileName().section(u'.', 0, 0);
}

}  // namespace daljice
