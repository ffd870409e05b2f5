// Writes the demonstration macro file with the program's own window,
// actions and store: make_demo <path>. The window is never shown; run it
// with QT_QPA_PLATFORM=offscreen where there is no display.

#include <cstdio>
#include <memory>

#include "app/tVBMcrMg.hpp"
#include "platform/core/IApplication.hpp"
#include "platform/core/IException.hpp"

namespace {

struct DemoEvent {
  const char* name;
  const char* data;
  const char* type;
  const char* description;
};

struct DemoMacro {
  const char* name;
  const char* description;
  std::initializer_list<DemoEvent> events;
};

const DemoMacro kMacros[] = {
    {"Morning",
     "Starts the day's tools.\nThe terminal stays open; the clock runs beside it.",
     {{"Terminal", "xterm -geometry 100x30", "tIndependExe", "A terminal window"},
      {"Clock", "xclock -digital", "tIndependExe", "A digital clock"},
      {"Greeting", "greet.rexx Good morning", "tRexx", "Says good morning"}}},
    {"Backup",
     "Copies the work folder and packs it.",
     {{"Copy files", "backup.rexx ~/work /tmp/backup", "tRexx", "Copies the folder"},
      {"Pack", "tar czf /tmp/backup.tgz -C /tmp backup", "tSequenceExe", "Waits until the archive is written"},
      {"Done", "xmessage \"Backup finished\"", "tIndependExe", "Tells that the backup is done"}}},
    {"Build",
     "Builds the project, then shows the log.",
     {{"Compile", "make -C ~/project", "tSequenceExe", "Waits for the build"},
      {"Log", "xterm -e less ~/project/build.log", "tIndependExe", "Shows the build log"}}},
};

// Runs an action as the window's connections do: a platform exception (for
// instance no macro selected yet) ends the action and nothing more.
template <class F>
void asConnection(F&& action) {
  try {
    action();
  } catch (const IException&) {
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo <path>\n");
    return 2;
  }
  const char* args[] = {"make_demo"};
  IApplication::current().setArgs(1, args);
  auto window = std::make_unique<tVBMacroMgr>(15000, IWindow::desktopWindow(), nullptr,
                                              tVBMacroMgr::defaultFramingSpec(), IFrameWindow::defaultStyle(),
                                              tVBMacroMgr::defaultTitle().c_str());
  window->initializePart();
  window->setDbFile(argv[1]);

  unsigned long position = 0;
  for (const DemoMacro& m : kMacros) {
    // As the macro dialog's Ok does it: the new macro becomes the macro in
    // work and joins the list; selecting it shows its events.
    window->setActiveCompositeEvent(std::make_unique<tCompositeEvent>(m.name, m.description));
    asConnection([&] { window->addMacro(); });
    window->macrosContainer().setSelectedCollectionPosition(++position);
    for (const DemoEvent& e : m.events) {
      // As the event dialog's OK does it.
      window->setActiveEvent(std::make_unique<tEvent>(e.data, e.name, e.type, e.description));
      asConnection([&] { window->addMicroEvent(); });
    }
  }
  asConnection([&] { window->save_ODB(); });
  std::printf("%s: %lu macros\n", argv[1], window->macroList().numberOfElements());
  return 0;
}
