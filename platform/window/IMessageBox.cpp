/*
 * Shows a message box through a replaceable presenter. show() builds a Request from the owner,
 * title, text and style, then hands it to the installed presenter or, when none is installed, to a
 * Qt QMessageBox. The presenter lives in one function-local static shared by every IMessageBox.
 * The owner is tracked through a QPointer to its widget, so once that widget is destroyed the
 * request goes out with no owner.
 */
#include "platform/window/IMessageBox.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/window/WindowSupport.hpp"
#include "platform/window/WindowText.hpp"

namespace {

// Constructed on first use and empty until setPresenter installs one; every IMessageBox reads the
// same slot.
IMessageBox::Presenter& presenterSlot() {
  static IMessageBox::Presenter presenter;
  return presenter;
}

// The real presenter: Qt's message box, application-modal.
IMessageBox::Response showBox(const IMessageBox::Request& request) {
  using Box = QMessageBox;
  const IWindowStyle s = request.style;
  auto* parent = static_cast<QWidget*>(IWindowAccess::widgetOf(request.owner));
  Box::Icon icon = Box::NoIcon;
  // These checks run in order and the last match wins: a style with both warningIcon and errorIcon
  // gets the Critical icon.
  if (s.contains(IMessageBox::informationIcon)) icon = Box::Information;
  if (s.contains(IMessageBox::warningIcon)) icon = Box::Warning;
  if (s.contains(IMessageBox::errorIcon)) icon = Box::Critical;
  if (s.contains(IMessageBox::queryIcon)) icon = Box::Question;
  // Ok alone is the fallback when no button bit is set; later checks override earlier ones, so
  // okCancelButton together with yesNoButton gives Yes and No.
  Box::StandardButtons buttons = Box::Ok;
  if (s.contains(IMessageBox::okCancelButton)) buttons = Box::Ok | Box::Cancel;
  if (s.contains(IMessageBox::retryCancelButton)) buttons = Box::Retry | Box::Cancel;
  if (s.contains(IMessageBox::abortRetryIgnoreButton)) buttons = Box::Abort | Box::Retry | Box::Ignore;
  if (s.contains(IMessageBox::yesNoButton)) buttons = Box::Yes | Box::No;
  if (s.contains(IMessageBox::yesNoCancelButton)) buttons = Box::Yes | Box::No | Box::Cancel;
  // An empty title falls back to the application's name.
  const QString title =
      request.title.isEmpty() ? QApplication::applicationName() : shownText(request.title.str());
  // Parented on the owner's top-level window rather than the owner widget itself; with no owner
  // the box has no parent.
  Box box(icon, title, shownText(request.text.str()), buttons, parent ? parent->window() : nullptr);
  box.setWindowModality(Qt::ApplicationModal);
  // exec() blocks in a nested event loop until the box ends; any result not listed below maps to
  // unknown.
  switch (box.exec()) {
    case Box::Ok:
      return IMessageBox::ok;
    case Box::Cancel:
      return IMessageBox::cancel;
    case Box::Retry:
      return IMessageBox::retry;
    case Box::Abort:
      return IMessageBox::abort;
    case Box::Ignore:
      return IMessageBox::ignore;
    case Box::Yes:
      return IMessageBox::yes;
    case Box::No:
      return IMessageBox::no;
    default:
      return IMessageBox::unknown;
  }
}

}  // namespace

class IMessageBox::Impl {
public:
  IWindow* owner = nullptr;
  // Becomes null when the owner's widget is destroyed, which show() checks so a dead owner is
  // never put into a Request.
  QPointer<QWidget> ownerWidget;
  IString title;
};

IMessageBox::IMessageBox(IWindow* owner) : box_(std::make_unique<Impl>()) {
  box_->owner = owner;
  box_->ownerWidget = static_cast<QWidget*>(IWindowAccess::widgetOf(owner));
}

IMessageBox::~IMessageBox() = default;

IMessageBox& IMessageBox::setTitle(const char* title) {
  box_->title = IString(title);
  return *this;
}

IString IMessageBox::title() const { return box_->title; }

IMessageBox::Response IMessageBox::show(const char* text, const Style& style) {
  IWindowAccess::ensureApplication();
  // The application is ensured before any widget is made; the owner is passed only while its
  // widget still exists.
  const Request request{box_->ownerWidget ? box_->owner : nullptr, box_->title, IString(text), style};
  const Presenter& presenter = presenterSlot();
  return presenter ? presenter(request) : showBox(request);
}

IMessageBox::Presenter IMessageBox::setPresenter(Presenter presenter) {
  // The old presenter is moved out before the new one goes in, so a caller can put it back later.
  Presenter previous = std::move(presenterSlot());
  presenterSlot() = std::move(presenter);
  return previous;
}
