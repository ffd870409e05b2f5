/*
 * Tests of the notifier and observer protocol. Identifiers are compared by object identity. An
 * event carries its identifier (which may be null), the notifier, an attribute-changed flag, event
 * data, and the data the observer gave when it attached. A notifier starts disabled. Observers
 * hear in the order they attached and are never listed twice. The tests also cover attaching,
 * detaching and deleting, of observers or the notifier, while a notification is being sent.
 * Recorder writes "name:id text" to a shared log, keeps a copy of each event, and runs an optional
 * onEvent hook, which is how the tests change things during a notification.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/INotifier.hpp"

namespace {

const INotificationId someId("Test::some");
// This identifier has the same text as someId but is a separate object, so it must not compare
// equal to it.
const INotificationId sameTextId("Test::some");
const INotificationId otherId("Test::other");

// Records what it hears into a shared log as "<name>:<id text>".
class Recorder : public IObserver {
public:
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  std::function<void(const INotificationEvent&)> onEvent;
  std::vector<INotificationEvent> heard;

  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
    const INotificationId* id = event.notificationId();
    log_.push_back(name_ + ":" + (id ? id->text() : "<none>"));
    // Events are stored by value so that they can be inspected after the notification returns.
    heard.push_back(event);
    if (onEvent) onEvent(event);
    return *this;
  }

private:
  std::string name_;
  std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

TEST(Notifier, IdentifiersAreComparedByIdentity) {
  EXPECT_STREQ(someId.text(), sameTextId.text());
  EXPECT_FALSE(someId == sameTextId);
  EXPECT_TRUE(someId == someId);

  IStandardNotifier n;
  n.enableNotification();
  Log log;
  Recorder r("r", log);
  r.handleNotificationsFor(n);
  n.notifyObservers(someId);
  ASSERT_EQ(r.heard.size(), 1u);
  EXPECT_TRUE(r.heard[0].hasNotificationId(someId));
  EXPECT_FALSE(r.heard[0].hasNotificationId(sameTextId));
}

TEST(Notifier, EventCarriesItsParts) {
  IStandardNotifier n;
  n.enableNotification();
  Log log;
  Recorder r("r", log);
  int target = 0;
  // The data given here comes back as observerData() on every event this observer receives.
  r.handleNotificationsFor(n, IEventData(7));
  // An event built directly with a null identifier and a false attribute flag is delivered as it
  // is.
  n.notifyObservers(INotificationEvent(nullptr, n, false, IEventData(&target)));
  // Notifying by identifier marks the event as an attribute change (checked below).
  n.notifyObservers(someId, IEventData(3ul));
  ASSERT_EQ(r.heard.size(), 2u);

  const INotificationEvent& noId = r.heard[0];
  EXPECT_EQ(noId.notificationId(), nullptr);
  EXPECT_EQ(&noId.notifier(), &n);
  EXPECT_FALSE(noId.hasAttributeChanged());
  EXPECT_EQ(noId.eventData().asPointerTo<int>(), &target);
  EXPECT_EQ(noId.observerData().asLong(), 7);  // the data given when attaching

  const INotificationEvent& withId = r.heard[1];
  EXPECT_TRUE(withId.hasAttributeChanged());
  EXPECT_TRUE(withId.eventData().isNumber());
  EXPECT_EQ(withId.eventData().asUnsignedLong(), 3u);
  // Data made from a number has no pointer reading, so asPointer() gives null.
  EXPECT_EQ(withId.eventData().asPointer(), nullptr);
  EXPECT_TRUE(IEventData().isEmpty());
}

TEST(Notifier, DisabledWhenMadeAndGatedByEnable) {
  IStandardNotifier n;
  Log log;
  Recorder r("r", log);
  r.handleNotificationsFor(n);
  // A new notifier is disabled: someId sent before enabling and after disabling is dropped, and
  // only otherId gets through.
  EXPECT_FALSE(n.isEnabledForNotification());
  n.notifyObservers(someId);
  n.enableNotification();
  n.notifyObservers(otherId);
  n.disableNotification();
  n.notifyObservers(someId);
  EXPECT_EQ(log, (Log{"r:Test::other"}));
}

TEST(Notifier, ObserversHearInOrderOfAttachment) {
  IStandardNotifier n;
  n.enableNotification();
  Log log;
  Recorder c("c", log), a("a", log), b("b", log);
  c.handleNotificationsFor(n);
  a.handleNotificationsFor(n);
  b.handleNotificationsFor(n);
  // A second attach does not add a again, so the list and the call order stay c, a, b.
  a.handleNotificationsFor(n);  // attaching again changes nothing
  n.notifyObservers(someId);
  EXPECT_EQ(log, (Log{"c:Test::some", "a:Test::some", "b:Test::some"}));
  EXPECT_EQ(n.observerList(), (std::vector<IObserver*>{&c, &a, &b}));

  log.clear();
  a.stopHandlingNotificationsFor(n);
  a.stopHandlingNotificationsFor(n);  // not attached: a no-op
  Recorder d("d", log);
  d.stopHandlingNotificationsFor(n);  // never attached: a no-op
  n.notifyObservers(someId);
  EXPECT_EQ(log, (Log{"c:Test::some", "b:Test::some"}));
}

TEST(Notifier, AttachAndDetachDuringANotification) {
  IStandardNotifier n;
  n.enableNotification();
  Log log;
  Recorder a("a", log), b("b", log), c("c", log), late("late", log);
  a.handleNotificationsFor(n);
  b.handleNotificationsFor(n);
  c.handleNotificationsFor(n);
  // b detaches itself and c, and attaches a newcomer, all while being told.
  b.onEvent = [&](const INotificationEvent&) {
    b.stopHandlingNotificationsFor(n);
    c.stopHandlingNotificationsFor(n);
    late.handleNotificationsFor(n);
  };
  // c is detached by b before its turn, so it is skipped in this round. late is attached during
  // the round but is only called from the next one.
  n.notifyObservers(someId);
  EXPECT_EQ(log, (Log{"a:Test::some", "b:Test::some"}));

  log.clear();
  n.notifyObservers(otherId);
  EXPECT_EQ(log, (Log{"a:Test::other", "late:Test::other"}));
}

TEST(Notifier, ObserverDestroyedDuringANotificationIsNotCalled) {
  IStandardNotifier n;
  n.enableNotification();
  Log log;
  Recorder a("a", log);
  // doomed is on the heap so that a's hook can delete it while the notification is still running.
  // It is then skipped and dropped from the list.
  auto* doomed = new Recorder("doomed", log);
  a.handleNotificationsFor(n);
  doomed->handleNotificationsFor(n);
  a.onEvent = [&](const INotificationEvent&) {
    delete doomed;
    doomed = nullptr;
  };
  n.notifyObservers(someId);
  EXPECT_EQ(log, (Log{"a:Test::some"}));
  EXPECT_EQ(n.observerList(), (std::vector<IObserver*>{&a}));
}

TEST(Notifier, DeletionIsAnnouncedAndObserversLetGo) {
  Log log;
  Recorder a("a", log), b("b", log);
  {
    // When an enabled notifier is destroyed it sends deleteId to every observer. a detaches inside
    // that notice without upsetting the delivery to b.
    IStandardNotifier n;
    n.enableNotification();
    a.handleNotificationsFor(n);
    b.handleNotificationsFor(n);
    // An observer that detaches on the deletion notice is fine.
    a.onEvent = [&](const INotificationEvent& e) { a.stopHandlingNotificationsFor(e.notifier()); };
  }
  EXPECT_EQ(log, (Log{"a:IStandardNotifier::delete", "b:IStandardNotifier::delete"}));
  ASSERT_EQ(b.heard.size(), 1u);
  EXPECT_TRUE(b.heard[0].hasNotificationId(IStandardNotifier::deleteId));

  // A disabled notifier goes silently; its observers still forget it.
  log.clear();
  {
    IStandardNotifier quiet;
    b.handleNotificationsFor(quiet);
    EXPECT_TRUE(b.isObserving(quiet));
  }
  // quiet was never enabled, so its destruction produced no delete notice.
  EXPECT_TRUE(log.empty());
}

TEST(Notifier, NotifierDestroyedByAnObserverStopsTheNotification) {
  Log log;
  Recorder a("a", log), b("b", log);
  // a deletes the notifier on someId. The delete notice reaches a and b, but b never hears someId,
  // because delivery of that notification stops once the notifier is gone.
  auto* n = new IStandardNotifier;
  n->enableNotification();
  a.handleNotificationsFor(*n);
  b.handleNotificationsFor(*n);
  a.onEvent = [&](const INotificationEvent& e) {
    if (e.hasNotificationId(someId)) delete n;
  };
  n->notifyObservers(someId);
  EXPECT_EQ(log, (Log{"a:Test::some", "a:IStandardNotifier::delete", "b:IStandardNotifier::delete"}));
}

TEST(Notifier, ObserverDestroyedFirstDetachesItself) {
  IStandardNotifier n;
  n.enableNotification();
  Log log;
  {
    Recorder gone("gone", log);
    gone.handleNotificationsFor(n);
  }
  // The observer's destructor detached it, so the notifier's list is empty and the later notify
  // reaches no one.
  EXPECT_TRUE(n.observerList().empty());
  n.notifyObservers(someId);
  EXPECT_TRUE(log.empty());
}

TEST(Notifier, CopiedObserverObservesNothing) {
  IStandardNotifier n;
  n.enableNotification();
  Log log;
  Recorder a("a", log);
  a.handleNotificationsFor(n);
  // The copy starts with no attachments: it is not observing n, and n still lists one observer.
  Recorder copy(a);
  EXPECT_FALSE(copy.isObserving(n));
  EXPECT_TRUE(a.isObserving(n));
  EXPECT_EQ(n.observerList().size(), 1u);
}

}  // namespace

namespace {

// Classes whose bases sit at different addresses, as the windows' do.
struct Left {
  virtual ~Left() = default;
  long l = 1;
};
// The virtual base makes the IStandardNotifier part of Both sit at an offset that differs from the
// Both and Right addresses.
struct Right : virtual IStandardNotifier {
  long r = 2;
};
struct Both : Left, Right {};

// typed() stores the pointer together with its static type. typedPointer<T>() returns it only when
// T is that type, with const allowed, and otherwise returns null. It does not convert between Both
// and Right, even though C++ could.
TEST(EventData, TypedPointersReadBackOnlyAsTheirOwnType) {
  Both both;
  const IEventData asBoth = IEventData::typed(&both);
  EXPECT_EQ(asBoth.typedPointer<Both>(), &both);
  EXPECT_EQ(asBoth.typedPointer<const Both>(), &both);
  EXPECT_EQ(asBoth.typedPointer<Right>(), nullptr);  // another type: not read
  const IEventData asRight = IEventData::typed(static_cast<Right*>(&both));
  EXPECT_EQ(asRight.typedPointer<Right>(), static_cast<Right*>(&both));
  EXPECT_EQ(asRight.typedPointer<Both>(), nullptr);
  // Untyped data and numbers never pass as typed pointers.
  EXPECT_EQ(IEventData(static_cast<void*>(&both)).typedPointer<Both>(), nullptr);
  EXPECT_EQ(IEventData(5).typedPointer<Both>(), nullptr);
  // A typed null pointer reads back as null.
  EXPECT_EQ(IEventData::typed<Both>(nullptr).typedPointer<Both>(), nullptr);
}

}  // namespace
