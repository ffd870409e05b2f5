/*
 * Exercises connections that observe notifiers. Event connections run an action when their
 * identifier is announced. Command connections run when a command event carries their number.
 * Result connections keep and announce their action's return value. Attribute links copy between a
 * source and a target. Part is a minimal notifier whose setValue announces valueId only on a real
 * change.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/ICommandEvent.hpp"
#include "platform/core/IVBConnection.hpp"

namespace {

const INotificationId clickId("Test::click");
// This has the same text as clickId but is a separate object; the tests expect identifiers to
// match by identity, not by text.
const INotificationId sameTextId("Test::click");
const INotificationId commandId("Test::command");
// The identifier the result connection announces after a successful action, which the link in
// ResultRoad listens for.
const INotificationId resultId("TestConn::actionResult");
const INotificationId valueId("Test::value");

using Steps = std::vector<std::string>;

// A part with one attribute that announces valueId when it changes.
class Part : public IStandardNotifier {
public:
  Part() { enableNotification(); }
  int value() const { return value_; }
  void setValue(int v) {
    // Setting the current value again announces nothing.
    if (v == value_) return;
    value_ = v;
    notifyObservers(valueId);
  }

private:
  int value_ = 0;
};

TEST(EventConnection, RunsOnItsIdentifierOnlyByIdentity) {
  Part button;
  int runs = 0;
  IVBEventConnection c(clickId, [&] { ++runs; });
  c.connect(&button, nullptr);
  c.handleNotificationsFor(button);
  EXPECT_TRUE(c.isEnabledForNotification());
  // Neither an equal-text identifier nor an event with no identifier runs the action.
  button.notifyObservers(sameTextId);
  button.notifyObservers(INotificationEvent(nullptr, button));
  EXPECT_EQ(runs, 0);
  button.notifyObservers(clickId);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(c.source(), &button);
}

TEST(EventConnection, SwallowsPlatformExceptionsAndPassesOthers) {
  Part button;
  Steps steps;
  IVBEventConnection throwing(clickId, [&](const INotificationEvent& e) {
    steps.push_back("before");
    // A platform exception (IPositionInvalidException) is swallowed, so "later" still runs. Any
    // other exception escapes notifyObservers and stops the observers after it.
    if (e.eventData().asLong() == 1) throw IPositionInvalidException();
    throw std::runtime_error("not the platform's");
  });
  IVBEventConnection later(clickId, [&] { steps.push_back("later"); });
  throwing.handleNotificationsFor(button);
  later.handleNotificationsFor(button);

  button.notifyObservers(clickId, IEventData(1));
  EXPECT_EQ(steps, (Steps{"before", "later"}));

  steps.clear();
  EXPECT_THROW(button.notifyObservers(clickId, IEventData(2)), std::runtime_error);
  // "later" is missing because the runtime_error left notifyObservers before that observer ran.
  EXPECT_EQ(steps, (Steps{"before"}));
}

TEST(EventConnection, WaitsForEveryRequiredPointerTarget) {
  Part source, dialog;
  IVBVariablePartPointer<Part*> pointer;
  int runs = 0;
  IVBEventConnection c(clickId, [&] { ++runs; });
  // Until the pointer holds a target the action does not run. The first click is dropped, not held
  // back, so runs reaches only 1.
  c.requireTarget(pointer);
  c.handleNotificationsFor(source);
  source.notifyObservers(clickId);
  EXPECT_EQ(runs, 0);
  pointer.setTarget(&dialog);
  source.notifyObservers(clickId);
  EXPECT_EQ(runs, 1);
}

TEST(CommandConnection, TestsTheCommandOfTheFirstParameter) {
  Part container;
  Steps steps;
  // The command number is base plus offset: 15000 + 75 = 15075 for copy, 15076 for cut.
  IVBCommandConnection copy(commandId, 15000, 75, [&] { steps.push_back("copy"); });
  IVBCommandConnection cut(commandId, 15000, 76, [&] { steps.push_back("cut"); });
  copy.handleNotificationsFor(container);
  cut.handleNotificationsFor(container);
  EXPECT_EQ(copy.command(), 15075u);

  ICommandEvent cutCommand(15076);
  container.notifyObservers(commandId, IEventData::typed(&cutCommand));
  // A number above 16 bits is cut to its low 16 bits.
  ICommandEvent copyHigh(15075 + 0x10000);
  // 15075 + 0x10000 = 80611, whose low 16 bits are 15075, so copy runs here.
  container.notifyObservers(commandId, IEventData::typed(&copyHigh));
  // A pointer not stored as a command event is not read as one.
  ICommandEvent untyped(15075);
  container.notifyObservers(commandId, IEventData(static_cast<void*>(&untyped)));
  // A valid cut event under the wrong identifier is ignored.
  container.notifyObservers(clickId, IEventData::typed(&cutCommand));
  EXPECT_EQ(steps, (Steps{"cut", "copy"}));
}

// A result connection and the link that forwards its result into a part,
// observed together with a later action of the same source.
struct ResultRoad : testing::Test {
  // Order matters. conn is registered on button before after, so on a click conn runs first and
  // announces resultId. The link, observing conn, then copies into target before after reads it.
  ResultRoad() {
    conn.connect(&button, &target);
    link.connect(&conn, &target);
    conn.handleNotificationsFor(button);
    after.handleNotificationsFor(button);
    link.handleNotificationsFor(conn);
    link.handleNotificationsFor(target);
  }
  Part button, target;
  int next = 1;
  bool fail = false;
  Steps steps;
  // Throws IInvalidRequest while fail is set; otherwise returns next.
  IVBResultConnection<int> conn{clickId, resultId, [this]() -> int {
                                  if (fail) throw IInvalidRequest("no result");
                                  return next;
                                }};
  // The link reacts to resultId from conn and copies the result into target, whose setValue
  // announces valueId.
  IVBAttributeLink link{&resultId, &valueId, [this] {
                          steps.push_back("copy " + std::to_string(conn.actionResult()));
                          target.setValue(conn.actionResult());
                        }};
  IVBEventConnection after{clickId, [this] { steps.push_back("after sees " + std::to_string(target.value())); }};
};

TEST_F(ResultRoad, TheResultIsForwardedBeforeTheNextObserverRuns) {
  button.notifyObservers(clickId);
  // "after sees 1" shows the copy finished inside conn's handling of the click, before the next
  // observer ran.
  EXPECT_EQ(steps, (Steps{"copy 1", "after sees 1"}));
  EXPECT_EQ(conn.actionResult(), 1);
}

TEST_F(ResultRoad, AnnouncesEverySuccessEvenUnchangedAndNothingOnFailure) {
  button.notifyObservers(clickId);
  button.notifyObservers(clickId);
  // Each success announces resultId again even when the result is unchanged, so the link copies
  // twice.
  EXPECT_EQ(steps, (Steps{"copy 1", "after sees 1", "copy 1", "after sees 1"}));
  steps.clear();
  fail = true;
  next = 9;
  button.notifyObservers(clickId);
  // On failure no result is announced and the earlier value 1 stays, while after still runs.
  EXPECT_EQ(steps, (Steps{"after sees 1"}));
  EXPECT_EQ(conn.actionResult(), 1);
}

struct Link : testing::Test {
  Link() {
    link.connect(&source, &target);
    link.handleNotificationsFor(source);
    link.handleNotificationsFor(target);
  }
  Part source, target, stranger;
  Steps steps;
  std::function<void()> during;
  // Source attribute valueId, target attribute clickId. The first action copies to the target, the
  // second copies back.
  IVBAttributeLink link{&valueId, &clickId,
                        [this] {
                          steps.push_back("copy");
                          if (during) during();
                        },
                        [this] { steps.push_back("back"); }};
};

TEST_F(Link, CopiesOnNoIdentifierAndOnTheSourceAttributeOfTheSourceOnly) {
  // In order, the first three lines copy: no identifier from either side, then valueId from the
  // source. valueId from the target and from stranger do nothing. clickId from the target copies
  // back; from the source it does nothing.
  source.notifyObservers(INotificationEvent(nullptr, source));
  target.notifyObservers(INotificationEvent(nullptr, target));
  source.notifyObservers(valueId);
  target.notifyObservers(valueId);    // the source's identifier from the target
  link.handleNotificationsFor(stranger);
  stranger.notifyObservers(valueId);  // from a part that is not the source
  target.notifyObservers(clickId);    // the target attribute: copies back
  source.notifyObservers(clickId);
  EXPECT_EQ(steps, (Steps{"copy", "copy", "copy", "back"}));
}

TEST_F(Link, DoesNotReenterItsOwnCopy) {
  during = [this] {
    // While busy, both the nested notification and the direct copy are ignored, so "copy" appears
    // once.
    EXPECT_TRUE(link.isBusy());
    source.notifyObservers(valueId);  // would copy again
    link.copyToTarget();
  };
  link.copyToTarget();
  EXPECT_EQ(steps, (Steps{"copy"}));
  EXPECT_FALSE(link.isBusy());
}

TEST_F(Link, ClearsItsBusyFlagHoweverTheCopyEnds) {
  during = [] { throw IInvalidRequest("nothing selected"); };
  // The link swallows IInvalidRequest but lets the logic_error out; isBusy is false after both.
  link.copyToTarget();  // swallowed
  EXPECT_FALSE(link.isBusy());
  during = [] { throw std::logic_error("a fault"); };
  EXPECT_THROW(link.copyToTarget(), std::logic_error);
  EXPECT_FALSE(link.isBusy());
  during = nullptr;
  link.copyToTarget();
  // The third copy runs, so neither exception left the link stuck busy.
  EXPECT_EQ(steps, (Steps{"copy", "copy", "copy"}));
}

TEST_F(Link, CopiesOnlyWhileTheRequiredPointerHoldsATarget) {
  IVBVariablePartPointer<Part*> pointer;
  link.requireTarget(pointer);
  // With no target, neither a direct copy nor a notification runs the action.
  link.copyToTarget();
  source.notifyObservers(INotificationEvent(nullptr, source));
  EXPECT_TRUE(steps.empty());
  pointer.setTarget(&target);
  link.copyToTarget();
  EXPECT_EQ(steps, (Steps{"copy"}));
}

}  // namespace
