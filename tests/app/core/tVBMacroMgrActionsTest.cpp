// The window's actions on the macro list and the event list.

#include <cstring>

#include "MacroMgrFixture.hpp"
#include "platform/core/IApplication.hpp"

namespace {

class Actions : public MacroMgrTest {};

// Each case starts from the same state: `before` is the macro in work and a stale event is in the
// event list. A case passes only if getEvents replaces that list, even when it throws. Selected 2
// makes `three` the macro in work and shows copies of its 3 events. Selected 0, or 3 when the list
// holds 2 macros, leaves `before` in work and an empty event list.
TEST_F(Actions, GetEventsTakesTheSelectedMacroAndCopiesItsEvents) {
  tCompositeEvent* empty = appendMacro(sample("M1", 0));
  tCompositeEvent* three = appendMacro(sample("M2", 3));
  tCompositeEvent* before = newMacro(sample("before", 1));

  struct Case {
    unsigned long selected;
    tCompositeEvent* inWork;  // after the call
    bool positionError;
  };
  const Case cases[] = {
      {2, three, false},
      {1, empty, false},
      {0, before, true},  // nothing selected
      {3, before, true},  // a stale position past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    // Reset before each case, because a successful case leaves a different macro in work and fills
    // the event list.
    mgr.setActiveCompositeEvent(before);
    mgr.eventList().addAsLast(newEvent("stale"));
    recorder.ids.clear();
    macros.selected = c.selected;
    const int refreshes = events.refreshes;

    if (c.positionError)
      EXPECT_THROW(mgr.getEvents(), IPositionInvalidException);
    else
      EXPECT_EQ(mgr.getEvents(), 0);

    EXPECT_EQ(mgr.activeCompositeEvent(), c.inWork);
    EXPECT_TRUE(recorder.ids.empty()) << "the macro in work changes without a notification";
    // The event list is refreshed in every case, also when the position is invalid.
    EXPECT_GT(events.refreshes, refreshes);
    const std::vector<tEvent*> shown = eventListElements();
    const std::vector<tEvent*> own = c.positionError ? std::vector<tEvent*>{} : c.inWork->events();
    ASSERT_EQ(shown.size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
      // The shown events must be distinct objects that carry the same four texts, so edits in the
      // list cannot reach the macro's own events.
      EXPECT_NE(shown[i], own[i]) << "the event list shows copies";
      EXPECT_EQ(shown[i]->getName(), own[i]->getName());
      EXPECT_EQ(shown[i]->getData(), own[i]->getData());
      EXPECT_EQ(shown[i]->getType(), own[i]->getType());
      EXPECT_EQ(shown[i]->getDescription(), own[i]->getDescription());
    }
  }
}

TEST_F(Actions, AttributesAnnounceOnlyRealChanges) {
  tEvent* e = newEvent("e");
  tCompositeEvent* m = newMacro(sample("m", 0));

  // Setting the same object again is no change and sends nothing. The sequence e, e, nullptr gives
  // 2 activeEvent notifications, and m, m gives 1. With setDbFile adding none, that makes 3 ids in
  // all.
  mgr.setActiveEvent(e).setActiveEvent(e);
  mgr.setActiveCompositeEvent(m).setActiveCompositeEvent(m);
  mgr.setActiveEvent(nullptr);
  mgr.setDbFile("x.odb");

  EXPECT_EQ(recorder.count(tVBMacroMgrCore::activeEventId), 2);
  EXPECT_EQ(recorder.count(tVBMacroMgrCore::activeCompositeEventId), 1);
  EXPECT_EQ(recorder.ids.size(), 3u) << "the path is stored without a notification";
  EXPECT_EQ(mgr.activeEvent(), nullptr);
  EXPECT_EQ(mgr.getEvent(), nullptr);
  EXPECT_EQ(mgr.activeCompositeEvent(), m);
  EXPECT_EQ(mgr.getmacro(), m);

  // Observers match on these id texts, so they must stay exactly as written.
  EXPECT_STREQ(tVBMacroMgrCore::readyId.text(), "tVBMacroMgr::readyId");
  EXPECT_STREQ(tVBMacroMgrCore::activeCompositeEventId.text(), "tVBMacroMgr::activeCompositeEvent");
  EXPECT_STREQ(tVBMacroMgrCore::activeEventId.text(), "tVBMacroMgr::activeEvent");
  EXPECT_STREQ(tVBMacroMgrCore::dbFileId.text(), "tVBMacroMgr::dbFile");
}

// addMacro appends the macro in work at the end (position 4 of 4). It then makes the selected
// macro (2, M2) the macro in work and shows its two events.
TEST_F(Actions, AddMacroAppendsTheMacroInWorkAndShowsTheSelectedOne) {
  appendMacro(sample("M1", 1));
  tCompositeEvent* m2 = appendMacro(sample("M2", 2));
  appendMacro(sample("M3", 0));
  tCompositeEvent* fresh = newMacro(sample("new", 0));
  macros.selected = 2;

  mgr.setActiveCompositeEvent(fresh);
  EXPECT_EQ(mgr.addMacro(), 0);

  ASSERT_EQ(mgr.macroList().numberOfElements(), 4u);
  EXPECT_EQ(macroAt(4), fresh);
  EXPECT_EQ(mgr.activeCompositeEvent(), m2);
  ASSERT_EQ(mgr.eventList().numberOfElements(), 2u);
  EXPECT_EQ(eventAt(1)->getName(), "M2.1");
  EXPECT_EQ(eventAt(2)->getName(), "M2.2");

  // Nothing selected: appended all the same, then the position error.
  tCompositeEvent* another = newMacro(sample("another", 0));
  // With nothing selected, the append still happens before the position error. The list grows to 5
  // and `another` stays in work.
  mgr.setActiveCompositeEvent(another);
  macros.selected = 0;
  EXPECT_THROW(mgr.addMacro(), IPositionInvalidException);
  EXPECT_EQ(macroAt(5), another);
  EXPECT_EQ(mgr.activeCompositeEvent(), another);

  // No macro in work: nothing to append.
  mgr.setActiveCompositeEvent(nullptr);
  // Without a macro in work the call is refused before anything is appended, so the count stays 5.
  EXPECT_THROW(mgr.addMacro(), IInvalidRequest);
  EXPECT_EQ(mgr.macroList().numberOfElements(), 5u);
}

// addMicroEvent puts the active event object itself into the macro, as its third event. The event
// list shows 3 fresh copies.
TEST_F(Actions, AddMicroEventRegistersTheActiveEventObjectItself) {
  tCompositeEvent* m = appendMacro(sample("M", 2));
  macros.selected = 1;
  // getEvents first makes m the macro in work; addMicroEvent needs that.
  mgr.getEvents();
  tEvent* e = newEvent("added");
  mgr.setActiveEvent(e);

  EXPECT_EQ(mgr.addMicroEvent(), 0);

  const std::vector<tEvent*> own = m->events();
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[2], e);
  const std::vector<tEvent*> shown = eventListElements();
  ASSERT_EQ(shown.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(shown[i], own[i]);
    EXPECT_EQ(shown[i]->getName(), own[i]->getName());
  }
}

// Each refusal must leave both the macro's 2 events and the shown list untouched.
TEST_F(Actions, AddMicroEventRefusesWithoutAVisibleMacroInWork) {
  struct Case {
    const char* what;
    bool activeEvent;
    bool macroInWork;
    bool macroInList;
  };
  const Case cases[] = {
      {"no active event", false, true, true},
      {"no macro in work", true, false, true},
      {"the macro in work was deleted from the list", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mgr.macroList().removeAll();
    tCompositeEvent* m = appendMacro(sample("M", 2));
    macros.selected = 1;
    mgr.getEvents();
    // Removing m from the list leaves it in work but no longer visible, and that is refused like
    // the other two cases.
    if (!c.macroInList) mgr.macroList().removeAtPosition(1);
    if (!c.macroInWork) mgr.setActiveCompositeEvent(nullptr);
    mgr.setActiveEvent(c.activeEvent ? newEvent("added") : nullptr);
    const std::vector<tEvent*> shown = eventListElements();

    EXPECT_THROW(mgr.addMicroEvent(), IInvalidRequest);
    EXPECT_EQ(m->numberOfEvents(), 2u);
    EXPECT_EQ(eventListElements(), shown);
  }
}

// The edited event object replaces position 2 of the event list itself. A new macro is then built
// from the list's objects and takes position 1. Name, description and data are copied from the old
// macro, and the old one keeps its own events.
TEST_F(Actions, EditMicroEventReplacesTheSelectedEventAndRebuildsTheMacro) {
  tCompositeEvent* old = appendMacro(sample("M", 3));
  const std::vector<tEvent*> oldEvents = old->events();
  macros.selected = 1;
  mgr.getEvents();
  const std::vector<tEvent*> shown = eventListElements();
  events.selected = 2;
  tEvent* edited = newEvent("edited");
  mgr.setActiveEvent(edited);

  EXPECT_EQ(mgr.editMicroEvent(), 0);

  EXPECT_EQ(eventListElements(), (std::vector<tEvent*>{shown[0], edited, shown[2]}));
  tCompositeEvent* rebuilt = macroAt(1);
  EXPECT_NE(rebuilt, old);
  EXPECT_EQ(rebuilt->getName(), "M");
  EXPECT_EQ(rebuilt->getDescription(), "about M");
  EXPECT_EQ(rebuilt->getData(), "N/A");
  EXPECT_EQ(rebuilt->events(), eventListElements()) << "the rebuilt macro holds the event list's own objects";
  EXPECT_EQ(old->events(), oldEvents) << "the replaced macro stays as it was";
  EXPECT_EQ(mgr.activeCompositeEvent(), rebuilt);
}

// Positions 0 and 4 (past 3 events) give a position error. A valid position without an active
// event gives an invalid request. In every case the list and macro 1 stay as they were.
TEST_F(Actions, EditMicroEventWithoutSelectionOrEventChangesNothing) {
  struct Case {
    const char* what;
    unsigned long selected;
    bool activeEvent;
    bool positionError;
  };
  const Case cases[] = {
      {"no event selected", 0, true, true},
      {"a position past the end", 4, true, true},
      {"no active event", 2, false, false},
  };
  tCompositeEvent* m = appendMacro(sample("M", 3));
  macros.selected = 1;
  mgr.getEvents();
  const std::vector<tEvent*> shown = eventListElements();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.selected = c.selected;
    mgr.setActiveEvent(c.activeEvent ? newEvent("edited") : nullptr);
    if (c.positionError)
      EXPECT_THROW(mgr.editMicroEvent(), IPositionInvalidException);
    else
      EXPECT_THROW(mgr.editMicroEvent(), IInvalidRequest);
    EXPECT_EQ(eventListElements(), shown);
    EXPECT_EQ(macroAt(1), m);
  }
}

// The rebuilt macro keeps the selected macro's onlyInstance flag for both values. Without a
// selection, or without a macro in work, nothing is replaced.
TEST_F(Actions, UpdatetCompositeEventKeepsNameDescriptionAndFlag) {
  struct Case {
    const char* what;
    bool flag;
    unsigned long selected;
    bool macroInWork;
    bool replaced;
  };
  const Case cases[] = {
      {"flag cleared", false, 2, true, true},
      {"flag set", true, 2, true, true},
      {"no macro selected", true, 0, true, false},
      {"no macro in work", true, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mgr.macroList().removeAll();
    appendMacro(sample("M1", 1));
    tCompositeEvent* selected = appendMacro(sample("M2", 2, c.flag));
    macros.selected = 2;
    mgr.getEvents();
    if (!c.macroInWork) mgr.setActiveCompositeEvent(nullptr);
    // The selection is changed after getEvents, so M2 stays in work while position 0 is selected
    // in the "no macro selected" case.
    macros.selected = c.selected;

    if (c.replaced) {
      mgr.updatetCompositeEvent();
      tCompositeEvent* rebuilt = macroAt(2);
      EXPECT_NE(rebuilt, selected);
      EXPECT_EQ(rebuilt->onlyInstance, c.flag);
      EXPECT_EQ(rebuilt->getName(), "M2");
      EXPECT_EQ(rebuilt->events(), eventListElements());
    } else {
      if (c.macroInWork)
        EXPECT_THROW(mgr.updatetCompositeEvent(), IPositionInvalidException);
      else
        EXPECT_THROW(mgr.updatetCompositeEvent(), IInvalidRequest);
      EXPECT_EQ(macroAt(2), selected);
      EXPECT_EQ(mgr.macroList().numberOfElements(), 2u);
    }
  }
}

// delMicroEvent only rebuilds the macro from the list as it finds it. Removing event 2 of 3 leaves
// events 1 and 3.
TEST_F(Actions, DelMicroEventRebuildsTheMacroFromTheShortenedList) {
  appendMacro(sample("M", 3));
  macros.selected = 1;
  mgr.getEvents();
  // The Del button's connection removes the selected element first.
  events.selected = 2;
  mgr.eventList().removeAtPosition(events.selected);

  EXPECT_EQ(mgr.delMicroEvent(), 0);

  EXPECT_EQ(textsOf(*macroAt(1)), (std::vector<EventTexts>{sample("M", 3).events[0], sample("M", 3).events[2]}));
}

// setDbFile must copy the text, because the caller's buffer can change or die afterwards.
TEST_F(Actions, SetDbFileKeepsItsOwnCopy) {
  EXPECT_EQ(mgr.dbFile(), nullptr);
  std::string path(255, 'p');
  path.front() = '/';
  mgr.setDbFile(path.c_str());
  // Changing the caller's string after the call must not reach the stored path.
  path[1] = 'X';
  ASSERT_NE(mgr.dbFile(), nullptr);
  EXPECT_EQ(std::strlen(mgr.dbFile()), 255u);
  EXPECT_EQ(mgr.dbFile()[1], 'p');

  // Handing back its own buffer must still give the full 255-character path. The copy has to be
  // made before the old text is freed.
  mgr.setDbFile(mgr.dbFile());  // its own text handed back
  EXPECT_EQ(std::string(mgr.dbFile()), std::string(255, 'p').replace(0, 1, "/"));

  mgr.setDbFile("second.odb");
  EXPECT_STREQ(mgr.dbFile(), "second.odb");
  // nullptr clears the stored path.
  mgr.setDbFile(nullptr);
  EXPECT_EQ(mgr.dbFile(), nullptr);
}

// Only argv of exactly two entries (program name and one path) loads. In the other cases the path
// set before is cleared, nothing is shown and the macro list is kept.
TEST_F(Actions, InitializeObjectsLoadsOnlyASingleArgument) {
  ScratchDir dir;
  const std::string missing = dir.file("new.odb");
  struct Case {
    std::vector<const char*> argv;
    bool loads;
  };
  const Case cases[] = {
      {{"daverudaz"}, false},
      {{"daverudaz", missing.c_str(), "extra"}, false},
      {{"daverudaz", missing.c_str()}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.size());
    IApplication::current().setArgs(static_cast<int>(c.argv.size()), c.argv.data());
    mgr.setDbFile("earlier.odb");
    field.shown.clear();
    appendMacro(sample("kept", 0));

    // A missing file loads nothing, so the closing getEvents finds no macro
    // to select; the path is shown all the same.
    EXPECT_EQ(asConnection([&] { EXPECT_EQ(mgr.initializeObjects(), 0); }), !c.loads);

    // The missing file is taken as a new, empty library: the path is stored and shown, the list
    // emptied and no failure reported.
    if (c.loads) {
      EXPECT_STREQ(mgr.dbFile(), missing.c_str());
      EXPECT_EQ(field.shown, std::vector<std::string>{missing});
      EXPECT_EQ(mgr.macroList().numberOfElements(), 0u);
    } else {
      EXPECT_EQ(mgr.dbFile(), nullptr);
      EXPECT_TRUE(field.shown.empty());
      EXPECT_GT(mgr.macroList().numberOfElements(), 0u);
    }
  }
  EXPECT_TRUE(report.failures.empty());
  // Reset so later tests see no arguments.
  IApplication::current().setArgs(0, nullptr);
}

}  // namespace
