// The macro store: the macro list written to the macro file and read back.

#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <typeinfo>

#include "MacroMgrFixture.hpp"
#include "odb/DATABASE.hpp"

namespace {

// Fixture for the store tests: each test gets a fresh MacroMgrTest, whose Session constructor has
// already attached the fake views, the recording report and the notification recorder to mgr.
class Store : public MacroMgrTest {};

// What a list of macros holds, for comparing a loaded list with a saved one.
std::vector<MacroTexts> contentOf(tVBMacroMgrCore& mgr) {
  // Collects name, description, flag and event texts of every macro, so a loaded list can be
  // compared with the MacroTexts it was built from without comparing object addresses.
  std::vector<MacroTexts> out;
  // Positions in the macro list start at 1: a list of two macros is read at positions 1 and 2.
  for (unsigned long p = 1; p <= mgr.macroList().numberOfElements(); ++p) {
    tCompositeEvent& m = *mgr.macroList().elementAtPosition(p);
    out.push_back({m.getName().str(), m.getDescription().str(), m.onlyInstance, textsOf(m)});
  }
  return out;
}

// Compares macro lists field by field, so a failure names the field and the macro rather than
// dumping two whole vectors.
void expectSameContent(const std::vector<MacroTexts>& got, const std::vector<MacroTexts>& want) {
  // ASSERT rather than EXPECT: a count mismatch ends the function before the loop could index past
  // the end of got.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    // The trace counts from 1, matching list positions: the second macro is reported as "macro 2".
    SCOPED_TRACE("macro " + std::to_string(i + 1));
    EXPECT_EQ(got[i].name, want[i].name);
    EXPECT_EQ(got[i].description, want[i].description);
    EXPECT_EQ(got[i].onlyInstance, want[i].onlyInstance);
    EXPECT_EQ(got[i].events, want[i].events);
  }
}

// Returns the permission bits of the file at path, with setuid, setgid and sticky kept and the
// file-type bits masked off.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  // A failed stat is recorded as a test failure; st stays zeroed, so the result is then 0.
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The mode of a file made now: 0666 less the umask.
mode_t newFileMode() {
  // The umask can only be read by setting it, so it is set to 0 and the old value put back at
  // once. With mask 022 the result is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The saved file is compared byte for byte, so any change in the writer's order of types,
// properties, spacing or line breaks fails here.
TEST_F(Store, SavesTheExampleMacroFileByteForByte) {
  ScratchDir dir;
  const std::string path = dir.file("example.odb");
  tCompositeEvent* macro = mgr.adopt(new tCompositeEvent());  // "unknown", "Life of Pooh.", flag set
  macro->registerEvent(*mgr.adopt(new tEvent()));
  mgr.macroList().addAsLast(macro);
  // Position 1 is selected so that the save's closing getEvents has a macro to make active.
  macros.selected = 1;
  mgr.setDbFile(path.c_str());

  EXPECT_EQ(mgr.save_ODB(), 0);

  // The macro's Event_Collection lists the instance number 4 inside braces, the same number the
  // event's own record carries in "Instance 4".
  const std::string expected =
      "Odb_Version_0.1_Database_file DavErudaz 10 5\n"
      "Type Usertypes Props /Props Index /Index\n"
      "Type Event Subtype_of Usertypes Props Description 3 Data 3 Name 3 Type 3 /Props Index /Index\n"
      "Type CompositeEvent Subtype_of Event Props OnlyInstance 0 Event_Collection 5 /Props Index Name /Index\n"
      "/Database Objects Type Event Instance 4 /Instance\n"
      "Type CompositeEvent Instance 3 /Instance\n"
      "/Objects Objects Type Event Instance 4 Description 3 \n"
      "No description\n"
      "Data 3 \n"
      "No data.\n"
      "Name 3 \n"
      "New Event.\n"
      "Type 3 \n"
      "tEvent\n"
      "/Instance\n"
      "Type CompositeEvent Instance 3 OnlyInstance 0 1 Event_Collection 5 4 { 4 }\n"
      "Description 3 \n"
      "Life of Pooh.\n"
      "Data 3 \n"
      "\n"
      "Name 3 \n"
      "unknown\n"
      "Type 3 \n"
      "\n"
      "/Instance\n"
      "/Objects ";
  EXPECT_EQ(readFile(path), expected);
  // No file existed before, so the saved file must get the mode of a freshly made file rather than
  // a fixed mode.
  EXPECT_EQ(modeOf(path), newFileMode());
  // The directory must hold only the macro file, so any temporary file used for the save is gone
  // once it returns.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"example.odb"}) << "no temporary file is left";
  EXPECT_TRUE(report.failures.empty());
  // The save's final getEvents makes the selected macro active and lists its single event.
  EXPECT_EQ(mgr.activeCompositeEvent(), macro) << "the save ends with getEvents";
  EXPECT_EQ(mgr.eventList().numberOfElements(), 1u);
}

TEST_F(Store, SaveAndLoadGiveBackEveryMacroAndEventInOrder) {
  std::vector<MacroTexts> twelve;
  // i % 3 gives 1, 2, 0, 1, 2, 0, ..., so the twelve macros mix zero, one and two events.
  for (int i = 1; i <= 12; ++i) twelve.push_back(sample("M" + std::to_string(i), i % 3));
  const std::string longName(300, 'n');
  struct Case {
    const char* what;
    std::vector<MacroTexts> macros;
  };
  // Each case stresses one part of the format: empty lists, both flag values, type names, blank
  // and padded texts, embedded line breaks, long texts and order.
  const Case cases[] = {
      {"no macros", {}},
      {"a macro without events", {sample("solo", 0)}},
      {"flags 0 and 1", {sample("cleared", 1, false), sample("set", 1, true)}},
      {"type names",
       {{"kinds",
         "all kinds",
         true,
         {{"r", "script.cmd a b", "tRexx", "x"},
          {"i", "prog.exe", "tIndependExe", "x"},
          {"s", "prog.exe /w", "tSequenceExe", "x"},
          {"e", "No data.", "tEvent", "x"},
          {"none", "d", "", "x"}}}}},
      {"empty and padded texts", {{"", "", false, {{"", "", "", ""}, {"  padded ", " d ", " t", "desc  "}}}}},
      {"line breaks",
       {{"multi", "line 1\nline 2\n", true, {{"ev", "a\nb", "tRexx", "first\r\nsecond\n\nthird"}}},
        {"after", "plain", true, {}}}},
      {"a 300-character name", {{longName, std::string(1000, 'd'), true, {{longName, "d", "t", longName}}}}},
      {"five events in order", {sample("five", 5)}},
      {"twelve macros in order", twelve},
  };
  // Saving and loading go through two separate Sessions, so nothing loaded can come from objects
  // still held in memory.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string path = dir.file("macros.odb");
    Session saving;
    std::vector<tCompositeEvent*> saved;
    for (const MacroTexts& m : c.macros) saved.push_back(saving.appendMacro(m));
    // With no macros nothing can be selected; otherwise position 1 is selected for the closing
    // getEvents.
    saving.macros.selected = c.macros.empty() ? 0 : 1;
    saving.mgr.setDbFile(path.c_str());
    // The save is expected to end without a platform exception exactly when there are macros; with
    // an empty list it throws, and asConnection drops it and returns false.
    EXPECT_EQ(Session::asConnection([&] { saving.mgr.save_ODB(); }), !c.macros.empty());

    Session loading;
    // Position 1 is selected even for the empty file, so that load is expected to throw as well.
    loading.macros.selected = 1;
    loading.mgr.setDbFile(path.c_str());
    EXPECT_EQ(Session::asConnection([&] { loading.mgr.load_ODB(); }), !c.macros.empty());

    expectSameContent(contentOf(loading.mgr), c.macros);
    for (unsigned long p = 1; p <= loading.mgr.macroList().numberOfElements(); ++p) {
      tCompositeEvent* m = loading.macroAt(p);
      // saved holds the saving Session's macros in the same order, so position p maps to saved[p -
      // 1].
      EXPECT_NE(m, saved[p - 1]) << "a load makes new objects";
      // Whatever type name an event had when saved, it is rebuilt as a plain tEvent; the name
      // survives only as the type text compared above.
      for (tEvent* e : m->events()) EXPECT_EQ(typeid(*e), typeid(tEvent)) << "events come back as plain events";
    }
    EXPECT_TRUE(saving.report.failures.empty());
    EXPECT_TRUE(loading.report.failures.empty());

    // Saving what was loaded writes the very same file.
    const std::string again = dir.file("again.odb");
    // Saving the loaded list to a second file must give identical bytes, so the written form
    // depends only on the list's content, not on how the objects were made.
    loading.mgr.setDbFile(again.c_str());
    Session::asConnection([&] { loading.mgr.save_ODB(); });
    EXPECT_EQ(readFile(again), readFile(path));
  }
}

TEST_F(Store, LoadReplacesTheListsAndClearsTheMacroInWork) {
  ScratchDir dir;
  const std::string path = dir.file("m.odb");
  appendMacro(sample("A", 2));
  appendMacro(sample("B", 1));
  macros.selected = 1;
  mgr.setDbFile(path.c_str());
  // Unguarded: this save has a selection, so an exception here would fail the test.
  mgr.save_ODB();

  // Nothing selected after the load: the lists hold the file's macros, the
  // macro in work is cleared and the event list stays empty.
  tCompositeEvent* before = appendMacro(sample("C", 0));
  mgr.setActiveCompositeEvent(before);
  macros.selected = 0;
  // Earlier notifications are cleared so that only those sent during the load are checked below.
  recorder.ids.clear();
  const int macroRefreshes = macros.refreshes;
  // With no selection the load still replaces the lists first, then throws when no macro can be
  // selected; the checks below run after the throw.
  EXPECT_THROW(mgr.load_ODB(), IPositionInvalidException);
  EXPECT_EQ(mgr.activeCompositeEvent(), nullptr);
  EXPECT_EQ(mgr.macroList().numberOfElements(), 2u);
  EXPECT_EQ(mgr.eventList().numberOfElements(), 0u);
  EXPECT_GT(macros.refreshes, macroRefreshes);
  // The load sends no notification from the manager itself, though the macro container is redrawn.
  EXPECT_TRUE(recorder.ids.empty());

  // Selecting position 2 makes the closing getEvents pick B, the second macro in the file, and
  // list its one event.
  macros.selected = 2;
  mgr.load_ODB();
  EXPECT_EQ(mgr.activeCompositeEvent(), macroAt(2));
  EXPECT_EQ(mgr.activeCompositeEvent()->getName(), "B");
  EXPECT_EQ(mgr.eventList().numberOfElements(), 1u);
}

// The event list is emptied and its container redrawn before the file's
// macros are listed, whatever the load's closing getEvents does later.
TEST_F(Store, LoadRedrawsTheEventsContainerBeforeListingMacros) {
  ScratchDir dir;
  const std::string path = dir.file("m.odb");
  appendMacro(sample("A", 2));
  macros.selected = 1;
  mgr.setDbFile(path.c_str());
  mgr.save_ODB();
  ASSERT_EQ(mgr.eventList().numberOfElements(), 2u);

  // Records the events container's refresh count and the event list size at the first "added"
  // notice from the macro list, that is, when the first loaded macro is listed.
  struct AtFirstMacro : IObserver {
    Session* s = nullptr;
    int eventRefreshes = -1;
    // 99 and -1 are start values the load cannot leave in place, so the checks below show the
    // observer really ran.
    unsigned long eventsShown = 99;
    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
      if (event.hasNotificationId(IVSequenceBase::addedId) && eventRefreshes < 0) {
        eventRefreshes = s->events.refreshes;
        eventsShown = s->mgr.eventList().numberOfElements();
      }
      return *this;
    }
  } seen;
  seen.s = this;
  // The macro list sends notices only once enabled, which the observer needs.
  mgr.macroList().enableNotification();
  seen.handleNotificationsFor(mgr.macroList());
  const int before = events.refreshes;

  mgr.load_ODB();

  // At that moment the two events listed before the load are already gone and the container has
  // been redrawn.
  EXPECT_EQ(seen.eventsShown, 0u);
  EXPECT_GT(seen.eventRefreshes, before);
  seen.stopHandlingNotificationsFor(mgr.macroList());
}

TEST_F(Store, LoadFailuresLeaveListsEmptyOrPartialAndAreReported) {
  ScratchDir dir;
  // A complete file of three macros to cut short.
  const std::string whole = dir.file("whole.odb");
  {
    // A complete three-macro file, saved in a Session of its own, supplies the text that some
    // cases cut short.
    Session s;
    for (const char* name : {"M1", "M2", "M3"}) s.appendMacro(sample(name, 2));
    s.macros.selected = 1;
    s.mgr.setDbFile(whole.c_str());
    s.mgr.save_ODB();
  }
  const std::string content = readFile(whole);
  std::filesystem::create_directory(dir.file("folder"));
  // A regular file named plain makes "plain/x" a path whose parent is no directory.
  writeFile(dir.file("plain"), "a regular file");

  struct Case {
    const char* what;
    std::string name;
    const char* content;  // null: leave the path as it is
    // 0 writes content as given; any other value writes only the first truncateAt bytes of the
    // three-macro file.
    std::size_t truncateAt;
    bool reported;
  };
  const Case cases[] = {
      {"no file yet", "new.odb", nullptr, 0, false},
      {"not a database file", "text.odb", "hello, world\n", 0, true},
      {"an empty file", "empty.odb", "", 0, true},
      {"a directory", "folder", nullptr, 0, true},
      {"a path through a regular file", "plain/x", nullptr, 0, true},
      {"a file cut after its types", "types.odb", "", content.find("/Database"), true},
      {"a file cut in the middle", "half.odb", "", content.size() / 2, true},
      {"a file cut before its end", "end.odb", "", content.size() - 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file(c.name);
    // When content is null the path is left as it is: absent, a directory or through a regular
    // file.
    if (c.content) writeFile(path, c.truncateAt ? content.substr(0, c.truncateAt) : std::string(c.content));
    Session s;
    // A macro named old is listed and active before each load, so the checks can see that the load
    // replaced it.
    s.appendMacro(sample("old", 1));
    s.macros.selected = 1;
    s.mgr.getEvents();
    s.mgr.setDbFile(path.c_str());

    Session::asConnection([&] { s.mgr.load_ODB(); });

    // A cut file can yield at most the three macros of the whole file, and none of them may be
    // old.
    EXPECT_LE(s.mgr.macroList().numberOfElements(), 3u);
    for (unsigned long p = 1; p <= s.mgr.macroList().numberOfElements(); ++p)
      EXPECT_NE(s.macroAt(p)->getName(), "old");
    // The path stays set even when the load fails, so a later save goes to the same file.
    EXPECT_STREQ(s.mgr.dbFile(), path.c_str());
    if (c.reported) {
      ASSERT_EQ(s.report.failures.size(), 1u);
      EXPECT_EQ(s.report.failures[0].path, path);
      EXPECT_FALSE(s.report.failures[0].reason.empty());
    } else {
      EXPECT_TRUE(s.report.failures.empty());
      // A missing file is no failure: the list is simply emptied and nothing is created.
      EXPECT_EQ(s.mgr.macroList().numberOfElements(), 0u);
      EXPECT_FALSE(std::filesystem::exists(path)) << "a load creates nothing";
    }
  }
}

// Files of other shapes than the macro store writes (properties missing or
// of another kind) are damaged macro files: reported, and what could be read
// is shown.
TEST_F(Store, FilesOfOtherShapesAreReportedAndShownAsFarAsTheyGo) {
  ScratchDir dir;
  struct Case {
    const char* what;
    // Fills a database with types and values other than those the store writes, for example a
    // property stored as a number where text is expected.
    std::function<void(database&)> build;
    std::vector<MacroTexts> want;
  };
  // Values of the wrong kind come back as empty texts and a set flag, as each case's expected
  // macro shows.
  const Case cases[] = {
      {"macro properties missing or of another kind",
       [](database& db) {
         db.create_type("Event");
         db.add_property("Event", "Description", ODB_LONG);
         db.create_type("CompositeEvent", "Event");
         db.add_property("CompositeEvent", "Event_Collection", ODB_LONG);
         db.add_property("CompositeEvent", "OnlyInstance", ODB_STRING);
         object* m = db.create_instance("CompositeEvent");
         db.setproperty_value(m, "Description", static_cast<odb_long>(7));
         db.setproperty_value(m, "Event_Collection", static_cast<odb_long>(3));
         db.setproperty_value(m, "OnlyInstance", "0");
       },
       {{"", "", true, {}}}},
      {"event properties missing or of another kind",
       [](database& db) {
         db.create_type("Event");
         db.add_property("Event", "Name", ODB_STRING);
         db.add_property("Event", "Data", ODB_LONG);
         db.create_type("CompositeEvent", "Event");
         db.add_property("CompositeEvent", "Event_Collection", ODB_SET);
         object* m = db.create_instance("CompositeEvent");
         db.setproperty_value(m, "Name", "macro");
         collection* set = db.create_collection(ODB_OBJECT);
         for (const char* name : {"e1", "e2"}) {
           object* e = db.create_instance("Event");
           db.setproperty_value(e, "Name", name);
           db.collection_insert(set, e);
         }
         db.setproperty_value(m, "Event_Collection", set);
       },
       {{"macro", "", true, {{"e1", "", "", ""}, {"e2", "", "", ""}}}}},
      {"a set of strings in place of the events",
       [](database& db) {
         db.create_type("Event");
         db.create_type("CompositeEvent", "Event");
         db.add_property("CompositeEvent", "Event_Collection", ODB_SET);
         db.add_property("CompositeEvent", "OnlyInstance", ODB_LONG);
         object* m = db.create_instance("CompositeEvent");
         collection* set = db.create_collection(ODB_STRING);
         db.collection_insert(set, db.getstring("not an event"));
         db.setproperty_value(m, "Event_Collection", set);
         db.setproperty_value(m, "OnlyInstance", static_cast<odb_long>(7));
       },
       {{"", "", true, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("odd.odb");
    {
      // The database carries the same name that the store's own files carry in their header line.
      database db("DavErudaz");
      c.build(db);
      // save_database reports success by returning 1.
      ASSERT_EQ(db.save_database(path.c_str()), 1);
    }
    Session s;
    s.macros.selected = 1;
    s.mgr.setDbFile(path.c_str());
    s.mgr.load_ODB();
    expectSameContent(contentOf(s.mgr), c.want);
    ASSERT_EQ(s.report.failures.size(), 1u);
    // Each odd file yields exactly one report, and its reason contains the word damaged.
    EXPECT_NE(s.report.failures[0].reason.find("damaged"), std::string::npos);
  }
}

// A file that loads only in part is reported as damaged: what was read is
// shown, and the first save after it keeps the damaged file beside the new
// one, so that nothing of it is lost.
TEST_F(Store, DamagedFilesAreReportedAndKeptByTheNextSave) {
  ScratchDir dir;
  const std::string good = dir.file("good.odb");
  {
    Session s;
    s.appendMacro(sample("M", 2));
    s.macros.selected = 1;
    s.mgr.setDbFile(good.c_str());
    s.mgr.save_ODB();
  }
  const std::string content = readFile(good);
  // The good file is only a source of text; each case writes into its own directory, and dir is
  // used again below for the symbolic link.
  std::filesystem::remove(good);
  // Replaces the first occurrence of what at or after from; text that is not found is a failure,
  // and the content is then returned unchanged.
  auto replaced = [&](const std::string& what, const std::string& by, std::size_t from = 0) {
    std::string text = content;
    const std::size_t at = text.find(what, from);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), by);
  };
  // Offset of the boundary between the object counts and the object values; searching from here
  // finds the second "CompositeEvent Instance", the one that opens the macro's values.
  const std::size_t values = content.find("/Objects Objects");
  // A macro whose values were never read comes back with empty texts and the flag cleared.
  const MacroTexts blank{"", "", false, {}};
  struct Case {
    const char* what;
    std::string text;
    std::vector<MacroTexts> shown;
  };
  const Case cases[] = {
      {"a good file", content, {sample("M", 2)}},
      {"\"/Database Objects\" with a letter changed", replaced("/Database Objects", "/Database Objectz"), {}},
      {"cut after \"/Database\"", content.substr(0, content.find("/Database") + 9), {}},
      {"cut after the first \"/Objects\"", content.substr(0, values + 8), {blank}},
      {"\"Instance\" misspelt in the second object section",
       replaced("CompositeEvent Instance", "CompositeEvent Instanse", values),
       {blank}},
      {"\"Event_Collection\" misspelt in the schema",
       replaced("Event_Collection 5 /Props", "Event_Collectiom 5 /Props"),
       {{"M", "about M", true, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every changed text counts as damaged; only the untouched file must load without a report.
    const bool damaged = c.text != content;
    ScratchDir here;
    const std::string path = here.file("m.odb");
    writeFile(path, c.text);
    Session s;
    // With nothing to show no macro is selected, and a load that then ends in a platform exception
    // is dropped by asConnection.
    s.macros.selected = c.shown.empty() ? 0 : 1;
    s.mgr.setDbFile(path.c_str());
    Session::asConnection([&] { s.mgr.load_ODB(); });
    expectSameContent(contentOf(s.mgr), c.shown);
    ASSERT_EQ(s.report.failures.size(), damaged ? 1u : 0u);
    if (damaged) {
      EXPECT_EQ(s.report.failures[0].path, path);
      EXPECT_NE(s.report.failures[0].reason.find("damaged"), std::string::npos);
    }

    Session::asConnection([&] { s.mgr.save_ODB(); });
    // Keeping the damaged file adds a notice, not a failure: the failure count stays as the load
    // left it.
    EXPECT_EQ(s.report.failures.size(), damaged ? 1u : 0u) << "the save itself succeeds";
    if (damaged) {
      EXPECT_EQ(here.names(), (std::vector<std::string>{"m.odb", "m.odb.damaged"}));
      // The kept copy holds the damaged bytes exactly as they were read.
      EXPECT_EQ(readFile(path + ".damaged"), c.text);
      ASSERT_EQ(s.report.notices.size(), 1u);
      EXPECT_NE(s.report.notices[0].reason.find(path + ".damaged"), std::string::npos);
    } else {
      EXPECT_EQ(here.names(), std::vector<std::string>{"m.odb"});
      EXPECT_TRUE(s.report.notices.empty());
    }
    // The new file is whole, and a second save keeps nothing more.
    Session again;
    again.macros.selected = c.shown.empty() ? 0 : 1;
    again.mgr.setDbFile(path.c_str());
    Session::asConnection([&] { again.mgr.load_ODB(); });
    EXPECT_TRUE(again.report.failures.empty());
    expectSameContent(contentOf(again.mgr), c.shown);
    // Saving a second time keeps nothing more: the damaged file is kept only by the first save
    // after the damaged load.
    Session::asConnection([&] { s.mgr.save_ODB(); });
    EXPECT_EQ(s.report.notices.size(), damaged ? 1u : 0u);
    EXPECT_EQ(here.names().size(), damaged ? 2u : 1u);
  }

  // Through a symbolic link the file it names is kept beside it, under a
  // name not yet taken.
  std::filesystem::create_directory(dir.file("real"));
  // cases[2] is the file cut after "/Database", which loads as damaged.
  writeFile(dir.file("real/m.odb"), cases[2].text);
  // The usual kept name is already taken, so the save must choose another rather than overwrite
  // it.
  writeFile(dir.file("real/m.odb.damaged"), "kept before");
  // A relative target is resolved against the link's directory, so the kept copy belongs in real,
  // not beside the link.
  std::filesystem::create_symlink("real/m.odb", dir.file("link.odb"));
  mgr.setDbFile(dir.file("link.odb").c_str());
  Session::asConnection([&] { mgr.load_ODB(); });
  Session::asConnection([&] { mgr.save_ODB(); });
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.odb")));
  EXPECT_EQ(readFile(dir.file("real/m.odb.damaged")), "kept before");
  // The first free name after m.odb.damaged is m.odb.damaged-2.
  EXPECT_EQ(readFile(dir.file("real/m.odb.damaged-2")), cases[2].text);
  ASSERT_EQ(report.notices.size(), 1u);
  EXPECT_NE(report.notices[0].reason.find("real/m.odb.damaged-2"), std::string::npos);
}

// Damage that breaks no rule of the format: events that two macros' sets
// name or that none names, values given twice or to nothing. Each is
// reported, what was read is shown, and the next save keeps the file.
TEST_F(Store, DamageWithinTheFormatIsReportedAndKept) {
  ScratchDir dir;
  const std::string good = dir.file("good.odb");
  {
    Session s;
    s.appendMacro(sample("M", 2));
    s.appendMacro(sample("N", 2));
    s.macros.selected = 1;
    s.mgr.setDbFile(good.c_str());
    s.mgr.save_ODB();
  }
  const std::string content = readFile(good);
  auto replaced = [&](const std::string& what, const std::string& by) {
    std::string text = content;
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), by);
  };
  // These texts are exactly what Session::sample gives M and N's events.
  const EventTexts m1{"M.1", "prog M.1", "tEvent", "does M.1"}, m2{"M.2", "prog M.2", "tEvent", "does M.2"},
      n1{"N.1", "prog N.1", "tEvent", "does N.1"}, n2{"N.2", "prog N.2", "tEvent", "does N.2"};
  auto macro = [](const char* name, std::vector<EventTexts> events) {
    return MacroTexts{name, std::string("about ") + name, true, std::move(events)};
  };
  // Each case rewrites N's set, so the good file must hold it in this form for the replacements to
  // hit it.
  ASSERT_NE(content.find("Event_Collection 5 4 { 7 8 }"), std::string::npos) << "N's set, as the cases expect it";
  struct Case {
    const char* what;
    std::string text;
    std::vector<MacroTexts> shown;
    const char* reason;
  };
  // In the set cases, 4 names one of M's events and 7 and 8 name N's. A name given twice keeps the
  // later value, and a stray line inside a record sets that record's value.
  const Case cases[] = {
      {"the good file", content, {macro("M", {m1, m2}), macro("N", {n1, n2})}, nullptr},
      {"a set names another macro's event",
       replaced("{ 7 8 }", "{ 4 8 }"),
       {macro("M", {m1, m2}), macro("N", {m1, n2})},
       "two macros"},
      {"a set names its own event twice",
       replaced("{ 7 8 }", "{ 7 8 7 }"),
       {macro("M", {m1, m2}), macro("N", {n1, n1, n2})},
       "two macros"},
      {"a set names one event fewer",
       replaced("{ 7 8 }", "{ 7 }"),
       {macro("M", {m1, m2}), macro("N", {n1})},
       "no macro"},
      {"a record gives a name twice",
       replaced("Name 3 \nN.2\n", "Name 3 \nN.2\nName 3 \nrenamed\n"),
       {macro("M", {m1, m2}), macro("N", {n1, {"renamed", "prog N.2", "tEvent", "does N.2"}})},
       "given twice"},
      {"a line of another record inside a record",
       replaced("tEvent\n/Instance\nInstance 8", "tEvent\nInstance 12 Description 3 \nstray\n/Instance\nInstance 8"),
       {macro("M", {m1, m2}), macro("N", {{"N.1", "prog N.1", "tEvent", "stray"}, n2})},
       "given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir here;
    const std::string path = here.file("m.odb");
    writeFile(path, c.text);
    Session s;
    s.macros.selected = 1;
    s.mgr.setDbFile(path.c_str());
    Session::asConnection([&] { s.mgr.load_ODB(); });
    expectSameContent(contentOf(s.mgr), c.shown);
    // The good file gives no report; each damaged one gives exactly one, naming both the damage
    // and its kind.
    ASSERT_EQ(s.report.failures.size(), c.reason ? 1u : 0u);
    if (c.reason) {
      EXPECT_NE(s.report.failures[0].reason.find("damaged"), std::string::npos);
      EXPECT_NE(s.report.failures[0].reason.find(c.reason), std::string::npos) << s.report.failures[0].reason;
    }
    Session::asConnection([&] { s.mgr.save_ODB(); });
    // Every damaged case is kept beside the new file by the next save, the good file is not.
    EXPECT_EQ(here.names().size(), c.reason ? 2u : 1u);
    if (c.reason) {
      EXPECT_EQ(readFile(path + ".damaged"), c.text);
    }
  }
}

// The store writes every event as an object of its own in one macro's set,
// also an event object that two macros share in memory or that one macro
// holds twice: such a library saves and loads back without a report.
TEST_F(Store, EventsSharedInMemoryAreSavedOncePerPlace) {
  ScratchDir dir;
  const std::string path = dir.file("shared.odb");
  {
    Session s;
    // One event object is placed three times: once in A, twice in B.
    tEvent* shared = s.newEvent("shared");
    tCompositeEvent* a = s.appendMacro(sample("A", 1));
    tCompositeEvent* b = s.appendMacro(sample("B", 0));
    a->registerEvent(*shared);
    b->registerEvent(*shared);
    b->registerEvent(*shared);
    s.macros.selected = 1;
    s.mgr.setDbFile(path.c_str());
    Session::asConnection([&] { s.mgr.save_ODB(); });
    // Inside the block, an ASSERT ends the test before the load reads a file written with
    // failures.
    ASSERT_TRUE(s.report.failures.empty());
  }
  Session s;
  s.macros.selected = 1;
  s.mgr.setDbFile(path.c_str());
  Session::asConnection([&] { s.mgr.load_ODB(); });
  EXPECT_TRUE(s.report.failures.empty());
  const EventTexts shared{"shared", "d shared", "tEvent", "about shared"};
  expectSameContent(contentOf(s.mgr), {{"A", "about A", true, {{"A.1", "prog A.1", "tEvent", "does A.1"}, shared}},
                                       {"B", "about B", true, {shared, shared}}});
  // B's two equal events come back as two distinct objects.
  EXPECT_NE(s.macroAt(2)->events()[0], s.macroAt(2)->events()[1]) << "two event objects";
}

// A FIFO is no macro file: the load neither waits for a writer nor reads.
TEST_F(Store, LoadingAFifoIsRefusedAtOnce) {
  ScratchDir dir;
  const std::string path = dir.file("fifo.odb");
  // A FIFO whose open for reading would block until a writer came; the test only returns if the
  // load refuses it at once.
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  mgr.setDbFile(path.c_str());
  EXPECT_FALSE(Session::asConnection([&] { mgr.load_ODB(); }));  // nothing selected
  // The refusal is reported once, with the FIFO's path, and the macro list stays empty.
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].path, path);
  EXPECT_EQ(mgr.macroList().numberOfElements(), 0u);
}

TEST_F(Store, SaveWithoutAPathChangesNothing) {
  appendMacro(sample("M", 1));
  macros.selected = 1;
  // A stale event in the event list shows whether the save ran its closing getEvents: it must
  // still be there.
  tEvent* stale = newEvent("stale");
  mgr.eventList().addAsLast(stale);

  EXPECT_EQ(mgr.save_ODB(), 0);

  EXPECT_EQ(eventListElements(), std::vector<tEvent*>{stale}) << "no closing getEvents";
  EXPECT_EQ(mgr.activeCompositeEvent(), nullptr);
  // No path was set, so dbFile is null and the save returns 0 without writing or reporting.
  EXPECT_EQ(mgr.dbFile(), nullptr);
  EXPECT_TRUE(report.failures.empty());
}

// A save that cannot be completed keeps the old file as it was, leaves no
// temporary file behind and is reported.
class FailedSave : public Store {
protected:
  // One selected macro of three events, so each save has something to write and a macro to select.
  void SetUp() override {
    appendMacro(sample("M", 3));
    macros.selected = 1;
  }
  // Exactly one failure, for the path that was set, with a reason that is not empty.
  void expectReported(const std::string& path) {
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].path, path);
    EXPECT_FALSE(report.failures[0].reason.empty());
  }
  ScratchDir dir;
};

TEST_F(FailedSave, IntoAMissingDirectory) {
  const std::string path = dir.file("missing/m.odb");
  mgr.setDbFile(path.c_str());
  // Even a failed save returns 0, since the closing getEvents still runs.
  EXPECT_EQ(mgr.save_ODB(), 0) << "the closing getEvents still runs";
  expectReported(path);
  // The missing directory is not created and no temporary file is left.
  EXPECT_TRUE(dir.names().empty());
}

TEST_F(FailedSave, OverADirectory) {
  const std::string path = dir.file("folder");
  std::filesystem::create_directory(path);
  // A file inside the directory must survive the failed save.
  writeFile(dir.file("folder/inside"), "x");
  mgr.setDbFile(path.c_str());
  mgr.save_ODB();
  expectReported(path);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"folder"});
  EXPECT_EQ(readFile(dir.file("folder/inside")), "x");
}

TEST_F(FailedSave, IntoAReadOnlyDirectory) {
  const std::string path = dir.file("m.odb");
  writeFile(path, "the old macro file");
  // Only read and search stay for the owner; ScratchDir restores full owner rights before removing
  // the directory.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Where access still grants writing, for example to a privileged user, the test cannot fail a
  // save and is skipped.
  if (::access(dir.path().c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write into any directory";
  mgr.setDbFile(path.c_str());
  mgr.save_ODB();
  expectReported(path);
  EXPECT_EQ(readFile(path), "the old macro file");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"m.odb"});
}

TEST_F(FailedSave, WhenTheWriteRunsOutOfRoom) {
  // The file-size limit makes every write past 64 bytes fail, also for root.
  const std::string path = dir.file("m.odb");
  writeFile(path, "the old macro file");
  // The old limit is saved so it can be restored right after the save.
  rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 64;
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
  auto previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  mgr.setDbFile(path.c_str());
  mgr.save_ODB();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previous);

  // Limit and handler were restored before this first assertion, so a failing ASSERT cannot leave
  // them in force for later tests.
  expectReported(path);
  // The reason contains the system's text for EFBIG, so the user sees why the save failed.
  EXPECT_NE(report.failures[0].reason.find(std::strerror(EFBIG)), std::string::npos) << "the cause is told";
  EXPECT_EQ(readFile(path), "the old macro file");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"m.odb"});
}

// Nothing but a writable regular file (or a link to one) is replaced: a
// FIFO, a socket, a device node or a read-only file stays as it is.
TEST_F(FailedSave, OverWhatIsNoWritableRegularFile) {
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.file("socket");
  // Checked before strcpy, so the path and its terminator fit in sun_path.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  // Binding creates the socket's entry in the directory.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  writeFile(dir.file("readonly.odb"), "the old macro file");
  ASSERT_EQ(::chmod(dir.file("readonly.odb").c_str(), 0444), 0);
  // A relative link to the FIFO: following the link must not turn a FIFO into a writable target.
  std::filesystem::create_symlink("fifo", dir.file("link-to-fifo"));
  std::vector<std::string> paths{"fifo", "socket", "readonly.odb", "link-to-fifo"};
  // A device node of its own (a copy of the null device), where this user
  // may make one.
  if (::mknod(dir.file("device").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) paths.push_back("device");
  const std::vector<std::string> before = dir.names();

  for (const std::string& name : paths) {
    SCOPED_TRACE(name);
    report.failures.clear();
    const std::string path = dir.file(name);
    // The file type is recorded before the save and must be the same afterwards: nothing was
    // replaced by a regular file.
    const auto type = std::filesystem::status(path).type();
    mgr.setDbFile(path.c_str());
    mgr.save_ODB();
    expectReported(path);
    EXPECT_EQ(std::filesystem::status(path).type(), type);
  }
  ::close(sock);
  EXPECT_EQ(readFile(dir.file("readonly.odb")), "the old macro file");
  // No entry was added or removed, so no temporary file is left behind by any of the refused
  // saves.
  EXPECT_EQ(dir.names(), before);
}

TEST_F(Store, ASaveKeepsThePermissionBitsOfTheFileItReplaces) {
  appendMacro(sample("M", 1));
  macros.selected = 1;
  // Each mode differs from the one a freshly made file gets, so keeping it shows the save copied
  // it.
  for (mode_t bits : {0644, 0640, 0600}) {
    ScratchDir dir;
    const std::string path = dir.file("m.odb");
    writeFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), bits), 0);
    mgr.setDbFile(path.c_str());
    mgr.save_ODB();
    EXPECT_TRUE(report.failures.empty());
    // rfind from position 0 is a starts-with check: the new file opens with the store's header
    // line.
    EXPECT_EQ(readFile(path).rfind("Odb_Version_0.1_Database_file DavErudaz 10 ", 0), 0u);
    EXPECT_EQ(modeOf(path), bits);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"m.odb"});
  }
}

// A bare file name is saved in the working directory, its temporary file
// beside it.
TEST_F(Store, ASaveToABareFileNameStaysInTheWorkingDirectory) {
  ScratchDir dir;
  // The working directory is process-wide, so it is restored right after the load, before any
  // assertion could end the test early.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  appendMacro(sample("M", 2));
  macros.selected = 1;
  mgr.setDbFile("bare.odb");
  mgr.save_ODB();
  Session loaded;
  loaded.macros.selected = 1;
  loaded.mgr.setDbFile("bare.odb");
  loaded.mgr.load_ODB();
  std::filesystem::current_path(before);

  EXPECT_TRUE(report.failures.empty());
  // Only bare.odb remains, so the temporary file was made in the working directory and then
  // removed or renamed.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bare.odb"});
  ASSERT_EQ(loaded.mgr.macroList().numberOfElements(), 1u);
  EXPECT_EQ(textsOf(*loaded.macroAt(1)), textsOf(*macroAt(1)));
}

// The temporary file of a save is made beside the macro file, never in the
// directory for temporary files: a rename across file systems would fail.
TEST_F(Store, ASaveMakesItsTemporaryFileBesideTheMacroFile) {
  ScratchDir dir, temporaries;
  const std::string path = dir.file("m.odb");
  appendMacro(sample("M", 2));
  macros.selected = 1;
  mgr.setDbFile(path.c_str());

  // Non-blocking, so the read loop below ends once all queued events are read instead of waiting.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Any file created in the temporaries directory, or moved out of it, shows that a save used it.
  const int temporariesWatch = ::inotify_add_watch(watch, temporaries.path().c_str(), IN_CREATE | IN_MOVED_FROM);
  ASSERT_GE(temporariesWatch, 0);
  // In the macro file's directory only creations are watched: m.odb does not exist yet, so writing
  // it in place would show up as a creation named m.odb.
  ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
  const char* old = std::getenv("TMPDIR");
  const std::string oldTmpdir = old ? old : "";
  ::setenv("TMPDIR", temporaries.path().c_str(), 1);
  mgr.save_ODB();
  if (old)
    ::setenv("TMPDIR", oldTmpdir.c_str(), 1);
  else
    ::unsetenv("TMPDIR");

  // The names created in each watched directory.
  std::vector<std::string> inTemporaries, beside;
  // Aligned so the records read into it can be viewed as inotify_event.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      // Each record is a fixed header followed by len bytes of name, which may be 0.
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      (event->wd == temporariesWatch ? inTemporaries : beside).push_back(event->len ? event->name : "");
      p += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);

  EXPECT_TRUE(report.failures.empty());
  EXPECT_TRUE(inTemporaries.empty());
  // Exactly one creation beside the file, not named m.odb: a temporary file that was then renamed
  // onto m.odb.
  ASSERT_EQ(beside.size(), 1u);
  EXPECT_NE(beside[0], "m.odb");
  EXPECT_TRUE(temporaries.names().empty());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"m.odb"});
}

// A macro file reached through a symbolic link is saved into the file the
// link names; the link stays, and a load through it reads what was saved.
TEST_F(Store, ASaveThroughASymbolicLinkReplacesTheLinkedFile) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("real"));
  const std::string target = dir.file("real/m.odb");
  const std::string link = dir.file("link.odb");
  writeFile(target, "the old macro file");
  // A mode other than a new file's, to show that the linked file's mode is kept.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  std::filesystem::create_symlink("real/m.odb", link);
  appendMacro(sample("M", 2));
  macros.selected = 1;
  mgr.setDbFile(link.c_str());

  mgr.save_ODB();

  EXPECT_TRUE(report.failures.empty());
  ASSERT_TRUE(std::filesystem::is_symlink(link));
  // The link and its relative target are unchanged.
  EXPECT_EQ(std::filesystem::read_symlink(link), "real/m.odb");
  EXPECT_EQ(readFile(target).rfind("Odb_Version_0.1_Database_file DavErudaz 10 ", 0), 0u);
  EXPECT_EQ(modeOf(target), 0640u);
  // No temporary file remains next to the link or in real.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.odb", "real"}));
  std::vector<std::string> inReal;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("real")))
    inReal.push_back(e.path().filename().string());
  EXPECT_EQ(inReal, std::vector<std::string>{"m.odb"});
}

// After an event Edit, an event Del or a macro Edit the selected macro is
// rebuilt; an event added next must land in that macro and in the file.
TEST_F(Store, AnEventAddedAfterAnEditOrDelIsShownAndSaved) {
  // Each road leaves macro 2 rebuilt in its own way before an event is added.
  struct Road {
    const char* what;
    std::function<void(Session&)> run;
    const char* macroName;  // of the selected macro afterwards
    std::size_t eventsBefore;  // in that macro before the new event
  };
  const Road roads[] = {
      {"event Edit",
       [](Session& s) {
         // Event 2 is selected and made active, then a new event takes its place as the active one
         // before the edit.
         s.events.selected = 2;
         s.mgr.setActiveEvent(s.eventAt(2));
         s.mgr.setActiveEvent(s.newEvent("edited"));
         s.mgr.editMicroEvent();
       },
       "M2", 3},
      {"event Del",
       [](Session& s) {
         s.events.selected = 1;
         // The first event is taken out of the event list before delMicroEvent, leaving M2 with
         // two events.
         s.mgr.eventList().removeAtPosition(1);
         s.mgr.delMicroEvent();
       },
       "M2", 2},
      {"macro Edit",
       [](Session& s) {
         s.mgr.setActiveCompositeEvent(s.macroAt(2));
         // The active macro is replaced by a renamed one with no events; the test expects the
         // rebuilt macro 2 to keep M2's three events under the new name.
         s.mgr.setActiveCompositeEvent(s.newMacro({"renamed", "new text", true, {}}));
         s.mgr.updatetCompositeEvent();
       },
       "renamed", 3},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    ScratchDir dir;
    const std::string path = dir.file("m.odb");
    Session s;
    s.appendMacro(sample("M1", 2));
    s.appendMacro(sample("M2", 3));
    s.appendMacro(sample("M3", 1));
    s.macros.selected = 2;
    // getEvents makes macro 2 active and lists its events, as selecting it in the window would.
    s.mgr.getEvents();
    road.run(s);

    // event New, OK
    tEvent* added = s.newEvent("brand new");
    s.mgr.setActiveEvent(added);
    EXPECT_EQ(s.mgr.addMicroEvent(), 0);

    // Position 2 must still hold the selected macro, with the new event as its last one.
    tCompositeEvent* selected = s.macroAt(2);
    EXPECT_EQ(selected->getName(), road.macroName);
    ASSERT_EQ(selected->numberOfEvents(), road.eventsBefore + 1);
    EXPECT_EQ(selected->events().back(), added);
    // The new event is listed right after the events the macro held before.
    EXPECT_EQ(s.eventAt(road.eventsBefore + 1)->getName(), "brand new");

    s.mgr.setDbFile(path.c_str());
    s.mgr.save_ODB();
    Session loaded;
    loaded.macros.selected = 2;
    loaded.mgr.setDbFile(path.c_str());
    loaded.mgr.load_ODB();
    ASSERT_EQ(loaded.mgr.macroList().numberOfElements(), 3u);
    // The loaded macro 2 matches the one in memory event by event, so the added event was also
    // written to the file.
    EXPECT_EQ(textsOf(*loaded.macroAt(2)), textsOf(*selected));
    EXPECT_EQ(loaded.eventAt(road.eventsBefore + 1)->getName(), "brand new");
  }
}

}  // namespace
