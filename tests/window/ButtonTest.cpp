/*
 * Tests push buttons, check boxes and radio buttons on the client canvas of a frame shown by
 * ShownFrame. They drive the buttons both by simulated user input (userClick and QTest key clicks)
 * and by calls, and they count buttonClickId announcements through Heard. `at(row)` stacks 120×30
 * rectangles 35 pixels apart, so the controls never overlap.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <string>

#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "tests/window/WindowTestSupport.hpp"

using namespace wintest;

namespace {

struct Buttons : testing::Test, ShownFrame {
  Buttons() : ShownFrame(1400, IRectangle(IPoint(0, 200), ISize(400, 300))) { EXPECT_TRUE(shown); }
  // Row 2, for example, starts at y = 10 + 70 = 80.
  IRectangle at(int row) { return IRectangle(IPoint(10, 10 + 35 * row), ISize(120, 30)); }
};

// While a button is enabled, both a user click and click() announce buttonClickId, so the count is
// 2. Once it is disabled, neither adds to the count.
TEST_F(Buttons, EveryButtonAnnouncesUserClicksAndClickCallsWhileEnabled) {
  IPushButton push(1401, &client, &client, at(0));
  ICheckBox check(1402, &client, &client, at(1));
  IRadioButton radio(1403, &client, &client, at(2), IRadioButton::defaultStyle() | IControl::group);
  for (IButton* button : std::initializer_list<IButton*>{&push, &check, &radio}) {
    // A new Heard for each button, so counts do not carry over from one to the next.
    Heard heard(*button);
    userClick(*button);
    button->click();
    EXPECT_EQ(heard.count(IButton::buttonClickId), 2) << button->id();
    button->disable();
    userClick(*button);
    button->click();
    EXPECT_EQ(heard.count(IButton::buttonClickId), 2) << button->id();
  }
}

// Neither Return in an entry field nor Return or Enter on a focused push button presses it; only
// Space does.
TEST_F(Buttons, EnterPressesNoPushButton) {
  IPushButton ok(1404, &client, &client, at(0), IPushButton::defaultStyle() | IControl::tabStop);
  IEntryField field(1405, &client, &client, at(1));
  Heard heard(ok);
  field.setFocus();
  QTest::keyClick(widgetOf(field), Qt::Key_Return);
  ok.setFocus();
  QTest::keyClick(widgetOf(ok), Qt::Key_Return);
  QTest::keyClick(widgetOf(ok), Qt::Key_Enter);
  EXPECT_EQ(heard.count(IButton::buttonClickId), 0);
  QTest::keyClick(widgetOf(ok), Qt::Key_Space);  // the key that presses it
  EXPECT_EQ(heard.count(IButton::buttonClickId), 1);
}

// A button with the group style starts a new group, and the ones after it without that style join
// it. The selected() string lists rexx, independent, sequential, other and otherToo in that order.
TEST_F(Buttons, RadioButtonsOfOneGroupAreExclusive) {
  // Two groups on one canvas: rexx starts the first, other the second.
  IRadioButton rexx(1411, &client, &client, at(0), IRadioButton::defaultStyle() | IControl::group);
  IRadioButton independent(1412, &client, &client, at(1));
  IRadioButton sequential(1413, &client, &client, at(2));
  IRadioButton other(1414, &client, &client, at(3), IRadioButton::defaultStyle() | IControl::group);
  IRadioButton otherToo(1415, &client, &client, at(4));
  auto selected = [&] {
    std::string s;
    for (ISettingButton* b : std::initializer_list<ISettingButton*>{&rexx, &independent, &sequential, &other, &otherToo})
      s += b->isSelected() ? '1' : '0';
    return s;
  };
  independent.select(true);
  other.select(true);
  EXPECT_EQ(selected(), "01010");
  rexx.select(true);
  EXPECT_EQ(selected(), "10010");
  rexx.select(false);  // the selected button can be cleared
  EXPECT_EQ(selected(), "00010");
  // A user click selects within the group only: other in the second group stays selected.
  userClick(sequential);
  EXPECT_EQ(selected(), "00110");
  userClick(sequential);  // stays selected
  EXPECT_EQ(selected(), "00110");
  userClick(otherToo);
  EXPECT_EQ(selected(), "00101");
}

// Without tabStop the radio button is skipped by Tab, yet a click still gives it the focus.
TEST_F(Buttons, ARadioButtonWithoutTabStopTakesTheFocusOnClickOnly) {
  IEntryField field(1421, &client, &client, at(0), IEntryField::defaultStyle() | IControl::tabStop);
  IRadioButton radio(1422, &client, &client, at(1), IRadioButton::defaultStyle() | IControl::group);
  IPushButton after(1423, &client, &client, at(2), IPushButton::defaultStyle() | IControl::tabStop);
  EXPECT_FALSE(radio.isTabStop());
  EXPECT_TRUE(radio.isGroup());
  field.setFocus();
  QTest::keyClick(widgetOf(field), Qt::Key_Tab);
  EXPECT_TRUE(after.hasFocus());  // Tab passes over the radio button
  userClick(radio);
  EXPECT_TRUE(radio.hasFocus());
}

TEST_F(Buttons, CheckBoxesToggleAndSelect) {
  ICheckBox box(1431, &client, &client, at(0));
  box.setText("Only Instance");
  EXPECT_EQ(box.text(), "Only Instance");
  box.select(true);
  EXPECT_TRUE(box.isSelected());
  box.deselect();
  EXPECT_FALSE(box.isSelected());
  userClick(box);
  EXPECT_TRUE(box.isSelected());
  // A disabled check box ignores the user's click and keeps its state.
  box.enable(false);
  userClick(box);
  EXPECT_TRUE(box.isSelected());
}

}  // namespace
