#pragma once
// IFrameWindow: a top-level window with a title, a client window that fills
// it and, optionally, an information area along its bottom edge.
// IInfoArea: that information area.
//
// Closing: close() and a close by the window manager do the same: the frame
// announces closeId, hides, ends its modal display if one runs (once the
// notification that is running has finished), and, when marked with
// setAutoDeleteObject, is deleted afterwards. A closed frame that is not
// auto-deleted stays a valid object and may be shown again.
//
// Modal display: showModally() shows the frame application-modal (no other
// window of the application takes input meanwhile) and returns when it has
// closed. Meanwhile Escape (where no control of the frame takes it) closes
// the frame as the window manager's close does. It goes through a
// replaceable modal runner, so a test scripts the dialog instead of blocking
// (see IWindow.hpp).

#include <functional>
#include <memory>

#include "platform/window/IWindow.hpp"

class IInfoArea;

class IFrameWindow : public IWindow {
public:
  static constexpr Style titleBar{Style::bTitleBar};
  static constexpr Style systemMenu{Style::bSystemMenu};
  static constexpr Style sizingBorder{Style::bSizingBorder};
  static constexpr Style minimizeButton{Style::bMinimizeButton};
  static constexpr Style maximizeButton{Style::bMaximizeButton};
  static constexpr Style dialogBorder{Style::bDialogBorder};
  static constexpr Style shellPosition{Style::bShellPosition};
  // Title bar, system menu, sizing border, minimize and maximize buttons,
  // shell position; not visible (show it with show()).
  static constexpr Style defaultStyle() {
    return titleBar | systemMenu | sizingBorder | minimizeButton | maximizeButton | shellPosition;
  }

  // The identifier of a frame's client window (0x8008).
  static constexpr unsigned long clientId = 0x8008;

  inline static const INotificationId closeId{"IFrameWindow::close"};

  // `parent` null or the desktop: a top-level window. An empty `rect` gives
  // the layer's default place and size. `title` null: no title.
  explicit IFrameWindow(const IResourceId& id, IWindow* parent = nullptr, IWindow* owner = nullptr,
                        const IRectangle& rect = IRectangle(), const Style& style = defaultStyle(),
                        const char* title = nullptr);
  ~IFrameWindow() override;

  // Makes `client` (a window on this frame) fill the frame above the
  // information area. Null removes the client from the frame's layout.
  IFrameWindow& setClient(IWindow* client);
  IWindow* client() const;

  IFrameWindow& setTitle(const char* title);
  IString title() const;

  // Activates the frame (raises it, keeps the child that had the focus);
  // a hidden frame takes the focus when it is shown.
  IFrameWindow& setFocus() override;
  // Showing also activates the frame.
  IFrameWindow& show(bool show = true) override;

  IFrameWindow& close();
  // Shows the frame application-modal through the modal runner and returns
  // when the runner returns (the real runner: when the frame has closed or
  // is destroyed).
  IFrameWindow& showModally();
  // True while showModally() runs.
  bool isModal() const;

  IInfoArea* infoArea() const;

  using ModalRunner = std::function<void(IFrameWindow& frame)>;
  // Replaces the modal runner; returns the previous one. An empty runner
  // restores the real one.
  static ModalRunner setModalRunner(ModalRunner runner);
  // The real runner: shows the frame application-modal and runs a nested
  // message loop until the frame closes or is destroyed.
  static void runModalLoop(IFrameWindow& frame);

private:
  friend class IInfoArea;
  friend struct IWindowAccess;
  class Impl;
  std::unique_ptr<Impl> frame_;
};

class IInfoArea : public IWindow {
public:
  // Puts itself along the bottom edge of `frame`.
  IInfoArea(IFrameWindow* frame, unsigned long id);
  ~IInfoArea() override;

  IInfoArea& setText(const char* text);
  IString text() const;

private:
  class Impl;
  std::unique_ptr<Impl> info_;
};
