/*
 * Covers the file dialog, the message box, fly-over help and the application's run loop. The file
 * dialog and the message box are each tested twice. One test uses the scoped replacement that
 * answers in place of the dialog; the other uses the real Qt dialog, driven by a ModalAnswer
 * handler from inside its modal display. Fly-over help is driven by sending Enter and Leave events
 * to a control's widget and waiting past the delay. The application tests post work with zero-time
 * timers, which fire only once run() is spinning the loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <fstream>
#include <string>

#include "platform/core/IApplication.hpp"
#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "platform/window/IMessageBox.hpp"
#include "platform/window/IVBFileDialog.hpp"
#include "platform/window/IVBFlyText.hpp"
#include "tests/window/WindowTestSupport.hpp"

using namespace wintest;

namespace {

TEST(FileDialog, AnnouncesOkOnlyAndKeepsTheChosenPath) {
  IVBFileDialog dialog;
  dialog.setFileName("*.odb");
  dialog.setOKButtonText("Load");
  dialog.setTitle("Load macro file");
  Heard heard(dialog);
  // Before any display no file name is held.
  EXPECT_EQ(dialog.fileName(0), "");

  IVBFileDialog::Request seen{};
  bool answerOk = true;
  // While chooser exists, showing the dialog hands its settings to this lambda, which writes the
  // chosen path and decides between OK and Cancel through answerOk.
  ChooserScope chooser([&](const IVBFileDialog::Request& request, IString& chosen) {
    seen = request;
    chosen = "/data/macros.odb";
    return answerOk;
  });
  dialog.showModally(nullptr, IFileDialog::defaultStyle(), nullptr);
  EXPECT_EQ(seen.title, "Load macro file");
  EXPECT_EQ(seen.fileName, "*.odb");
  EXPECT_EQ(seen.okText, "Load");
  // An OK answer announces pressedOkId exactly once.
  EXPECT_EQ(heard.ids, (std::vector<std::string>{"IVBFileDialog::pressedOkId"}));
  EXPECT_EQ(dialog.fileName(0), "/data/macros.odb");
  // Only one name is chosen, so index 1 is empty.
  EXPECT_EQ(dialog.fileName(1), "");
  EXPECT_TRUE(dialog.pressedOK());

  answerOk = false;
  // The call with default arguments is answered the same way as the full call above.
  dialog.showModally();
  EXPECT_EQ(heard.ids.size(), 1u);  // Cancel announces nothing
  // A cancelled display clears the name kept from the earlier OK.
  EXPECT_EQ(dialog.fileName(0), "");
  EXPECT_FALSE(dialog.pressedOK());
}

TEST(FileDialog, TheRealDialogShowsTheSettingsAndGivesTheFullPath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = QDir(dir.path()).filePath("macros.odb").toStdString();
  // The file is written so that it exists when the real dialog is asked to select it.
  std::ofstream(path) << "x";
  IVBFileDialog dialog;
  dialog.setFileName("*.odb");
  dialog.setOKButtonText("Load");
  dialog.setTitle("Load macro file");
  QString title, filter, okText;
  {
    // The handler reads the settings as the dialog shows them, then picks the file and accepts;
    // the enclosing block ends the handler before the results are checked.
    ModalAnswer<QFileDialog> answer("the file dialog", [&](QFileDialog& box) {
      title = box.windowTitle();
      filter = box.nameFilters().join(";");
      okText = box.labelText(QFileDialog::Accept);
      box.setDirectory(dir.path());
      box.selectFile("macros.odb");
      static_cast<QDialog&>(box).accept();
    });
    dialog.showModally();
  }
  EXPECT_EQ(title, "Load macro file");
  EXPECT_EQ(filter, "*.odb");
  EXPECT_EQ(okText, "Load");
  // The kept name is the full path into the temporary directory, not the bare macros.odb that was
  // selected.
  EXPECT_EQ(dialog.fileName(0), IString(path));
}

// A name typed into the real open dialog: a file that exists is always
// taken; one that does not only when the part accepts new names (the
// dialog's button stays disabled otherwise).
TEST(FileDialog, TheRealOpenDialogTakesANewNameOnlyWhenAskedTo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::ofstream(QDir(dir.path()).filePath("old.odb").toStdString()) << "x";
  const struct {
    const char* typed;
    bool newNameAccepted;
    bool taken;
  } cases[] = {
      {"old.odb", false, true},
      {"new.odb", false, false},
      {"old.odb", true, true},
      {"new.odb", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << (c.newNameAccepted ? ", new names accepted" : ""));
    IVBFileDialog dialog;
    dialog.setFileName("*.odb").setOKButtonText("Load").setTitle("Load macro file");
    dialog.setNewNameAccepted(c.newNameAccepted);
    EXPECT_EQ(dialog.isNewNameAccepted(), c.newNameAccepted);
    bool enabled = false;
    QString okText;
    {
      ModalAnswer<QFileDialog> answer("the open dialog", [&](QFileDialog& box) {
        box.setDirectory(dir.path());
        // These children are looked up by object name and type; if either is missing the dialog is
        // rejected so showModally still returns.
        auto* name = box.findChild<QLineEdit*>("fileNameEdit");
        QPushButton* ok = box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        if (!name || !ok) return box.reject();
        QTest::keyClicks(name, c.typed);
        // The button state is read after typing, so it reflects whether the dialog would take the
        // typed name.
        enabled = ok->isEnabled();
        okText = ok->text();
        if (enabled)
          ok->click();
        else
          box.reject();
      });
      dialog.showModally();
    }
    EXPECT_EQ(okText, "Load");
    EXPECT_EQ(enabled, c.taken);
    EXPECT_EQ(dialog.pressedOK(), c.taken);
    // A taken name comes back joined to the directory; a name not taken leaves the result empty.
    EXPECT_EQ(dialog.fileName(0), c.taken ? IString(QDir(dir.path()).filePath(c.typed).toStdString()) : IString());
  }
}

TEST(MessageBox, TheReplacementAnswersForTheBox) {
  IMessageBox box(IWindow::desktopWindow());
  IMessageBox::Request seen{};
  // Whatever the lambda returns is what show returns, so no real box is involved.
  PresenterScope presenter([&](const IMessageBox::Request& request) {
    seen = request;
    return IMessageBox::retry;
  });
  EXPECT_EQ(box.show("It failed.", IMessageBox::retryCancelButton), IMessageBox::retry);
  EXPECT_EQ(seen.text, "It failed.");
  EXPECT_TRUE(seen.style.contains(IMessageBox::retryCancelButton));
  // A desktop owner reaches the presenter as a null owner.
  EXPECT_EQ(seen.owner, nullptr);
}

TEST(MessageBox, TheRealBoxOffersTheButtonsOfItsStyle) {
  IMessageBox box(nullptr);
  const struct {
    IMessageBox::Style style;
    QMessageBox::StandardButton press;
    IMessageBox::Response answer;
  } cases[] = {
      {IMessageBox::retryCancelButton, QMessageBox::Retry, IMessageBox::retry},
      {IMessageBox::retryCancelButton, QMessageBox::Cancel, IMessageBox::cancel},
      {IMessageBox::okButton, QMessageBox::Ok, IMessageBox::ok},
  };
  for (const auto& c : cases) {
    QString text;
    // A handler made for each case clicks the standard button the case names; if the box lacks
    // that button nothing is clicked.
    ModalAnswer<QMessageBox> answer("the message box", [&](QMessageBox& shown) {
      text = shown.text();
      if (QAbstractButton* b = shown.button(c.press)) b->click();
    });
    EXPECT_EQ(box.show("Could not build the window.", c.style), c.answer);
    EXPECT_EQ(text, "Could not build the window.");
  }
}

struct Fly : testing::Test, ShownFrame {
  // The base frame is built before the members below, so they can be placed on its client.
  Fly() : ShownFrame(15000, IRectangle(IPoint(0, 200), ISize(300, 200))) { EXPECT_TRUE(shown); }
  // Moves the pointer onto `control` and waits longer than the delay.
  IString hover(IWindow& control) {
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(widgetOf(control), &enter);
    // 250 ms is longer than the 100 ms initial delay checked in the first test.
    QTest::qWait(250);
    return fly.shownText();
  }
  void leave(IWindow& control) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widgetOf(control), &leave);
  }
  IPushButton newMacro{15005, &client, &client, IRectangle(IPoint(10, 10), ISize(80, 30))};
  IEntryField field{15012, &client, &client, IRectangle(IPoint(10, 60), ISize(150, 25))};
  IVBFlyText fly{&frame};
};

TEST_F(Fly, AControlShowsTheStringAtItsIdPlus5000AfterTheDelay) {
  EXPECT_TRUE(fly.isFlyOverHelpEnabled());
  EXPECT_EQ(fly.initialDelay(), 100u);
  EXPECT_EQ(fly.delay(), 100u);
  // Button 15005 takes its text from string 20005, its id plus 5000.
  EXPECT_EQ(IVBFlyText::flyOverText(newMacro), "New macro");
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(widgetOf(newMacro), &enter);
  // Right after Enter nothing is shown yet.
  EXPECT_EQ(fly.shownText(), "");  // not before the delay
  QTest::qWait(250);
  EXPECT_EQ(fly.shownText(), "New macro");
  EXPECT_TRUE(QToolTip::isVisible());
  leave(newMacro);
  EXPECT_EQ(fly.shownText(), "");
}

TEST_F(Fly, NothingShowsForAnEmptyStringOrWhileSwitchedOff) {
  EXPECT_EQ(hover(field), "");  // string 20012 is empty
  leave(field);
  fly.enableFlyOverHelp(false);
  EXPECT_EQ(hover(newMacro), "");
  leave(newMacro);
  fly.enableFlyOverHelp(true);
  EXPECT_EQ(hover(newMacro), "New macro");
  fly.enableFlyOverHelp(false);  // switching off hides what is shown
  EXPECT_EQ(fly.shownText(), "");
}

TEST(Application, RunAndExitDriveTheMessageLoop) {
  IWindow::desktopWindow();  // the toolkit is hooked in
  IApplication& app = IApplication::current();
  ASSERT_NE(app.messageLoop(), nullptr);
  // The zero-time timer fires only once the loop runs, so exit(7) ends that run with 7.
  QTimer::singleShot(0, [&] { app.exit(7); });
  EXPECT_EQ(app.run(), 7);
  app.exit(0);  // before run: the next run ends at once
  EXPECT_EQ(app.run(), 0);
}

TEST(Application, RunDeletesAutoDeletingWindowsClosedAtItsEnd) {
  auto* frame = new IFrameWindow(1600);
  frame->setAutoDeleteObject();
  Heard heard(*frame);
  // Closing and exiting both happen inside the loop, so the deletion falls to run before it
  // returns; heard outlives the frame to count it.
  QTimer::singleShot(0, [frame] {
    frame->close();
    IApplication::current().exit(0);
  });
  IApplication::current().run();
  EXPECT_EQ(heard.count(IWindow::deleteId), 1);
}

}  // namespace
