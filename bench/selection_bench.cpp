// Memory and time of macro selections in the window's state.
//
// A library of macros of 10 events each, the first one selected, and many
// selections (getEvents) in a row, as a user clicking through the macros
// container makes them:
//   - memory: resident size after the first selection and after all of
//     them, with the sweep that the window runs after every action
//     (sweepPoolIfDue) and without any sweep;
//   - time of one selection without a sweep, with sweepPoolIfDue after each,
//     and with a full sweepPool after each (what the due check saves);
//   - time of one full sweep over a large library.
//
//   bench_selection [selections [library]]     (defaults: 100000 1)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/tVBMcrMgCore.hpp"

namespace {

class FirstSelected : public tVBListView {
public:
  unsigned long selectedCollectionPosition() const override { return 1; }
  void refresh(bool) override {}
};

struct Window {
  explicit Window(int library) {
    mgr.setViews(&macros, &events, nullptr);
    for (int m = 0; m < library; ++m) {
      auto* macro = mgr.adopt(new tCompositeEvent("Macro " + std::to_string(m) + " - start the morning tools",
                                                  "Opens the editor, the mail reader and the build log."));
      for (int e = 0; e < 10; ++e) {
        const std::string n = std::to_string(m) + "." + std::to_string(e);
        macro->registerEvent(*mgr.adopt(new tEvent("C:\\TOOLS\\PROGRAM" + n + ".EXE /quiet /log:C:\\TEMP\\RUN" + n +
                                                       ".LOG",
                                                   "Step " + n, "tSequenceExe",
                                                   "Runs step " + n + " of the morning macro and waits for it.")));
      }
      mgr.macroList().addAsLast(macro);
    }
  }
  FirstSelected macros, events;
  tVBMacroMgrCore mgr;
};

double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

enum class Sweep { none, whenDue, always };
const char* nameOf(Sweep s) {
  return s == Sweep::none ? "no sweep" : s == Sweep::whenDue ? "sweepPoolIfDue" : "sweepPool every time";
}

struct Run {
  double firstMB = 0, lastMB = 0, microseconds = 0;
  std::size_t pooled = 0;
};

Run select(int library, int selections, Sweep sweep) {
  Window w(library);
  auto once = [&] {
    w.mgr.getEvents();
    if (sweep == Sweep::whenDue) w.mgr.sweepPoolIfDue();
    if (sweep == Sweep::always) w.mgr.sweepPool();
  };
  once();
  Run run;
  run.firstMB = residentMB();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i < selections; ++i) once();
  const auto t1 = std::chrono::steady_clock::now();
  run.lastMB = residentMB();
  run.microseconds = seconds(t1 - t0) * 1e6 / std::max(1, selections - 1);
  run.pooled = w.mgr.pooledObjects();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int selections = std::max(2, argc > 1 ? std::atoi(argv[1]) : 100000);
  const int library = std::max(1, argc > 2 ? std::atoi(argv[2]) : 1);

  std::printf("%d selections of a 10-event macro, library of %d macro(s)\n\n", selections, library);
  std::printf("%-22s %12s %12s %12s %14s %12s\n", "", "first MB", "last MB", "growth MB", "us/selection",
              "pooled");
  // The run without a sweep comes last: the memory it takes stays with the process.
  for (Sweep s : {Sweep::whenDue, Sweep::always, Sweep::none}) {
    // A full sweep after every selection walks the whole library each time.
    const int count = s == Sweep::always ? std::min(selections, std::max(2, 2000000 / (library * 11 + 21))) : selections;
    const Run r = select(library, count, s);
    std::printf("%-22s %12.1f %12.1f %12.1f %14.3f %12zu%s\n", nameOf(s), r.firstMB, r.lastMB, r.lastMB - r.firstMB,
                r.microseconds, r.pooled, count == selections ? "" : "  (fewer selections)");
  }

  // One full sweep over a large library: 10,000 macros of 10 events and the
  // copies of one selection.
  {
    Window w(10000);
    w.mgr.getEvents();
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
      w.mgr.getEvents();
      const auto t0 = std::chrono::steady_clock::now();
      w.mgr.sweepPool();
      best = std::min(best, seconds(std::chrono::steady_clock::now() - t0));
    }
    std::printf("\nfull sweep, 10,000 macros (%zu pooled objects kept): %.2f ms\n", w.mgr.pooledObjects(),
                best * 1e3);
  }
  return 0;
}
