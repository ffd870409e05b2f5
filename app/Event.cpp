#include "app/Event.hpp"

#include "app/DialogKit.hpp"
#include "platform/core/IVBConnection.hpp"
#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IVBFileDialog.hpp"
#include "platform/window/IVBFlyText.hpp"

namespace {

const char* const kRexx = "tRexx";
const char* const kIndependent = "tIndependExe";
const char* const kSequential = "tSequenceExe";
const unsigned long kFieldLimit = 256;

}  // namespace

IRectangle Event::defaultFramingSpec() {
  return IRectangle(IPoint(30, IWindow::desktopWindow()->size().height() - 417), ISize(464, 385));
}

IString Event::defaultTitle() { return "Event Properties"; }

Event::Event(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
             const IFrameWindow::Style& style, const char* title)
    : IFrameWindow(IResourceId(id), parent, owner, rect, style, title), IObserver() {
  const IRectangle none;
  clientCanvas_ = new IMultiCellCanvas(IFrameWindow::clientId, this, this, none, IMultiCellCanvas::defaultStyle());
  IMultiCellCanvas* client = clientCanvas_;
  nameLabel_ = new IStaticText(id + 1, client, client, none, IStaticText::defaultStyle());
  nameField_ = new IEntryField(id + 2, client, client, none, IEntryField::defaultStyle() | IControl::tabStop);
  descriptionLabel_ = new IStaticText(id + 3, client, client, none, IStaticText::defaultStyle());
  descriptionField_ =
      new IMultiLineEdit(id + 4, client, client, none, IMultiLineEdit::defaultStyle() | IControl::tabStop);
  resourceLabel_ = new IStaticText(id + 5, client, client, none, IStaticText::defaultStyle());
  resourceField_ = new IEntryField(id + 6, client, client, none, IEntryField::defaultStyle() | IControl::tabStop);
  browseButton_ = new IPushButton(id + 7, client, client, none, IPushButton::defaultStyle() | IControl::tabStop);
  buttonCanvas_ = new IMultiCellCanvas(id + 8, client, client, none, IMultiCellCanvas::defaultStyle());
  okButton_ =
      new IPushButton(id + 9, buttonCanvas_, buttonCanvas_, none, IPushButton::defaultStyle() | IControl::tabStop);
  cancelButton_ =
      new IPushButton(id + 10, buttonCanvas_, buttonCanvas_, none, IPushButton::defaultStyle() | IControl::tabStop);
  kindCanvas_ = new IMultiCellCanvas(id + 11, client, client, none, IMultiCellCanvas::defaultStyle());
  rexxButton_ =
      new IRadioButton(id + 12, kindCanvas_, kindCanvas_, none, IRadioButton::defaultStyle() | IControl::group);
  independentButton_ = new IRadioButton(id + 13, kindCanvas_, kindCanvas_, none, IRadioButton::defaultStyle());
  sequentialButton_ = new IRadioButton(id + 14, kindCanvas_, kindCanvas_, none, IRadioButton::defaultStyle());
  wavButton_ = new IRadioButton(id + 15, kindCanvas_, kindCanvas_, none, IRadioButton::defaultStyle());
  fileDialog_ = new IVBFileDialog(this);
  flyText_ = new IVBFlyText(this);

  connections_ = {
      new IVBEventConnection(IButton::buttonClickId,
                             [this] { fileDialog_->showModally(nullptr, IFileDialog::defaultStyle(), nullptr); }),
      new IVBEventConnection(IVBFileDialog::pressedOkId,
                             [this] { resourceField_->setText(fileDialog_->fileName(0)); }),
      new IVBEventConnection(IButton::buttonClickId, [this] { close(); }),
      new IVBEventConnection(IButton::buttonClickId, [this] { close(); }),
      new IVBEventConnection(readyId, [this] { nameField_->setFocus(); }),
      dialogkit::flyOverSwitch(flyText_, wavButton_),
      dialogkit::flyOverSwitch(flyText_, sequentialButton_),
      dialogkit::flyOverSwitch(flyText_, independentButton_),
      dialogkit::flyOverSwitch(flyText_, rexxButton_),
  };

  layOut();
  setFocus();
  setClient(clientCanvas_);
}

void Event::layOut() {
  const ISize cell = IMultiCellCanvas::defaultCell();

  clientCanvas_->addToCell(nameLabel_, 2, 2)
      .addToCell(nameField_, 2, 3)
      .addToCell(descriptionLabel_, 2, 5)
      .addToCell(descriptionField_, 2, 6)
      .addToCell(resourceLabel_, 2, 7)
      .addToCell(resourceField_, 2, 8)
      .addToCell(browseButton_, 4, 8)
      .addToCell(buttonCanvas_, 2, 11)
      .addToCell(kindCanvas_, 4, 6);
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

  buttonCanvas_->addToCell(okButton_, 7, 1).addToCell(cancelButton_, 9, 1);
  okButton_->setMinimumSize(ISize(81, 34));
  buttonCanvas_->setColumnWidth(9, cell.width(), false).setRowHeight(5, cell.height(), false);
  okButton_->setText("OK");
  cancelButton_->setText("Cancel");

  kindCanvas_->addToCell(rexxButton_, 2, 1)
      .addToCell(independentButton_, 2, 2)
      .addToCell(sequentialButton_, 2, 3)
      .addToCell(wavButton_, 2, 4);
  kindCanvas_->setColumnWidth(5, cell.width(), false).setRowHeight(5, cell.height(), false);
  const struct {
    IRadioButton* button;
    const char* text;
  } kinds[] = {{rexxButton_, "Rexx"}, {independentButton_, "Independent"}, {sequentialButton_, "Sequential"},
               {wavButton_, "Wav"}};
  for (const auto& k : kinds) {
    k.button->setText(k.text);
    k.button->setMinimumSize(ISize(135, 27));
  }
  independentButton_->select(true);
  sequentialButton_->select(false);
  wavButton_->enable(false);
}

Event::~Event() {
  announceDeletion();
  stopHandlingNotificationsFor(*okButton_);
  stopHandlingNotificationsFor(*this);
  dialogkit::unwire(connections_);
  delete clientCanvas_;
  delete nameLabel_;
  delete nameField_;
  delete descriptionLabel_;
  delete descriptionField_;
  delete resourceLabel_;
  delete resourceField_;
  delete browseButton_;
  delete buttonCanvas_;
  delete okButton_;
  delete cancelButton_;
  delete kindCanvas_;
  delete rexxButton_;
  delete independentButton_;
  delete sequentialButton_;
  delete wavButton_;
  delete fileDialog_;
  delete flyText_;
}

Event& Event::initializePart() {
  handleNotificationsFor(*okButton_);
  // The dialog also hears its own closing, after which OK stays silent.
  handleNotificationsFor(*this);
  makeConnections();
  notifyObservers(readyId);
  return *this;
}

bool Event::makeConnections() {
  dialogkit::enableNotification({this, clientCanvas_, nameLabel_, nameField_, descriptionLabel_, descriptionField_,
                                 resourceLabel_, resourceField_, browseButton_, buttonCanvas_, okButton_,
                                 cancelButton_, kindCanvas_, rexxButton_, independentButton_, sequentialButton_,
                                 wavButton_, fileDialog_, flyText_});
  dialogkit::wire({
      {connections_[0], browseButton_, fileDialog_},
      {connections_[1], fileDialog_, resourceField_},
      {connections_[2], okButton_, this},
      {connections_[3], cancelButton_, this},
      {connections_[4], this, nameField_},
      {connections_[5], wavButton_, flyText_},
      {connections_[6], sequentialButton_, flyText_},
      {connections_[7], independentButton_, flyText_},
      {connections_[8], rexxButton_, flyText_},
  });
  return true;
}

IObserver& Event::dispatchNotificationEvent(const INotificationEvent& event) {
  dialogkit::hearOwnNotification(*this, okButton_, pBOkButtonClickEvent, event, closed_);
  return *this;
}

tEvent* Event::newMicroEvent() const { return newMicroEvent_; }

Event& Event::setNewMicroEvent(tEvent* event) {
  if (event == newMicroEvent_) return *this;
  newMicroEvent_ = event;
  notifyObservers(tellNewMicroEventId);
  return *this;
}

tEvent* Event::buildEvent() {
  // The last selected kind of the three decides; Wav gives nothing.
  IString type;
  if (rexxButton_->isSelected()) type = kRexx;
  if (independentButton_->isSelected()) type = kIndependent;
  if (sequentialButton_->isSelected()) type = kSequential;
  const IString data = resourceField_->text();
  const IString name = nameField_->text();
  const IString description = descriptionField_->text();
  return new tEvent(data, name, type, description);
}

Event& Event::setEvent(tEvent* event) {
  if (!event) return *this;
  // The kind buttons are one group: selecting one clears the others.
  if (event->getType() == kRexx) rexxButton_->select(true);
  if (event->getType() == kIndependent) independentButton_->select(true);
  if (event->getType() == kSequential) sequentialButton_->select(true);
  resourceField_->setText(event->getData());
  nameField_->setText(event->getName());
  descriptionField_->setText(event->getDescription());
  return *this;
}
