/*
 * Tests tCompositeEvent, the macro: a list of pointers to events the test owns, a cursor moved by
 * firstEvent and nextEvent, and execute, which runs the listed events in order. The fixture gives
 * each test three RecordingEvents that append their names to one shared log, so the order of a run
 * can be compared with an expected list. walk reads the list through the cursor the way the
 * application does, and the tests check that against events(). Further cases cover reads past the
 * end, runs that grow the list, meet a cycle or throw, and what copy, assignment and equality take
 * from another macro.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ModelTestSupport.hpp"
#include "model/tCmpstvn.hpp"
#include "platform/core/IException.hpp"

namespace {

using Log = std::vector<std::string>;
using List = tCompositeEvent::EventList;

// The application's walk over a macro.
List walk(tCompositeEvent& m) {
  List seen;
  m.firstEvent();
  // Bounded by numberOfEvents, so each entry is read once, and a cursor that failed to advance
  // would repeat a pointer instead of ending the loop.
  for (unsigned long i = 0; i < m.numberOfEvents(); ++i) {
    seen.push_back(m.currentEvent());
    m.nextEvent();
  }
  return seen;
}

class tCompositeEventTest : public testing::Test {
protected:
  Log log;
  // log is declared first, so it is constructed before the events that keep a reference to it.
  RecordingEvent e1{"E1", log}, e2{"E2", log}, e3{"E3", log};
};

TEST_F(tCompositeEventTest, Constructors) {
  struct Case {
    tCompositeEvent macro;
    Texts texts;
  } cases[] = {
      {tCompositeEvent(), {"unknown", "N/A", "tCompositeEvent", "Life of Pooh."}},
      {tCompositeEvent("Only name"), {"Only name", "N/A", "tCompositeEvent", "Life of Pooh."}},
      {tCompositeEvent("M", "what M does"), {"M", "N/A", "tCompositeEvent", "what M does"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.texts.name);
    EXPECT_EQ(textsOf(c.macro), c.texts);
    EXPECT_TRUE(c.macro.onlyInstance);
    EXPECT_TRUE(c.macro.hasNoEvents());
    EXPECT_EQ(c.macro.numberOfEvents(), 0u);
    EXPECT_TRUE(c.macro.events().empty());
  }
}

TEST_F(tCompositeEventTest, WalkGivesTheEventsInOrderWithDuplicates) {
  tCompositeEvent m("M", "d");
  m.registerEvent(e1);
  m.registerEvent(e2);
  m.registerEvent(e3);
  // Registering e1 a second time appends another entry; duplicates are not dropped.
  m.registerEvent(e1);
  EXPECT_FALSE(m.hasNoEvents());
  EXPECT_EQ(walk(m), (List{&e1, &e2, &e3, &e1}));
  EXPECT_EQ(m.events(), (List{&e1, &e2, &e3, &e1}));

  // The currentEvent getters read the entry under the cursor; one nextEvent after firstEvent puts
  // it on the second entry, E2.
  m.firstEvent();
  m.nextEvent();
  EXPECT_EQ(m.currentEventName(), "E2");
  EXPECT_EQ(m.currentEventData(), "data of E2");
  EXPECT_EQ(m.currentEventType(), "tEvent");
  EXPECT_EQ(m.currentEventDescription(), "recording");
}

TEST_F(tCompositeEventTest, ReadingPastTheLastEventIsDefined) {
  tCompositeEvent empty("M", "d");
  empty.firstEvent();
  EXPECT_EQ(empty.currentEvent(), nullptr);
  // With nothing under the cursor, currentEvent gives nullptr while the text getters throw.
  EXPECT_THROW(empty.currentEventName(), ICursorInvalidException);
  empty.removeCurrentEvent();  // nothing to remove
  EXPECT_TRUE(empty.hasNoEvents());

  tCompositeEvent one("M", "d");
  one.registerEvent(e1);
  one.firstEvent();
  one.nextEvent();
  one.nextEvent();  // already past the end: stays there
  EXPECT_EQ(one.currentEvent(), nullptr);
  EXPECT_THROW(one.currentEventData(), IException);
  EXPECT_THROW(one.currentEventType(), IException);
  EXPECT_THROW(one.currentEventDescription(), IException);
  // With the cursor past the end, removeCurrentEvent leaves the single entry in place.
  one.removeCurrentEvent();
  EXPECT_EQ(one.numberOfEvents(), 1u);

  // A cursor left beyond a list that shrank under it reads nothing.
  tCompositeEvent big("B", "d");
  big.setEvents({&e1, &e2, &e3});
  big.firstEvent();
  big.nextEvent();
  big.nextEvent();
  // Before this line big's cursor stands on e3 and one's is past its only entry; either way, once
  // big holds one's single entry it reads nullptr until firstEvent.
  big = one;
  EXPECT_EQ(big.currentEvent(), nullptr);
  big.firstEvent();
  EXPECT_EQ(big.currentEvent(), &e1);
}

TEST_F(tCompositeEventTest, RemovingTheEventUnderTheCursor) {
  tCompositeEvent m("M", "d");
  m.registerEvent(e1);
  m.registerEvent(e2);
  m.registerEvent(e3);
  m.firstEvent();
  m.nextEvent();
  ASSERT_EQ(m.currentEvent(), &e2);
  // Only the list entry under the cursor goes; e1 and e3 remain in their order.
  m.removeCurrentEvent();
  EXPECT_EQ(m.numberOfEvents(), 2u);
  EXPECT_EQ(walk(m), (List{&e1, &e3}));
  EXPECT_EQ(e2.getName(), "E2");  // the event itself lives on
}

TEST_F(tCompositeEventTest, ExecuteRunsTheEventsInListOrder) {
  tCompositeEvent m("M", "d");
  // An empty macro runs nothing and appends nothing to the log.
  m.execute();
  EXPECT_TRUE(log.empty());

  m.registerEvent(e1);
  m.registerEvent(e2);
  m.registerEvent(e3);
  m.execute();
  EXPECT_EQ(log, (Log{"E1", "E2", "E3"}));
  EXPECT_EQ(m.currentEvent(), nullptr);  // the cursor stands past E3

  // A macro inside a macro runs its own events at its place.
  log.clear();
  tCompositeEvent outer("Outer", "d");
  outer.registerEvent(e3);
  // A macro registers like any event, so outer's run gives E3, then all three of m's events at m's
  // place, then E1.
  outer.registerEvent(m);
  outer.registerEvent(e1);
  outer.execute();
  EXPECT_EQ(log, (Log{"E3", "E1", "E2", "E3", "E1"}));
}

TEST_F(tCompositeEventTest, ExecuteAsksForTheNumberOfEventsBeforeEveryStep) {
  tCompositeEvent m("M", "d");
  // An event that, when run, adds E3 to the macro that runs it.
  struct Growing : tEvent {
    tCompositeEvent& macro;
    tEvent& extra;
    Log& log;
    Growing(tCompositeEvent& m, tEvent& x, Log& l) : macro(m), extra(x), log(l) {}
    void execute() override {
      log.push_back("grow");
      macro.registerEvent(extra);
    }
  } grow(m, e3, log);
  m.registerEvent(e1);
  m.registerEvent(grow);
  // After grow runs the list holds three entries; execute reads the count again before its next
  // step, so the E3 added during this pass runs in it.
  m.execute();
  EXPECT_EQ(log, (Log{"E1", "grow", "E3"}));
}

TEST_F(tCompositeEventTest, MacroHoldingItselfIsPassedOverWhenRunning) {
  tCompositeEvent a("A", "d"), b("B", "d");
  a.registerEvent(e1);
  a.registerEvent(b);
  b.registerEvent(a);  // a cycle through b
  b.registerEvent(e2);
  a.registerEvent(a);  // and directly
  // a reaches itself through b and directly; each nested start of a macro that is already running
  // is passed over, so the run gives E1 from a, E2 from b, and nothing for either appearance of a.
  a.execute();
  EXPECT_EQ(log, (Log{"E1", "E2"}));
  log.clear();
  a.execute();  // a finished run leaves it runnable
  EXPECT_EQ(log, (Log{"E1", "E2"}));
}

TEST_F(tCompositeEventTest, MacroRunsAgainAfterAnEventThrew) {
  struct Throwing : tEvent {
    bool armed = true;
    void execute() override {
      if (armed) throw std::runtime_error("failed");
    }
  } failing;
  tCompositeEvent m("M", "d");
  m.registerEvent(e1);
  m.registerEvent(failing);
  m.registerEvent(e2);
  // The exception leaves execute at the second entry, so E2 does not run in this pass.
  EXPECT_THROW(m.execute(), std::runtime_error);
  EXPECT_EQ(log, (Log{"E1"}));
  failing.armed = false;
  // The second run starts again from the first entry and runs all three, the disarmed event doing
  // nothing, so the log gains E1 and E2.
  m.execute();
  EXPECT_EQ(log, (Log{"E1", "E1", "E2"}));
}

TEST_F(tCompositeEventTest, CopyTakesEverythingButTheData) {
  tCompositeEvent source("M", "desc");
  source.setData("some data");
  source.setType("custom type");
  source.onlyInstance = false;
  source.registerEvent(e1);
  source.registerEvent(e2);
  CountingObserver watcher;
  source.enableNotification();
  watcher.handleNotificationsFor(source);

  // The copy takes name, type, description, onlyInstance and the list, but its data is reset to
  // "No data." and no observer comes with it.
  tCompositeEvent copy(source);
  EXPECT_EQ(textsOf(copy), (Texts{"M", "No data.", "custom type", "desc"}));
  EXPECT_FALSE(copy.onlyInstance);
  EXPECT_EQ(copy.events(), (List{&e1, &e2}));
  EXPECT_TRUE(copy.observerList().empty());

  // The copy has its own list: adding to it leaves source with two entries.
  copy.registerEvent(e3);
  EXPECT_EQ(source.events(), (List{&e1, &e2}));
  EXPECT_NE(copy, tCompositeEvent("other", "desc"));
}

TEST_F(tCompositeEventTest, AssignmentKeepsTheTargetsDataAndNotifier) {
  tCompositeEvent m1("M1", "one"), m2("M2", "two");
  m1.setData("m1 data");
  m1.registerEvent(e1);
  m2.onlyInstance = false;
  m2.setType("t2");
  m2.registerEvent(e2);
  m2.registerEvent(e3);
  CountingObserver watcher;
  m1.enableNotification();
  watcher.handleNotificationsFor(m1);

  EXPECT_EQ(&(m1 = m2), &m1);
  // Name, type, description, onlyInstance and the list come from m2, while the data stays m1's
  // own.
  EXPECT_EQ(textsOf(m1), (Texts{"M2", "m1 data", "t2", "two"}));
  EXPECT_FALSE(m1.onlyInstance);
  EXPECT_EQ(m1.events(), (List{&e2, &e3}));
  // The target keeps its observers and sends no notification while it is assigned.
  EXPECT_EQ(m1.observerList(), (std::vector<IObserver*>{&watcher}));
  EXPECT_EQ(watcher.count, 0);

  m1.registerEvent(e1);
  EXPECT_EQ(m2.numberOfEvents(), 2u);  // separate lists

  tCompositeEvent& alias = m2;
  // Self-assignment leaves the list as it was.
  m2 = alias;
  EXPECT_EQ(m2.events(), (List{&e2, &e3}));
}

TEST_F(tCompositeEventTest, EqualityLooksAtTheNameOnly) {
  tCompositeEvent a("Same", "a"), b("Same", "b"), c("Other", "a");
  a.registerEvent(e1);
  b.onlyInstance = false;
  b.setData("x");
  // Same name is enough, though description, list, onlyInstance and data differ.
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_FALSE(a == c);
  EXPECT_TRUE(a != c);
  EXPECT_TRUE(a == a);
  EXPECT_FALSE(a != a);
}

TEST_F(tCompositeEventTest, SetEventsAndDeregister) {
  tCompositeEvent m("M", "d");
  m.setEvents({&e3, &e1});
  m.deregisterEvent(e3);  // does nothing
  EXPECT_EQ(walk(m), (List{&e3, &e1}));
  // events() hands out a separate list; clearing it leaves the macro's two entries.
  List fromMacro = m.events();
  fromMacro.clear();
  EXPECT_EQ(m.numberOfEvents(), 2u);
}

}  // namespace
