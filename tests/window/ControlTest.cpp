/*
 * Exercises the entry field, multi-line edit and static text controls on a shown frame. Each
 * control is driven both through its own setters and through Qt key events sent to its widget.
 * Each test then reads back the text, limit, focus and style flags through the control, and in
 * places through the QLineEdit behind it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "platform/window/ICanvas.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "tests/window/WindowTestSupport.hpp"

using namespace wintest;

namespace {

// Every test gets frame 1500 shown at a fixed place; the check in the constructor reports a frame
// that did not show.
struct Controls : testing::Test, ShownFrame {
  Controls() : ShownFrame(1500, IRectangle(IPoint(0, 200), ISize(400, 400))) { EXPECT_TRUE(shown); }
  // Gives row n a 200-wide rectangle at y = 10 + 80 * n, so row 0 sits at 10 and row 1 at 90; the
  // default height of 30 keeps neighbouring rows apart.
  IRectangle at(int row, int height = 30) { return IRectangle(IPoint(10, 10 + 80 * row), ISize(200, height)); }
  // Adds the tab stop flag, which the focus-moving tests need on both the field they start in and
  // the one they expect to reach.
  IWindowStyle tab(IWindowStyle s) { return s | IControl::tabStop; }
};

TEST_F(Controls, AnEntryFieldCutsTextAtItsLimit) {
  IEntryField field(1501, &client, &client, at(0));
  EXPECT_EQ(field.limit(), IEntryField::defaultLimit);
  const std::string long300(300, 'x');
  field.setLimit(255);
  // Setting 300 characters under a limit of 255 keeps only the first 255.
  field.setText(long300.c_str());
  EXPECT_EQ(field.text().length(), 255u);
  field.setFocus();
  // Typing into a field that is already full adds nothing.
  QTest::keyClicks(widgetOf(field), "more");
  EXPECT_EQ(field.text().length(), 255u);
  field.setText("");
  EXPECT_EQ(field.text(), "");
}

// Filling a field whole: the limit grows to a longer text (counted in
// characters, not bytes) and stays where it was for a shorter one; typing
// never passes the limit.
TEST_F(Controls, AnEntryFieldFilledWholeKeepsTheTextAndLimitsTyping) {
  const struct {
    std::string text;
    unsigned long length;  // in characters
    unsigned long limit;   // afterwards
  } cases[] = {
      {std::string(300, 'x'), 300, 300},
      {std::string(256, 'y'), 256, 256},
      {"short", 5, 256},
      {"", 0, 256},
      {[] {
         std::string s;
         for (int i = 0; i < 260; ++i) s += "\xc3\xa4";  // 260 times a-umlaut, two bytes each
         return s;
       }(),
       260, 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 10));
    IEntryField field(1501, &client, &client, at(0));
    // Every case starts from a limit of 256, so the expected limit is either 256 or the text's
    // length, whichever is larger.
    field.setLimit(256);
    field.setTextWhole(c.text.c_str());
    EXPECT_EQ(field.text().str(), c.text);
    EXPECT_EQ(field.limit(), c.limit);
    // The length is read from the widget in characters: the 260 two-byte letters make 520 bytes
    // but a length and limit of 260.
    EXPECT_EQ(static_cast<unsigned long>(qobject_cast<QLineEdit*>(widgetOf(field))->text().size()), c.length);
    field.setFocus();
    // Typing 300 letters fills the field up to its limit and no further; "short" takes 251 more to
    // reach 256.
    QTest::keyClicks(widgetOf(field), QString(300, 'z'));
    EXPECT_EQ(static_cast<unsigned long>(qobject_cast<QLineEdit*>(widgetOf(field))->text().size()), c.limit);
  }
}

TEST_F(Controls, AReadOnlyFieldShowsButTakesNoTyping) {
  IEntryField field(1502, &client, &client, at(0), IEntryField::defaultStyle() | IEntryField::readOnly);
  EXPECT_FALSE(field.isWriteable());
  field.setText("/home/me/macros.odb");
  field.setFocus();
  QTest::keyClicks(widgetOf(field), "abc");
  EXPECT_EQ(field.text(), "/home/me/macros.odb");
  // enableDataUpdate lifts the read-only style again.
  field.enableDataUpdate();
  EXPECT_TRUE(field.isWriteable());
}

TEST_F(Controls, AutoTabMovesOnWhenTheFieldIsFull) {
  for (const bool autoTab : {true, false}) {
    IWindowStyle style = tab(IEntryField::defaultStyle());
    if (autoTab) style |= IEntryField::autoTab;
    IEntryField name(1503, &client, &client, at(0), style);
    IEntryField next(1504, &client, &client, at(1), tab(IEntryField::defaultStyle()));
    // A limit of 3 makes the three typed letters fill the field, which is what triggers the move.
    name.setLimit(3);
    name.setFocus();
    QTest::keyClicks(widgetOf(name), "abc");
    EXPECT_EQ(name.text(), "abc");
    EXPECT_EQ(next.hasFocus(), autoTab);
    EXPECT_EQ(name.hasFocus(), !autoTab);
  }
}

TEST_F(Controls, MultiLineEditWrapsAndTabEitherTypesOrMovesOn) {
  for (const bool ignoreTab : {false, true}) {
    IWindowStyle style = tab(IMultiLineEdit::defaultStyle());
    if (ignoreTab) style |= IMultiLineEdit::ignoreTab;
    IMultiLineEdit edit(1505, &client, &client, at(0, 70), style);
    IEntryField next(1506, &client, &client, at(1), tab(IEntryField::defaultStyle()));
    EXPECT_TRUE(edit.isWordWrap());
    EXPECT_EQ(edit.isIgnoreTab(), ignoreTab);
    edit.setText("first line\nsecond");
    EXPECT_EQ(edit.text(), "first line\nsecond");
    // Emptied before typing so the text compared below is only what the keys put in.
    edit.setText("");
    edit.setFocus();
    QTest::keyClicks(widgetOf(edit), "a");
    // Without ignoreTab the Tab key is typed as a character; with it the focus goes to the next
    // tab stop instead.
    QTest::keyClick(widgetOf(edit), Qt::Key_Tab);
    EXPECT_EQ(next.hasFocus(), ignoreTab);
    EXPECT_EQ(edit.text(), ignoreTab ? "a" : "a\t");
  }
}

TEST_F(Controls, StaticTextShowsItsText) {
  IStaticText label(1507, &client, &client, at(0));
  label.setText("Event Name");
  EXPECT_EQ(label.text(), "Event Name");
  // A null text reads back as empty.
  label.setText(nullptr);
  EXPECT_EQ(label.text(), "");
}

}  // namespace
