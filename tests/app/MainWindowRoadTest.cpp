// The user's roads through the main window and its dialogs, driven through
// the real widgets.

#include <sys/resource.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>

#include <csignal>
#include <filesystem>

#include "MainWindowFixture.hpp"
#include "tests/window/WindowTestSupport.hpp"

namespace {

using Rows = ui::Rows;

class Roads : public MainWindowTest {
protected:
  void SetUp() override {
    path = dir.file("macros.odb");
    open({path});
  }
  std::string path;
};

TEST_F(Roads, NewMacroOkAddsItsRowAndCancelNothing) {
  struct Case {
    bool ok;
    Rows expected;
  };
  for (const Case& c : {Case{true, {{"Tools", "Daily tools"}}}, Case{false, {}}}) {
    SCOPED_TRACE(c.ok ? "OK" : "Cancel");
    open({path});
    newMacro("Tools", "Daily tools", c.ok);
    EXPECT_EQ(ui::rows(*window, id::macros), c.expected);
    EXPECT_EQ(window->macroList().numberOfElements(), c.expected.size());
    EXPECT_EQ(script.titles().back(), "DavErudaz - Macro Event");
  }
}

TEST_F(Roads, NewEventTwiceShowsTheFirstThenTheSecond) {
  newMacro("M");
  ui::pick(*window, id::macros, 0);
  newEvent({"A", "first", "a.cmd 1", 'R'});
  newEvent({"B", "second", "b.exe", 'S'});

  EXPECT_EQ(ui::rows(*window, id::events), (Rows{{"A", "a.cmd 1"}, {"B", "b.exe"}}));
  EXPECT_EQ(eventsHeldBy(1), (std::vector<std::string>{"A", "B"}));
  tCompositeEvent* macro = window->macroList().elementAtPosition(1);
  EXPECT_EQ(macro->events()[0]->getType().str(), "tRexx");
  EXPECT_EQ(macro->events()[1]->getType().str(), "tSequenceExe");
  EXPECT_EQ(macro->events()[1]->getDescription().str(), "second");
  EXPECT_EQ(script.titles().back(), "Event Properties");
}

TEST_F(Roads, EventEditReplacesTheEventAndSurvivesSaveAndLoad) {
  macroWithEvents("M", {"A", "B", "C"});
  ui::pick(*window, id::events, 1);
  DialogFields seen;
  script.then(readEventDialog(seen, false));
  ui::click(*window, id::eventEdit);
  EXPECT_EQ(seen.name, "B");
  EXPECT_EQ(seen.resource, "progB -x");

  editEvent({"B2", "changed", "other.exe arg", 'R'});
  EXPECT_EQ(ui::rows(*window, id::events), (Rows{{"A", "progA -x"}, {"B2", "other.exe arg"}, {"C", "progC -x"}}));

  saveAndLoad();
  EXPECT_EQ(ui::rows(*window, id::events), (Rows{{"A", "progA -x"}, {"B2", "other.exe arg"}, {"C", "progC -x"}}));
  EXPECT_EQ(window->macroList().elementAtPosition(1)->events()[1]->getType().str(), "tRexx");
}

// Texts longer than the fields' limit of 256, as a file written elsewhere
// may hold them, come through an Edit closed with an unchanged OK whole: in
// the window and in the file.
TEST_F(Roads, LongTextsSurviveAnEditLeftUnchanged) {
  const std::string macroName(300, 'm'), eventName(300, 'n'), data = std::string(290, 'd') + " arg1 arg2";
  const EventTexts event{eventName, data, "tRexx", "what it does"};
  ASSERT_TRUE(saveLibrary(path, {{macroName, "about it", true, {event}}}));
  open({path});
  ui::pick(*window, id::macros, 0);
  ui::pick(*window, id::events, 0);
  for (unsigned long button : {id::eventEdit, id::macroEdit, id::eventEdit}) {
    SCOPED_TRACE(button);
    editUnchanged(button);
    EXPECT_EQ(ui::rows(*window, id::macros), (Rows{{macroName, "about it"}}));
    EXPECT_EQ(ui::rows(*window, id::events), (Rows{{eventName, data}}));
  }
  ASSERT_EQ(script.shown(), 3);

  saveAndLoad();
  EXPECT_EQ(ui::rows(*window, id::macros), (Rows{{macroName, "about it"}}));
  EXPECT_EQ(textsOf(*window->macroList().elementAtPosition(1)), std::vector<EventTexts>{event});
  const std::string file = readFile(path);
  for (const std::string& text : {macroName, eventName, data})
    EXPECT_NE(file.find("\n" + text + "\n"), std::string::npos);
}

// Texts in any code, as a file written on an older system holds them: each
// shows as UTF-8 when it is, else byte for byte as Latin-1, and Edits
// closed with an unchanged OK leave the saved file byte for byte as it was.
TEST_F(Roads, TextsInAnyCodeSurviveAnEditLeftUnchanged) {
  const struct {
    const char* what;
    std::string stored, shown;  // shown: what the rows show, as UTF-8
  } cases[] = {
      {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e \xe6\x9d\xb1 \xf0\x9f\x98\x80",
       "Gr\xc3\xbc\xc3\x9f" "e \xe6\x9d\xb1 \xf0\x9f\x98\x80"},
      {"Latin-1 letters", "Morgen B\xfcro", "Morgen B\xc3\xbcro"},
      {"bytes 0x80 to 0x9F and 0xFF", "x\x80\x85\x9f\xffy", "x\xc2\x80\xc2\x85\xc2\x9f\xc3\xbfy"},
      {"UTF-8 and a stray byte", "B\xc3\xbcro \xfc", "B\xc3\x83\xc2\xbcro \xc3\xbc"},
      {"empty", "", ""},
  };
  int shown = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& t = c.stored;
    const MacroTexts macro{t, t, true, {{t, t, "tRexx", t}}};
    ASSERT_TRUE(saveLibrary(path, {macro}));
    const std::string before = readFile(path);
    open({path});
    ui::pick(*window, id::macros, 0);
    ui::pick(*window, id::events, 0);
    EXPECT_EQ(ui::rows(*window, id::macros), (Rows{{c.shown, c.shown}}));
    EXPECT_EQ(ui::rows(*window, id::events), (Rows{{c.shown, c.shown}}));
    for (unsigned long button : {id::eventEdit, id::macroEdit, id::eventEdit}) editUnchanged(button);
    ASSERT_EQ(script.shown(), shown += 3);
    ui::click(*window, id::save);
    EXPECT_EQ(readFile(path), before);
    bool kindsRight = true;
    EXPECT_EQ(libraryOf(*window, kindsRight), std::vector<MacroTexts>{macro});
    EXPECT_TRUE(boxes.shown.empty());
  }
}

// Latin-1 texts that the user changes: what was changed reads back, after
// Save and Load, as what the user saw; what was left alone keeps its bytes.
TEST_F(Roads, EditedLatinOneTextsReadBackAsTheUserSawThem) {
  const EventTexts cafe{"Caf\xe9 Terminal", "/opt/B\xfcro/bin/tool", "tIndependExe", "startet das Caf\xe9"};
  ASSERT_TRUE(saveLibrary(path, {{"Morgen B\xfcro", "Fr\xfch", true, {cafe}}}));
  open({path});
  ui::pick(*window, id::macros, 0);
  ui::pick(*window, id::events, 0);
  EXPECT_EQ(ui::rows(*window, id::macros), (Rows{{"Morgen B\xc3\xbcro", "Fr\xc3\xbch"}}));
  EXPECT_EQ(ui::rows(*window, id::events), (Rows{{"Caf\xc3\xa9 Terminal", "/opt/B\xc3\xbcro/bin/tool"}}));

  // Each dialog: " 2" typed at the end of the name, then OK.
  std::vector<std::string> seen;
  auto appendToName = [&seen](unsigned long field, unsigned long ok) {
    return [&seen, field, ok](IFrameWindow& d) {
      auto* name = ui::findAs<QLineEdit>(d, d.id() + field);
      ASSERT_NE(name, nullptr);
      seen.push_back(name->text().toStdString());
      name->setFocus();
      name->end(false);
      QTest::keyClicks(name, " 2");
      ui::click(d, d.id() + ok);
    };
  };
  script.then(appendToName(2, 9));
  ui::click(*window, id::eventEdit);
  script.then(appendToName(1, 4));
  ui::click(*window, id::macroEdit);
  ASSERT_EQ(script.shown(), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"Caf\xc3\xa9 Terminal", "Morgen B\xc3\xbcro"}));

  saveAndLoad();
  EXPECT_EQ(ui::rows(*window, id::macros), (Rows{{"Morgen B\xc3\xbcro 2", "Fr\xc3\xbch"}}));
  EXPECT_EQ(ui::rows(*window, id::events), (Rows{{"Caf\xc3\xa9 Terminal 2", "/opt/B\xc3\xbcro/bin/tool"}}));
  bool kindsRight = true;
  EXPECT_EQ(libraryOf(*window, kindsRight),
            (std::vector<MacroTexts>{{"Morgen B\xc3\xbcro 2", "Fr\xfch", true,
                                      {{"Caf\xc3\xa9 Terminal 2", "/opt/B\xfcro/bin/tool", "tIndependExe",
                                        "startet das Caf\xe9"}}}}));
  EXPECT_NE(readFile(path).find("\n/opt/B\xfcro/bin/tool\n"), std::string::npos);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Roads, EventDelRemovesTheSelectedMiddleEvent) {
  macroWithEvents("M", {"A", "B", "C"});
  ui::pick(*window, id::events, 1);
  ui::click(*window, id::eventDel);
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(eventsHeldBy(1), (std::vector<std::string>{"A", "C"}));
  saveAndLoad();
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(Roads, MacroEditRenamesTheMacroAndKeepsItsEvents) {
  macroWithEvents("M", {"A", "B"});
  DialogFields seen;
  script.then(readMacroDialog(seen, false));
  ui::click(*window, id::macroEdit);
  EXPECT_EQ(seen.name, "M");
  EXPECT_EQ(seen.description, "about M");

  editMacro("N", "renamed\nover two lines");
  EXPECT_EQ(ui::rows(*window, id::macros), (Rows{{"N", "renamed\nover two lines"}}));
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"A", "B"}));
  saveAndLoad();
  EXPECT_EQ(ui::rows(*window, id::macros), (Rows{{"N", "renamed\nover two lines"}}));
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"A", "B"}));
}

// Enter and a double click on a record open the same edit dialog as the
// Edit button beside the container, filled from the record.
TEST_F(Roads, EnterAndDoubleClickOpenTheFilledEditDialog) {
  macroWithEvents("First", {});
  macroWithEvents("Second", {"E1", "E2"});
  const int shownBefore = script.shown();
  enum How { button, enter, doubleClick };
  for (How how : {button, enter, doubleClick}) {
    SCOPED_TRACE(how);
    for (bool macros : {true, false}) {
      const unsigned long container = macros ? id::macros : id::events;
      ui::pick(*window, id::macros, 1);
      ui::pick(*window, container, 1);
      DialogFields seen;
      script.then(macros ? readMacroDialog(seen, false) : readEventDialog(seen, false));
      if (how == button) ui::click(*window, macros ? id::macroEdit : id::eventEdit);
      if (how == enter) ui::pressEnter(*window, container);
      if (how == doubleClick) ui::doubleClick(*window, container, 1);
      EXPECT_EQ(seen.id, macros ? 15062u : 15045u);
      EXPECT_EQ(seen.name, macros ? "Second" : "E2");
    }
  }
  EXPECT_EQ(script.shown() - shownBefore, 6);
}

// After each change of the macro in work, a new event still goes into the
// macro that is shown, and is saved with it.
TEST_F(Roads, NewEventAfterAChangeIsKeptThroughSaveAndLoad) {
  struct Case {
    const char* change;
    std::vector<std::string> expected;
  };
  const Case cases[] = {{"event Edit", {"A", "X", "Z"}}, {"event Del", {"A", "Z"}}, {"macro Edit", {"A", "B", "Z"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    open({dir.file(std::string(c.change) + ".odb")});
    macroWithEvents("M", {"A", "B"});
    const std::string change = c.change;
    if (change == "event Edit") {
      ui::pick(*window, id::events, 1);
      editEvent({"X", "x", "x.exe"});
    } else if (change == "event Del") {
      ui::pick(*window, id::events, 1);
      ui::click(*window, id::eventDel);
    } else {
      editMacro("M", "edited");
    }
    newEvent("Z");
    EXPECT_EQ(eventNames(), c.expected);
    saveAndLoad();
    EXPECT_EQ(eventNames(), c.expected);
  }
}

// An event Edit right after another change of the macro in work: the change
// leaves the event list's objects and its selection alone (after a Del the
// user picks again), so the dialog opens on the event shown and its OK
// lands in the window, in the macro and in the file.
TEST_F(Roads, EventEditAfterAChangeLandsInTheWindowAndTheFile) {
  struct Case {
    const char* change;
    std::string shown;     // what the second dialog opens with
    unsigned long edited;  // the position it replaces
    Rows macros;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"event Edit", "B1", 2, {{"M", "about M"}}, {"A", "X", "C"}},
      {"macro Edit", "B", 2, {{"N", "renamed"}}, {"A", "X", "C"}},
      {"event Del", "C", 2, {{"M", "about M"}}, {"A", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    open({dir.file(std::string(c.change) + ".odb")});
    macroWithEvents("M", {"A", "B", "C"});
    ui::pick(*window, id::events, 1);
    const std::string change = c.change;
    if (change == "event Edit") {
      editEvent({"B1", "first edit", "b1.exe"});
    } else if (change == "macro Edit") {
      editMacro("N", "renamed");
    } else {
      ui::click(*window, id::eventDel);
      ui::pick(*window, id::events, 1);
    }

    DialogFields seen;
    script.then([&seen](IFrameWindow& d) {
      seen.name = ui::textOf(d, d.id() + 2);
      eventDialog({"X", "second edit", "x.exe 1"})(d);
    });
    ui::click(*window, id::eventEdit);
    EXPECT_EQ(seen.name, c.shown);
    EXPECT_EQ(ui::rows(*window, id::macros), c.macros);
    EXPECT_EQ(eventNames(), c.events);
    EXPECT_EQ(eventsHeldBy(1), c.events);
    EXPECT_EQ(window->eventList().elementAtPosition(c.edited), window->activeEvent());
    EXPECT_EQ(window->eventsContainer().selectedCollectionPosition(), c.edited);

    saveAndLoad();
    EXPECT_EQ(ui::rows(*window, id::macros), c.macros);
    EXPECT_EQ(eventNames(), c.events);
    EXPECT_TRUE(boxes.shown.empty());
  }
}

// Del and Edit with nothing selected change nothing; an Edit dialog then
// opens with its defaults (or what was last active) and its OK changes
// nothing either.
TEST_F(Roads, DelAndEditWithNothingSelectedChangeNothing) {
  {
    // A file of two macros to load.
    open({path});
    macroWithEvents("M1", {"A"});
    macroWithEvents("M2", {"B", "C"});
    ui::click(*window, id::save);
  }
  enum Start { fresh, afterLoad };
  for (Start start : {fresh, afterLoad}) {
    for (unsigned long button : {id::macroDel, id::macroEdit, id::eventDel, id::eventEdit}) {
      SCOPED_TRACE(testing::Message() << (start == fresh ? "fresh" : "after a load") << ", button " << button);
      if (start == fresh) {
        open();
      } else {
        open({path});
        ui::unpick(*window, id::macros);
        chooser.ok(path);
        ui::click(*window, id::load);
      }
      const Rows macros = ui::rows(*window, id::macros);
      const Rows events = ui::rows(*window, id::events);
      DialogFields seen;
      if (button == id::macroEdit) script.then(readMacroDialog(seen));
      if (button == id::eventEdit) script.then(readEventDialog(seen));
      ui::click(*window, button);
      EXPECT_EQ(ui::rows(*window, id::macros), macros);
      EXPECT_EQ(ui::rows(*window, id::events), events);
      if (button == id::eventEdit) {
        EXPECT_EQ(seen.name, "");
      }
    }
  }
}

TEST_F(Roads, LoadOfAMissingFileShowsItsPathAndEmptyLists) {
  macroWithEvents("M", {"A"});
  ui::click(*window, id::save);
  const std::string missing = dir.file("nowhere/missing.odb");
  chooser.ok(missing);
  ui::click(*window, id::load);
  EXPECT_EQ(shownPath(), missing);
  EXPECT_TRUE(macroNames().empty());
  EXPECT_TRUE(eventNames().empty());
  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_EQ(chooser.requests.size(), 1u);
  EXPECT_EQ(chooser.requests[0].title.str(), "Load macro file");
  EXPECT_EQ(chooser.requests[0].fileName.str(), "*.odb");
  EXPECT_EQ(chooser.requests[0].okText.str(), "Load");
  EXPECT_TRUE(chooser.requests[0].newNameAccepted);
}

// Load through the real file dialog, naming a file that does not exist yet:
// the path is set and shown, both lists are empty, nothing is reported, and
// the next Save creates the file.
TEST_F(Roads, LoadCanNameANewMacroFileThatSaveCreates) {
  macroWithEvents("Old", {"A"});
  ui::click(*window, id::save);
  const std::string fresh = dir.file("fresh.odb");
  QString title, okText;
  {
    struct RealDialog {
      IVBFileDialog::Chooser scripted = IVBFileDialog::setChooser({});
      ~RealDialog() { IVBFileDialog::setChooser(std::move(scripted)); }
    } real;
    wintest::ModalAnswer<QFileDialog> answer("the Load dialog", [&](QFileDialog& box) {
      title = box.windowTitle();
      box.setDirectory(QString::fromStdString(dir.path().string()));
      auto* name = box.findChild<QLineEdit*>("fileNameEdit");
      QPushButton* ok = box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
      if (!name || !ok) return box.reject();
      okText = ok->text();
      QTest::keyClicks(name, "fresh.odb");
      if (ok->isEnabled())
        ok->click();
      else
        box.reject();
    });
    ui::click(*window, id::load);
  }
  EXPECT_EQ(title, "Load macro file");
  EXPECT_EQ(okText, "Load");
  EXPECT_EQ(shownPath(), fresh);
  ASSERT_NE(window->dbFile(), nullptr);
  EXPECT_EQ(std::string(window->dbFile()), fresh);
  EXPECT_TRUE(macroNames().empty());
  EXPECT_TRUE(eventNames().empty());
  EXPECT_FALSE(std::filesystem::exists(fresh));

  macroWithEvents("New", {"B"});
  ui::click(*window, id::save);
  EXPECT_TRUE(std::filesystem::exists(fresh));
  saveAndLoad();
  EXPECT_EQ(macroNames(), std::vector<std::string>{"New"});
  EXPECT_EQ(eventNames(), std::vector<std::string>{"B"});
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Roads, SaveWithoutAPathAsksForOneAndCancelSavesNothing) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ScratchDir where;
    const std::string chosen = where.file("chosen.odb");
    open();
    macroWithEvents("M", {"A"});
    if (ok)
      chooser.ok(chosen);
    else
      chooser.cancel();
    ui::click(*window, id::save);
    ASSERT_FALSE(chooser.requests.empty());
    EXPECT_EQ(chooser.requests.back().title.str(), "Save macro file");
    EXPECT_EQ(chooser.requests.back().fileName.str(), "*.odb");
    EXPECT_EQ(where.names(), ok ? std::vector<std::string>{"chosen.odb"} : std::vector<std::string>{});
    EXPECT_EQ(shownPath(), ok ? chosen : "");
    EXPECT_EQ(window->dbFile() != nullptr, ok);
    EXPECT_TRUE(boxes.shown.empty());
  }
  // The path stays: the next Save asks nothing.
  ui::click(*window, id::save);
}

TEST_F(Roads, AFailedSaveShowsOneMessageBoxAndKeepsTheOldFile) {
  macroWithEvents("M", {"A"});
  ui::click(*window, id::save);
  const std::string old = readFile(path);
  ASSERT_FALSE(old.empty());
  for (int i = 0; i < 20; ++i) newEvent("more" + std::to_string(i));

  // Every write past the old file's size fails, also for root.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = old.size();
  auto previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ui::click(*window, id::save);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.str().find(path), std::string::npos) << boxes.shown[0].text.str();
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"macros.odb"});
  EXPECT_EQ(eventNames().size(), 21u) << "the window's state stays";
}

TEST_F(Roads, AnUnreadableFileIsToldOnceTheWindowShows) {
  writeFile(path, "not a macro file at all");
  window.reset();
  IApplication::current().setArgs(2, std::vector<const char*>{"ruviru", path.c_str()}.data());
  window = std::make_unique<tVBMacroMgr>(id::window, IWindow::desktopWindow(), nullptr,
                                         tVBMacroMgr::defaultFramingSpec(), IFrameWindow::defaultStyle(), "DavErudaz");
  window->initializePart();
  EXPECT_TRUE(boxes.shown.empty()) << "nothing is shown before the window";
  window->show();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.str().find(path), std::string::npos);
  EXPECT_EQ(shownPath(), path);
}

// Whatever row the macros container selects after a macro Del, the event
// list shows that macro's events, and a new event goes to it alone.
TEST_F(Roads, AfterMacroDelTheEventsFollowTheSelection) {
  macroWithEvents("M1", {"A"});
  macroWithEvents("M2", {"B", "C"});
  macroWithEvents("M3", {"D"});
  for (int row : {1, 0, 0}) {
    SCOPED_TRACE(row);
    ui::pick(*window, id::macros, row);
    ui::click(*window, id::macroDel);
    const unsigned long selected = window->macrosContainer().selectedCollectionPosition();
    std::vector<std::string> expected;
    if (selected) expected = eventsHeldBy(selected);
    EXPECT_EQ(eventNames(), expected);

    std::vector<std::vector<std::string>> before;
    for (unsigned long p = 1; p <= window->macroList().numberOfElements(); ++p) before.push_back(eventsHeldBy(p));
    newEvent("Z" + std::to_string(row));
    for (unsigned long p = 1; p <= window->macroList().numberOfElements(); ++p) {
      std::vector<std::string> want = before[p - 1];
      if (p == selected) want.push_back("Z" + std::to_string(row));
      EXPECT_EQ(eventsHeldBy(p), want) << "macro " << p;
    }
  }
  EXPECT_TRUE(macroNames().empty());
}

// A dialog that a new one replaces is deleted: many New-then-Cancel rounds
// leave one dialog per use, and none once the window has gone.
TEST_F(Roads, DialogsDoNotPileUp) {
  macroWithEvents("M", {"A"});
  auto count = [](unsigned long dialogId) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->objectName() == QString::number(dialogId);
    return n;
  };
  for (int round = 0; round < 50; ++round) {
    newEvent({"x", "", ""}, false);
    newMacro("y", "", false);
    script.then([](IFrameWindow& d) { ui::click(d, d.id() + 10); });
    ui::click(*window, id::eventEdit);
    script.then([](IFrameWindow& d) { ui::click(d, d.id() + 5); });
    ui::click(*window, id::macroEdit);
  }
  for (unsigned long dialog : {15017ul, 15034ul, 15045ul, 15062ul}) EXPECT_EQ(count(dialog), 1) << dialog;
  EXPECT_EQ(ui::rows(*window, id::macros), (Rows{{"M", "about M"}}));
  window.reset();
  for (unsigned long dialog : {15017ul, 15034ul, 15045ul, 15062ul}) EXPECT_EQ(count(dialog), 0) << dialog;
}

// The window's pool: the dialogs' new objects and the copies of each
// selection come under it; a sweep frees the copies no longer shown and
// keeps what the lists, the rows and the connections' last results hold.
TEST_F(Roads, ASweepFreesOldCopiesAndKeepsWhatTheWindowHolds) {
  macroWithEvents("M1", {"A", "B"});
  macroWithEvents("M2", {"C"});
  ui::pick(*window, id::macros, 0);
  ui::pick(*window, id::events, 1);
  editEvent({"B2", "edited", "b2.exe"});
  editMacro("M1", "edited macro");
  window->sweepPool();
  const std::size_t kept = window->pooledObjects();

  for (int i = 0; i < 100; ++i) {
    ui::pick(*window, id::macros, i % 2);
    ui::pick(*window, id::events, 0);
  }
  EXPECT_GT(window->pooledObjects(), kept + 100) << "each selection copies the macro's events";
  window->sweepPool();
  EXPECT_LE(window->pooledObjects(), kept + 2);

  // What the window shows and what its connections hold still reads.
  ui::pick(*window, id::macros, 0);
  EXPECT_EQ(ui::rows(*window, id::events), (ui::Rows{{"A", "progA -x"}, {"B2", "b2.exe"}}));
  // No event is selected now: Edit fills the dialog from the active event,
  // the copy of M2's event last picked, which the sweep kept.
  DialogFields seen;
  script.then(readEventDialog(seen, false));
  ui::click(*window, id::eventEdit);
  EXPECT_EQ(seen.name, "C");
  newEvent("Z");
  saveAndLoad();
  EXPECT_EQ(ui::rows(*window, id::macros), (ui::Rows{{"M1", "edited macro"}, {"M2", "about M2"}}));
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"A", "B2", "Z"}));
}

}  // namespace
