/*
 * Checks how a frame window places itself, lays out its client and information area, closes, runs
 * modally and hands on the focus. The modal tests either let showModally run its nested loop or
 * replace that loop with a ModalRunnerScope lambda that is given the frame. When the nested loop
 * runs, a zero-time timer reaches into it. In both cases the dialog must be closed from inside for
 * showModally to return. The Dialog helper records in steps the order in which its two OK
 * observers run, relative to the close.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "tests/window/WindowTestSupport.hpp"

using namespace wintest;

namespace {

using Steps = std::vector<std::string>;

// A frame's rectangle places the top left corner of the window manager's
// frame around it and gives the size of the area inside; it stays so once
// shown and when moved again.
TEST(FrameWindow, PositionsCountFromTheDesktopsLowerLeftCorner) {
  const int height = IWindow::desktopWindow()->size().height();
  // A taller desktop leaves room for a frame whose bottom lies 567 above the desktop's bottom.
  ASSERT_GT(height, 600);
  const IRectangle spec(IPoint(179, height - 567), ISize(441, 474));
  IFrameWindow frame(15000, IWindow::desktopWindow(), nullptr, spec, IFrameWindow::defaultStyle(), "DavErudaz");
  EXPECT_EQ(frame.rect(), spec);
  EXPECT_EQ(frame.title(), "DavErudaz");
  EXPECT_FALSE(frame.isVisible());  // the default style does not show it
  ASSERT_TRUE(showActive(frame));
  // Worked through: the top lies at height - (height - 567 + 474) = 93 from the desktop's top.
  EXPECT_EQ(widgetOf(frame)->frameGeometry().topLeft(), QPoint(179, 93));
  EXPECT_EQ(widgetOf(frame)->size(), QSize(441, 474));
  EXPECT_EQ(frame.rect(), spec);
  const IRectangle moved(IPoint(30, height - 417), ISize(464, 385));
  frame.moveSizeTo(moved);
  // Lets the move reach the widget before it is measured.
  QApplication::processEvents();
  // Again: height - (height - 417 + 385) = 32.
  EXPECT_EQ(widgetOf(frame)->frameGeometry().topLeft(), QPoint(30, 32));
  EXPECT_EQ(widgetOf(frame)->size(), QSize(464, 385));
  EXPECT_EQ(frame.rect(), moved);
}

TEST(FrameWindow, ClientFillsTheFrameAboveTheInformationArea) {
  IFrameWindow frame(700, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(300, 200)));
  ICanvas client(IFrameWindow::clientId, &frame, &frame);
  IInfoArea info(&frame, 715);
  frame.setClient(&client);
  info.setText("ready");
  frame.show();
  QApplication::processEvents();
  EXPECT_EQ(frame.client(), &client);
  EXPECT_EQ(frame.infoArea(), &info);
  EXPECT_EQ(info.text(), "ready");
  const QRect c = widgetOf(client)->geometry();
  const QRect i = widgetOf(info)->geometry();
  EXPECT_EQ(c.width(), 300);
  EXPECT_EQ(i.width(), 300);
  // Client and information area stack with no gap, and the information area ends on row 199 of the
  // 200-high frame.
  EXPECT_EQ(c.bottom() + 1, i.top());
  EXPECT_EQ(i.bottom() + 1, 200);
}

// Every way a frame closes: announced once, hidden, the object kept.
TEST(FrameWindow, CloseByCallAndByTheWindowManagerAlike) {
  for (const bool byWindowManager : {false, true}) {
    IFrameWindow frame(800);
    Heard heard(frame);
    int closesInside = 0;
    heard.onEvent = [&](const INotificationEvent& e) {
      if (!e.hasNotificationId(IFrameWindow::closeId)) return;
      ++closesInside;
      frame.close();  // closing again from inside changes nothing
    };
    frame.show();
    // Closing the widget through Qt and calling the frame's own close must lead to the same single
    // announcement.
    if (byWindowManager)
      widgetOf(frame)->close();
    else
      frame.close();
    EXPECT_EQ(heard.count(IFrameWindow::closeId), 1) << byWindowManager;
    EXPECT_EQ(closesInside, 1);
    EXPECT_FALSE(frame.isVisible());
    // Closing hides the frame but leaves the object usable.
    EXPECT_TRUE(frame.isValid());
    frame.show();  // a closed frame may be shown again
    EXPECT_TRUE(frame.isVisible());
  }
}

// A dialog whose OK button announces, then closes the dialog; the modal
// display ends only after the whole notification.
struct Dialog {
  Dialog() {
    frame.setClient(&client);
    // heardOk is attached before after; the expected steps show the observers called in that
    // order, with the close returning before the later observer runs.
    heardOk.listen(ok);
    heardOk.onEvent = [this](const INotificationEvent& e) {
      if (!e.hasNotificationId(IButton::buttonClickId)) return;
      steps.push_back("ok announced");
      frame.close();
      steps.push_back("close returned");
    };
    after.listen(ok);
    after.onEvent = [this](const INotificationEvent& e) {
      if (e.hasNotificationId(IButton::buttonClickId)) steps.push_back("later observer");
    };
  }
  IFrameWindow frame{15017, nullptr, nullptr, IRectangle(IPoint(30, 200), ISize(300, 200))};
  ICanvas client{IFrameWindow::clientId, &frame, &frame};
  IPushButton ok{15026, &client, &client, IRectangle(IPoint(10, 10), ISize(80, 30))};
  Heard heardOk, after;
  Steps steps;
};

TEST(FrameWindow, ShowModallyRunsANestedLoopUntilClosed) {
  IFrameWindow main(15000, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(200, 100)));
  ASSERT_TRUE(showActive(main));
  Dialog dialog;
  QWidget* modalDuringLoop = nullptr;
  // Both are filled in by the timer, which runs inside the nested loop while the dialog is modal.
  bool modalFlag = false;
  QTimer::singleShot(0, [&] {
    modalDuringLoop = QApplication::activeModalWidget();
    modalFlag = dialog.frame.isModal();
    // The click closes the dialog, which ends the nested loop.
    dialog.ok.click();
  });
  dialog.frame.showModally();
  dialog.steps.push_back("showModally returned");
  EXPECT_EQ(dialog.steps, (Steps{"ok announced", "close returned", "later observer", "showModally returned"}));
  // Application-modal: the main window took no input meanwhile.
  EXPECT_EQ(modalDuringLoop, widgetOf(dialog.frame));
  EXPECT_TRUE(modalFlag);
  EXPECT_FALSE(dialog.frame.isModal());
  EXPECT_FALSE(dialog.frame.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(FrameWindow, AFrameDestroyedDuringItsModalDisplayEndsIt) {
  auto* frame = new IFrameWindow(900);
  // The frame is deleted from inside its own modal loop, so it must not be touched after
  // showModally returns.
  QTimer::singleShot(0, [frame] { delete frame; });
  frame->showModally();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(FrameWindow, TheModalRunnerCanBeReplacedToScriptADialog) {
  Dialog dialog;
  std::vector<IFrameWindow*> ran;
  {
    // The lambda runs instead of the nested loop and must close the frame itself, here through the
    // OK button.
    ModalRunnerScope scripted([&](IFrameWindow& frame) {
      ran.push_back(&frame);
      EXPECT_TRUE(frame.isModal());
      dialog.ok.click();
    });
    dialog.frame.showModally();
  }
  EXPECT_EQ(ran, (std::vector<IFrameWindow*>{&dialog.frame}));
  // No "showModally returned" step here, since this test does not record one.
  EXPECT_EQ(dialog.steps, (Steps{"ok announced", "close returned", "later observer"}));
  EXPECT_FALSE(dialog.frame.isModal());
}

// Escape in a field of a frame shown modally closes the frame as the window
// manager's close does; a frame not shown modally keeps Escape to itself.
TEST(FrameWindow, EscapeClosesAFrameShownModally) {
  for (const bool modal : {true, false}) {
    SCOPED_TRACE(modal ? "modal" : "not modal");
    IFrameWindow frame(1300, nullptr, nullptr, IRectangle(IPoint(0, 300), ISize(300, 150)));
    ICanvas client(IFrameWindow::clientId, &frame, &frame);
    frame.setClient(&client);
    IEntryField field(1301, &client, &client, IRectangle(IPoint(10, 10), ISize(100, 25)));
    Heard heard(frame);
    bool visibleAfterEscape = true;
    auto escape = [&](IFrameWindow& f) {
      ASSERT_TRUE(showActive(f));
      field.setFocus();
      QTest::keyClick(widgetOf(field), Qt::Key_Escape);
      visibleAfterEscape = f.isVisible();
    };
    if (modal) {
      ModalRunnerScope runner([&](IFrameWindow& f) {
        escape(f);
        // Closes the frame if Escape left it visible, so showModally can return.
        if (f.isVisible()) f.close();
      });
      frame.showModally();
    } else {
      // Without a runner the frame is shown and escaped directly, and it stays open.
      escape(frame);
    }
    EXPECT_EQ(visibleAfterEscape, !modal);
    EXPECT_EQ(heard.count(IFrameWindow::closeId), modal ? 1 : 0);
  }
}

TEST(FrameWindow, SetFocusActivatesAndKeepsTheFocusedChild) {
  IFrameWindow frame(1000, nullptr, nullptr, IRectangle(IPoint(0, 300), ISize(300, 150)));
  ICanvas client(IFrameWindow::clientId, &frame, &frame);
  frame.setClient(&client);
  IEntryField a(1001, &client, &client, IRectangle(IPoint(10, 10), ISize(100, 25)));
  IEntryField b(1002, &client, &client, IRectangle(IPoint(10, 50), ISize(100, 25)));
  ASSERT_TRUE(showActive(frame));
  b.setFocus();
  IFrameWindow other(1100, nullptr, nullptr, IRectangle(IPoint(400, 300), ISize(200, 100)));
  // Activating another frame takes the focus away from b.
  ASSERT_TRUE(showActive(other));
  EXPECT_FALSE(b.hasFocus());
  // The frame's setFocus reactivates it and gives the focus back to b rather than to a.
  frame.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(widgetOf(frame)));
  EXPECT_TRUE(b.hasFocus());
}

// The dialogs' road: the focus is put into a field while the dialog is
// still hidden, the frame is given the focus, then shown modally.
TEST(FrameWindow, AFocusGivenBeforeTheFrameShowsArrivesWhenItShows) {
  IFrameWindow dialog(1500, nullptr, nullptr, IRectangle(IPoint(0, 300), ISize(300, 150)));
  ICanvas client(IFrameWindow::clientId, &dialog, &dialog);
  dialog.setClient(&client);
  IEntryField first(1501, &client, &client, IRectangle(IPoint(10, 10), ISize(100, 25)));
  IEntryField name(1502, &client, &client, IRectangle(IPoint(10, 50), ISize(100, 25)));
  // All three calls happen while the dialog is hidden; the last one must not undo the field's
  // focus.
  dialog.setFocus();
  name.setFocus();
  dialog.setFocus();
  bool nameHadFocus = false;
  QTimer::singleShot(0, [&] {
    // Runs inside the modal loop: waits for the dialog to become active, checks the focus, then
    // closes the dialog to end the loop.
    nameHadFocus = QTest::qWaitForWindowActive(widgetOf(dialog)) && name.hasFocus();
    dialog.close();
  });
  dialog.showModally();
  EXPECT_TRUE(nameHadFocus);
}

TEST(FrameWindow, AnAutoDeletingFrameIsDeletedAfterItsClose) {
  auto* frame = new IFrameWindow(1200);
  frame->setAutoDeleteObject();
  Heard heard(*frame);
  frame->show();
  frame->close();
  EXPECT_EQ(heard.ids, (Steps{"IFrameWindow::close"}));  // not deleted inside the close
  // The deletion of an auto-deleting frame waits for the event loop; heard outlives the frame to
  // record it.
  QApplication::processEvents();
  EXPECT_EQ(heard.ids, (Steps{"IFrameWindow::close", "IWindow::delete", "IStandardNotifier::delete"}));
}

}  // namespace
