#pragma once
// IMessageBox: a message with buttons, shown application-modal; show()
// returns the user's answer. Tests replace the box with a presenter
// (setPresenter) that gets what the box would show and answers.

#include <functional>
#include <memory>

#include "platform/window/IWindow.hpp"

class IMessageBox {
public:
  enum Response { enter, ok, cancel, abort, retry, ignore, yes, no, unknown };

  using Style = IWindowStyle;
  static constexpr Style okButton{Style::bOkButton};
  static constexpr Style okCancelButton{Style::bOkCancelButton};
  static constexpr Style retryCancelButton{Style::bRetryCancelButton};
  static constexpr Style abortRetryIgnoreButton{Style::bAbortRetryIgnoreButton};
  static constexpr Style yesNoButton{Style::bYesNoButton};
  static constexpr Style yesNoCancelButton{Style::bYesNoCancelButton};
  static constexpr Style informationIcon{Style::bInformationIcon};
  static constexpr Style warningIcon{Style::bWarningIcon};
  static constexpr Style errorIcon{Style::bErrorIcon};
  static constexpr Style queryIcon{Style::bQueryIcon};
  static constexpr Style applicationModal{Style::bApplicationModal};
  static constexpr Style moveable{Style::bMoveable};
  static constexpr Style defaultStyle() { return okButton | informationIcon | applicationModal | moveable; }

  // `owner` null or the desktop: the box stands alone.
  explicit IMessageBox(IWindow* owner);
  IMessageBox(const IMessageBox&) = delete;
  IMessageBox& operator=(const IMessageBox&) = delete;
  ~IMessageBox();

  // The title; the default is the application's name.
  IMessageBox& setTitle(const char* title);
  IString title() const;

  // Shows `text` with the buttons of `style` and returns the button pressed
  // (cancel when the box is closed otherwise and has a Cancel button).
  Response show(const char* text, const Style& style = defaultStyle());

  struct Request {
    IWindow* owner;
    IString title;
    IString text;
    Style style;
  };
  using Presenter = std::function<Response(const Request& request)>;
  // Replaces the box; returns the previous presenter. An empty one restores
  // the box.
  static Presenter setPresenter(Presenter presenter);

private:
  class Impl;
  std::unique_ptr<Impl> box_;
};
