// What a user's action leaves to do (a report, a dialog let go, a sweep)
// is done by one call from the event loop once the action has ended,
// whichever way the action was started.

#include <sys/stat.h>

#include <QApplication>

#include "MainWindowFixture.hpp"

namespace {

class EndOfAction : public MainWindowTest {
protected:
  void SetUp() override {
    open();
    // A directory where the macro file should be: every save fails.
    unwritable = dir.file("folder.odb");
    ASSERT_EQ(::mkdir(unwritable.c_str(), 0700), 0);
    window->setDbFile(unwritable.c_str());
  }
  // Presses a button as the user does, without letting the loop run after.
  void pressOnly(unsigned long control) {
    auto* button = ui::findAs<QAbstractButton>(*window, control);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  }
  int openDialogs(unsigned long dialogId) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->objectName() == QString::number(dialogId);
    return n;
  }
  std::string unwritable;
  ui::MessageBoxes boxes;
};

TEST_F(EndOfAction, AFailedSaveIsShownOnceControlIsBackInTheLoop) {
  pressOnly(id::save);
  EXPECT_TRUE(boxes.shown.empty()) << "nothing opens inside the click";
  ui::settle();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.str().find(unwritable), std::string::npos);
  ui::settle();
  EXPECT_EQ(boxes.shown.size(), 1u) << "told once";
}

// An entry that is none of the window's connections (a key, a menu, a
// later shortcut) gets its report shown the same way.
TEST_F(EndOfAction, AnActionStartedOutsideTheConnectionsIsToldToo) {
  newMacro("M");
  ui::pick(*window, id::macros, 0);
  window->save_ODB();
  EXPECT_TRUE(boxes.shown.empty());
  ui::settle();
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// While a dialog runs modally its own loop turns, but the action that
// opened it has not ended: what is left waits for that end.
TEST_F(EndOfAction, NothingIsShownWhileTheActionThatOpenedADialogRuns) {
  newMacro("M");
  ui::pick(*window, id::macros, 0);
  std::size_t shownInside = 99;
  script.then([&](IFrameWindow& d) {
    window->save_ODB();
    ui::settle();
    shownInside = boxes.shown.size();
    ui::click(d, d.id() + 10);  // Cancel
  });
  ui::click(*window, id::eventNew);
  EXPECT_EQ(shownInside, 0u);
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// A dialog replaced in its pointer part goes once the action has ended.
TEST_F(EndOfAction, AReplacedDialogGoesWhenTheLoopRunsAgain) {
  newMacro("M");
  script.then([](IFrameWindow& d) { ui::click(d, d.id() + 5); });
  pressOnly(id::macroNew);
  EXPECT_EQ(openDialogs(15034), 2) << "the first new-macro dialog is let go, not yet deleted";
  ui::settle();
  EXPECT_EQ(openDialogs(15034), 1);
}

}  // namespace
