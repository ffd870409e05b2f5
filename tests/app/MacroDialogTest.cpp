// The macro dialog: its controls, the macro it builds, the only-instance
// box, and the keys that move the focus.

#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionButton>

#include <memory>
#include <string>
#include <vector>

#include "app/tVBCmpst.hpp"
#include "platform/window/IButton.hpp"
#include "tests/app/DialogTestSupport.hpp"

namespace {

// Identifier of the dialog under test; each control is found at kId plus its offset, so the name
// field is 15035 and the box 15043.
constexpr unsigned long kId = 15034;

// Snapshot of one macro: its four texts, its flag and how many events it holds; the defaulted ==
// compares all six fields, so any single difference fails an EXPECT_EQ.
struct MacroTexts {
  std::string name, description, data, type;
  bool onlyInstance;
  unsigned long events;
  bool operator==(const MacroTexts&) const = default;
};

// Lets gtest print a failed MacroTexts as its fields, separated by bars.
std::ostream& operator<<(std::ostream& out, const MacroTexts& m) {
  return out << "{" << m.name << " | " << m.description << " | " << m.data << " | " << m.type << " | "
             << m.onlyInstance << " | " << m.events << "}";
}

// Copies each text through str() into a std::string, so the snapshot stays valid after m is gone,
// as in built() where m is deleted right after.
MacroTexts textsOf(tCompositeEvent& m) {
  return {m.getName().str(), m.getDescription().str(), m.getData().str(), m.getType().str(), m.onlyInstance,
          m.numberOfEvents()};
}

class MacroDialogTest : public testing::Test {
protected:
  std::unique_ptr<tVBCompositeEvent> dialog = makeDialog<tVBCompositeEvent>(kId);

  QWidget* widget(unsigned long n) { return control(*dialog, kId + n); }
  QLineEdit* nameField() { return control<QLineEdit>(*dialog, kId + 1); }
  QAbstractButton* box() { return control<QAbstractButton>(*dialog, kId + 9); }
  // Builds a new macro from the dialog's current fields, snapshots it and deletes it again, so
  // each call reads the fields anew and leaves nothing behind.
  MacroTexts built() {
    std::unique_ptr<tCompositeEvent> m(dialog->buildComposite());
    return textsOf(*m);
  }
};

TEST_F(MacroDialogTest, FreshDialogShowsItsControlsAndBuildsAnEmptyMacro) {
  // Each row starts with the control's offset from kId; offsets 3 and 7 are not in the table and
  // are only checked to exist below.
  expectControls(*dialog, {
                              {1, "", true, true, false},
                              {2, "Description", false, true, false},
                              {4, "Ok", true, true, false},
                              {5, "Cancel", true, true, false},
                              {6, "", true, true, false},
                              {8, "Name", false, true, false},
                              {9, "Only Instance", true, false, false},
                          });
  for (unsigned long canvas : {3ul, 7ul}) EXPECT_NE(widget(canvas), nullptr);
  // The name field takes at most 256 characters; TabAndAFullNameMoveTheFocusOn relies on this
  // limit.
  EXPECT_EQ(nameField()->maxLength(), 256);
  EXPECT_EQ(dialog->macro(), nullptr);

  // With nothing set, the built macro's flag is true, the inverse of the unticked box, and its
  // data and type are fixed texts.
  EXPECT_EQ(built(), (MacroTexts{"", "", "N/A", "tCompositeEvent", true, 0}));
}

// The box is ticked exactly when the last macro that filled the dialog has
// the flag 0, and the new macro carries that flag; the box stays disabled
// and the source macros stay as they were, events included.
TEST_F(MacroDialogTest, TheOnlyInstanceBoxFollowsTheFlag) {
  // flagsSet lists the flags of the macros handed to the dialog, in order; only the last counts.
  // For {true, false} the last flag is false, so the box is ticked and the built flag is !true,
  // which is false.
  const struct {
    std::vector<bool> flagsSet;
    bool ticked;
  } cases[] = {{{false}, true}, {{true}, false}, {{false, true}, false}, {{true, false}, true}};
  tEvent member("prog", "member", "tRexx", "in the macro");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticked);
    // A new dialog per case, so a fill from an earlier case cannot decide the box.
    dialog = makeDialog<tVBCompositeEvent>(kId);
    // Owns every source for the whole case, so each one handed to the dialog is still alive when
    // the box and the build are checked.
    std::vector<std::unique_ptr<tCompositeEvent>> sources;
    for (bool flag : c.flagsSet) {
      sources.push_back(std::make_unique<tCompositeEvent>("Tägliche Arbeit", "about it"));
      sources.back()->onlyInstance = flag;
      sources.back()->registerEvent(member);
      dialog->setCompositeEvent(sources.back().get());
      // Checked right after each fill: the source keeps its texts, its flag and its one event,
      // while the macro built at the end holds none.
      EXPECT_EQ(textsOf(*sources.back()), (MacroTexts{"Tägliche Arbeit", "about it", "N/A", "tCompositeEvent", flag, 1}));
    }
    EXPECT_EQ(box()->isChecked(), c.ticked);
    EXPECT_FALSE(box()->isEnabled());
    EXPECT_EQ(built(), (MacroTexts{"Tägliche Arbeit", "about it", "N/A", "tCompositeEvent", !c.ticked, 0}));
  }
}

// updatetCompositeEvent fills the fields as setCompositeEvent does; the two null calls after it
// must leave those fields as they are.
TEST_F(MacroDialogTest, UpdateFillsLikeSetAndNoMacroChangesNothing) {
  tCompositeEvent source("name", "description");
  source.onlyInstance = false;
  dialog->updatetCompositeEvent(&source);
  dialog->setCompositeEvent(nullptr);
  dialog->updatetCompositeEvent(nullptr);
  EXPECT_EQ(built(), (MacroTexts{"name", "description", "N/A", "tCompositeEvent", false, 0}));
}

// Null to null is silent, null to &macro notifies once, and &macro again is silent, so exactly one
// notification of any kind is heard.
TEST_F(MacroDialogTest, MacroAttributeAnnouncesOnlyAChange) {
  Heard listener(*dialog);
  tCompositeEvent macro;
  dialog->setMacro(nullptr);
  dialog->setMacro(&macro);
  dialog->setMacro(&macro);
  EXPECT_EQ(listener.count(tVBCompositeEvent::macroId), 1);
  EXPECT_EQ(listener.events.size(), 1u);
  EXPECT_EQ(dialog->macro(), &macro);
}

// A click on the box's indicator lands (an enabled box of the same kind
// toggles) but changes nothing on the disabled box.
TEST_F(MacroDialogTest, TheDisabledBoxIgnoresAClick) {
  // The dialog must be shown and active for the simulated mouse clicks to reach its box.
  ASSERT_TRUE(wintest::showActive(*dialog));
  wintest::ShownFrame other(1, IRectangle(IPoint(0, 0), ISize(200, 100)));
  ASSERT_TRUE(other.shown);
  ICheckBox enabledBox(2, &other.client, &other.client);
  enabledBox.setText("Only Instance");

  // Asks the widget's style where the check indicator lies and clicks its centre, so the click
  // hits the box itself rather than its label.
  auto clickIndicator = [](QAbstractButton* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    const QRect indicator = b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, b);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, indicator.center());
  };
  auto* enabled = qobject_cast<QAbstractButton*>(control(other.frame, 2));
  ASSERT_NE(enabled, nullptr);
  clickIndicator(enabled);
  EXPECT_TRUE(enabledBox.isSelected());

  clickIndicator(box());
  // The disabled box stays unticked and the built flag stays true, as for a fresh dialog.
  EXPECT_FALSE(box()->isChecked());
  EXPECT_EQ(built().onlyInstance, true);
}

// Tab in the description moves on instead of being typed; a name typed up
// to the field's limit moves on by itself.
TEST_F(MacroDialogTest, TabAndAFullNameMoveTheFocusOn) {
  ASSERT_TRUE(wintest::showActive(*dialog));
  // Control 6 is the editor that the built macro's description is read from.
  QWidget* description = widget(6);
  description->setFocus();
  QTest::keyClicks(description, "a");
  // The Tab must not be typed into the text: the built description is "a" alone.
  QTest::keyClick(description, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), description);
  EXPECT_EQ(built().description, "a");

  QLineEdit* name = nameField();
  name->setFocus();
  // 255 characters leave the focus in the name; the 256th fills the limit and the focus moves on,
  // with all 256 kept.
  QTest::keyClicks(name, QString(255, 'n'));
  EXPECT_EQ(QApplication::focusWidget(), name);
  QTest::keyClick(name, 'n');
  EXPECT_NE(QApplication::focusWidget(), name);
  EXPECT_EQ(built().name, std::string(256, 'n'));
}

}  // namespace
