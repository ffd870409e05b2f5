/*
 * Checks behaviour shared by every window: ids as widget object names, focus and deletion
 * announcements, and one notifier part under several notifier bases. It also covers wrappers that
 * outlive their widgets, observers and queued calls that throw, and children placed from the
 * parent's lower left. Heard objects listen to a window, and ids and count report what arrived;
 * setting onEvent lets a test react as it happens. Several tests read the Qt widgets directly
 * through widgetOf.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "tests/window/WindowTestSupport.hpp"

using namespace wintest;

namespace {

TEST(Window, ItsIdIsTheWidgetsObjectName) {
  IFrameWindow frame(15000);
  ICanvas client(IFrameWindow::clientId, &frame, &frame);
  IPushButton button(15009, &client, &client);
  // The id is the decimal text of the widget's object name, which findById uses to locate the
  // button and the client.
  EXPECT_EQ(widgetOf(frame)->objectName(), "15000");
  EXPECT_EQ(findById(widgetOf(frame), 15009), widgetOf(button));
  EXPECT_EQ(findById(widgetOf(frame), IFrameWindow::clientId), widgetOf(client));
  EXPECT_EQ(button.id(), 15009u);
  EXPECT_EQ(button.parent(), &client);
  EXPECT_EQ(frame.parent(), nullptr);
}

TEST(Window, AnnouncesFocusGainedAndLost) {
  IFrameWindow frame(100);
  ICanvas client(IFrameWindow::clientId, &frame, &frame, IRectangle(), ICanvas::defaultStyle());
  frame.setClient(&client);
  IEntryField a(101, &client, &client, IRectangle(IPoint(10, 10), ISize(100, 25)));
  IEntryField b(102, &client, &client, IRectangle(IPoint(10, 50), ISize(100, 25)));
  ASSERT_TRUE(showActive(frame));

  std::vector<std::string> log;
  Heard heardA(a), heardB(b);
  auto logFocus = [&log](const char* name, IWindow& w) {
    // Each entry joins the name, whether the window has the focus at that moment, and the event's
    // data: 1 when the focus is gained, 0 when it is lost.
    return [&log, name, &w](const INotificationEvent& e) {
      if (e.hasNotificationId(IWindow::focusId))
        log.push_back(std::string(name) + (w.hasFocus() ? " has" : " lost") + std::to_string(e.eventData().asLong()));
    };
  };
  heardA.onEvent = logFocus("a", a);
  heardB.onEvent = logFocus("b", b);
  a.setFocus();
  b.setFocus();
  // Moving the focus from a to b gives a's loss before b's gain.
  EXPECT_EQ(log, (std::vector<std::string>{"a has1", "a lost0", "b has1"}));
}

// A window class of the application's kind: a frame with state of its own.
class Probe : public IFrameWindow {
public:
  explicit Probe(std::string name) : IFrameWindow(200), name(std::move(name)) {}
  // Announcing in the derived destructor lets observers see the whole Probe, name included, before
  // its parts are destroyed.
  ~Probe() override { announceDeletion(); }
  virtual std::string kind() const { return "probe " + name; }
  std::string name;
};

TEST(Window, DeletionIsAnnouncedOnceWhileTheWindowIsWhole) {
  auto* probe = new Probe("one");
  Heard heard(*probe);
  std::string seen;
  heard.onEvent = [&](const INotificationEvent& e) {
    if (!e.hasNotificationId(IWindow::deleteId)) return;
    // The notifier is still the whole object of the most-derived class.
    if (auto* p = dynamic_cast<Probe*>(&e.notifier())) seen = p->kind();
  };
  delete probe;
  EXPECT_EQ(seen, "probe one");
  // Exactly two deletion ids, each once, so the base destructors add no second announcement.
  EXPECT_EQ(heard.ids, (std::vector<std::string>{"IWindow::delete", "IStandardNotifier::delete"}));
}

TEST(Window, AWindowBeingDeletedAnnouncesNothingAfterItsDeletion) {
  ShownFrame shown(250, IRectangle(IPoint(0, 0), ISize(200, 100)));
  ASSERT_TRUE(shown.shown);
  auto* field = new IEntryField(251, &shown.client, &shown.client, IRectangle(IPoint(5, 5), ISize(100, 25)));
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  Heard heard(*field);
  delete field;  // its widget loses the focus as it goes
  // No focus announcement follows the deletion ids.
  EXPECT_EQ(heard.ids, (std::vector<std::string>{"IWindow::delete", "IStandardNotifier::delete"}));
}

// Another base that is a notifier, as the main window's state class is.
class State : public virtual IStandardNotifier {
public:
  // inline static lets the id be defined inside the class.
  inline static const INotificationId readyId{"State::ready"};
};
class MainLike : public IFrameWindow, public State {
public:
  MainLike() : IFrameWindow(15000) {}
  ~MainLike() override { announceDeletion(); }
};

TEST(Window, AWindowWithAnotherNotifierBaseHasOneNotifierPart) {
  MainLike window;
  IStandardNotifier* viaFrame = static_cast<IFrameWindow*>(&window);
  IStandardNotifier* viaState = static_cast<State*>(&window);
  // Equal pointers mean both routes reach one IStandardNotifier, so one observer hears State's ids
  // and the frame's alike.
  EXPECT_EQ(viaFrame, viaState);
  Heard heard(*viaFrame);
  window.notifyObservers(State::readyId);
  window.close();
  EXPECT_EQ(heard.ids, (std::vector<std::string>{"State::ready", "IFrameWindow::close"}));
}

TEST(Window, ParentsMayGoFirstAndNothingIsDeletedTwice) {
  auto* frame = new IFrameWindow(300);
  auto* canvas = new IMultiCellCanvas(301, frame, frame);
  auto* button = new IPushButton(302, canvas, canvas);
  auto* field = new IEntryField(303, canvas, canvas);
  canvas->addToCell(button, 2, 2);
  delete canvas;  // takes the widgets of button and field along
  EXPECT_FALSE(button->isValid());
  EXPECT_FALSE(field->isValid());
  // Calls on wrappers whose widgets are gone do nothing, and the field's text reads as empty.
  button->setText("gone");
  button->click();
  field->setText("gone");
  EXPECT_EQ(field->text(), "");
  // Deleting the wrappers afterwards must not delete their widgets a second time.
  delete button;
  delete field;
  delete frame;
}

TEST(Window, NothingThrownByAnObserverGoesIntoQt) {
  IFrameWindow frame(400);
  ICanvas client(IFrameWindow::clientId, &frame, &frame);
  frame.setClient(&client);
  IPushButton button(401, &client, &client, IRectangle(IPoint(0, 0), ISize(80, 30)));
  ASSERT_TRUE(showActive(frame));
  Heard throwing(button), later(button);
  throwing.onEvent = [](const INotificationEvent& e) {
    if (e.hasNotificationId(IButton::buttonClickId)) throw std::runtime_error("observer failed");
  };
  // The observer's message is expected on stderr rather than passing through Qt's event handling.
  testing::internal::CaptureStderr();
  userClick(button);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("observer failed"), std::string::npos);
  EXPECT_EQ(throwing.count(IButton::buttonClickId), 1);
  EXPECT_EQ(later.count(IButton::buttonClickId), 0);  // the notification stopped at the throw
  userClick(button);
  EXPECT_EQ(throwing.count(IButton::buttonClickId), 2);  // and the program goes on
}

// A queued call runs once control is back in the event loop, in the order
// queued; one whose window went first never runs; what it throws stays out
// of Qt.
TEST(Window, AQueuedCallRunsFromTheLoopAndNeverAfterItsWindow) {
  std::vector<std::string> ran;
  auto kept = std::make_unique<IFrameWindow>(410);
  auto gone = std::make_unique<IFrameWindow>(411);
  kept->callLater([&] { ran.push_back("first"); });
  gone->callLater([&] { ran.push_back("of a window that went"); });
  kept->callLater([] { throw std::runtime_error("queued call failed"); });
  kept->callLater([&] { ran.push_back("after a throw"); });
  EXPECT_TRUE(ran.empty()) << "nothing runs inside callLater";
  // Resetting gone before the loop runs drops its queued call.
  gone.reset();
  testing::internal::CaptureStderr();
  // The queued calls run here in order; the throwing one is reported on stderr, and the one after
  // it still runs.
  QApplication::processEvents();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "after a throw"}));
  EXPECT_NE(err.find("queued call failed"), std::string::npos);
}

TEST(Window, PlacedChildrenKeepTheirDistanceFromTheBottom) {
  IFrameWindow frame(500);
  ICanvas client(IFrameWindow::clientId, &frame, &frame);
  frame.setClient(&client);
  IPushButton low(501, &client, &client, IRectangle(IPoint(150, 1), ISize(90, 34)));
  IStaticText high(502, &client, &client, IRectangle(IPoint(10, 100), ISize(120, 20)));
  frame.show();
  // Two heights show that the child follows the bottom edge.
  for (int height : {300, 420}) {
    widgetOf(frame)->resize(400, height);
    QApplication::processEvents();
    const int clientHeight = widgetOf(client)->height();
    // A 34-high child placed 1 above the bottom lands at Qt y = clientHeight - 1 - 34 =
    // clientHeight - 35.
    EXPECT_EQ(widgetOf(low)->geometry(), QRect(150, clientHeight - 35, 90, 34)) << height;
    // The child's own rectangle stays as given, counted from the bottom, while its widget moves.
    EXPECT_EQ(low.rect(), IRectangle(IPoint(150, 1), ISize(90, 34)));
    EXPECT_EQ(high.rect(), IRectangle(IPoint(10, 100), ISize(120, 20)));
  }
}

TEST(Window, APlacedChildTooSmallForItsContentGrowsUpwards) {
  IFrameWindow frame(600);
  ICanvas client(IFrameWindow::clientId, &frame, &frame);
  frame.setClient(&client);
  IMultiCellCanvas grid(601, &client, &client, IRectangle(IPoint(0, 40), ISize(50, 50)));
  IPushButton big(602, &grid, &grid);
  // The button needs more room than the 50 x 50 grid offers.
  big.setMinimumSize(ISize(200, 120));
  grid.addToCell(&big, 1, 1);
  frame.show();
  QApplication::processEvents();
  const IRectangle r = grid.rect();
  // The bottom left stays at (0, 40) while the grid grows upwards and to the right.
  EXPECT_EQ(r.bottomLeft(), IPoint(0, 40));
  EXPECT_GE(r.width(), 200);
  // At least 120 high; together with the 40 below it, the client must be at least 160 high.
  EXPECT_GE(r.height(), 120);
  // The frame makes room for it.
  EXPECT_GE(client.size().height(), 160);
}

}  // namespace
