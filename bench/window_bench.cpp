// The main window with a large macro file (offscreen): start-up until the
// window has been shown and drawn, against a bare load of the same file
// through the window's state; and one macro selection (the event list
// refilled and the events container drawn) against one frame of 16 ms.
//
//   bench_window [macros [runs]]     (defaults: 10000 3)

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/tVBMcrMg.hpp"
#include "platform/core/IApplication.hpp"
#include "platform/core/IException.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  // Elapsed time from start to now, in milliseconds as a double.
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // Takes its own copy and returns the element at size / 2, which is the upper middle for an even
  // count, e.g. index 2 of 4 values.
  return v[v.size() / 2];
}

class FirstSelected : public tVBListView {
public:
  unsigned long selectedCollectionPosition() const override { return 1; }
  void refresh(bool) override {}
};

// Writes `macros` macros of 10 events each to `path`.
void writeFile(const std::string& path, int macros) {
  // One stub serves as both the macros view and the events view.
  FirstSelected first;
  tVBMacroMgrCore mgr;
  mgr.setViews(&first, &first, nullptr);
  for (int m = 0; m < macros; ++m) {
    auto* macro = mgr.adopt(new tCompositeEvent("Macro " + std::to_string(m) + " - the morning tools",
                                                "Opens the editor and the build log of project " + std::to_string(m)));
    for (int e = 0; e < 10; ++e) {
      const std::string n = std::to_string(m) + "." + std::to_string(e);
      macro->registerEvent(*mgr.adopt(new tEvent("/usr/bin/program" + n + " --quiet --log /tmp/run" + n + ".log",
                                                 "Step " + n, e % 2 ? "tSequenceExe" : "tRexx",
                                                 "Runs step " + n + " and waits for it.")));
    }
    mgr.macroList().addAsLast(macro);
  }
  mgr.setDbFile(path.c_str());
  // Writes the file through the same save that the window's state uses, so the window reads a real
  // macro file.
  mgr.save_ODB();
}

// Treats the window's handle pointer as its QWidget.
QWidget* widgetOf(const IWindow& window) { return static_cast<QWidget*>(window.handle().asPointer()); }

// Draws the whole window now, as the first expose after show() would.
void draw(tVBMacroMgr& window) {
  // Pending events such as show and layout are delivered first, then repaint paints synchronously
  // instead of waiting for an expose.
  QApplication::processEvents();
  widgetOf(window)->repaint();
}

}  // namespace

int main(int argc, char** argv) {
  // Unlike the other benchmarks, these values are not clamped.
  const int macros = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  // A fixed file name in the temp directory, removed after all runs.
  const std::string path = (std::filesystem::temp_directory_path() / "bench_window.odb").string();
  writeFile(path, macros);
  std::printf("%d macros of 10 events, %ld bytes\n", macros, static_cast<long>(std::filesystem::file_size(path)));

  std::vector<double> loads;
  for (int r = 0; r < runs; ++r) {
    // A bare core with no views, so the time covers the load alone.
    tVBMacroMgrCore mgr;
    mgr.setDbFile(path.c_str());
    const auto start = Clock::now();
    try {
      mgr.load_ODB();
    } catch (const IException&) {  // nothing selected: the closing getEvents
    }
    // The time is taken after the catch, so a load that ends in that exception still counts in
    // full.
    loads.push_back(msSince(start));
  }

  const char* args[] = {"bench_window", path.c_str()};
  // The file path becomes the application's second argument before any window is made; the macro
  // count check below shows whether the window loaded it.
  IApplication::current().setArgs(2, args);
  std::vector<double> startUps;
  std::vector<double> selections;
  for (int r = 0; r < runs; ++r) {
    // The clock starts before construction, so start-up covers construction, initializePart, show
    // and the forced draw.
    const auto start = Clock::now();
    auto window = std::make_unique<tVBMacroMgr>(15000, IWindow::desktopWindow(), nullptr,
                                                tVBMacroMgr::defaultFramingSpec(), IFrameWindow::defaultStyle(),
                                                tVBMacroMgr::defaultTitle().c_str());
    window->initializePart();
    window->show();
    draw(*window);
    startUps.push_back(msSince(start));
    if (window->macroList().numberOfElements() != static_cast<unsigned long>(macros)) {
      std::fprintf(stderr, "the window shows %lu macros\n", window->macroList().numberOfElements());
      return 1;
    }

    // Selections spread over the list, each drawn at once.
    QWidget* events = widgetOf(window->eventsContainer())->findChild<QAbstractItemView*>()->viewport();
    // Fifty selections per run at 1 + (s × 7919) mod macros, e.g. 1, 7920, 5839 for 10,000 macros,
    // so positions stay between 1 and macros and are spread over the list.
    for (int s = 0; s < 50; ++s) {
      const unsigned long position = 1 + static_cast<unsigned long>((s * 7919) % macros);
      const auto selectStart = Clock::now();
      // The timed span covers the selection, which refills the event list, and a synchronous
      // repaint of the events viewport.
      window->macrosContainer().setSelectedCollectionPosition(position);
      events->repaint();
      selections.push_back(msSince(selectStart));
      // Every macro written has 10 events, so any other count means the selection did not refill
      // the event list.
      if (window->eventList().numberOfElements() != 10) {
        std::fprintf(stderr, "a selection shows %lu events\n", window->eventList().numberOfElements());
        return 1;
      }
    }
  }
  std::filesystem::remove(path);

  // Each figure is a median; selections holds 50 values per run.
  const double load = median(loads);
  const double startUp = median(startUps);
  const double select = median(selections);
  std::printf("bare load            %8.1f ms\n", load);
  // The ratio compares the drawn start-up with the bare load of the same file.
  std::printf("start-up, drawn      %8.1f ms   (%.2f x the bare load)\n", startUp, startUp / load);
  std::printf("selection, drawn     %8.2f ms   (median of %zu; worst %.2f ms; one frame is 16 ms)\n", select,
              selections.size(), *std::max_element(selections.begin(), selections.end()));
  return 0;
}
