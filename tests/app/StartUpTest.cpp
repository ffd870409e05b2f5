// Start-up: the retry loop around making the main window, through the
// replaceable window builder and message box.

#include <QApplication>

#include "MainWindowFixture.hpp"
#include "app/VBMain.hpp"

namespace {

// A main window whose wiring fails the first `failures` times a window of
// this kind is made.
class FailingWindow : public tVBMacroMgr {
public:
  // Counts the FailingWindow objects that are alive; the retry test reads it inside the builder to
  // check that the failed window is already gone.
  static inline int alive = 0;
  explicit FailingWindow(bool fail)
      : tVBMacroMgr(15000, IWindow::desktopWindow(), nullptr, defaultFramingSpec(), defaultStyle(), "DavErudaz"),
        fail_(fail) {
    ++alive;
  }
  ~FailingWindow() override { --alive; }
  // With fail_ set, this throws before the base wiring runs, and start-up shows the exception's
  // text in a message box.
  tVBMacroMgr& initializePart() override {
    if (fail_) throw IInvalidRequest("The window could not be wired.");
    return tVBMacroMgr::initializePart();
  }

private:
  bool fail_;
};

class StartUp : public testing::Test {
protected:
  StartUp() {
    // run() returns at once: the test is the user.
    IApplication::current().exit(0);
  }
  ~StartUp() override {
    // The builders capture this fixture by reference, so the builder is reset before those members
    // go away.
    setMacroMgrBuilder(nullptr);
    // Only windows that the builder returned without failing are held here.
    for (tVBMacroMgr* w : shown) delete w;
    // Clears an exit left pending by a start-up that ended without a window.
    IApplication::current().exit(0);
    IApplication::current().run();
  }

  int start() {
    // A writable array, because argv takes char*; argv ends with a null entry after the one
    // argument.
    char program[] = "ruviru";
    char* argv[] = {program, nullptr};
    return VBMain(1, argv);
  }

  static int visibleMainWindows() {
    int n = 0;
    // A window counts when it is visible and its object name is "15000", the identifier that
    // FailingWindow passes to tVBMacroMgr; the bool adds as 0 or 1.
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->objectName() == "15000" && w->isVisible();
    return n;
  }

  std::vector<tVBMacroMgr*> shown;
  int built = 0;
};

TEST_F(StartUp, RetryAfterAFailureMakesTheWindowAgainAndShowsOne) {
  ui::MessageBoxes boxes(IMessageBox::retry);
  bool previousGoneBeforeRetry = false;
  setMacroMgrBuilder([&]() -> tVBMacroMgr* {
    // The post-increment makes only the first call (built 0) fail; the second call checks that
    // nothing is alive before it builds.
    if (built++ == 0) return new FailingWindow(true);
    previousGoneBeforeRetry = FailingWindow::alive == 0;
    auto* w = new FailingWindow(false);
    shown.push_back(w);
    return w;
  });
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(built, 2);
  EXPECT_TRUE(previousGoneBeforeRetry) << "the failed window is deleted before the retry";
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text.str(), "The window could not be wired.");
  EXPECT_TRUE(boxes.shown[0].style.contains(IMessageBox::retryCancelButton));
  EXPECT_EQ(visibleMainWindows(), 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0]->isAutoDeleteObject());
  EXPECT_EQ(FailingWindow::alive, 1);
}

TEST_F(StartUp, AnyAnswerButRetryEndsWithoutAWindow) {
  for (IMessageBox::Response answer : {IMessageBox::cancel, IMessageBox::ok, IMessageBox::ignore, IMessageBox::unknown}) {
    SCOPED_TRACE(answer);
    ui::MessageBoxes boxes(answer);
    // The fixture is shared by every answer in the loop, so the count is reset for each one.
    built = 0;
    setMacroMgrBuilder([&]() -> tVBMacroMgr* {
      ++built;
      throw IException("no window today");
    });
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(visibleMainWindows(), 0);
  }
}

TEST_F(StartUp, WithoutAFailureTheWindowShowsAndNothingIsAsked) {
  // The default answer is ok, but no box should be shown at all.
  ui::MessageBoxes boxes;
  setMacroMgrBuilder([&]() -> tVBMacroMgr* {
    ++built;
    auto* w = new FailingWindow(false);
    shown.push_back(w);
    return w;
  });
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(visibleMainWindows(), 1);
}

}  // namespace
