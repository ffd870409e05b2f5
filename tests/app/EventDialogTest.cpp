// The event dialog: its controls, the event it builds, how it is filled
// from an event, Browse, and the Tab key in its description.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Event.hpp"
#include "tests/app/DialogTestSupport.hpp"

namespace {

// Every control is found at this identifier plus its number, as widget() does.
constexpr unsigned long kId = 15017;

// The four texts of a built event, compared as a whole so a swapped field shows in the failure.
struct Texts {
  std::string name, data, type, description;
  bool operator==(const Texts&) const = default;
};

// Lets gtest print both sides of a failed Texts comparison field by field.
std::ostream& operator<<(std::ostream& out, const Texts& t) {
  return out << "{" << t.name << " | " << t.data << " | " << t.type << " | " << t.description << "}";
}

Texts textsOf(const tEvent& e) {
  return {e.getName().str(), e.getData().str(), e.getType().str(), e.getDescription().str()};
}

class EventDialogTest : public testing::Test {
protected:
  std::unique_ptr<Event> dialog = makeDialog<Event>(kId);

  QWidget* widget(unsigned long n) { return control(*dialog, kId + n); }
  QLineEdit* nameField() { return control<QLineEdit>(*dialog, kId + 2); }
  QLineEdit* resourceField() { return control<QLineEdit>(*dialog, kId + 6); }
  QAbstractButton* button(unsigned long n) { return control<QAbstractButton>(*dialog, kId + n); }
  // Each call builds a fresh event, owned here and deleted once its texts are copied.
  Texts built() {
    std::unique_ptr<tEvent> e(dialog->buildEvent());
    return textsOf(*e);
  }
};

TEST_F(EventDialogTest, FreshDialogShowsItsControlsAndBuildsAnIndependentEvent) {
  // Each row is number, shown text, tab stop, enabled, checked: a fresh dialog has Independent
  // checked and Wav disabled.
  expectControls(*dialog, {
                              {1, "Event Name", false, true, false},
                              {2, "", true, true, false},
                              {3, "Event Description", false, true, false},
                              {4, "", true, true, false},
                              {5, "Event Resource", false, true, false},
                              {6, "", true, true, false},
                              {7, "Browse", true, true, false},
                              {9, "OK", true, true, false},
                              {10, "Cancel", true, true, false},
                              {12, "Rexx", false, true, false},
                              {13, "Independent", false, true, true},
                              {14, "Sequential", false, true, false},
                              {15, "Wav", false, false, false},
                          });
  // Controls 8 and 11 carry no text, so only their presence is checked.
  for (unsigned long canvas : {8ul, 11ul}) EXPECT_NE(widget(canvas), nullptr);
  EXPECT_NE(control(*dialog, IFrameWindow::clientId), nullptr);
  EXPECT_EQ(nameField()->maxLength(), 256);
  EXPECT_EQ(resourceField()->maxLength(), 256);
  // No micro event is set until setNewMicroEvent is called.
  EXPECT_EQ(dialog->newMicroEvent(), nullptr);

  // With nothing typed, the preset Independent kind gives tIndependExe.
  EXPECT_EQ(built(), (Texts{"", "", "tIndependExe", ""}));
}

// Four distinct texts, so a swapped argument shows: a path with two
// parameters stays the data.
TEST_F(EventDialogTest, BuildsTheEventFromTheMatchingFields) {
  setTextOf(nameField(), "name");
  setTextOf(resourceField(), "/usr/bin/editor -n file.txt");
  setTextOf(widget(4), "description");
  button(14)->click();
  EXPECT_EQ(built(), (Texts{"name", "/usr/bin/editor -n file.txt", "tSequenceExe", "description"}));
}

TEST_F(EventDialogTest, AClickedKindButtonGivesItsTypeName) {
  const struct {
    unsigned long button;
    const char* type;
  } cases[] = {{12, "tRexx"}, {14, "tSequenceExe"}, {13, "tIndependExe"}, {15, "tIndependExe"} /* Wav: disabled */};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    button(c.button)->click();
    EXPECT_EQ(built().type, c.type);
  }
}

// Filled from an event and built again without a change, the dialog gives
// the event's texts back; the event that filled it stays as it was.
TEST_F(EventDialogTest, SetEventRoundTripsEveryType) {
  // Types with no kind button (tEvent, tWav, empty) leave the kind as it was, so a fresh dialog
  // gives tIndependExe while tRexx then tEvent keeps tRexx; tSequenceExe then tRexx shows a later
  // set replaces the kind.
  const struct {
    std::vector<const char*> typesSet;
    const char* typeBuilt;
  } cases[] = {
      {{"tRexx"}, "tRexx"},
      {{"tIndependExe"}, "tIndependExe"},
      {{"tSequenceExe"}, "tSequenceExe"},
      {{"tEvent"}, "tIndependExe"},
      {{"tWav"}, "tIndependExe"},
      {{""}, "tIndependExe"},
      {{"tSequenceExe", "tRexx"}, "tRexx"},
      {{"tRexx", "tEvent"}, "tRexx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typeBuilt);
    // A fresh dialog per case, so one case's checked kind does not carry into the next.
    dialog = makeDialog<Event>(kId);
    Texts last;
    for (const char* type : c.typesSet) {
      // Quotes, spaces, a line break and non-ASCII letters, so the round trip covers each of them.
      tEvent source("prog -x \"a b\"", std::string("name of ") + type, type, "line 1\nline 2 ÄÖÜ");
      const Texts before = textsOf(source);
      dialog->setEvent(&source);
      // Filling the dialog reads the event and leaves it unchanged.
      EXPECT_EQ(textsOf(source), before);
      last = before;
    }
    // Only the type may differ from the last event set; the other three texts come from it.
    last.type = c.typeBuilt;
    EXPECT_EQ(built(), last);
  }
}

TEST_F(EventDialogTest, SetEventWithoutAnEventChangesNothing) {
  nameField()->setText("typed");
  // A null event is ignored: the typed name stays and the other fields keep their empty defaults.
  dialog->setEvent(nullptr);
  EXPECT_EQ(built(), (Texts{"typed", "", "tIndependExe", ""}));
}

TEST_F(EventDialogTest, NewMicroEventAnnouncesOnlyAChange) {
  Heard listener(*dialog);
  tEvent event;
  // Null matches the current null, so nothing is announced.
  dialog->setNewMicroEvent(nullptr);
  EXPECT_EQ(listener.count(Event::tellNewMicroEventId), 0);
  dialog->setNewMicroEvent(&event);
  // Setting the same pointer again is no change and announces nothing.
  dialog->setNewMicroEvent(&event);
  EXPECT_EQ(listener.count(Event::tellNewMicroEventId), 1);
  EXPECT_EQ(dialog->newMicroEvent(), &event);
  // Exactly one notification in all shows nothing else was announced along the way.
  EXPECT_EQ(listener.events.size(), 1u);
}

// The chosen file's path replaces the whole resource field, parameters
// included; a cancelled chooser leaves the field as it was.
TEST_F(EventDialogTest, BrowseReplacesTheResourceWithTheChosenPath) {
  resourceField()->setText("/old/prog -a -b");
  {
    int uses = 0;
    // The chooser answers Cancel and counts one use per Browse click.
    wintest::ChooserScope chooser(answering(nullptr, uses));
    button(7)->click();
    EXPECT_EQ(uses, 1);
    EXPECT_EQ(resourceField()->text(), "/old/prog -a -b");
  }
  {
    int uses = 0;
    wintest::ChooserScope chooser(answering("/opt/tools/new prog.cmd", uses));
    button(7)->click();
    EXPECT_EQ(uses, 1);
    EXPECT_EQ(resourceField()->text(), "/opt/tools/new prog.cmd");
  }
  // The build takes its data from the resource field as Browse left it.
  EXPECT_EQ(built().data, "/opt/tools/new prog.cmd");
}

TEST_F(EventDialogTest, TabIsTypedIntoTheDescription) {
  ASSERT_TRUE(wintest::showActive(*dialog));
  QWidget* description = widget(4);
  description->setFocus();
  QTest::keyClicks(description, "a");
  // Tab inside the description inserts a tab character instead of moving the focus, so focus stays
  // and the built text is a, tab, b.
  QTest::keyClick(description, Qt::Key_Tab);
  QTest::keyClicks(description, "b");
  EXPECT_EQ(QApplication::focusWidget(), description);
  EXPECT_EQ(built().description, "a\tb");
}

}  // namespace
