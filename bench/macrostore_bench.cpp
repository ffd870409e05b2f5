// Save and load of the macro file through the window's state: 1,000 and
// 10,000 macros of 10 events each. Prints the best of a few runs for each
// size and the ratio between the sizes, which stays near the ratio of the
// sizes when nothing grows faster than the number of macros.
//
//   bench_macrostore [runs [small large]]     (defaults: 3 1000 10000)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/tVBMcrMg.hpp"
#include "platform/core/IException.hpp"

namespace {

class FirstSelected : public tVBListView {
public:
  // Always reports position 1 and ignores refresh, so the manager's calls on its views work
  // without a real window.
  unsigned long selectedCollectionPosition() const override { return 1; }
  void refresh(bool) override {}
};

class PrintReport : public tVBMacroFileReport {
public:
  // Any macro file failure prints the path and the reason and then exits with status 1, so no
  // failed save or load is ever timed.
  void macroFileFailed(const IString& path, const IString& reason) override {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
    std::exit(1);
  }
};

struct Window {
  Window() {
    // Both views are the same kind of stub; the third view is null.
    mgr.setViews(&macros, &events, nullptr);
    mgr.setMacroFileReport(&report);
  }
  // The members are declared before mgr, so they are built before it and outlive it while it holds
  // pointers to them.
  FirstSelected macros, events;
  PrintReport report;
  tVBMacroMgrCore mgr;
};

// Each macro gets 10 events, 11 objects per macro, all passed through mgr.adopt, whose returned
// pointer is then used.
void fill(tVBMacroMgrCore& mgr, int macros) {
  for (int m = 0; m < macros; ++m) {
    const std::string name = "Macro " + std::to_string(m) + " - start the morning tools";
    auto* macro = mgr.adopt(new tCompositeEvent(name, "Opens the editor, the mail reader and the build log of project " +
                                                          std::to_string(m) + "."));
    // Even-numbered macros set onlyInstance and odd ones do not, so the file holds both values.
    macro->onlyInstance = (m % 2) == 0;
    // Even e gives "tRexx" and odd e gives "tSequenceExe", so both kinds are saved and loaded.
    for (int e = 0; e < 10; ++e) {
      const std::string n = std::to_string(m) + "." + std::to_string(e);
      macro->registerEvent(*mgr.adopt(new tEvent("C:\\TOOLS\\PROGRAM" + n + ".EXE /quiet /log:C:\\TEMP\\RUN" + n + ".LOG",
                                                 "Step " + n, e % 2 ? "tSequenceExe" : "tRexx",
                                                 "Runs step " + n + " of the morning macro and waits for it.")));
    }
    // The macro joins the list only after its ten events are registered.
    mgr.macroList().addAsLast(macro);
  }
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Times {
  double save = 1e9, load = 1e9;
  std::uintmax_t bytes = 0;
};

Times measure(int macros, const std::string& path, int runs) {
  Times best;
  for (int r = 0; r < runs; ++r) {
    // A new Window for each run, and a separate one for loading, so the load starts from an empty
    // state rather than one that already holds the macros.
    Window saving;
    fill(saving.mgr, macros);
    // Every run and both sizes use the same path; each save overwrites the previous file.
    saving.mgr.setDbFile(path.c_str());
    auto t0 = std::chrono::steady_clock::now();
    saving.mgr.save_ODB();
    auto t1 = std::chrono::steady_clock::now();

    Window loading;
    loading.mgr.setDbFile(path.c_str());
    auto t2 = std::chrono::steady_clock::now();
    loading.mgr.load_ODB();
    auto t3 = std::chrono::steady_clock::now();
    // A load that loses or duplicates macros ends the program before its time is kept.
    if (loading.mgr.macroList().numberOfElements() != static_cast<unsigned long>(macros)) {
      std::fprintf(stderr, "loaded %lu macros of %d\n", loading.mgr.macroList().numberOfElements(), macros);
      std::exit(1);
    }
    best.save = std::min(best.save, seconds(t1 - t0));
    best.load = std::min(best.load, seconds(t3 - t2));
  }
  // Reads the file the last save of this size wrote; the small size is measured first, so its size
  // is taken before the large size overwrites the file.
  best.bytes = std::filesystem::file_size(path);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
  const int smallSize = std::max(1, argc > 3 ? std::atoi(argv[2]) : 1000);
  const int largeSize = std::max(1, argc > 3 ? std::atoi(argv[3]) : 10000);
  std::string dir = (std::filesystem::temp_directory_path() / "macrostoreXXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the string's own buffer, so dir then names the
  // directory it created.
  if (!mkdtemp(dir.data())) return 1;
  const std::string path = dir + "/bench.odb";

  const Times small = measure(smallSize, path, runs);
  const Times large = measure(largeSize, path, runs);
  // Removes the directory and the file only after both sizes have been measured.
  std::filesystem::remove_all(dir);

  std::printf("macros   events   file bytes   save_ODB s   load_ODB s\n");
  // Events are ten per macro; %ju matches the std::uintmax_t byte count.
  std::printf("%6d  %7d  %11ju  %11.4f  %11.4f\n", smallSize, smallSize * 10, small.bytes, small.save, small.load);
  std::printf("%6d  %7d  %11ju  %11.4f  %11.4f\n", largeSize, largeSize * 10, large.bytes, large.save, large.load);
  std::printf("ratio %d / %d:  save %.2f  load %.2f\n", largeSize, smallSize, large.save / small.save,
              large.load / small.load);
  return 0;
}
