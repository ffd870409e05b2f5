/*
 * Implements the file-choosing part on a replaceable chooser. showModally() builds a Request from
 * the part's settings, clears the previous result, then asks the installed chooser or, when none
 * is installed, a Qt QFileDialog. On OK it stores the one returned path and notifies pressedOkId.
 * The chooser lives in one process-wide static slot, and a chooser answers with a single path, so
 * at most one file is kept.
 */
#include "platform/window/IVBFileDialog.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <vector>

#include "platform/window/WindowSupport.hpp"

namespace {

// Empty until setChooser installs one; shared by every IVBFileDialog.
IVBFileDialog::Chooser& chooserSlot() {
  static IVBFileDialog::Chooser chooser;
  return chooser;
}

// The real chooser: Qt's own file dialog, application-modal.
bool chooseWithDialog(const IVBFileDialog::Request& request, IString& chosen) {
  auto* parent = static_cast<QWidget*>(IWindowAccess::widgetOf(request.owner));
  QFileDialog dialog(parent ? parent->window() : nullptr, QString::fromStdString(request.title.str()));
  // Uses Qt's own widget dialog instead of the platform's native one.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowModality(Qt::ApplicationModal);
  const bool saving = request.style.contains(IFileDialog::saveAs);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save-as dialog takes any name, and so does an open dialog with newNameAccepted; the default
  // open dialog takes only an existing file.
  dialog.setFileMode(saving || request.newNameAccepted ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QString name = QString::fromStdString(request.fileName.str());
  // A name with wildcards filters the list; another one is proposed.
  if (name.contains('*') || name.contains('?'))
    dialog.setNameFilter(name);
  else if (!name.isEmpty())
    dialog.selectFile(name);
  // An empty text keeps Qt's own label on the accept button.
  if (!request.okText.isEmpty()) dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.okText.str()));
  // When the dialog is rejected or nothing is selected, the result is false and `chosen` is left
  // untouched.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // QFileInfo resolves a relative selection against the current directory, so the stored path is
  // absolute.
  chosen = IString(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toStdString());
  return true;
}

}  // namespace

class IVBFileDialog::Impl {
public:
  IWindow* owner = nullptr;
  QPointer<QWidget> ownerWidget;
  IString title;
  IString fileName;
  IString okText;
  bool newNameAccepted = false;
  std::vector<IString> chosen;
  bool pressedOK = false;
};

IVBFileDialog::IVBFileDialog(IWindow* owner) : dialog_(std::make_unique<Impl>()) {
  dialog_->owner = owner;
  dialog_->ownerWidget = static_cast<QWidget*>(IWindowAccess::widgetOf(owner));
}

IVBFileDialog::~IVBFileDialog() = default;

IVBFileDialog& IVBFileDialog::setTitle(const char* title) {
  dialog_->title = IString(title);
  return *this;
}

IString IVBFileDialog::title() const { return dialog_->title; }

IVBFileDialog& IVBFileDialog::setFileName(const char* name) {
  dialog_->fileName = IString(name);
  return *this;
}

IString IVBFileDialog::fileName() const { return dialog_->fileName; }

IVBFileDialog& IVBFileDialog::setOKButtonText(const char* text) {
  dialog_->okText = IString(text);
  return *this;
}

IString IVBFileDialog::OKButtonText() const { return dialog_->okText; }

IVBFileDialog& IVBFileDialog::setNewNameAccepted(bool accepted) {
  dialog_->newNameAccepted = accepted;
  return *this;
}

bool IVBFileDialog::isNewNameAccepted() const { return dialog_->newNameAccepted; }

IString IVBFileDialog::fileName(unsigned long index) const {
  // An index past the end gives ""; after a Cancel the list is empty, so every index gives "".
  return index < dialog_->chosen.size() ? dialog_->chosen[index] : IString();
}

unsigned long IVBFileDialog::selectedFileCount() const { return static_cast<unsigned long>(dialog_->chosen.size()); }

bool IVBFileDialog::pressedOK() const { return dialog_->pressedOK; }

IVBFileDialog& IVBFileDialog::showModally(IWindow* owner, const IFileDialog::Style& style, IHandler*) {
  IWindowAccess::ensureApplication();
  // An explicit owner wins; otherwise the constructor's owner is used only while its widget still
  // exists, and the owner is null after that.
  if (!owner && dialog_->ownerWidget) owner = dialog_->owner;
  const Request request{owner, dialog_->title, dialog_->fileName, dialog_->okText, style, dialog_->newNameAccepted};
  dialog_->chosen.clear();
  // Reset before asking, so a Cancel leaves no file and pressedOK() false.
  dialog_->pressedOK = false;
  IString chosen;
  const Chooser& chooser = chooserSlot();
  // An empty chooser means the real dialog is used.
  const bool ok = chooser ? chooser(request, chosen) : chooseWithDialog(request, chosen);
  if (!ok) return *this;
  dialog_->chosen.push_back(chosen);
  dialog_->pressedOK = true;
  // Notified only after the path and the flag are stored, so observers can read fileName(0) and
  // pressedOK().
  notifyObservers(pressedOkId);
  return *this;
}

IVBFileDialog::Chooser IVBFileDialog::setChooser(Chooser chooser) {
  // The old chooser is moved out before the new one goes in and is returned, so a caller can
  // restore it.
  Chooser previous = std::move(chooserSlot());
  chooserSlot() = std::move(chooser);
  return previous;
}
