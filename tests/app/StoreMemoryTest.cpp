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
  {
    Session s;
    for (int i = 0; i < 2000; ++i) s.appendMacro(sample("M" + std::to_string(i), 5));
    s.macros.selected = 1;
    s.mgr.setDbFile(path.c_str());
    s.mgr.save_ODB();
    ASSERT_TRUE(s.report.failures.empty());
  }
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

}  // namespace
