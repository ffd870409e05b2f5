#pragma once
// A main window made as start-up makes it, shown offscreen, with scripts
// for its dialogs, file dialogs and message boxes, and the roads a user
// takes through it.

#include <memory>
#include <string>
#include <vector>

#include "tests/app/core/MacroMgrFixture.hpp"
#include "WindowTestSupport.hpp"

// The identifiers of the main window's controls (window 15000).
namespace id {
constexpr unsigned long window = 15000;
constexpr unsigned long macros = 15002, events = 15003;
constexpr unsigned long macroNew = 15005, macroDel = 15006, macroEdit = 15007;
constexpr unsigned long eventNew = 15009, eventDel = 15010, eventEdit = 15011;
constexpr unsigned long fileField = 15012, load = 15013, save = 15014;
}  // namespace id

// What the user puts into an event dialog. kind: 'R' Rexx, 'I' Independent
// (the dialog's default), 'S' Sequential.
struct EventInput {
  std::string name, description, resource;
  char kind = 'I';
};

inline std::string typeNameOf(char kind) {
  return kind == 'R' ? "tRexx" : kind == 'S' ? "tSequenceExe" : "tIndependExe";
}

// What an event or a macro dialog showed when it opened.
struct DialogFields {
  std::string name, description, resource;
  unsigned long id = 0;
};

class MainWindowTest : public testing::Test {
protected:
  // Makes and wires the window with the command-line arguments `args`
  // (the program name comes first by itself), then shows it.
  void open(const std::vector<std::string>& args = {}) {
    std::vector<const char*> argv{"ruviru"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    IApplication::current().setArgs(static_cast<int>(argv.size()), argv.data());
    window = std::make_unique<tVBMacroMgr>(id::window, IWindow::desktopWindow(), nullptr,
                                           tVBMacroMgr::defaultFramingSpec(), IFrameWindow::defaultStyle(),
                                           tVBMacroMgr::defaultTitle().c_str());
    window->initializePart();
    window->show();
  }
  void TearDown() override { window.reset(); }

  // ---- dialog steps

  static ui::ModalScript::Step eventDialog(const EventInput& in, bool ok = true) {
    return [in, ok](IFrameWindow& d) {
      const unsigned long base = d.id();
      ui::type(d, base + 2, in.name);
      ui::type(d, base + 4, in.description);
      ui::type(d, base + 6, in.resource);
      if (in.kind == 'R') ui::click(d, base + 12);
      if (in.kind == 'I') ui::click(d, base + 13);
      if (in.kind == 'S') ui::click(d, base + 14);
      ui::click(d, base + (ok ? 9 : 10));
    };
  }
  static ui::ModalScript::Step macroDialog(const std::string& name, const std::string& description,
                                           bool ok = true) {
    return [name, description, ok](IFrameWindow& d) {
      const unsigned long base = d.id();
      ui::type(d, base + 1, name);
      ui::type(d, base + 6, description);
      ui::click(d, base + (ok ? 4 : 5));
    };
  }
  // Notes what the dialog shows, then presses OK (or Cancel).
  static ui::ModalScript::Step readEventDialog(DialogFields& seen, bool ok = true) {
    return [&seen, ok](IFrameWindow& d) {
      const unsigned long base = d.id();
      seen = {ui::textOf(d, base + 2), ui::textOf(d, base + 4), ui::textOf(d, base + 6), base};
      ui::click(d, base + (ok ? 9 : 10));
    };
  }
  static ui::ModalScript::Step readMacroDialog(DialogFields& seen, bool ok = true) {
    return [&seen, ok](IFrameWindow& d) {
      const unsigned long base = d.id();
      seen = {ui::textOf(d, base + 1), ui::textOf(d, base + 6), "", base};
      ui::click(d, base + (ok ? 4 : 5));
    };
  }

  // ---- roads

  void newMacro(const std::string& name, const std::string& description = "", bool ok = true) {
    script.then(macroDialog(name, description.empty() ? "about " + name : description, ok));
    ui::click(*window, id::macroNew);
  }
  void newEvent(const EventInput& in, bool ok = true) {
    script.then(eventDialog(in, ok));
    ui::click(*window, id::eventNew);
  }
  void newEvent(const std::string& name) { newEvent(EventInput{name, "does " + name, "prog" + name + " -x"}); }
  void editEvent(const EventInput& in) {
    script.then(eventDialog(in));
    ui::click(*window, id::eventEdit);
  }
  void editMacro(const std::string& name, const std::string& description) {
    script.then(macroDialog(name, description));
    ui::click(*window, id::macroEdit);
  }
  // The selected event's or macro's Edit (`button`: id::eventEdit or
  // id::macroEdit), closed with OK, nothing touched.
  void editUnchanged(unsigned long button) {
    const unsigned long ok = button == id::eventEdit ? 9 : 4;
    script.then([ok](IFrameWindow& d) { ui::click(d, d.id() + ok); });
    ui::click(*window, button);
  }
  // A macro `name` with the events `events`, selected.
  void macroWithEvents(const std::string& name, const std::vector<std::string>& events) {
    newMacro(name);
    ui::pick(*window, id::macros, static_cast<int>(ui::names(*window, id::macros).size()) - 1);
    for (const std::string& e : events) newEvent(e);
  }
  // Save to the current path, then Load it again through the file dialog;
  // the macro at `row` is selected afterwards.
  void saveAndLoad(int row = 0) {
    const std::string path = window->dbFile() ? window->dbFile() : "";
    ASSERT_FALSE(path.empty());
    ui::click(*window, id::save);
    chooser.ok(path);
    ui::click(*window, id::load);
    if (row >= 0) ui::pick(*window, id::macros, row);
  }

  std::vector<std::string> macroNames() { return ui::names(*window, id::macros); }
  std::vector<std::string> eventNames() { return ui::names(*window, id::events); }
  // The names of the events that the macro at `position` holds itself.
  std::vector<std::string> eventsHeldBy(unsigned long position) {
    std::vector<std::string> out;
    for (tEvent* e : window->macroList().elementAtPosition(position)->events()) out.push_back(e->getName().str());
    return out;
  }
  std::string shownPath() { return ui::textOf(*window, id::fileField); }

  ScratchDir dir;
  ui::MessageBoxes boxes;
  ui::FileChooser chooser;
  ui::ModalScript script;
  std::unique_ptr<tVBMacroMgr> window;
};
