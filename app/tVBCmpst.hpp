#pragma once
// tVBCompositeEvent: the dialog "DavErudaz - Macro Event", in which the user
// names and describes one macro. The only-instance flag shows in the
// disabled box "Only Instance", ticked exactly when the flag is 0: the user
// cannot change it, and an edited macro's flag passes through to the new
// one.
//
// The main window makes it through a factory (new macro 15034, edit macro
// 15062), fills an edit dialog with setCompositeEvent, shows it modally and,
// when the user presses Ok, hears okPBCompositeEventButtonClick and asks the
// dialog for a new macro with buildComposite (name, description and flag,
// no events; owned by the caller).
//
// Controls (identifier = the dialog's identifier + n):
//   1 name field (auto-tab at its limit of 256)
//   2 "Description" label        3 canvas of Ok and Cancel
//   4 "Ok"                       5 "Cancel"
//   6 description field (Tab moves the focus)
//   7 canvas of the name label and the box
//   8 "Name" label               9 "Only Instance" box (disabled)
// The client canvas has IFrameWindow::clientId.
//
// Ok first reaches the dialog itself, which re-announces the click; only
// then does the dialog's own connection close it. Once closed, the dialog
// announces no more Ok clicks.

#include <array>
#include <memory>

#include "model/tCmpstvn.hpp"
#include "platform/core/INotifier.hpp"
#include "platform/core/IString.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "platform/window/IRectangle.hpp"

class IMultiCellCanvas;
class IStaticText;
class IEntryField;
class IMultiLineEdit;
class IPushButton;
class ICheckBox;
class IVBFlyText;
class IVBEventConnection;

class tVBCompositeEvent : public IFrameWindow, public IObserver {
public:
  // At the end of initializePart.
  inline static const INotificationId readyId{"tVBCompositeEvent::readyId"};
  // When Ok is pressed, before the dialog closes.
  inline static const INotificationId okPBCompositeEventButtonClick{
      "tVBCompositeEvent::okPBCompositeEventButtonClick"};
  // When setMacro changes the attribute.
  inline static const INotificationId macroId{"tVBCompositeEvent::macro"};

  // Lower left corner at x 116, 354 pixels below the desktop's top; 310 x 307.
  static IRectangle defaultFramingSpec();
  // "DavErudaz - Macro Event".
  static IString defaultTitle();

  tVBCompositeEvent(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                    const IFrameWindow::Style& style, const char* title);
  tVBCompositeEvent(const tVBCompositeEvent&) = delete;
  tVBCompositeEvent& operator=(const tVBCompositeEvent&) = delete;
  ~tVBCompositeEvent() override;

  // Observes the Ok button, wires the connections, announces readyId (which
  // puts the focus into the name field).
  virtual tVBCompositeEvent& initializePart();
  // The attribute macro: not owned; nothing in the program uses it.
  virtual tCompositeEvent* macro() const;
  // Stores the macro and announces macroId, unless unchanged.
  virtual tVBCompositeEvent& setMacro(tCompositeEvent* macro);
  // The same as setCompositeEvent.
  virtual tVBCompositeEvent& updatetCompositeEvent(tCompositeEvent* macro);
  // A new macro from the name and description fields, with no events; its
  // only-instance flag is 0 when the box is ticked, else 1. The caller owns
  // it.
  virtual tCompositeEvent* buildComposite();
  // Shows the macro's name and description and ticks the box exactly when
  // its flag is 0. The macro is not changed or kept; null changes nothing.
  virtual tVBCompositeEvent& setCompositeEvent(tCompositeEvent* macro);

  // Enables the notification of the dialog and of its parts and wires the
  // dialog's connections; true.
  bool makeConnections();

  // The Ok button's notifications reach the dialog here.
  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override;

private:
  void layOut();

  // Each part is owned from the moment it is made, so a constructor that
  // fails part-way leaks nothing; the destructor deletes them in this order.

  std::unique_ptr<IMultiCellCanvas> clientCanvas_;
  std::unique_ptr<IEntryField> nameField_;
  std::unique_ptr<IStaticText> descriptionLabel_;
  std::unique_ptr<IMultiCellCanvas> buttonCanvas_;
  std::unique_ptr<IPushButton> okButton_;
  std::unique_ptr<IPushButton> cancelButton_;
  std::unique_ptr<IMultiLineEdit> descriptionField_;
  std::unique_ptr<IMultiCellCanvas> nameCanvas_;
  std::unique_ptr<IStaticText> nameLabel_;
  std::unique_ptr<ICheckBox> onlyInstanceBox_;
  std::unique_ptr<IVBFlyText> flyText_;
  std::array<std::unique_ptr<IVBEventConnection>, 7> connections_;
  tCompositeEvent* macro_ = nullptr;
  bool closed_ = false;
};
