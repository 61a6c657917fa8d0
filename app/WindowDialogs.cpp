#include "app/WindowDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>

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

QFileDialog* MakeDialog(QWidget* window, const char* name, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(window);
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(QFileDialog::AnyFile);
  return dialog;
}

std::optional<QString> Ask(QFileDialog* dialog, const QString& current) {
  if (!current.isEmpty()) dialog->selectFile(current);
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
  open_->setNameFilter(QStringLiteral("Bitmap (*.bmp)"));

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
