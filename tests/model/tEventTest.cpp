/*
 * Tests the base tEvent: its four texts and their defaults, what copy and assignment take and
 * keep, and that its run and list operations change nothing. Notification is checked with a
 * CountingObserver, whose count must stay at zero, together with the observer list and the enabled
 * flag.
 */
#include <gtest/gtest.h>

#include "ModelTestSupport.hpp"
#include "model/tCmpstvn.hpp"

namespace {

TEST(tEvent, DefaultsAndFourTextConstructorOrder) {
  // A default event gets a fixed text for each of its four fields.
  EXPECT_EQ(textsOf(tEvent()), (Texts{"New Event.", "No data.", "tEvent", "No description"}));
  // data, name, type, description
  EXPECT_EQ(textsOf(tEvent("T1", "T2", "T3", "T4")), (Texts{"T2", "T1", "T3", "T4"}));
  // Empty texts are kept as given, not replaced by the defaults.
  EXPECT_EQ(textsOf(tEvent("", "", "", "")), (Texts{"", "", "", ""}));
}

TEST(tEvent, CopyHasTheTextsAndAFreshNotifier) {
  tEvent source("prog a b", "Start", "tIndependExe", "starts prog");
  CountingObserver watcher;
  source.enableNotification();
  watcher.handleNotificationsFor(source);

  // The copy takes the four texts but starts with no observers and notification off.
  tEvent copy(source);
  EXPECT_EQ(textsOf(copy), textsOf(source));
  EXPECT_TRUE(copy.observerList().empty());
  EXPECT_FALSE(copy.isEnabledForNotification());

  copy.setName("changed");
  source.setData("other");
  EXPECT_EQ(copy.getData(), "prog a b");
  EXPECT_EQ(source.getName(), "Start");
  EXPECT_EQ(watcher.count, 0);  // setters announce nothing
}

TEST(tEvent, AssignmentTakesTheTextsAndKeepsItsNotifier) {
  const tEvent source("d", "n", "t", "s");
  struct Case {
    const char* what;
    tEvent target;
  } cases[] = {
      {"differs in every text", tEvent()},
      {"differs in name only", tEvent("d", "x", "t", "s")},
      {"differs in data only", tEvent("x", "n", "t", "s")},
      {"differs in type only", tEvent("d", "n", "x", "s")},
      {"differs in description only", tEvent("d", "n", "t", "x")},
      {"already equal", tEvent("d", "n", "t", "s")},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingObserver watcher;
    c.target.enableNotification();
    watcher.handleNotificationsFor(c.target);
    // Each case differs from source in a different text; in all of them assignment takes the four
    // texts, keeps the target's observer and enabled flag, and announces nothing.
    tEvent& result = (c.target = source);
    EXPECT_EQ(&result, &c.target);
    EXPECT_EQ(textsOf(c.target), (Texts{"n", "d", "t", "s"}));
    EXPECT_EQ(c.target.observerList(), (std::vector<IObserver*>{&watcher}));
    EXPECT_TRUE(c.target.isEnabledForNotification());
    EXPECT_EQ(watcher.count, 0);
  }

  tEvent self("d", "n", "t", "s");
  tEvent& alias = self;
  self = alias;
  EXPECT_EQ(textsOf(self), (Texts{"n", "d", "t", "s"}));
}

TEST(tEvent, PlainEventOperationsChangeNothing) {
  tEvent e("d", "n", "t", "s");
  tEvent other;
  CountingObserver watcher;
  e.enableNotification();
  watcher.handleNotificationsFor(e);
  e.execute();
  // On a plain tEvent these calls change neither event.
  e.registerEvent(other);
  e.deregisterEvent(other);
  EXPECT_EQ(textsOf(e), (Texts{"n", "d", "t", "s"}));
  EXPECT_EQ(textsOf(other), textsOf(tEvent()));
  EXPECT_EQ(watcher.count, 0);
}

TEST(tEvent, BuiltFromAMacro) {
  tCompositeEvent macro("Morning", "starts the day");
  // Built from a macro, the event takes the macro's texts, so its data reads "N/A" and its type
  // "tCompositeEvent", and no observers.
  tEvent plain(macro);
  EXPECT_EQ(textsOf(plain), (Texts{"Morning", "N/A", "tCompositeEvent", "starts the day"}));
  EXPECT_TRUE(plain.observerList().empty());
}

}  // namespace
