/*
 * Builds the macro dialog. The constructor makes a name field, a description field, Ok and Cancel
 * inside a button canvas, and a name label with a disabled "Only Instance" box inside a name
 * canvas. It also creates seven connections and lays everything out. initializePart observes Ok
 * and the dialog, enables notification, wires the connections by index and announces readyId. Ok
 * clicks come back as okPBCompositeEventButtonClick until the dialog closes. setCompositeEvent and
 * buildComposite move name, description and the only-instance flag between the macro and the
 * controls.
 */
#include "app/tVBCmpst.hpp"

#include "app/DialogKit.hpp"
#include "platform/core/IVBConnection.hpp"
#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IVBFlyText.hpp"

namespace {

// The name field's limit: the point at which its auto-tab moves on.
const unsigned long kNameLimit = 256;

}  // namespace

// The y coordinate is the desktop height minus 354. On a desktop 768 pixels high, the corner is
// (116, 414), and the 307-pixel-high frame reaches 721.
IRectangle tVBCompositeEvent::defaultFramingSpec() {
  return IRectangle(IPoint(116, IWindow::desktopWindow()->size().height() - 354), ISize(310, 307));
}

IString tVBCompositeEvent::defaultTitle() { return "DavErudaz - Macro Event"; }

tVBCompositeEvent::tVBCompositeEvent(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                     const IFrameWindow::Style& style, const char* title)
    : IFrameWindow(IResourceId(id), parent, owner, rect, style, title), IObserver() {
  // Every control starts with an empty rectangle; its place and sizes come from its canvas cell
  // and from layOut.
  const IRectangle none;
  clientCanvas_ =
      std::make_unique<IMultiCellCanvas>(IFrameWindow::clientId, this, this, none, IMultiCellCanvas::defaultStyle());
  IMultiCellCanvas* client = clientCanvas_.get();
  nameField_ = std::make_unique<IEntryField>(id + 1, client, client, none,
                                             IEntryField::defaultStyle() | IEntryField::autoTab | IControl::tabStop);
  descriptionLabel_ = std::make_unique<IStaticText>(id + 2, client, client, none, IStaticText::defaultStyle());
  buttonCanvas_ = std::make_unique<IMultiCellCanvas>(id + 3, client, client, none, IMultiCellCanvas::defaultStyle());
  okButton_ = std::make_unique<IPushButton>(id + 4, buttonCanvas_.get(), buttonCanvas_.get(), none,
                                            IPushButton::defaultStyle() | IControl::tabStop);
  cancelButton_ = std::make_unique<IPushButton>(id + 5, buttonCanvas_.get(), buttonCanvas_.get(), none,
                                                IPushButton::defaultStyle() | IControl::tabStop);
  descriptionField_ = std::make_unique<IMultiLineEdit>(
      id + 6, client, client, none, IMultiLineEdit::defaultStyle() | IMultiLineEdit::ignoreTab | IControl::tabStop);
  // The name canvas is made before the name label and the box, which are parented to it rather
  // than to the client canvas.
  nameCanvas_ = std::make_unique<IMultiCellCanvas>(id + 7, client, client, none, IMultiCellCanvas::defaultStyle());
  nameLabel_ =
      std::make_unique<IStaticText>(id + 8, nameCanvas_.get(), nameCanvas_.get(), none, IStaticText::defaultStyle());
  onlyInstanceBox_ = std::make_unique<ICheckBox>(id + 9, nameCanvas_.get(), nameCanvas_.get(), none,
                                                 ICheckBox::defaultStyle() | IControl::tabStop);
  flyText_ = std::make_unique<IVBFlyText>(this);

  // Order fixed by makeConnections' indices. 0: Cancel closes. 1: Ok closes. 2 to 5: fly-over help
  // for the name field, description field, Ok and Cancel. 6: readyId focuses the name field.
  connections_ = {
      std::make_unique<IVBEventConnection>(IButton::buttonClickId, [this] { close(); }),
      std::make_unique<IVBEventConnection>(IButton::buttonClickId, [this] { close(); }),
      dialogkit::flyOverSwitch(flyText_.get(), nameField_.get()),
      dialogkit::flyOverSwitch(flyText_.get(), descriptionField_.get()),
      dialogkit::flyOverSwitch(flyText_.get(), okButton_.get()),
      dialogkit::flyOverSwitch(flyText_.get(), cancelButton_.get()),
      std::make_unique<IVBEventConnection>(readyId, [this] { nameField_->setFocus(); }),
  };

  layOut();
  setFocus();
  setClient(clientCanvas_.get());
}

void tVBCompositeEvent::layOut() {
  const ISize cell = IMultiCellCanvas::defaultCell();

  // The name canvas takes row 2, above the name field in row 3, so the name label and the box sit
  // together on one line.
  clientCanvas_->addToCell(nameCanvas_.get(), 2, 2)
      .addToCell(nameField_.get(), 2, 3)
      .addToCell(descriptionLabel_.get(), 2, 4)
      .addToCell(descriptionField_.get(), 2, 5)
      .addToCell(buttonCanvas_.get(), 2, 7);
  clientCanvas_->setColumnWidth(5, cell.width(), false).setRowHeight(7, cell.height(), false);
  descriptionLabel_->setText("Description");
  nameField_->setLimit(kNameLimit);

  // Ok and Cancel share row 2 of the button canvas, in columns 7 and 12.
  buttonCanvas_->addToCell(okButton_.get(), 7, 2).addToCell(cancelButton_.get(), 12, 2);
  buttonCanvas_->setColumnWidth(13, cell.width(), false).setRowHeight(5, cell.height(), false);
  okButton_->setText("Ok");
  cancelButton_->setText("Cancel");
  descriptionField_->setMinimumSize(ISize(283, 130));

  nameCanvas_->addToCell(nameLabel_.get(), 1, 1).addToCell(onlyInstanceBox_.get(), 4, 1);
  nameCanvas_->setColumnWidth(4, cell.width(), false).setRowHeight(1, cell.height(), false);
  nameLabel_->setText("Name");
  nameLabel_->setMinimumSize(ISize(127, 28));
  onlyInstanceBox_->setText("Only Instance");
  onlyInstanceBox_->setMinimumSize(ISize(146, 26));
  // Disabled, so the user cannot change it; only setCompositeEvent ticks or clears it.
  onlyInstanceBox_->enable(false);
}

// Deletion is announced while the parts still exist. Observation of Ok and of the dialog stops,
// and each connection is detached from its source, before any part is reset.
tVBCompositeEvent::~tVBCompositeEvent() {
  announceDeletion();
  stopHandlingNotificationsFor(*okButton_);
  stopHandlingNotificationsFor(*this);
  dialogkit::unwire(connections_);
  clientCanvas_.reset();
  nameField_.reset();
  descriptionLabel_.reset();
  buttonCanvas_.reset();
  okButton_.reset();
  cancelButton_.reset();
  descriptionField_.reset();
  nameCanvas_.reset();
  nameLabel_.reset();
  onlyInstanceBox_.reset();
  flyText_.reset();
}

// Runs once after construction, before the dialog is shown. readyId comes last, after connection 6
// is wired, so that it can focus the name field.
tVBCompositeEvent& tVBCompositeEvent::initializePart() {
  handleNotificationsFor(*okButton_);
  // The dialog also hears its own closing, after which Ok stays silent.
  handleNotificationsFor(*this);
  makeConnections();
  notifyObservers(readyId);
  return *this;
}

bool tVBCompositeEvent::makeConnections() {
  dialogkit::enableNotification({this, clientCanvas_.get(), nameField_.get(), descriptionLabel_.get(),
                                 buttonCanvas_.get(), okButton_.get(), cancelButton_.get(), descriptionField_.get(),
                                 nameCanvas_.get(), nameLabel_.get(), onlyInstanceBox_.get(), flyText_.get()});
  // Ok and Cancel each feed two connections: one closes the dialog, the other switches the
  // fly-over help.
  dialogkit::wire({
      {connections_[0].get(), cancelButton_.get(), this},
      {connections_[1].get(), okButton_.get(), this},
      {connections_[2].get(), nameField_.get(), flyText_.get()},
      {connections_[3].get(), descriptionField_.get(), flyText_.get()},
      {connections_[4].get(), okButton_.get(), flyText_.get()},
      {connections_[5].get(), cancelButton_.get(), flyText_.get()},
      {connections_[6].get(), this, nameField_.get()},
  });
  return true;
}

IObserver& tVBCompositeEvent::dispatchNotificationEvent(const INotificationEvent& event) {
  // Receives events from both Ok and the dialog. The dialog's close event sets closed_ for good;
  // before that, each Ok click goes out again as okPBCompositeEventButtonClick.
  dialogkit::hearOwnNotification(*this, okButton_.get(), okPBCompositeEventButtonClick, event, closed_);
  return *this;
}

tCompositeEvent* tVBCompositeEvent::macro() const { return macro_; }

tVBCompositeEvent& tVBCompositeEvent::setMacro(tCompositeEvent* macro) {
  // An unchanged pointer, null included, announces nothing.
  if (macro == macro_) return *this;
  macro_ = macro;
  notifyObservers(macroId);
  return *this;
}

tVBCompositeEvent& tVBCompositeEvent::updatetCompositeEvent(tCompositeEvent* macro) { return setCompositeEvent(macro); }

// Makes a new macro on each call; the caller deletes it.
tCompositeEvent* tVBCompositeEvent::buildComposite() {
  const IString name = nameField_->text();
  const IString description = descriptionField_->text();
  auto* macro = new tCompositeEvent(name, description);
  // The flag is set to false only when the box is ticked; otherwise it keeps whatever the
  // tCompositeEvent constructor gave it. A macro with a false flag comes in ticked through
  // setCompositeEvent, so it leaves with false again.
  if (onlyInstanceBox_->isSelected()) macro->onlyInstance = false;
  return macro;
}

tVBCompositeEvent& tVBCompositeEvent::setCompositeEvent(tCompositeEvent* macro) {
  // A null macro returns at once and changes no control.
  if (!macro) return *this;
  // Filled whole, however long: an unchanged Ok gives back what came in.
  nameField_->setTextWhole(macro->getName());
  descriptionField_->setText(macro->getDescription());
  // Both branches set the box, so a dialog that is reused shows each macro's own flag, not the one
  // shown before.
  if (!macro->onlyInstance)
    onlyInstanceBox_->select(true);
  else
    onlyInstanceBox_->deselect();
  return *this;
}
