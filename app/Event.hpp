#pragma once
// Event: the dialog "Event Properties", in which the user describes one
// event: its name, its description, its resource (the program or script to
// run followed by its parameters) and its kind (Rexx, Independent,
// Sequential; Wav is disabled and gives nothing).
//
// The main window makes it through a factory (new event 15017, edit event
// 15045), fills an edit dialog with setEvent, shows it modally and, when the
// user presses OK, hears Event::pBOkButtonClickEvent and asks the dialog for
// a new event with buildEvent. The dialog never changes an event it is
// given: every OK yields a new object, owned by the caller.
//
// Controls (identifier = the dialog's identifier + n):
//    1 "Event Name" label          2 name field (limit 256)
//    3 "Event Description" label   4 description field (Tab is typed)
//    5 "Event Resource" label      6 resource field (limit 256)
//    7 "Browse"                    8 canvas of OK and Cancel
//    9 "OK"                       10 "Cancel"
//   11 canvas of the kind buttons 12 "Rexx"  13 "Independent"
//   14 "Sequential"               15 "Wav" (disabled)
// The client canvas has IFrameWindow::clientId.
//
// OK first reaches the dialog itself, which re-announces the click as
// pBOkButtonClickEvent; only then does the dialog's own connection close it.
// Once closed, the dialog announces no more OK clicks.

#include <array>
#include <memory>

#include "model/tEvent.hpp"
#include "platform/core/INotifier.hpp"
#include "platform/core/IString.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "platform/window/IRectangle.hpp"

class IMultiCellCanvas;
class IStaticText;
class IEntryField;
class IMultiLineEdit;
class IPushButton;
class IRadioButton;
class IVBFileDialog;
class IVBFlyText;
class IVBEventConnection;

class Event : public IFrameWindow, public IObserver {
public:
  // At the end of initializePart.
  inline static const INotificationId readyId{"Event::readyId"};
  // When OK is pressed, before the dialog closes.
  inline static const INotificationId pBOkButtonClickEvent{"Event::pBOkButtonClickEvent"};
  // When setNewMicroEvent changes the attribute.
  inline static const INotificationId tellNewMicroEventId{"Event::newMicroEvent"};
  // Never announced.
  inline static const INotificationId eventBuiltId{"Event::eventBuilt"};

  // Lower left corner at x 30, 417 pixels below the desktop's top; 464 x 385.
  static IRectangle defaultFramingSpec();
  // "Event Properties".
  static IString defaultTitle();

  Event(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const IFrameWindow::Style& style,
        const char* title);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() override;

  // Observes the OK button, wires the connections, announces readyId (which
  // puts the focus into the name field).
  virtual Event& initializePart();
  // The attribute newMicroEvent: not owned; nothing in the dialog reads it.
  virtual tEvent* newMicroEvent() const;
  // Stores the event and announces tellNewMicroEventId, unless unchanged.
  virtual Event& setNewMicroEvent(tEvent* event);
  // A new event from the fields: name, data = resource field, description,
  // and the type name of the selected kind button ("tRexx", "tIndependExe",
  // "tSequenceExe"; "" when none of them is selected). The caller owns it.
  virtual tEvent* buildEvent();
  // Fills the fields from `event` and selects the kind button of its type
  // name ("tRexx", "tIndependExe", "tSequenceExe"; any other type name
  // leaves the kind buttons as they are). The event is not changed or kept;
  // null changes nothing.
  virtual Event& setEvent(tEvent* event);

  // Enables the notification of the dialog and of its parts and wires the
  // dialog's connections; true.
  bool makeConnections();

  // The OK button's notifications reach the dialog here.
  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override;

private:
  void layOut();

  // Each part is owned from the moment it is made, so a constructor that
  // fails part-way leaks nothing; the destructor deletes them in this order.

  std::unique_ptr<IMultiCellCanvas> clientCanvas_;
  std::unique_ptr<IStaticText> nameLabel_;
  std::unique_ptr<IEntryField> nameField_;
  std::unique_ptr<IStaticText> descriptionLabel_;
  std::unique_ptr<IMultiLineEdit> descriptionField_;
  std::unique_ptr<IStaticText> resourceLabel_;
  std::unique_ptr<IEntryField> resourceField_;
  std::unique_ptr<IPushButton> browseButton_;
  std::unique_ptr<IMultiCellCanvas> buttonCanvas_;
  std::unique_ptr<IPushButton> okButton_;
  std::unique_ptr<IPushButton> cancelButton_;
  std::unique_ptr<IMultiCellCanvas> kindCanvas_;
  std::unique_ptr<IRadioButton> rexxButton_;
  std::unique_ptr<IRadioButton> independentButton_;
  std::unique_ptr<IRadioButton> sequentialButton_;
  std::unique_ptr<IRadioButton> wavButton_;
  std::unique_ptr<IVBFileDialog> fileDialog_;
  std::unique_ptr<IVBFlyText> flyText_;
  std::array<std::unique_ptr<IVBEventConnection>, 9> connections_;
  tEvent* newMicroEvent_ = nullptr;
  bool closed_ = false;
};
