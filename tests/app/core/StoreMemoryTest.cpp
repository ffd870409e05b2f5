// The macro store when memory runs out during a load.

#include "MacroMgrFixture.hpp"
#include "tests/odb/FailingAlloc.hpp"

namespace {

class StoreMemory : public MacroMgrTest {};

// Loading a file too big for the memory left is reported, shows nothing,
// and loses nothing: the next save keeps the file it could not read.
TEST_F(StoreMemory, ALoadThatRunsOutOfMemoryIsReportedAndTheFileKept) {
  ScratchDir dir;
  const std::string path = dir.file("big.odb");
  ASSERT_TRUE(saveLibrary(path, sampleLibrary(2000, 5)));
  const std::string content = readFile(path);

  mgr.setDbFile(path.c_str());
  {
    failing_alloc::Scope small(-1, 256 * 1024);  // no block of more than 256 KB
    EXPECT_FALSE(Session::asConnection([&] { mgr.load_ODB(); }));  // nothing to select
  }
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].path, path);
  EXPECT_EQ(report.failures[0].reason, "There is not enough memory to load the macro file.");
  EXPECT_EQ(mgr.macroList().numberOfElements(), 0u);

  appendMacro(sample("new", 1));
  macros.selected = 1;
  mgr.save_ODB();
  EXPECT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(readFile(path + ".damaged"), content);
  ASSERT_EQ(report.notices.size(), 1u);
}

// Memory that runs out on a thread that builds a big load's objects is
// reported as at any other point of a load, once every thread has ended;
// nothing built is kept (or lost: the leak check sees every object freed),
// and the window loads the file whole afterwards.
TEST_F(StoreMemory, RunningOutWhileThreadsBuildTheObjectsIsReportedAndKeepsNothing) {
  ScratchDir dir;
  const std::string path = dir.file("threads.odb");
  ASSERT_TRUE(saveLibrary(path, sampleLibrary(300, 6)));

  long madeByThreads = 0;
  {
    ThreadedLoadCore core(4);
    core.setDbFile(path.c_str());
    failing_alloc::Scope counting(-1, 0, true);
    Session::asConnection([&] { core.load_ODB(); });
    madeByThreads = failing_alloc::made;
    EXPECT_EQ(core.macroList().numberOfElements(), 300u);
  }
  ASSERT_GT(madeByThreads, 0) << "the load built on other threads";

  for (long grants : {0L, 1L, madeByThreads / 3, madeByThreads - 1}) {
    SCOPED_TRACE("grants " + std::to_string(grants));
    ThreadedLoadCore core(4);
    RecordingReport failed;
    core.setMacroFileReport(&failed);
    core.setDbFile(path.c_str());
    {
      failing_alloc::Scope threadsRunOut(grants, 0, true);
      Session::asConnection([&] { core.load_ODB(); });
    }
    ASSERT_EQ(failed.failures.size(), 1u);
    EXPECT_EQ(failed.failures[0].reason, "There is not enough memory to load the macro file.");
    EXPECT_EQ(core.macroList().numberOfElements(), 0u);
    EXPECT_EQ(core.pooledObjects(), 0u);

    Session::asConnection([&] { core.load_ODB(); });
    EXPECT_EQ(failed.failures.size(), 1u);
    EXPECT_EQ(core.macroList().numberOfElements(), 300u);
  }
}

}  // namespace
