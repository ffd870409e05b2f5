/*
 * Shows a control's fly-over text as a tooltip once the pointer has rested on it. Impl is an event
 * filter on the whole application that keeps only Enter and Leave events on widgets in the owner's
 * top-level window. An Enter arms a single-shot timer for the control entered, and on timeout
 * showNow looks up the text and shows it. The public setters only write Impl's fields, which are
 * read at the next Enter or timeout.
 */
#include "platform/window/IVBFlyText.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include "platform/window/WindowSupport.hpp"
#include "platform/window/WindowText.hpp"
#include "resources/StringTable.hpp"

// Watches the pointer over the owner's frame: the control it rests on for
// the delay shows its fly-over text.
class IVBFlyText::Impl : public QObject {
public:
  // ownerWidget is a QPointer, so once the owner's widget is destroyed it reads null and every
  // event is ignored.
  explicit Impl(IWindow* owner) : ownerWidget(static_cast<QWidget*>(IWindowAccess::widgetOf(owner))) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { fromQt("fly-over help", [this] { showNow(); }); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // Returning false passes each event on to its target, since the filter only watches.
    if ((type != QEvent::Enter && type != QEvent::Leave) || !watched->isWidgetType()) return false;
    fromQt("fly-over help", [&] {
      auto* widget = static_cast<QWidget*>(watched);
      if (!ownerWidget || widget->window() != ownerWidget->window()) return;
      IWindow* control = IWindowAccess::windowOf(widget);
      auto* controlWidget = control ? static_cast<QWidget*>(IWindowAccess::widget(*control)) : nullptr;
      if (type == QEvent::Enter) {
        // An Enter from a part of the pending control resolves to the same control and does not
        // restart the timer.
        if (!controlWidget || controlWidget == pending) return;
        // Moving on from a control that showed its text takes the (shorter)
        // second delay.
        const bool movingOn = !shown.isEmpty();
        hideNow();
        pending = controlWidget;
        timer.start(static_cast<int>(movingOn ? delay : initialDelay));
      } else if (widget == controlWidget && controlWidget == pending) {
        // Leaving the control itself; its own parts send no Leave to it.
        timer.stop();
        pending = nullptr;
        hideNow();
      }
    });
    return false;
  }

  void showNow() {
    QWidget* w = pending;
    // enabled is checked at timeout, so switching help off while the timer runs shows nothing.
    if (!enabled || !w) return;
    IWindow* control = IWindowAccess::windowOf(w);
    if (!control) return;
    const IString text = flyOverText(*control);
    if (text.isEmpty()) return;
    shown = text;
    QToolTip::showText(QCursor::pos(), ::shownText(text.str()), w);
  }

  void hideNow() {
    // An empty shown means no text of this object is up, so another tooltip is left alone.
    if (shown.isEmpty()) return;
    shown = IString();
    QToolTip::hideText();
  }

  QPointer<QWidget> ownerWidget;
  QPointer<QWidget> pending;
  QTimer timer;
  bool enabled = true;
  unsigned long initialDelay = 100;
  unsigned long delay = 100;
  IString shown;
};

IVBFlyText::IVBFlyText(IWindow* owner) {
  IWindowAccess::ensureApplication();
  fly_ = std::make_unique<Impl>(owner);
  QCoreApplication::instance()->installEventFilter(fly_.get());
}

IVBFlyText::~IVBFlyText() {
  // The application may already be gone when this object is destroyed at program end.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(fly_.get());
  fly_->hideNow();
}

IVBFlyText& IVBFlyText::enableFlyOverHelp(bool enable) {
  fly_->enabled = enable;
  if (!enable) fly_->hideNow();
  return *this;
}

bool IVBFlyText::isFlyOverHelpEnabled() const { return fly_->enabled; }

IVBFlyText& IVBFlyText::setInitialDelay(unsigned long milliseconds) {
  fly_->initialDelay = milliseconds;
  return *this;
}

unsigned long IVBFlyText::initialDelay() const { return fly_->initialDelay; }

IVBFlyText& IVBFlyText::setDelay(unsigned long milliseconds) {
  fly_->delay = milliseconds;
  return *this;
}

unsigned long IVBFlyText::delay() const { return fly_->delay; }

// For control id 15009 this reads string 20009.
IString IVBFlyText::flyOverText(const IWindow& control) { return IString(resourceString(control.id() + flyTextOffset)); }

IString IVBFlyText::shownText() const { return fly_->shown; }
