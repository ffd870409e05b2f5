// The window's pool: what a sweep frees and what it must keep.

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "MacroMgrFixture.hpp"

namespace {

using Live = std::set<std::string>;

// An event or a macro that notes in a shared set, by name, while it lives.
template <class Base>
class Tracked : public Base {
public:
  Tracked(const std::string& name, Live& live, std::function<void()> atEnd = {})
      : live_(live), name_(name), atEnd_(std::move(atEnd)) {
    this->setName(name);
    live_.insert(name_);
  }
  ~Tracked() override {
    live_.erase(name_);
    if (atEnd_) atEnd_();
  }

private:
  Live& live_;
  std::string name_;
  std::function<void()> atEnd_;
};
using TrackedEvent = Tracked<tEvent>;
using TrackedMacro = Tracked<tCompositeEvent>;

// A window that keeps pointers of its own and hands them to the sweep.
class PinningCore : public tVBMacroMgrCore {
public:
  std::vector<const tEvent*> pinned;

protected:
  void reachExtraRoots(tVBPoolRoots& roots) const override {
    for (const tEvent* object : pinned) roots.reach(object);
  }
};

TEST(Pool, ASweepKeepsWhatTheRootsReachAndFreesTheRest) {
  Live live;
  TrackedEvent own("own, not pooled", live);
  {
    PinningCore mgr;
    auto event = [&](const std::string& name) { return mgr.adopt(new TrackedEvent(name, live)); };
    auto macro = [&](const std::string& name, std::initializer_list<tEvent*> events) {
      auto* m = mgr.adopt(std::make_unique<TrackedMacro>(name, live));
      for (tEvent* e : events) m->registerEvent(*e);
      return m;
    };

    tCompositeEvent* listed = macro("listed", {event("listed.1"), &own});
    mgr.macroList().addAsLast(listed);
    mgr.eventList().addAsLast(event("shown"));
    mgr.setActiveCompositeEvent(macro("in work", {event("in work.1")}));
    mgr.setActiveEvent(event("active"));
    mgr.pinned = {nullptr, macro("pinned", {event("pinned.1")})};
    // Macros held by a listed macro, in a cycle through each other and themselves.
    tCompositeEvent* outer = macro("outer", {});
    tCompositeEvent* inner = macro("inner", {outer, event("inner.1")});
    outer->registerEvent(*inner);
    outer->registerEvent(*outer);
    listed->registerEvent(*outer);
    // Reached by nothing; one of them adopted twice.
    macro("loose", {event("loose.1")});
    mgr.adopt(event("twice"));

    EXPECT_EQ(mgr.sweepPool(), 3u);
    EXPECT_EQ(live, (Live{"listed", "listed.1", "own, not pooled", "shown", "in work", "in work.1", "active",
                          "pinned", "pinned.1", "outer", "inner", "inner.1"}));
    EXPECT_EQ(mgr.pooledObjects(), 11u);
    EXPECT_EQ(mgr.sweepPool(), 0u);
  }
  // The window's end frees every pooled object, and only those.
  EXPECT_EQ(live, Live{"own, not pooled"});
}

TEST(Pool, ObjectsBuiltByDialogsComeUnderThePoolThroughTheOwningSetters) {
  Live live;
  PinningCore mgr;
  mgr.enableNotification();
  NotificationRecorder recorder;
  recorder.handleNotificationsFor(mgr);

  mgr.setActiveEvent(std::make_unique<TrackedEvent>("built event 1", live));
  mgr.setActiveCompositeEvent(std::make_unique<TrackedMacro>("built macro 1", live));
  EXPECT_EQ(recorder.ids, (std::vector<const INotificationId*>{&tVBMacroMgrCore::activeEventId,
                                                               &tVBMacroMgrCore::activeCompositeEventId}));
  EXPECT_EQ(mgr.activeEvent()->getName(), "built event 1");
  EXPECT_EQ(mgr.activeCompositeEvent()->getName(), "built macro 1");
  EXPECT_EQ(mgr.sweepPool(), 0u);

  mgr.setActiveEvent(std::make_unique<TrackedEvent>("built event 2", live));
  mgr.setActiveCompositeEvent(std::make_unique<TrackedMacro>("built macro 2", live));
  EXPECT_EQ(mgr.sweepPool(), 2u);
  EXPECT_EQ(live, (Live{"built event 2", "built macro 2"}));

  // A sweep asked for from inside a sweep (here by an object's end) does nothing.
  std::size_t inner = 99;
  mgr.adopt(new TrackedEvent("calls back", live, [&] { inner = mgr.sweepPool(); }));
  EXPECT_EQ(mgr.sweepPool(), 1u);
  EXPECT_EQ(inner, 0u);
}

class PoolSession : public MacroMgrTest {};

TEST_F(PoolSession, SelectionsLeaveThePoolBounded) {
  appendMacro(sample("M", 10));
  macros.selected = 1;
  std::size_t most = 0;
  for (int i = 0; i < 6000; ++i) {
    mgr.getEvents();
    mgr.sweepPoolIfDue();
    most = std::max(most, mgr.pooledObjects());
  }
  // Without sweeps the pool would hold 60,011 objects by now.
  EXPECT_LT(most, 10000u);
  mgr.sweepPool();
  EXPECT_EQ(mgr.pooledObjects(), 21u) << "the macro, its events and the copies shown";
  ASSERT_EQ(mgr.eventList().numberOfElements(), 10u);
  EXPECT_EQ(eventAt(10)->getName(), "M.10");
}

TEST_F(PoolSession, ARoadRepeatedWithSweepsBetweenActionsLeavesThePoolAsItWas) {
  ScratchDir dir;
  const std::string path = dir.file("m.odb");
  mgr.setDbFile(path.c_str());
  appendMacro(sample("A", 3));
  appendMacro(sample("B", 2));

  // Each step is one user action, followed by the sweep as the window runs it.
  const std::vector<std::function<void()>> road = {
      // select macro 1, then its event 2
      [&] { macros.selected = 1; mgr.getEvents(); },
      [&] { events.selected = 2; mgr.setActiveEvent(eventAt(2)); },
      // event Edit, OK with the same texts; the rebuilt macro is selected again
      [&] {
        mgr.setActiveEvent(std::make_unique<tEvent>("prog A.2", "A.2", "tEvent", "does A.2"));
        mgr.editMicroEvent();
      },
      [&] { mgr.getEvents(); },
      // event New, OK, then Del on it
      [&] {
        mgr.setActiveEvent(std::make_unique<tEvent>("prog extra", "extra", "tRexx", "one more"));
        mgr.addMicroEvent();
      },
      [&] {
        events.selected = 4;
        mgr.eventList().removeAtPosition(4);
        mgr.delMicroEvent();
      },
      // select macro 2, macro Edit, Ok with the same texts
      [&] { macros.selected = 2; mgr.getEvents(); },
      [&] {
        mgr.setActiveCompositeEvent(macroAt(2));
        mgr.setActiveCompositeEvent(std::make_unique<tCompositeEvent>("B", "about B"));
        mgr.updatetCompositeEvent();
      },
      [&] { mgr.save_ODB(); },
      [&] { mgr.load_ODB(); },
  };
  std::vector<std::size_t> kept;
  for (int round = 0; round < 3; ++round) {
    for (const auto& action : road) {
      action();
      mgr.sweepPool();
    }
    kept.push_back(mgr.pooledObjects());
  }
  EXPECT_EQ(kept[1], kept[0]);
  EXPECT_EQ(kept[2], kept[0]);
  EXPECT_TRUE(report.failures.empty());
  ASSERT_EQ(mgr.macroList().numberOfElements(), 2u);
  EXPECT_EQ(textsOf(*macroAt(1)), textsOf(*newMacro(sample("A", 3))));
  EXPECT_EQ(textsOf(*macroAt(2)), textsOf(*newMacro(sample("B", 2))));
}

TEST_F(PoolSession, ASweepWhileALoadRunsFreesNothing) {
  ScratchDir dir;
  const std::string path = dir.file("m.odb");
  const char* const names[] = {"M1", "M2", "M3"};
  for (const char* name : names) appendMacro(sample(name, 2));
  macros.selected = 1;
  mgr.setDbFile(path.c_str());
  mgr.save_ODB();

  // An observer that sweeps each time the load lists a macro.
  struct Sweeper : IObserver {
    tVBMacroMgrCore* mgr = nullptr;
    std::vector<std::size_t> freed;
    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
      if (event.hasNotificationId(IVSequenceBase::addedId)) freed.push_back(mgr->sweepPool());
      return *this;
    }
  } sweeper;
  sweeper.mgr = &mgr;
  mgr.macroList().enableNotification();
  sweeper.handleNotificationsFor(mgr.macroList());

  mgr.load_ODB();

  EXPECT_EQ(sweeper.freed, (std::vector<std::size_t>{0, 0, 0}));
  ASSERT_EQ(mgr.macroList().numberOfElements(), 3u);
  for (unsigned long p = 1; p <= 3; ++p) EXPECT_EQ(textsOf(*macroAt(p)), textsOf(*newMacro(sample(names[p - 1], 2))));
  sweeper.stopHandlingNotificationsFor(mgr.macroList());
}

}  // namespace
