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

IRectangle tVBCompositeEvent::defaultFramingSpec() {
  return IRectangle(IPoint(116, IWindow::desktopWindow()->size().height() - 354), ISize(310, 307));
}

IString tVBCompositeEvent::defaultTitle() { return "DavErudaz - Macro Event"; }

tVBCompositeEvent::tVBCompositeEvent(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                     const IFrameWindow::Style& style, const char* title)
    : IFrameWindow(IResourceId(id), parent, owner, rect, style, title), IObserver() {
  const IRectangle none;
  clientCanvas_ = new IMultiCellCanvas(IFrameWindow::clientId, this, this, none, IMultiCellCanvas::defaultStyle());
  IMultiCellCanvas* client = clientCanvas_;
  nameField_ = new IEntryField(id + 1, client, client, none,
                               IEntryField::defaultStyle() | IEntryField::autoTab | IControl::tabStop);
  descriptionLabel_ = new IStaticText(id + 2, client, client, none, IStaticText::defaultStyle());
  buttonCanvas_ = new IMultiCellCanvas(id + 3, client, client, none, IMultiCellCanvas::defaultStyle());
  okButton_ =
      new IPushButton(id + 4, buttonCanvas_, buttonCanvas_, none, IPushButton::defaultStyle() | IControl::tabStop);
  cancelButton_ =
      new IPushButton(id + 5, buttonCanvas_, buttonCanvas_, none, IPushButton::defaultStyle() | IControl::tabStop);
  descriptionField_ = new IMultiLineEdit(id + 6, client, client, none,
                                         IMultiLineEdit::defaultStyle() | IMultiLineEdit::ignoreTab | IControl::tabStop);
  nameCanvas_ = new IMultiCellCanvas(id + 7, client, client, none, IMultiCellCanvas::defaultStyle());
  nameLabel_ = new IStaticText(id + 8, nameCanvas_, nameCanvas_, none, IStaticText::defaultStyle());
  onlyInstanceBox_ =
      new ICheckBox(id + 9, nameCanvas_, nameCanvas_, none, ICheckBox::defaultStyle() | IControl::tabStop);
  flyText_ = new IVBFlyText(this);

  connections_ = {
      new IVBEventConnection(IButton::buttonClickId, [this] { close(); }),
      new IVBEventConnection(IButton::buttonClickId, [this] { close(); }),
      dialogkit::flyOverSwitch(flyText_, nameField_),
      dialogkit::flyOverSwitch(flyText_, descriptionField_),
      dialogkit::flyOverSwitch(flyText_, okButton_),
      dialogkit::flyOverSwitch(flyText_, cancelButton_),
      new IVBEventConnection(readyId, [this] { nameField_->setFocus(); }),
  };

  layOut();
  setFocus();
  setClient(clientCanvas_);
}

void tVBCompositeEvent::layOut() {
  const ISize cell = IMultiCellCanvas::defaultCell();

  clientCanvas_->addToCell(nameCanvas_, 2, 2)
      .addToCell(nameField_, 2, 3)
      .addToCell(descriptionLabel_, 2, 4)
      .addToCell(descriptionField_, 2, 5)
      .addToCell(buttonCanvas_, 2, 7);
  clientCanvas_->setColumnWidth(5, cell.width(), false).setRowHeight(7, cell.height(), false);
  descriptionLabel_->setText("Description");
  nameField_->setLimit(kNameLimit);

  buttonCanvas_->addToCell(okButton_, 7, 2).addToCell(cancelButton_, 12, 2);
  buttonCanvas_->setColumnWidth(13, cell.width(), false).setRowHeight(5, cell.height(), false);
  okButton_->setText("Ok");
  cancelButton_->setText("Cancel");
  descriptionField_->setMinimumSize(ISize(283, 130));

  nameCanvas_->addToCell(nameLabel_, 1, 1).addToCell(onlyInstanceBox_, 4, 1);
  nameCanvas_->setColumnWidth(4, cell.width(), false).setRowHeight(1, cell.height(), false);
  nameLabel_->setText("Name");
  nameLabel_->setMinimumSize(ISize(127, 28));
  onlyInstanceBox_->setText("Only Instance");
  onlyInstanceBox_->setMinimumSize(ISize(146, 26));
  onlyInstanceBox_->enable(false);
}

tVBCompositeEvent::~tVBCompositeEvent() {
  announceDeletion();
  stopHandlingNotificationsFor(*okButton_);
  stopHandlingNotificationsFor(*this);
  dialogkit::unwire(connections_);
  delete clientCanvas_;
  delete nameField_;
  delete descriptionLabel_;
  delete buttonCanvas_;
  delete okButton_;
  delete cancelButton_;
  delete descriptionField_;
  delete nameCanvas_;
  delete nameLabel_;
  delete onlyInstanceBox_;
  delete flyText_;
}

tVBCompositeEvent& tVBCompositeEvent::initializePart() {
  handleNotificationsFor(*okButton_);
  // The dialog also hears its own closing, after which Ok stays silent.
  handleNotificationsFor(*this);
  makeConnections();
  notifyObservers(readyId);
  return *this;
}

bool tVBCompositeEvent::makeConnections() {
  dialogkit::enableNotification({this, clientCanvas_, nameField_, descriptionLabel_, buttonCanvas_, okButton_,
                                 cancelButton_, descriptionField_, nameCanvas_, nameLabel_, onlyInstanceBox_,
                                 flyText_});
  dialogkit::wire({
      {connections_[0], cancelButton_, this},
      {connections_[1], okButton_, this},
      {connections_[2], nameField_, flyText_},
      {connections_[3], descriptionField_, flyText_},
      {connections_[4], okButton_, flyText_},
      {connections_[5], cancelButton_, flyText_},
      {connections_[6], this, nameField_},
  });
  return true;
}

IObserver& tVBCompositeEvent::dispatchNotificationEvent(const INotificationEvent& event) {
  dialogkit::hearOwnNotification(*this, okButton_, okPBCompositeEventButtonClick, event, closed_);
  return *this;
}

tCompositeEvent* tVBCompositeEvent::macro() const { return macro_; }

tVBCompositeEvent& tVBCompositeEvent::setMacro(tCompositeEvent* macro) {
  if (macro == macro_) return *this;
  macro_ = macro;
  notifyObservers(macroId);
  return *this;
}

tVBCompositeEvent& tVBCompositeEvent::updatetCompositeEvent(tCompositeEvent* macro) {
  return setCompositeEvent(macro);
}

tCompositeEvent* tVBCompositeEvent::buildComposite() {
  const IString name = nameField_->text();
  const IString description = descriptionField_->text();
  auto* macro = new tCompositeEvent(name, description);
  if (onlyInstanceBox_->isSelected()) macro->onlyInstance = false;
  return macro;
}

tVBCompositeEvent& tVBCompositeEvent::setCompositeEvent(tCompositeEvent* macro) {
  if (!macro) return *this;
  nameField_->setText(macro->getName());
  descriptionField_->setText(macro->getDescription());
  if (!macro->onlyInstance)
    onlyInstanceBox_->select(true);
  else
    onlyInstanceBox_->deselect();
  return *this;
}
