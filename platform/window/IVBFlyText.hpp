#pragma once
// IVBFlyText: fly-over help for the controls of one window. When the
// pointer rests on a control of the owner's frame for the initial delay
// (100 ms; the same delay when it moves on to another control), the part
// shows the control's text: string (control identifier + 5000) of the
// application's string table. An empty string shows nothing. Switched on
// from the start; enableFlyOverHelp(false) switches it off for the window.
// Long texts (identifier + 10000) need a control to show them in, which no
// window gives, so they are not shown.

#include <memory>

#include "platform/core/INotifier.hpp"
#include "platform/window/IWindow.hpp"

class IVBFlyText : public IStandardNotifier {
public:
  // The string table offsets of fly-over and long texts.
  static constexpr unsigned long flyTextOffset = 5000;
  static constexpr unsigned long longTextOffset = 10000;

  explicit IVBFlyText(IWindow* owner);
  IVBFlyText(const IVBFlyText&) = delete;
  IVBFlyText& operator=(const IVBFlyText&) = delete;
  ~IVBFlyText() override;

  IVBFlyText& enableFlyOverHelp(bool enable = true);
  bool isFlyOverHelpEnabled() const;

  // Delays in milliseconds.
  IVBFlyText& setInitialDelay(unsigned long milliseconds);
  unsigned long initialDelay() const;
  IVBFlyText& setDelay(unsigned long milliseconds);
  unsigned long delay() const;

  // The fly-over text of `control` ("" when it has none).
  static IString flyOverText(const IWindow& control);
  // The text on display now, "" when none is shown.
  IString shownText() const;

private:
  class Impl;
  std::unique_ptr<Impl> fly_;
};
