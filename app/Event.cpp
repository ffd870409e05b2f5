/*
 * Builds the "Event Properties" dialog. The constructor makes every control inside the client
 * canvas, directly or through a sub-canvas, with identifiers counted up from the dialog's own. It
 * also creates nine unwired connections and lays the controls out. initializePart must then run:
 * it observes OK and the dialog, enables notification, wires the connections by index and
 * announces readyId. OK clicks come back through dispatchNotificationEvent, which re-announces
 * them as pBOkButtonClickEvent until the dialog closes. buildEvent and setEvent move a tEvent's
 * kind, resource, name and description between the object and the fields.
 */
#include "app/Event.hpp"

#include "app/DialogKit.hpp"
#include "platform/core/IVBConnection.hpp"
#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IVBFileDialog.hpp"
#include "platform/window/IVBFlyText.hpp"

namespace {

// Type names that buildEvent writes into a new tEvent and that setEvent compares an event's type
// against to pick its kind button.
const char* const kRexx = "tRexx";
const char* const kIndependent = "tIndependExe";
const char* const kSequential = "tSequenceExe";
// The text limit shared by the name field and the resource field.
const unsigned long kFieldLimit = 256;

}  // namespace

// The y coordinate is the desktop height minus 417. On a desktop 768 pixels high, the corner is
// (30, 351), and the 385-pixel-high frame reaches 736.
IRectangle Event::defaultFramingSpec() {
  return IRectangle(IPoint(30, IWindow::desktopWindow()->size().height() - 417), ISize(464, 385));
}

IString Event::defaultTitle() { return "Event Properties"; }

Event::Event(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
             const IFrameWindow::Style& style, const char* title)
    : IFrameWindow(IResourceId(id), parent, owner, rect, style, title), IObserver() {
  // Every control starts with an empty rectangle; its place and minimum size come from its canvas
  // cell and the calls in layOut.
  const IRectangle none;
  // The client canvas is made first because each later control is parented to it or to a
  // sub-canvas made inside it.
  clientCanvas_ =
      std::make_unique<IMultiCellCanvas>(IFrameWindow::clientId, this, this, none, IMultiCellCanvas::defaultStyle());
  IMultiCellCanvas* client = clientCanvas_.get();
  nameLabel_ = std::make_unique<IStaticText>(id + 1, client, client, none, IStaticText::defaultStyle());
  nameField_ =
      std::make_unique<IEntryField>(id + 2, client, client, none, IEntryField::defaultStyle() | IControl::tabStop);
  descriptionLabel_ = std::make_unique<IStaticText>(id + 3, client, client, none, IStaticText::defaultStyle());
  descriptionField_ = std::make_unique<IMultiLineEdit>(id + 4, client, client, none,
                                                       IMultiLineEdit::defaultStyle() | IControl::tabStop);
  resourceLabel_ = std::make_unique<IStaticText>(id + 5, client, client, none, IStaticText::defaultStyle());
  resourceField_ =
      std::make_unique<IEntryField>(id + 6, client, client, none, IEntryField::defaultStyle() | IControl::tabStop);
  browseButton_ =
      std::make_unique<IPushButton>(id + 7, client, client, none, IPushButton::defaultStyle() | IControl::tabStop);
  // Each sub-canvas is made before the controls that live in it: this one before OK and Cancel,
  // kindCanvas_ before the four radio buttons.
  buttonCanvas_ = std::make_unique<IMultiCellCanvas>(id + 8, client, client, none, IMultiCellCanvas::defaultStyle());
  okButton_ = std::make_unique<IPushButton>(id + 9, buttonCanvas_.get(), buttonCanvas_.get(), none,
                                            IPushButton::defaultStyle() | IControl::tabStop);
  cancelButton_ = std::make_unique<IPushButton>(id + 10, buttonCanvas_.get(), buttonCanvas_.get(), none,
                                                IPushButton::defaultStyle() | IControl::tabStop);
  kindCanvas_ = std::make_unique<IMultiCellCanvas>(id + 11, client, client, none, IMultiCellCanvas::defaultStyle());
  // Only the first kind button carries the group style, opening the group that the next three
  // radio buttons join.
  rexxButton_ = std::make_unique<IRadioButton>(id + 12, kindCanvas_.get(), kindCanvas_.get(), none,
                                               IRadioButton::defaultStyle() | IControl::group);
  independentButton_ =
      std::make_unique<IRadioButton>(id + 13, kindCanvas_.get(), kindCanvas_.get(), none, IRadioButton::defaultStyle());
  sequentialButton_ =
      std::make_unique<IRadioButton>(id + 14, kindCanvas_.get(), kindCanvas_.get(), none, IRadioButton::defaultStyle());
  wavButton_ =
      std::make_unique<IRadioButton>(id + 15, kindCanvas_.get(), kindCanvas_.get(), none, IRadioButton::defaultStyle());
  // The file dialog and the fly-over help are both made with the dialog itself as their owner.
  fileDialog_ = std::make_unique<IVBFileDialog>(this);
  flyText_ = std::make_unique<IVBFlyText>(this);

  // makeConnections wires these by index, so this order must match it. 0: Browse shows the file
  // dialog. 1: its OK copies the first chosen file name into the resource field. 2: OK closes. 3:
  // Cancel closes. 4: readyId focuses the name field. 5 to 8: fly-over help for Wav, Sequential,
  // Independent, Rexx. None has a source until wired.
  connections_ = {
      std::make_unique<IVBEventConnection>(
          IButton::buttonClickId, [this] { fileDialog_->showModally(nullptr, IFileDialog::defaultStyle(), nullptr); }),
      std::make_unique<IVBEventConnection>(IVBFileDialog::pressedOkId,
                                           [this] { resourceField_->setText(fileDialog_->fileName(0)); }),
      std::make_unique<IVBEventConnection>(IButton::buttonClickId, [this] { close(); }),
      std::make_unique<IVBEventConnection>(IButton::buttonClickId, [this] { close(); }),
      std::make_unique<IVBEventConnection>(readyId, [this] { nameField_->setFocus(); }),
      dialogkit::flyOverSwitch(flyText_.get(), wavButton_.get()),
      dialogkit::flyOverSwitch(flyText_.get(), sequentialButton_.get()),
      dialogkit::flyOverSwitch(flyText_.get(), independentButton_.get()),
      dialogkit::flyOverSwitch(flyText_.get(), rexxButton_.get()),
  };

  layOut();
  // The frame takes the focus for now; readyId, announced at the end of initializePart, moves it
  // into the name field.
  setFocus();
  setClient(clientCanvas_.get());
}

// Puts each control into a (column, row) cell of the client canvas or of its sub-canvas, then
// gives captions, minimum sizes, limits and the starting kind selection.
void Event::layOut() {
  const ISize cell = IMultiCellCanvas::defaultCell();

  // The kind canvas sits at column 4, row 6, beside the description field; Browse shares row 8
  // with the resource field.
  clientCanvas_->addToCell(nameLabel_.get(), 2, 2)
      .addToCell(nameField_.get(), 2, 3)
      .addToCell(descriptionLabel_.get(), 2, 5)
      .addToCell(descriptionField_.get(), 2, 6)
      .addToCell(resourceLabel_.get(), 2, 7)
      .addToCell(resourceField_.get(), 2, 8)
      .addToCell(browseButton_.get(), 4, 8)
      .addToCell(buttonCanvas_.get(), 2, 11)
      .addToCell(kindCanvas_.get(), 4, 6);
  clientCanvas_->setColumnWidth(4, cell.width(), false).setRowHeight(11, cell.height(), false);
  nameLabel_->setText("Event Name");
  nameLabel_->setMinimumSize(ISize(248, 25));
  nameField_->setLimit(kFieldLimit);
  nameField_->setMinimumSize(ISize(247, 28));
  descriptionLabel_->setText("Event Description");
  descriptionLabel_->setMinimumSize(ISize(248, 25));
  descriptionField_->setMinimumSize(ISize(246, 102));
  resourceLabel_->setText("Event Resource");
  resourceLabel_->setMinimumSize(ISize(248, 25));
  resourceField_->setLimit(kFieldLimit);
  resourceField_->setMinimumSize(ISize(249, 28));
  browseButton_->setText("Browse");
  browseButton_->setMinimumSize(ISize(176, 28));

  buttonCanvas_->addToCell(okButton_.get(), 7, 1).addToCell(cancelButton_.get(), 9, 1);
  okButton_->setMinimumSize(ISize(81, 34));
  buttonCanvas_->setColumnWidth(9, cell.width(), false).setRowHeight(5, cell.height(), false);
  okButton_->setText("OK");
  cancelButton_->setText("Cancel");

  kindCanvas_->addToCell(rexxButton_.get(), 2, 1)
      .addToCell(independentButton_.get(), 2, 2)
      .addToCell(sequentialButton_.get(), 2, 3)
      .addToCell(wavButton_.get(), 2, 4);
  kindCanvas_->setColumnWidth(5, cell.width(), false).setRowHeight(5, cell.height(), false);
  // A small table, so that every kind button gets its caption and the same 135 x 27 minimum size
  // in one loop.
  const struct {
    IRadioButton* button;
    const char* text;
  } kinds[] = {{rexxButton_.get(), "Rexx"},
               {independentButton_.get(), "Independent"},
               {sequentialButton_.get(), "Sequential"},
               {wavButton_.get(), "Wav"}};
  for (const auto& k : kinds) {
    k.button->setText(k.text);
    k.button->setMinimumSize(ISize(135, 27));
  }
  // Independent starts selected, so a new event built without touching the kind gets
  // "tIndependExe".
  independentButton_->select(true);
  sequentialButton_->select(false);
  // Wav is disabled, so the user cannot select it; buildEvent has no branch for it anyway.
  wavButton_->enable(false);
}

// Deletion is announced while every part still exists. The dialog then stops observing OK and
// itself, before any part is deleted.
Event::~Event() {
  announceDeletion();
  stopHandlingNotificationsFor(*okButton_);
  stopHandlingNotificationsFor(*this);
  // Each connection is detached from its source while that source is still alive; only afterwards
  // are the parts reset, one by one.
  dialogkit::unwire(connections_);
  clientCanvas_.reset();
  nameLabel_.reset();
  nameField_.reset();
  descriptionLabel_.reset();
  descriptionField_.reset();
  resourceLabel_.reset();
  resourceField_.reset();
  browseButton_.reset();
  buttonCanvas_.reset();
  okButton_.reset();
  cancelButton_.reset();
  kindCanvas_.reset();
  rexxButton_.reset();
  independentButton_.reset();
  sequentialButton_.reset();
  wavButton_.reset();
  fileDialog_.reset();
  flyText_.reset();
}

// Runs once after construction, before the dialog is shown. The dialog observes OK and itself
// before the connections are wired.
Event& Event::initializePart() {
  handleNotificationsFor(*okButton_);
  // The dialog also hears its own closing, after which OK stays silent.
  handleNotificationsFor(*this);
  makeConnections();
  // Announced last, after connection 4 has been wired to the dialog, so that it can move the focus
  // into the name field.
  notifyObservers(readyId);
  return *this;
}

bool Event::makeConnections() {
  // Notification is enabled on the dialog and every part before wiring, so each source can
  // announce to the connection attached to it.
  dialogkit::enableNotification({this, clientCanvas_.get(), nameLabel_.get(), nameField_.get(), descriptionLabel_.get(),
                                 descriptionField_.get(), resourceLabel_.get(), resourceField_.get(),
                                 browseButton_.get(), buttonCanvas_.get(), okButton_.get(), cancelButton_.get(),
                                 kindCanvas_.get(), rexxButton_.get(), independentButton_.get(),
                                 sequentialButton_.get(), wavButton_.get(), fileDialog_.get(), flyText_.get()});
  // Each entry pairs a connection, by its index from the constructor, with the part it observes
  // and the part it acts on.
  dialogkit::wire({
      {connections_[0].get(), browseButton_.get(), fileDialog_.get()},
      {connections_[1].get(), fileDialog_.get(), resourceField_.get()},
      {connections_[2].get(), okButton_.get(), this},
      {connections_[3].get(), cancelButton_.get(), this},
      {connections_[4].get(), this, nameField_.get()},
      {connections_[5].get(), wavButton_.get(), flyText_.get()},
      {connections_[6].get(), sequentialButton_.get(), flyText_.get()},
      {connections_[7].get(), independentButton_.get(), flyText_.get()},
      {connections_[8].get(), rexxButton_.get(), flyText_.get()},
  });
  return true;
}

IObserver& Event::dispatchNotificationEvent(const INotificationEvent& event) {
  // Both the OK button and the dialog reach this point. The dialog's close event sets closed_,
  // which stays true for the rest of the dialog's life; before that, each OK click goes out again
  // as pBOkButtonClickEvent, carrying the click's data.
  dialogkit::hearOwnNotification(*this, okButton_.get(), pBOkButtonClickEvent, event, closed_);
  return *this;
}

tEvent* Event::newMicroEvent() const { return newMicroEvent_; }

Event& Event::setNewMicroEvent(tEvent* event) {
  // An unchanged pointer, null included, announces nothing, so observers hear only real changes.
  if (event == newMicroEvent_) return *this;
  newMicroEvent_ = event;
  notifyObservers(tellNewMicroEventId);
  return *this;
}

tEvent* Event::buildEvent() {
  // The last selected kind of the three decides; Wav gives nothing.
  IString type;
  // The checks have no else, so a later match overwrites an earlier one. With none of the three
  // selected, the type stays an empty IString.
  if (rexxButton_->isSelected()) type = kRexx;
  if (independentButton_->isSelected()) type = kIndependent;
  if (sequentialButton_->isSelected()) type = kSequential;
  // The fields are read as they stand. A new tEvent is made on each call and given (data, name,
  // type, description) in that order; the caller deletes it.
  const IString data = resourceField_->text();
  const IString name = nameField_->text();
  const IString description = descriptionField_->text();
  return new tEvent(data, name, type, description);
}

Event& Event::setEvent(tEvent* event) {
  // A null event returns at once, leaving every field and button untouched.
  if (!event) return *this;
  // The kind buttons are one group: selecting one clears the others.
  if (event->getType() == kRexx) rexxButton_->select(true);
  // An event whose type matches none of the three names leaves whichever kind button was selected
  // before.
  if (event->getType() == kIndependent) independentButton_->select(true);
  if (event->getType() == kSequential) sequentialButton_->select(true);
  // Filled whole, however long: an unchanged OK gives back what came in.
  resourceField_->setTextWhole(event->getData());
  nameField_->setTextWhole(event->getName());
  descriptionField_->setText(event->getDescription());
  return *this;
}
