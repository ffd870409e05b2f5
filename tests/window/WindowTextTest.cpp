// Stored texts (bytes) in the window: shown as UTF-8 when they are, else
// byte for byte as Latin-1; a filled control gives back its bytes until
// the user changes it, and what the user typed as UTF-8.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>

#include <string>

#include "platform/window/ICanvas.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "platform/window/WindowText.hpp"
#include "tests/window/WindowTestSupport.hpp"

using namespace wintest;

namespace {

QString fromPoints(std::u32string points) {
  return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
}

TEST(WindowText, Utf8ShowsAsUtf8AndAnyOtherTextAsLatin1) {
  const struct {
    const char* what;
    std::string bytes;
    bool utf8;
    QString shown;
  } cases[] = {
      {"empty", "", true, QString()},
      {"ASCII", "plain text", true, "plain text"},
      {"multi-byte UTF-8", "Gr\xc3\xbc\xc3\x9f" "e \xe6\x9d\xb1 \xf0\x9f\x98\x80", true,
       fromPoints(U"Gr\u00fc\u00dfe \u6771 \U0001F600")},
      {"a byte-order mark stays", "\xef\xbb\xbfx", true, fromPoints(U"\ufeffx")},
      {"Latin-1 letters", "Morgen B\xfcro", false, fromPoints(U"Morgen B\u00fcro")},
      {"bytes 0x80 to 0x9F and 0xFF", "\x80\x85\x9f\xff", false, fromPoints(U"\u0080\u0085\u009f\u00ff")},
      {"a valid sequence and a stray byte", "\xc3\xbc \xfc", false, fromPoints(U"\u00c3\u00bc \u00fc")},
      {"a sequence cut short", "ab\xe2\x82", false, fromPoints(U"ab\u00e2\u0082")},
      {"an overlong form", "\xc0\xaf", false, fromPoints(U"\u00c0\u00af")},
      {"a surrogate", "\xed\xa0\x80", false, fromPoints(U"\u00ed\u00a0\u0080")},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false, fromPoints(U"\u00f4\u0090\u0080\u0080")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(isUtf8(c.bytes), c.utf8);
    EXPECT_EQ(shownText(c.bytes), c.shown);
  }
}

struct FilledControls : testing::Test, ShownFrame {
  FilledControls() : ShownFrame(1600, IRectangle(IPoint(0, 200), ISize(400, 300))) { EXPECT_TRUE(shown); }
  IEntryField field{1601, &client, &client, IRectangle(IPoint(10, 10), ISize(300, 30))};
  IMultiLineEdit edit{1602, &client, &client, IRectangle(IPoint(10, 60), ISize(300, 100))};
  QLineEdit* line() { return static_cast<QLineEdit*>(widgetOf(field)); }
  QPlainTextEdit* lines() { return static_cast<QPlainTextEdit*>(widgetOf(edit)); }
};

const char* const storedTexts[] = {
    "", "Gr\xc3\xbc\xc3\x9f" "e \xe6\x9d\xb1", "Caf\xe9 Terminal", "\x80\x9f\xff", "B\xc3\xbcro \xfc",
};

// Filled and left as it was, each control gives back its bytes; a change
// gives back what it shows as UTF-8; taking the change back gives back the
// bytes again.
TEST_F(FilledControls, AControlLeftAsFilledGivesBackItsBytes) {
  field.setLimit(256);
  for (const char* bytes : storedTexts) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    for (const bool whole : {false, true}) {
      whole ? field.setTextWhole(bytes) : field.setText(bytes);
      EXPECT_EQ(line()->text(), shownText(bytes));
      EXPECT_EQ(field.text().str(), bytes);
    }
    edit.setText(bytes);
    EXPECT_EQ(lines()->toPlainText(), shownText(bytes));
    EXPECT_EQ(edit.text().str(), bytes);

    field.setFocus();
    line()->end(false);
    QTest::keyClicks(line(), "!");
    EXPECT_EQ(field.text().str(), (shownText(bytes) + "!").toStdString());
    QTest::keyClick(line(), Qt::Key_Backspace);
    EXPECT_EQ(field.text().str(), bytes);

    edit.setFocus();
    lines()->moveCursor(QTextCursor::End);
    QTest::keyClicks(lines(), "!");
    EXPECT_EQ(edit.text().str(), (shownText(bytes) + "!").toStdString());
  }
}

// A user's text reads back as what was typed; a later fill from it again
// shows the same.
TEST_F(FilledControls, TypedTextIsStoredAsUtf8) {
  field.setLimit(256);
  field.setText("Caf\xe9");
  field.setFocus();
  line()->selectAll();
  typeText(line(), fromPoints(U"B\u00fcro \u6771"));
  const std::string typed = field.text().str();
  EXPECT_EQ(typed, "B\xc3\xbcro \xe6\x9d\xb1");
  field.setText(typed.c_str());
  EXPECT_EQ(line()->text(), fromPoints(U"B\u00fcro \u6771"));
}

// Line ends the editor holds otherwise than given, and a text cut at the
// field's limit: the description gives back its bytes; the cut field what
// it shows, since it does not hold the stored text.
TEST_F(FilledControls, ControlsThatDoNotHoldTheTextAsGiven) {
  edit.setText("one\r\ntwo\rthree");
  EXPECT_EQ(edit.text().str(), "one\r\ntwo\rthree");
  field.setLimit(4);
  field.setText("B\xfcro and more");
  EXPECT_EQ(line()->text(), fromPoints(U"B\u00fcro"));
  EXPECT_EQ(field.text().str(), "B\xc3\xbcro");
}

}  // namespace
