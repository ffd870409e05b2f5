// What the event dialog and the macro dialog do alike: OK and Cancel, the
// focus on opening, their own identifiers, fly-over texts, and their life.

#include <gtest/gtest.h>

#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Event.hpp"
#include "app/tVBCmpst.hpp"
#include "resources/StringTable.hpp"
#include "tests/app/DialogTestSupport.hpp"

namespace {

struct FlyText {
  unsigned long control;
  const char* text;
};

struct EventDialog {
  using Dialog = Event;
  static constexpr unsigned long newId = 15017, editId = 15045;
  static constexpr unsigned long name = 2, description = 4, ok = 9, cancel = 10;
  static constexpr const char* title = "Event Properties";
  static constexpr QPoint frameTopLeft{30, 32};
  static constexpr QSize size{464, 385};
  static const INotificationId& okId() { return Event::pBOkButtonClickEvent; }
  static const INotificationId& readyId() { return Event::readyId; }
  static std::unique_ptr<tEvent> build(Dialog& d) { return std::unique_ptr<tEvent>(d.buildEvent()); }
  // The kind buttons carry texts; the name field (2) has none.
  static std::vector<FlyText> flyTexts() {
    return {{12, "Rexxfile resource"}, {13, "Exe thread"}, {14, "Wait for Exe"}, {15, "Wav File Resource"}, {2, ""}};
  }
};

struct MacroDialog {
  using Dialog = tVBCompositeEvent;
  static constexpr unsigned long newId = 15034, editId = 15062;
  static constexpr unsigned long name = 1, description = 6, ok = 4, cancel = 5;
  static constexpr const char* title = "DavErudaz - Macro Event";
  static constexpr QPoint frameTopLeft{116, 47};
  static constexpr QSize size{310, 307};
  static const INotificationId& okId() { return tVBCompositeEvent::okPBCompositeEventButtonClick; }
  static const INotificationId& readyId() { return tVBCompositeEvent::readyId; }
  static std::unique_ptr<tEvent> build(Dialog& d) { return std::unique_ptr<tEvent>(d.buildComposite()); }
  // The box (9) has none.
  static std::vector<FlyText> flyTexts() {
    return {{1, "Commandline parameter"}, {4, "OK to save"}, {5, "Notta, canceler"}, {6, "Description of Macro"},
            {9, ""}};
  }
};

void escapeIn(QWidget* control) {
  control->setFocus();
  QTest::keyClick(control, Qt::Key_Escape);
}

template <class T>
class Dialogs : public testing::Test {
public:
  using Dialog = typename T::Dialog;

  std::unique_ptr<Dialog> dialog = makeDialog<Dialog>(T::newId);
  QWidget* widget(unsigned long n) { return control(*dialog, T::newId + n); }
};

using DialogKinds = testing::Types<EventDialog, MacroDialog>;
TYPED_TEST_SUITE(Dialogs, DialogKinds);

TYPED_TEST(Dialogs, OpenWithTheirTitleAndTheCaretInTheNameField) {
  EXPECT_EQ(this->dialog->title(), TypeParam::title);
  EXPECT_EQ(this->dialog->id(), TypeParam::newId);
  ASSERT_TRUE(wintest::showActive(*this->dialog));
  // The main window gives the dialog the focus after it was made.
  this->dialog->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), this->widget(TypeParam::name));
}

// The top left corner of the window manager's frame stands where the
// default rectangle puts it; the area inside has at least its size.
TYPED_TEST(Dialogs, StandWhereTheirDefaultRectanglePutsTheirFrame) {
  ASSERT_TRUE(wintest::showActive(*this->dialog));
  QWidget* frame = widgetOf(*this->dialog);
  EXPECT_EQ(frame->frameGeometry().topLeft(), TypeParam::frameTopLeft);
  EXPECT_GE(frame->width(), TypeParam::size.width());
  EXPECT_GE(frame->height(), TypeParam::size.height());
}

// Texts beyond ASCII and over two lines pass unchanged; every build is a
// new object and changes no field.
TYPED_TEST(Dialogs, BuildANewObjectFromTheFieldsEachTime) {
  setTextOf(this->widget(TypeParam::name), "Grüße €");
  setTextOf(this->widget(TypeParam::description), "first line\nsecond line");
  const std::unique_ptr<tEvent> first = TypeParam::build(*this->dialog);
  const std::unique_ptr<tEvent> second = TypeParam::build(*this->dialog);
  EXPECT_NE(first.get(), second.get());
  for (const tEvent* e : {first.get(), second.get()}) {
    EXPECT_EQ(e->getName(), "Grüße €");
    EXPECT_EQ(e->getDescription(), "first line\nsecond line");
  }
  EXPECT_EQ(textOf(this->widget(TypeParam::name)), "Grüße €");
  EXPECT_EQ(textOf(this->widget(TypeParam::description)), "first line\nsecond line");
}

// The main window's road: on OK it asks the dialog for a new object while
// the dialog is still shown; then the dialog closes and the modal display
// returns. Once closed, the dialog stays silent.
TYPED_TEST(Dialogs, OkAnnouncesWhileShownThenCloses) {
  Heard window(*this->dialog);
  std::vector<bool> shownWhenHeard;
  std::vector<std::unique_ptr<tEvent>> built;
  window.onEvent = [&](const INotificationEvent& e) {
    if (!e.hasNotificationId(TypeParam::okId())) return;
    EXPECT_EQ(&e.notifier(), static_cast<INotifier*>(this->dialog.get()));
    shownWhenHeard.push_back(widgetOf(*this->dialog)->isVisible());
    built.push_back(TypeParam::build(*this->dialog));
  };
  {
    ModalRunnerScope runner([&](IFrameWindow& frame) {
      ASSERT_TRUE(wintest::showActive(frame));
      qobject_cast<QAbstractButton*>(this->widget(TypeParam::ok))->click();
    });
    this->dialog->showModally();
  }
  EXPECT_EQ(shownWhenHeard, std::vector<bool>{true});
  EXPECT_EQ(built.size(), 1u);
  EXPECT_FALSE(widgetOf(*this->dialog)->isVisible());

  qobject_cast<QAbstractButton*>(this->widget(TypeParam::ok))->click();
  EXPECT_EQ(window.count(TypeParam::okId()), 1);
  EXPECT_EQ(built.size(), 1u);
}

// Cancel, a close by the window manager, Escape (which closes as the window
// manager does) and Enter (no button is a default button) build nothing.
TYPED_TEST(Dialogs, CancelCloseEscapeAndEnterAnnounceNothing) {
  const struct {
    const char* what;
    std::function<void(Dialogs<TypeParam>&)> act;
    bool closes;
  } cases[] = {
      {"Cancel", [](auto& t) { qobject_cast<QAbstractButton*>(t.widget(TypeParam::cancel))->click(); }, true},
      {"window close", [](auto& t) { widgetOf(*t.dialog)->close(); }, true},
      {"Escape in the name field", [](auto& t) { escapeIn(t.widget(TypeParam::name)); }, true},
      {"Escape in the description field", [](auto& t) { escapeIn(t.widget(TypeParam::description)); }, true},
      {"Escape on the OK button", [](auto& t) { escapeIn(t.widget(TypeParam::ok)); }, true},
      {"Enter in the name field",
       [](auto& t) {
         QWidget* name = t.widget(TypeParam::name);
         name->setFocus();
         QTest::keyClick(name, Qt::Key_Return);
         QTest::keyClick(name, Qt::Key_Enter);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    this->dialog = makeDialog<typename TypeParam::Dialog>(TypeParam::newId);
    Heard window(*this->dialog);
    {
      ModalRunnerScope runner([&](IFrameWindow& frame) {
        ASSERT_TRUE(wintest::showActive(frame));
        c.act(*this);
        if (!c.closes) {
          EXPECT_TRUE(widgetOf(frame)->isVisible());
          frame.close();
        }
      });
      this->dialog->showModally();
    }
    EXPECT_FALSE(widgetOf(*this->dialog)->isVisible());
    EXPECT_EQ(window.count(TypeParam::okId()), 0);
  }
  for (auto* button : widgetOf(*this->dialog)->template findChildren<QPushButton*>()) {
    EXPECT_FALSE(button->isDefault()) << textOf(button);
    EXPECT_FALSE(button->autoDefault()) << textOf(button);
  }
}

// The dialog's own connection puts the caret into the name field on its
// ready identifier, and only on that very constant.
TYPED_TEST(Dialogs, ReactToTheirReadyIdentifierOnlyByIdentity) {
  ASSERT_TRUE(wintest::showActive(*this->dialog));
  QWidget* other = this->widget(TypeParam::cancel);
  other->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), other);

  const INotificationId lookalike(TypeParam::readyId().text());
  this->dialog->notifyObservers(lookalike);
  EXPECT_EQ(QApplication::focusWidget(), other);

  this->dialog->notifyObservers(TypeParam::readyId());
  EXPECT_EQ(QApplication::focusWidget(), this->widget(TypeParam::name));
}

// A control's fly-over text is the string at its identifier + 5000, for the
// new and for the edit dialog.
TYPED_TEST(Dialogs, FindTheirFlyOverTextsByIdentifier) {
  auto edit = makeDialog<typename TypeParam::Dialog>(TypeParam::editId);
  for (const auto* d : {this->dialog.get(), edit.get()}) {
    for (const FlyText& f : TypeParam::flyTexts()) {
      const unsigned long id = d->id() + f.control;
      SCOPED_TRACE(id);
      const QWidget* w = control(*d, id);
      ASSERT_NE(w, nullptr);
      EXPECT_STREQ(resourceString(w->objectName().toULong() + 5000), f.text);
    }
  }
}

// Built and destroyed again and again, shown or not, as the main window's
// factories make them: the sanitizer build checks that nothing is deleted
// twice and nothing leaks.
TYPED_TEST(Dialogs, SurviveBeingMadeAndDestroyedRepeatedly) {
  for (int i = 0; i < 100; ++i) {
    auto d = makeDialog<typename TypeParam::Dialog>(i % 2 ? TypeParam::newId : TypeParam::editId);
    if (i % 10 == 0) {
      d->show();
      d->close();
    }
    TypeParam::build(*d);
  }
}

}  // namespace
