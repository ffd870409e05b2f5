// A big load builds the window's macros and events on several threads; what
// it builds is what a load on one thread builds.

#include "MacroMgrFixture.hpp"
#include "odb/CPUS.hpp"

namespace {

// Macros of 0 to 12 events whose texts are empty, short and long (past the
// length kept inside a string), some of them not only-instance.
std::vector<MacroTexts> mixedLibrary(int macros) {
  std::vector<MacroTexts> library;
  for (int m = 0; m < macros; ++m) {
    const std::string id = std::to_string(m);
    MacroTexts macro{"macro " + id, m % 5 == 0 ? "" : "what macro " + id + " is there for, at length", m % 3 != 0, {}};
    for (int e = 0; e < (m * 7) % 13; ++e) {
      const std::string tag = id + "." + std::to_string(e);
      macro.events.push_back({"ev " + tag, e % 4 == 0 ? "" : "/usr/bin/program --option " + tag,
                              e % 2 ? "tEvent" : "tRexx", "a description of event " + tag});
    }
    library.push_back(std::move(macro));
  }
  return library;
}

TEST(ThreadedLoad, GivesTheMacrosAndEventsOfALoadOnOneThread) {
  ScratchDir dir;
  const std::string path = dir.file("library.odb");
  const std::vector<MacroTexts> library = mixedLibrary(700);
  std::size_t objects = library.size();
  for (const MacroTexts& m : library) objects += m.events.size();
  ASSERT_TRUE(saveLibrary(path, library));

  for (std::size_t threads : {1, 2, 3, 8, 1000}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ThreadedLoadCore core(threads);
    RecordingReport report;
    core.setMacroFileReport(&report);
    core.setDbFile(path.c_str());
    Session::asConnection([&] { core.load_ODB(); });  // nothing is selected
    EXPECT_TRUE(report.failures.empty());
    bool kindsRight = true;
    EXPECT_EQ(libraryOf(core, kindsRight), library);
    EXPECT_TRUE(kindsRight);
    EXPECT_EQ(core.pooledObjects(), objects);
  }
}

TEST(ThreadedLoad, AnEmptyOrSmallLibraryLoadsOnAnyNumberOfThreads) {
  for (int macros : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(macros) + " macros");
    ScratchDir dir;
    const std::string path = dir.file("small.odb");
    const std::vector<MacroTexts> library = mixedLibrary(macros);
    ASSERT_TRUE(saveLibrary(path, library));
    ThreadedLoadCore core(8);
    core.setDbFile(path.c_str());
    Session::asConnection([&] { core.load_ODB(); });
    bool kindsRight = true;
    EXPECT_EQ(libraryOf(core, kindsRight), library);
    EXPECT_TRUE(kindsRight);
  }
}

// The threads a load builds on: none below the size where they pay, and
// only as many as the CPUs this process may use, none with fewer than
// three (eight at most).
TEST(ThreadedLoad, BuildsOnTheCpusTheProcessMayUse) {
  struct Probe : tVBMacroMgrCore {
    using tVBMacroMgrCore::loadThreads;
  } core;
  const std::size_t big = std::size_t{1} << 24;
  const struct {
    unsigned cpus;
    std::size_t objects, threads;
  } cases[] = {{1, big, 1}, {2, big, 1}, {3, big, 3}, {6, big, 6}, {64, big, 8}, {64, 1000, 1}, {64, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cpus) + " CPUs, " + std::to_string(c.objects) + " objects");
    cpus::assumed = c.cpus;
    EXPECT_EQ(core.loadThreads(c.objects), c.threads);
  }
  cpus::assumed = 0;
}

}  // namespace
