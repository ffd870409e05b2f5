#pragma once
// Helpers for tests that make windows (offscreen, one QApplication made by
// the test program's main).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <string>
#include <utility>
#include <vector>

#include "platform/window/ICanvas.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "platform/window/IMessageBox.hpp"
#include "platform/window/IVBFileDialog.hpp"
#include "platform/window/IWindow.hpp"

namespace wintest {

inline QWidget* widgetOf(const IWindow& window) { return static_cast<QWidget*>(window.handle().asPointer()); }

// The widget of window `id` inside `top` (top itself included).
inline QWidget* findById(QWidget* top, unsigned long id) {
  const QString name = QString::number(id);
  if (top->objectName() == name) return top;
  return top->findChild<QWidget*>(name);
}

// Remembers what a notifier announces: identifier texts ("<none>" for a
// notification without one), and runs `onEvent` for each.
class Heard : public IObserver {
public:
  Heard() = default;
  explicit Heard(INotifier& notifier) { listen(notifier); }
  Heard& listen(INotifier& notifier) {
    notifier.enableNotification();
    handleNotificationsFor(notifier);
    return *this;
  }

  std::vector<std::string> ids;
  std::vector<INotificationEvent> events;
  std::function<void(const INotificationEvent&)> onEvent;

  int count(const INotificationId& id) const {
    int n = 0;
    for (const INotificationEvent& e : events) n += e.notificationId() == &id;
    return n;
  }
  void clear() {
    ids.clear();
    events.clear();
  }

  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
    const INotificationId* id = event.notificationId();
    ids.emplace_back(id ? id->text() : "<none>");
    events.push_back(event);
    if (onEvent) onEvent(event);
    return *this;
  }
};

// Replaces one of the layer's replaceable functions for a scope.
template <class Function, Function (*Set)(Function)>
class Replaced {
public:
  explicit Replaced(Function f) : previous_(Set(std::move(f))) {}
  ~Replaced() { Set(std::move(previous_)); }
  Replaced(const Replaced&) = delete;
  Replaced& operator=(const Replaced&) = delete;

private:
  Function previous_;
};

using ModalRunnerScope = Replaced<IFrameWindow::ModalRunner, &IFrameWindow::setModalRunner>;
using ChooserScope = Replaced<IVBFileDialog::Chooser, &IVBFileDialog::setChooser>;
using PresenterScope = Replaced<IMessageBox::Presenter, &IMessageBox::setPresenter>;

// Clicks a button as a user does: near its left edge, where radio buttons
// and check boxes have their indicator.
inline void userClick(const IWindow& button) {
  QWidget* w = widgetOf(button);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
}

// Shows a frame and waits until it is the active window.
inline bool showActive(IFrameWindow& frame) {
  frame.show();
  QWidget* w = widgetOf(frame);
  w->activateWindow();
  return QTest::qWaitForWindowActive(w);
}

// Types `text` into `widget` a character at a time, as a keyboard with
// every character on a key would (QTest's key clicks take ASCII only).
inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

// A frame with a plain canvas as its client, shown and active (`shown`
// tells whether it became active).
struct ShownFrame {
  ShownFrame(unsigned long id, const IRectangle& rect)
      : frame(id, nullptr, nullptr, rect), client(IFrameWindow::clientId, &frame, &frame) {
    frame.setClient(&client);
    shown = showActive(frame);
  }
  IFrameWindow frame;
  ICanvas client;
  bool shown = false;
};

// Answers the next modal widget of type W (a real Qt dialog or box) from
// inside its modal loop: `answer` runs once, as soon as such a widget is the
// active modal widget. When none has come within `limitMs` the test fails
// saying that `what` did not appear, and from then on every modal widget is
// closed as it comes, so the test ends in seconds instead of waiting in a
// loop that nobody ends. Made before the call that shows the widget.
template <class W>
class ModalAnswer {
public:
  ModalAnswer(const char* what, std::function<void(W&)> answer, int limitMs = 10000)
      : what_(what), answer_(std::move(answer)), limitMs_(limitMs) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
    poll_.start(10);
    since_.start();
  }
  ~ModalAnswer() {
    if (!answered_ && !late_) ADD_FAILURE() << what_ << " did not appear";
  }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  bool answered() const { return answered_; }

private:
  void look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!late_) {
      if (W* w = qobject_cast<W*>(modal); w && w->isVisible()) {
        answered_ = true;
        poll_.stop();
        answer_(*w);
        return;
      }
      if (since_.elapsed() < limitMs_) return;
      late_ = true;
      ADD_FAILURE() << what_ << " did not appear within " << limitMs_ / 1000.0 << " s";
    }
    if (!modal) return;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }

  const char* what_;
  std::function<void(W&)> answer_;
  int limitMs_;
  QTimer poll_;
  QElapsedTimer since_;
  bool answered_ = false;
  bool late_ = false;
};

}  // namespace wintest
