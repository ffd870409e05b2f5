// The demonstration macro file that ./run.sh opens.

#include <filesystem>
#include <set>

#include "MainWindowFixture.hpp"

namespace {

const std::string kDemo = std::string(DAV_SOURCE_DIR) + "/examples/demo.odb";

TEST_F(MainWindowTest, TheDemoFileOpensWithMacrosOfEveryEventKind) {
  open({kDemo});
  EXPECT_EQ(shownPath(), kDemo);
  EXPECT_EQ(ui::rows(*window, id::macros),
            (ui::Rows{{"Morning", "Starts the day's tools.\nThe terminal stays open; the clock runs beside it."},
                      {"Backup", "Copies the work folder and packs it."},
                      {"Build", "Builds the project, then shows the log."}}));
  // Index 1 is the second row, Backup, whose events the next check lists.
  ui::pick(*window, id::macros, 1);
  EXPECT_EQ(ui::rows(*window, id::events),
            (ui::Rows{{"Copy files", "backup.rexx ~/work /tmp/backup"},
                      {"Pack", "tar czf /tmp/backup.tgz -C /tmp backup"},
                      {"Done", "xmessage \"Backup finished\""}}));
  std::set<std::string> kinds;
  // Positions run from 1 through numberOfElements; the set gathers each event type once over all
  // macros, so every kind must occur somewhere.
  for (unsigned long p = 1; p <= window->macroList().numberOfElements(); ++p)
    for (tEvent* e : window->macroList().elementAtPosition(p)->events()) kinds.insert(e->getType().str());
  EXPECT_EQ(kinds, (std::set<std::string>{"tIndependExe", "tRexx", "tSequenceExe"}));
  // Loading the file raised no message box.
  EXPECT_TRUE(boxes.shown.empty());
}

// The file is the program's own: saving what was loaded writes it again
// byte for byte.
TEST_F(MainWindowTest, TheDemoFileIsWhatTheProgramWrites) {
  // Works on a copy in the test directory, so the save cannot alter the example file itself.
  const std::string copy = dir.file("demo.odb");
  std::filesystem::copy_file(kDemo, copy);
  open({copy});
  ui::click(*window, id::save);
  // Byte equality with the untouched original shows the writer reproduces the file exactly.
  EXPECT_EQ(readFile(copy), readFile(kDemo));
}

}  // namespace
