/*
 * Wraps Qt buttons as the layer's push button, radio button and check box. Each constructor makes
 * its Qt widget on the parent's widget, keeps it in a QPointer inside its Impl, wires Qt's clicked
 * signal through announceClicks so observers hear IButton::buttonClickId, and only then calls
 * initialize. The shared IButton and ISettingButton methods reach the widget through buttonOf and
 * do nothing, or give an empty or false result, once there is no widget. Radio buttons keep their
 * own grouping: a shared list of members that each button joins when made and leaves when
 * destroyed, and select(true) unchecks every other member.
 */
#include "platform/window/IButton.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/window/WindowSupport.hpp"
#include "platform/window/WindowText.hpp"

namespace {

// The unchecked cast relies on each constructor in this file having made a QAbstractButton
// subclass as the window's widget.
QAbstractButton* buttonOf(const IWindow& window) {
  return static_cast<QAbstractButton*>(static_cast<QWidget*>(IWindowAccess::widget(window)));
}

// Announces a click of `button` whenever Qt reports one (the user's press
// or QAbstractButton::click); `before` runs first.
void announceClicks(IButton& button, QAbstractButton* widget, std::function<void()> before = {}) {
  // The widget is the connection's context, so the connection ends with the widget. The lambda
  // holds the IButton by reference, and `before` runs ahead of the observers, so a radio button is
  // already selected when they look.
  QObject::connect(widget, &QAbstractButton::clicked, widget, [&button, before = std::move(before)] {
    fromQt("a button click", [&] {
      if (before) before();
      button.notifyObservers(IButton::buttonClickId);
    });
  });
}

}  // namespace

// ---- IButton, ISettingButton

IButton& IButton::click() {
  // QAbstractButton::click emits clicked, so this reaches the observers through announceClicks; Qt
  // does nothing for a disabled button.
  if (QAbstractButton* b = buttonOf(*this)) b->click();
  return *this;
}

IButton& IButton::setText(const char* text) {
  if (QAbstractButton* b = buttonOf(*this)) b->setText(shownText(orEmpty(text)));
  return *this;
}

IString IButton::text() const {
  QAbstractButton* b = buttonOf(*this);
  return b ? IString(storedText(b->text())) : IString();
}

ISettingButton& ISettingButton::select(bool select) {
  // setChecked does not emit clicked, so selecting from code announces no click.
  if (QAbstractButton* b = buttonOf(*this)) b->setChecked(select);
  return *this;
}

// Goes through the virtual select, so a radio button uses its own override, which with false
// clears only itself.
ISettingButton& ISettingButton::deselect() { return select(false); }

bool ISettingButton::isSelected() const {
  QAbstractButton* b = buttonOf(*this);
  return b && b->isChecked();
}

// ---- IPushButton

class IPushButton::Impl {
public:
  // Turns null if Qt deletes the widget first, for example with its parent.
  QPointer<QPushButton> button;
};

IPushButton::IPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style)
    : button_(std::make_unique<Impl>()) {
  IWindowAccess::ensureApplication();
  auto* b = new QPushButton(static_cast<QWidget*>(IWindowAccess::widgetOf(parent)));
  button_->button = b;
  // No default button: Enter presses nothing.
  b->setAutoDefault(false);
  // Both flags are off, so Enter in the window never presses this button.
  b->setDefault(false);
  announceClicks(*this, b);
  initialize(IWindowHandle(static_cast<QWidget*>(b)), id, parent, owner, rect, style);
}

IPushButton::~IPushButton() { announceDeletion(); }

// ---- IRadioButton

namespace {

// Members in the order they were made. Each member's Impl holds the group through a shared_ptr, so
// the group lives as long as any of its members.
struct RadioGroup {
  std::vector<IRadioButton*> members;
};

}  // namespace

class IRadioButton::Impl {
public:
  QPointer<QRadioButton> button;
  std::shared_ptr<RadioGroup> group;
};

IRadioButton::IRadioButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                           const Style& style)
    : radio_(std::make_unique<Impl>()) {
  IWindowAccess::ensureApplication();
  QWidget* parentWidget = static_cast<QWidget*>(IWindowAccess::widgetOf(parent));
  auto* b = new QRadioButton(parentWidget);
  radio_->button = b;
  // The group is the layer's, not Qt's: select(false) must be able to clear
  // the selected button.
  b->setAutoExclusive(false);

  // Join the group of the radio button made last on the same parent, unless
  // this one starts a group.
  if (!style.contains(group) && parentWidget) {
    // children() lists children in the order they were added, and b was just added, so walking
    // backwards finds the nearest earlier sibling first. Example: A (with group style), B, a push
    // button P, then C: C skips itself and P, finds B, and joins the group B shares with A.
    const QObjectList& siblings = parentWidget->children();
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
      if (*it == b) continue;
      auto* previous = dynamic_cast<IRadioButton*>(IWindowAccess::windowOf(*it));
      if (previous && IWindowAccess::widget(*previous) == *it) {
        radio_->group = previous->radio_->group;
        break;
      }
    }
  }
  // Reached by a button with the group style, or by the first radio button on its parent.
  if (!radio_->group) radio_->group = std::make_shared<RadioGroup>();
  radio_->group->members.push_back(this);

  // The user's click selects, also on a selected button, and clears the
  // others.
  announceClicks(*this, b, [this] { select(true); });
  initialize(IWindowHandle(static_cast<QWidget*>(b)), id, parent, owner, rect, style);
}

IRadioButton::~IRadioButton() {
  // Leaving the group keeps select on the remaining members from touching this button; the group
  // itself goes with the last member's Impl.
  announceDeletion();
  auto& members = radio_->group->members;
  members.erase(std::remove(members.begin(), members.end(), this), members.end());
}

IRadioButton& IRadioButton::select(bool select) {
  QRadioButton* b = radio_->button;
  // The QPointer is null once the widget is gone, and then nothing changes.
  if (!b) return *this;
  if (select) {
    // Only selecting clears the others; members whose widget is already gone are skipped.
    for (IRadioButton* other : radio_->group->members)
      if (other != this)
        if (QRadioButton* o = other->radio_->button) o->setChecked(false);
  }
  b->setChecked(select);
  return *this;
}

// ---- ICheckBox

class ICheckBox::Impl {
public:
  QPointer<QCheckBox> box;
};

ICheckBox::ICheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style)
    : box_(std::make_unique<Impl>()) {
  IWindowAccess::ensureApplication();
  auto* b = new QCheckBox(static_cast<QWidget*>(IWindowAccess::widgetOf(parent)));
  box_->box = b;
  // The box is checkable, so Qt toggles it before clicked is emitted, and observers see the new
  // state.
  announceClicks(*this, b);
  initialize(IWindowHandle(static_cast<QWidget*>(b)), id, parent, owner, rect, style);
}

ICheckBox::~ICheckBox() { announceDeletion(); }
