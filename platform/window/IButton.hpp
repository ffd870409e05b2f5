#pragma once
// Buttons. Every button announces IButton::buttonClickId when the user
// presses it and when click() runs (a disabled button does neither).
//
// IPushButton: never a default button, so Enter in a window presses
// nothing. ISettingButton: a button with a selected state. IRadioButton:
// radio buttons form groups, a group starting at a button with
// IControl::group and taking the radio buttons made after it on the same
// parent up to the next such button; within a group at most one is
// selected: select(true), like the user's click, clears the others. A
// click on a selected radio button keeps it selected. ICheckBox: a box that
// the user's click toggles.

#include <memory>

#include "platform/window/IControl.hpp"

class IButton : public ITextControl {
public:
  inline static const INotificationId buttonClickId{"IButton::buttonClick"};

  // Presses the button as the user would.
  IButton& click();

  IButton& setText(const char* text) override;
  IString text() const override;

protected:
  IButton() = default;
};

class IPushButton : public IButton {
public:
  static constexpr Style defaultStyle() { return visible; }

  IPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
              const Style& style = defaultStyle());
  ~IPushButton() override;

private:
  class Impl;
  std::unique_ptr<Impl> button_;
};

class ISettingButton : public IButton {
public:
  virtual ISettingButton& select(bool select = true);
  ISettingButton& deselect();
  bool isSelected() const;

protected:
  ISettingButton() = default;
};

class IRadioButton : public ISettingButton {
public:
  static constexpr Style defaultStyle() { return visible; }

  IRadioButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
               const Style& style = defaultStyle());
  ~IRadioButton() override;

  // select(true) clears the other buttons of the group.
  IRadioButton& select(bool select = true) override;

private:
  friend struct IWindowAccess;
  class Impl;
  std::unique_ptr<Impl> radio_;
};

class ICheckBox : public ISettingButton {
public:
  static constexpr Style defaultStyle() { return visible; }

  ICheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
            const Style& style = defaultStyle());
  ~ICheckBox() override;

private:
  class Impl;
  std::unique_ptr<Impl> box_;
};
