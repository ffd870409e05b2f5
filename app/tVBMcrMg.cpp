/*
 * Builds the macro manager's main window and manages what its connections leave behind. The
 * constructor creates every control, factory, part pointer and file dialog, then the 66
 * connections (not yet wired), lays out the grid and ties the core state's views and failure
 * report to the window. The destructor tears this down in a fixed order: connections stop
 * observing before any is destroyed, dialogs go, menus go, views are detached, and the remaining
 * parts are reset last. `part`, `connection` and `connectionNumber` map the wiring's names to live
 * objects. `actionHandled` and `leaveForLater` mark work as due; one `callLater` call, queued only
 * when no connection is at work, runs `endOfAction`. `endOfAction` deletes retired dialogs, sweeps
 * the pool and shows queued failure reports.
 */
#include "app/tVBMcrMg.hpp"

#include <memory>
#include <utility>

#include "app/Event.hpp"
#include "app/tVBCmpst.hpp"
#include "platform/core/IApplication.hpp"
#include "platform/core/IException.hpp"
#include "platform/window/IMessageBox.hpp"

IRectangle tVBMacroMgr::defaultFramingSpec() {
  // The y coordinate is the desktop height minus 567. For example, a desktop 768 high gives y =
  // 201, so the 474-high frame spans 201 to 675.
  return IRectangle(IPoint(179, IWindow::desktopWindow()->size().height() - 567), ISize(441, 474));
}

IString tVBMacroMgr::defaultTitle() { return IString("DavErudaz"); }

namespace {

// The data style of the containers' columns: text, no icon.
constexpr IContainerColumn::Style kColumnDataStyle =
    (IContainerColumn::defaultDataStyle() & ~IContainerColumn::icon) | IContainerColumn::string;

// The pop-up menu of a container with its three disabled items at id + first,
// + first + 1 and + first + 2.
std::unique_ptr<IPopUpMenu> makePopUpMenu(IContainerControl* container, unsigned long id, unsigned long first) {
  // The menu's own id is one below its first item. With first = 75 the menu is id + 74 and its
  // items are + 75 to + 77. With first = 79 the menu is + 78 and its items are + 79 to + 81.
  auto menu = std::make_unique<IPopUpMenu>(container, id + first - 1);
  menu->addText(id + first, "Copy");
  menu->addText(id + first + 1, "Cut");
  menu->addText(id + first + 2, "Paste");
  return menu;
}

// New, Del and Edit on a button canvas, down column 2; the grid's padding
// column 5 and row `paddingRow` take the default cell.
void layOutButtons(IMultiCellCanvas& canvas, IPushButton& add, IPushButton& del, IPushButton& edit,
                   unsigned long paddingRow) {
  // Column 2 takes the three buttons at rows 2, 4 and 6. The rows in between stay as the grid's
  // spacing.
  canvas.addToCell(&add, 2, 2);
  canvas.addToCell(&del, 2, 4);
  canvas.addToCell(&edit, 2, 6);
  canvas.setColumnWidth(5, IMultiCellCanvas::defaultCell().width(), false);
  canvas.setRowHeight(paddingRow, IMultiCellCanvas::defaultCell().height(), false);
  add.setText("New");
  del.setText("Del");
  edit.setText("Edit");
  del.setMinimumSize(ISize(64, 34));
}

// A container in details view with its title, its two columns and the
// handler of its pop-up menu, whose items are disabled.
void setUpContainer(IContainerControl& container, IPopUpMenu& menu, IVBCnrPopupMenuHandler& handler,
                    unsigned long firstItem, const char* title, IContainerColumn& name, IContainerColumn& detail,
                    const char* detailHeading) {
  // The handler attaches to the container. The destructor undoes this with `stopHandlingEventsFor`
  // before the handler is reset.
  handler.handleEventsFor(&container);
  // `firstItem` must be the same offset that `makePopUpMenu` used, so that exactly its three items
  // (for example id + 75 to + 77) are disabled.
  for (unsigned long item = firstItem; item < firstItem + 3; ++item) menu.disableItem(item);
  container.setTitleAlignment(IContainerControl::titleCentered);
  container.showDetailsView();
  container.showTitle();
  container.setMinimumSize(ISize(304, 167));
  container.showTitleSeparator();
  container.setTitle(title);
  container.addColumn(&name);
  container.addColumn(&detail);
  name.setHeadingText("Name");
  detail.setHeadingText(detailHeading);
}

}  // namespace

tVBMacroMgr::tVBMacroMgr(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                         const IFrameWindow::Style& style, const char* title)
    : IFrameWindow(IResourceId(id), parent, owner, rect, style, title) {
  // This canvas becomes the frame's client through `setClient` at the end of the constructor.
  // Every other control descends from it.
  clientCanvas_ = std::make_unique<ICanvas>(IFrameWindow::clientId, this, this);
  // The main canvas starts at y = 39, leaving a strip at the bottom. The Save button (y = 1,
  // height 34, so it ends at 35) fits in that strip below the grid.
  mainCanvas_ = std::make_unique<IMultiCellCanvas>(id + 1, clientCanvas_.get(), clientCanvas_.get(),
                                                   IRectangle(IPoint(-1, 39), ISize(429, 374)));

  macrosContainer_ = std::make_unique<MacroContainer>(id + 2, mainCanvas_.get(), mainCanvas_.get());
  macrosMenu_ = makePopUpMenu(macrosContainer_.get(), id, 75);
  // Each column is bound to a member of the container's record class, so a row shows that record's
  // field. Both columns use text data.
  macroNameColumn_ = std::make_unique<IContainerColumn>(&tVBMacroMgrVBCompositeEventContainerCnrObj::nameColumn,
                                                        IContainerColumn::defaultHeadingStyle(), kColumnDataStyle);
  macroDescriptionColumn_ = std::make_unique<IContainerColumn>(
      &tVBMacroMgrVBCompositeEventContainerCnrObj::detailColumn, IContainerColumn::defaultHeadingStyle(),
      kColumnDataStyle);

  eventsContainer_ = std::make_unique<EventContainer>(id + 3, mainCanvas_.get(), mainCanvas_.get());
  eventsMenu_ = makePopUpMenu(eventsContainer_.get(), id, 79);
  eventNameColumn_ = std::make_unique<IContainerColumn>(&tVBMacroMgrVBEventContainerCnrObj::nameColumn,
                                                        IContainerColumn::defaultHeadingStyle(), kColumnDataStyle);
  eventDataColumn_ = std::make_unique<IContainerColumn>(&tVBMacroMgrVBEventContainerCnrObj::detailColumn,
                                                        IContainerColumn::defaultHeadingStyle(), kColumnDataStyle);

  macroButtonCanvas_ = std::make_unique<IMultiCellCanvas>(id + 4, mainCanvas_.get(), mainCanvas_.get());
  macroNewButton_ = std::make_unique<IPushButton>(id + 5, macroButtonCanvas_.get(), macroButtonCanvas_.get());
  macroDelButton_ = std::make_unique<IPushButton>(id + 6, macroButtonCanvas_.get(), macroButtonCanvas_.get());
  macroEditButton_ = std::make_unique<IPushButton>(id + 7, macroButtonCanvas_.get(), macroButtonCanvas_.get());
  eventButtonCanvas_ = std::make_unique<IMultiCellCanvas>(id + 8, mainCanvas_.get(), mainCanvas_.get());
  eventNewButton_ = std::make_unique<IPushButton>(id + 9, eventButtonCanvas_.get(), eventButtonCanvas_.get());
  eventDelButton_ = std::make_unique<IPushButton>(id + 10, eventButtonCanvas_.get(), eventButtonCanvas_.get());
  eventEditButton_ = std::make_unique<IPushButton>(id + 11, eventButtonCanvas_.get(), eventButtonCanvas_.get());

  // The field is read-only, so its text changes only through code: connection 50 after a load,
  // `askForSavePath` after a first save, and `pathView_`.
  fileEntry_ = std::make_unique<IEntryField>(id + 12, mainCanvas_.get(), mainCanvas_.get(), IRectangle(),
                                             IEntryField::defaultStyle() | IEntryField::readOnly);
  loadButton_ = std::make_unique<IPushButton>(id + 13, mainCanvas_.get(), mainCanvas_.get());
  // Save is the one button placed on the client canvas by rectangle, outside the multi-cell grid.
  saveButton_ = std::make_unique<IPushButton>(id + 14, clientCanvas_.get(), clientCanvas_.get(),
                                              IRectangle(IPoint(150, 1), ISize(67, 34)));
  infoArea_ = std::make_unique<IInfoArea>(this, id + 15);

  flyText_ = std::make_unique<IVBFlyText>(this);
  createEventFactory_ = std::make_unique<tVBMacroMgrCreateEventFactory>(id);
  newEventPointer_ = std::make_unique<IVBVariablePartPointer<Event*>>();
  createMacroFactory_ = std::make_unique<tVBMacroMgrCreate_MacroFactory>(id);
  editEventFactory_ = std::make_unique<tVBMacroMgrEdit_EventFactory>(id);
  newMacroPointer_ = std::make_unique<IVBVariablePartPointer<tVBCompositeEvent*>>();
  editMacroFactory_ = std::make_unique<tVBMacroMgrEdit_MacroFactory>(id);
  editMacroPointer_ = std::make_unique<IVBVariablePartPointer<tVBCompositeEvent*>>();
  editEventPointer_ = std::make_unique<IVBVariablePartPointer<Event*>>();
  fileDialog_ = std::make_unique<IVBFileDialog>(this);

  // This only makes the 66 connection objects from the table. Nothing is connected or observed
  // until `initializePart` calls `makeConnections`.
  createConnections();

  // Column 2 holds the path field (row 2), the macros container (row 4) and the events container
  // (row 6). Column 4 holds Load and the two button canvases beside them. Column 5 and row 7 pad
  // the right and bottom edges.
  mainCanvas_->addToCell(macrosContainer_.get(), 2, 4);
  mainCanvas_->addToCell(eventsContainer_.get(), 2, 6);
  mainCanvas_->addToCell(macroButtonCanvas_.get(), 4, 4);
  mainCanvas_->addToCell(eventButtonCanvas_.get(), 4, 6);
  mainCanvas_->addToCell(fileEntry_.get(), 2, 2);
  mainCanvas_->addToCell(loadButton_.get(), 4, 2);
  mainCanvas_->setColumnWidth(5, IMultiCellCanvas::defaultCell().width(), false);
  mainCanvas_->setRowHeight(7, IMultiCellCanvas::defaultCell().height(), false);

  macrosMenuHandler_ = std::make_unique<IVBCnrPopupMenuHandler>(macrosMenu_.get());
  setUpContainer(*macrosContainer_, *macrosMenu_, *macrosMenuHandler_, id + 75, "MacroEvents", *macroNameColumn_,
                 *macroDescriptionColumn_, "Description");
  eventsMenuHandler_ = std::make_unique<IVBCnrPopupMenuHandler>(eventsMenu_.get());
  setUpContainer(*eventsContainer_, *eventsMenu_, *eventsMenuHandler_, id + 79, "MicroEvents", *eventNameColumn_,
                 *eventDataColumn_, "Data");

  layOutButtons(*macroButtonCanvas_, *macroNewButton_, *macroDelButton_, *macroEditButton_, 7);
  layOutButtons(*eventButtonCanvas_, *eventNewButton_, *eventDelButton_, *eventEditButton_, 6);

  // A path longer than 255 characters is cut by the field.
  fileEntry_->setLimit(255);
  loadButton_->setText("Load");
  loadButton_->setMinimumSize(ISize(83, 33));
  saveButton_->setText("Save");

  setFocus();
  setClient(clientCanvas_.get());

  // Connection 47 shows this dialog. Its OK press drives connections 49, 50 and 51 in that order.
  fileDialog_->setFileName("*.odb");
  fileDialog_->setOKButtonText("Load");
  fileDialog_->setTitle("Load macro file");

  // Beyond the window's own parts: the views of the state, the failure
  // report and the chooser for a first save.
  macroRows_ = ContainerView(macrosContainer_.get());
  // The views hold raw control pointers. The destructor detaches them with `setViews(nullptr,
  // ...)` before the controls are reset.
  eventRows_ = ContainerView(eventsContainer_.get());
  pathView_ = FieldView(fileEntry_.get());
  setViews(&macroRows_, &eventRows_, &pathView_);
  // From here on, load and save failures reach `macroFileFailed` and wait in `failures_` instead
  // of interrupting.
  setMacroFileReport(this);
  // The save dialog is not a `Part`, so no connection hears it. Only `askForSavePath` uses it.
  saveDialog_ = std::make_unique<IVBFileDialog>(this);
  saveDialog_->setFileName("*.odb");
  saveDialog_->setOKButtonText("Save");
  saveDialog_->setTitle("Save macro file");
}

tVBMacroMgr::~tVBMacroMgr() {
  // Set first so that `queueEndOfAction`, `endOfAction` and `showReports` all return at once
  // during teardown.
  closing_ = true;
  // The connections: first every one stops observing, then they go.
  for (unsigned long n = 0; n < connectionCount; ++n) {
    // Empty slots are skipped.
    if (!connections_[n]) continue;
    // For a link both its source and its target are released. `part` gives null for `Part::none`,
    // so the unused second slot is skipped.
    for (Part observed : wiring(n).observed)
      if (INotifier* p = part(observed)) connections_[n]->stopHandlingNotificationsFor(*p);
  }
  // Every connection has stopped observing before any is destroyed, so no notifier is left holding
  // a deleted observer.
  for (auto& connection : connections_) connection.reset();
  // Announced only after the window's own connections are gone, so none of them handles the
  // deletion.
  announceDeletion();

  // The dialogs: the ones let go, then the ones still held.
  retiredDialogs_.clear();
  // The pointer is cleared before its dialog is deleted, so the pointer part never holds a deleted
  // dialog.
  auto deleteHeld = [](auto& pointer) {
    if (!pointer) return;
    auto* dialog = pointer->target();
    pointer->setTarget(nullptr);
    delete dialog;
  };
  deleteHeld(newEventPointer_);
  deleteHeld(newMacroPointer_);
  deleteHeld(editMacroPointer_);
  deleteHeld(editEventPointer_);

  // The pop-up menus and their handlers.
  macrosMenu_.reset();
  if (macrosMenuHandler_) macrosMenuHandler_->stopHandlingEventsFor(macrosContainer_.get());
  macrosMenuHandler_.reset();
  eventsMenu_.reset();
  if (eventsMenuHandler_) eventsMenuHandler_->stopHandlingEventsFor(eventsContainer_.get());
  eventsMenuHandler_.reset();

  // The state no longer reaches the views.
  setViews(nullptr, nullptr, nullptr);
  setMacroFileReport(nullptr);

  // The other parts in the order of the fields.
  clientCanvas_.reset();
  mainCanvas_.reset();
  macrosContainer_.reset();
  macroNameColumn_.reset();
  macroDescriptionColumn_.reset();
  eventsContainer_.reset();
  eventNameColumn_.reset();
  eventDataColumn_.reset();
  macroButtonCanvas_.reset();
  macroNewButton_.reset();
  macroDelButton_.reset();
  macroEditButton_.reset();
  eventButtonCanvas_.reset();
  eventNewButton_.reset();
  eventDelButton_.reset();
  eventEditButton_.reset();
  fileEntry_.reset();
  loadButton_.reset();
  saveButton_.reset();
  infoArea_.reset();
  flyText_.reset();
  createEventFactory_.reset();
  newEventPointer_.reset();
  createMacroFactory_.reset();
  editEventFactory_.reset();
  newMacroPointer_.reset();
  editMacroFactory_.reset();
  editMacroPointer_.reset();
  editEventPointer_.reset();
  fileDialog_.reset();
  saveDialog_.reset();
}

tVBMacroMgr& tVBMacroMgr::initializePart() {
  // The connections must be wired first. Connection 48 hears this `readyId` and calls
  // `initializeObjects`, and it would miss the announcement if it were not yet attached.
  makeConnections();
  notifyObservers(INotificationEvent(readyId, *this, true));
  return *this;
}

// Maps a wiring name to a live object. The lists belong to the core state. The `connectionN` names
// expose the seven result connections so that links 8, 25, 31, 34, 36, 39 and 44 can observe them.
INotifier* tVBMacroMgr::part(Part which) const {
  switch (which) {
    case Part::none: return nullptr;
    case Part::window: return const_cast<tVBMacroMgr*>(this);
    case Part::clientCanvas: return clientCanvas_.get();
    case Part::mainCanvas: return mainCanvas_.get();
    case Part::macrosContainer: return macrosContainer_.get();
    case Part::eventsContainer: return eventsContainer_.get();
    case Part::macroButtonCanvas: return macroButtonCanvas_.get();
    case Part::macroNewButton: return macroNewButton_.get();
    case Part::macroDelButton: return macroDelButton_.get();
    case Part::macroEditButton: return macroEditButton_.get();
    case Part::eventButtonCanvas: return eventButtonCanvas_.get();
    case Part::eventNewButton: return eventNewButton_.get();
    case Part::eventDelButton: return eventDelButton_.get();
    case Part::eventEditButton: return eventEditButton_.get();
    case Part::fileField: return fileEntry_.get();
    case Part::loadButton: return loadButton_.get();
    case Part::saveButton: return saveButton_.get();
    case Part::infoArea: return infoArea_.get();
    case Part::macroList: return &const_cast<tVBMacroMgr*>(this)->macroList();
    case Part::eventList: return &const_cast<tVBMacroMgr*>(this)->eventList();
    case Part::flyText: return flyText_.get();
    case Part::createEventFactory: return createEventFactory_.get();
    case Part::newEventPointer: return newEventPointer_.get();
    case Part::createMacroFactory: return createMacroFactory_.get();
    case Part::editEventFactory: return editEventFactory_.get();
    case Part::newMacroPointer: return newMacroPointer_.get();
    case Part::editMacroFactory: return editMacroFactory_.get();
    case Part::editMacroPointer: return editMacroPointer_.get();
    case Part::editEventPointer: return editEventPointer_.get();
    case Part::fileDialog: return fileDialog_.get();
    case Part::macrosMenu: return macrosMenu_.get();
    case Part::eventsMenu: return eventsMenu_.get();
    // Only the result connections have names here, because only they are sources of links.
    case Part::connection7: return connections_[7].get();
    case Part::connection18: return connections_[18].get();
    case Part::connection24: return connections_[24].get();
    case Part::connection30: return connections_[30].get();
    case Part::connection33: return connections_[33].get();
    case Part::connection37: return connections_[37].get();
    case Part::connection43: return connections_[43].get();
  }
  // Reached only for a value outside the enumerators.
  return nullptr;
}

IVBConnection* tVBMacroMgr::connection(unsigned long number) const {
  // A number of 66 or more gives null.
  return number < connectionCount ? connections_[number].get() : nullptr;
}

// A linear scan over all 66 slots. A null observer, or one that is not among them, gives -1.
long tVBMacroMgr::connectionNumber(const IObserver* observer) const {
  for (unsigned long n = 0; n < connectionCount; ++n)
    if (observer && static_cast<const IObserver*>(connections_[n].get()) == observer) return static_cast<long>(n);
  return -1;
}

// Null until a factory has produced the dialog and `holdDialog` has stored it.
Event* tVBMacroMgr::newEventDialog() const { return newEventPointer_->target(); }
Event* tVBMacroMgr::editEventDialog() const { return editEventPointer_->target(); }
tVBCompositeEvent* tVBMacroMgr::newMacroDialog() const { return newMacroPointer_->target(); }
tVBCompositeEvent* tVBMacroMgr::editMacroDialog() const { return editMacroPointer_->target(); }

template <class Dialog>
void tVBMacroMgr::holdDialog(IVBVariablePartPointer<Dialog*>& pointer, Dialog* dialog) {
  // A different dialog already held is not deleted now. It moves to `retiredDialogs_` and dies in
  // `endOfAction`, after the roads at work have ended. Holding the same dialog again retires
  // nothing.
  Dialog* previous = pointer.target();
  if (previous && previous != dialog) {
    retiredDialogs_.emplace_back(previous);
    leaveForLater();
  }
  pointer.setTarget(dialog);
}

// Explicit instantiations for the two dialog types the connections use, since the template is
// defined only in this file.
template void tVBMacroMgr::holdDialog(IVBVariablePartPointer<Event*>&, Event*);
template void tVBMacroMgr::holdDialog(IVBVariablePartPointer<tVBCompositeEvent*>&, tVBCompositeEvent*);

int tVBMacroMgr::save_ODB() {
  // With no path known and the user cancelling (or choosing an empty name), nothing is saved and 0
  // is returned.
  if (!dbFile() && !askForSavePath()) return 0;
  return tVBMacroMgrCore::save_ODB();
}

bool tVBMacroMgr::askForSavePath() {
  saveDialog_->showModally(this, IFileDialog::saveAs);
  if (!saveDialog_->pressedOK()) return false;
  // The first selected name is used. An empty name is treated as a cancel.
  const IString chosen = saveDialog_->fileName(0);
  if (chosen.str().empty()) return false;
  // The path is stored, then mirrored into the read-only field so the window shows where the file
  // went.
  setDbFile(chosen.c_str());
  fileEntry_->setText(dbFile());
  return true;
}

void tVBMacroMgr::macroFileFailed(const IString& path, const IString& reason) {
  // Only queued here, since the failure can arise mid-action (for example `load_ODB` from
  // connection 51). It is shown by `endOfAction`.
  failures_.push_back({path, reason});
  leaveForLater();
}

tVBMacroMgr& tVBMacroMgr::show(bool visible) {
  // The frame is shown first so that `isVisible` is true in `showReports`. Inside a road the
  // reports are left to `endOfAction`.
  IFrameWindow::show(visible);
  if (visible && roadDepth_ == 0) showReports();
  return *this;
}

void tVBMacroMgr::showReports() {
  // While hidden or closing, failures stay queued for a later show.
  if (closing_ || !isVisible()) return;
  while (!failures_.empty()) {
    // The entry is removed before the modal box runs its own loop. A nested `showReports` started
    // from that loop therefore cannot show the same failure twice.
    const Failure failure = failures_.front();
    failures_.erase(failures_.begin());
    IMessageBox box(this);
    // The box text is the path, a blank line, then the reason.
    box.show((failure.path + "\n\n" + failure.reason).c_str(),
             IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::applicationModal | IMessageBox::moveable);
  }
}

void tVBMacroMgr::actionHandled() {
  // Runs after every connection's dispatch, nested ones included. A due sweep marks the end as
  // wanted; otherwise it only queues what an earlier step already wanted.
  if (sweepIsDue()) endWanted_ = true;
  queueEndOfAction();
}

void tVBMacroMgr::leaveForLater() {
  endWanted_ = true;
  queueEndOfAction();
}

void tVBMacroMgr::queueEndOfAction() {
  // At most one call is ever pending (`endQueued_`). Nothing is queued while any road is open, so
  // only the outermost connection's completion queues it.
  if (!endWanted_ || endQueued_ || roadDepth_ != 0 || closing_) return;
  endQueued_ = true;
  callLater([this] {
    // Cleared before the work, so a failure reported during `endOfAction` can queue a fresh call.
    endQueued_ = false;
    endOfAction();
  });
}

void tVBMacroMgr::endOfAction() {
  // Run by a modal display's own loop while an action is still at work:
  // the end of that action queues it again.
  if (closing_ || roadDepth_ != 0) return;
  // `endWanted_` is cleared only here, after the depth check. An early return keeps it set, so the
  // next `actionHandled` queues again.
  endWanted_ = false;
  // Reports come last because their modal boxes run the event loop. Dialogs and the sweep are
  // already settled by then.
  retiredDialogs_.clear();
  sweepPoolIfDue();
  showReports();
}

void tVBMacroMgr::reachExtraRoots(tVBPoolRoots& roots) const {
  // Pins the seven result connections' last results. Each lookup throws `std::logic_error` if the
  // table holds no connection, or two, of that class.
  for (tEvent* result : {builtNewEvent(), eventForNewDialog(), eventToEdit(), builtEditedEvent()}) roots.reach(result);
  for (tCompositeEvent* result : {macroToEdit(), builtNewMacro(), builtEditedMacro()}) roots.reach(result);
  // Container positions run from 1 to `objectCount()`. Every row's element stays reachable during
  // the sweep.
  for (unsigned long row = 1; row <= macrosContainer_->objectCount(); ++row)
    if (auto* record = macrosContainer_->recordAtPosition(row)) roots.reach(record->element);
  for (unsigned long row = 1; row <= eventsContainer_->objectCount(); ++row)
    if (auto* record = eventsContainer_->recordAtPosition(row)) roots.reach(record->element);
  // The dialogs that are held may hold a macro or micro event not yet in any list.
  for (tVBCompositeEvent* dialog : {newMacroDialog(), editMacroDialog()})
    if (dialog) roots.reach(dialog->macro());
  for (Event* dialog : {newEventDialog(), editEventDialog()})
    if (dialog) roots.reach(dialog->newMicroEvent());
}
