// The main window's 66 connections: the table that makes them, and
// makeConnections, which wires them.

#include <utility>

#include "app/Event.hpp"
#include "app/tVBCmpst.hpp"
#include "app/tVBMcrMg.hpp"

// A connection of the main window: it counts itself among the connections
// at work while it handles a notification, so that the window knows when a
// road has ended.
template <class Base>
class tVBRoadConnection : public Base {
public:
  // The window comes first; every other argument is forwarded unchanged to the `Base` connection's
  // constructor.
  template <class... Args>
  explicit tVBRoadConnection(tVBMacroMgr& window, Args&&... args)
      : Base(std::forward<Args>(args)...), window_(window) {}

  // The `Road` scope raises `roadDepth_` for the whole handling, including nested notifications
  // the action sets off. For example, New event runs connection 2 at depth 1, and the factory then
  // fires 4, 5 and 6 at depth 2. The road closes before `actionHandled`, so only connection 2's
  // end sees depth 0 and queues `endOfAction`.
  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
    {
      tVBMacroMgr::Road road(window_);
      Base::dispatchNotificationEvent(event);
    }
    window_.actionHandled();
    return *this;
  }

private:
  tVBMacroMgr& window_;
};

namespace {

using W = tVBMacroMgr;
using P = tVBMacroMgr::Part;
using E = INotificationEvent;

// The pieces the table is made of.
std::unique_ptr<IVBConnection> on(W& w, const INotificationId& id, void (*action)(W&, const E&)) {
  // The window is captured by reference, so it must outlive the connection; the destructor resets
  // connections first. `action` is a plain function pointer, so every table entry passes a
  // captureless lambda.
  return std::make_unique<tVBRoadConnection<IVBEventConnection>>(
      w, id, IVBEventConnection::Action([&w, action](const E& event) { action(w, event); }));
}

// The returned value becomes the connection's `actionResult`, which links observe through
// `Conn::actionResultId`. The table passes `+[]` so that the lambda converts to a function pointer
// and `R` can be deduced.
template <class Conn, class R>
std::unique_ptr<IVBConnection> result(W& w, const INotificationId& id, R (*action)(W&)) {
  return std::make_unique<tVBRoadConnection<Conn>>(
      w, id, typename Conn::ResultAction([&w, action](const E&) { return action(w); }));
}

// Handles the window's command with id w.id() + offset. For example, offset 75 is the macros
// menu's Copy item. The member function's int result is dropped.
std::unique_ptr<IVBConnection> command(W& w, unsigned long offset, int (W::*action)()) {
  return std::make_unique<tVBRoadConnection<IVBCommandConnection>>(
      w, IWindow::commandId, w.id(), offset, IVBEventConnection::PlainAction([&w, action] { (w.*action)(); }));
}

std::unique_ptr<IVBConnection> link(W& w, const INotificationId* sourceId, const INotificationId* targetId,
                                    void (*copy)(W&)) {
  // Links 1 and 10 pass no source id. `makeConnections` copies them once explicitly.
  return std::make_unique<tVBRoadConnection<IVBAttributeLink>>(w, sourceId, targetId,
                                                               IVBAttributeLink::Copy([&w, copy] { copy(w); }));
}

}  // namespace

// One row per connection, in number order.
struct tVBMacroMgrConnectionRow {
  // `make` binds a fresh connection to one window. `wiring` names the parts `makeConnections`
  // joins it to.
  std::unique_ptr<IVBConnection> (*make)(W& window);
  W::Wiring wiring;
};

namespace {

// A plain connection observes only its source.
constexpr W::Wiring wire(P source, P target, P argument = P::none) {
  return {source, target, argument, {source, P::none}};
}
// A link observes its source and then its target.
constexpr W::Wiring wireLink(P source, P target) { return {source, target, P::none, {source, target}}; }
// `connect` receives the menu and the window, while notifications are heard on the container that
// owns the menu.
constexpr W::Wiring wireMenu(P menu, P container) { return {menu, P::window, P::none, {container, P::none}}; }

}  // namespace

// The table itself is a member so that its actions reach the window's parts.
const tVBMacroMgrConnectionRow* tVBMacroMgr::connectionTable() {
  // Built once on first use and shared by every window. The lambdas capture nothing, so each
  // window binds its own connections through `make(*this)`.
  static const tVBMacroMgrConnectionRow rows[connectionCount] = {
      // 0
      {[](W& w) {
         // Connection 0 is attached to Del before 3 and 55, so it acts first on a click.
         return on(w, IButton::buttonClickId, [](W& w, const E&) {
           w.eventList().removeAtPosition(w.eventsContainer_->selectedCollectionPosition());
         });
       },
       wire(P::eventDelButton, P::eventList, P::eventsContainer)},
      // 1
      {[](W& w) {
         // Makes the event list the events container's items.
         return link(w, nullptr, &IVBContainerControlBase::itemsId,
                     [](W& w) { w.eventsContainer_->setItems(&w.eventList()); });
       },
       wireLink(P::eventList, P::eventsContainer)},
      // 2
      {[](W& w) { return on(w, IButton::buttonClickId, [](W& w, const E&) { w.createEventFactory_->create(); }); },
       wire(P::eventNewButton, P::createEventFactory)},
      // 3
      {[](W& w) { return on(w, IButton::buttonClickId, [](W& w, const E&) { w.delMicroEvent(); }); },
       wire(P::eventDelButton, P::window)},
      // 4
      {[](W& w) {
         // Must act before 5 and 6, which dereference the pointer's target. Attachment in number
         // order guarantees this.
         return on(w, tVBMacroMgrCreateEventFactory::newObjectCreatedId, [](W& w, const E& event) {
           w.holdDialog(*w.newEventPointer_, event.eventData().typedPointer<Event>());
         });
       },
       wire(P::createEventFactory, P::newEventPointer)},
      // 5
      {[](W& w) {
         return on(w, tVBMacroMgrCreateEventFactory::newObjectCreatedId,
                   [](W& w, const E&) { w.newEventPointer_->target()->setFocus(); });
       },
       wire(P::createEventFactory, P::newEventPointer)},
      // 6
      {[](W& w) {
         // The modal loop runs inside this notification, so the roads of 2 and 6 stay open while
         // the dialog is up.
         return on(w, tVBMacroMgrCreateEventFactory::newObjectCreatedId,
                   [](W& w, const E&) { w.newEventPointer_->target()->showModally(); });
       },
       wire(P::createEventFactory, P::newEventPointer)},
      // 7
      {[](W& w) {
         // `adopt` puts the built event under the window's pool. On OK, 7 acts before 20 on this
         // pointer; its nested link 8 makes the event active before `addMicroEvent` runs.
         return result<tVBMacroMgrConn15>(w, Event::pBOkButtonClickEvent,
                                          +[](W& w) { return w.adopt(w.newEventPointer_->target()->buildEvent()); });
       },
       wire(P::newEventPointer, P::newEventPointer)},
      // 8
      {[](W& w) {
         // Copies connection 7's result into the window's active event.
         return link(w, &tVBMacroMgrConn15::actionResultId, &W::activeEventId,
                     [](W& w) { w.setActiveEvent(w.builtNewEvent()); });
       },
       wireLink(P::connection7, P::window)},
      // 9
      {[](W& w) { return on(w, IButton::buttonClickId, [](W& w, const E&) { w.save_ODB(); }); },
       wire(P::saveButton, P::window)},
      // 10
      {[](W& w) {
         // Makes the macro list the macros container's items.
         return link(w, nullptr, &IVBContainerControlBase::itemsId,
                     [](W& w) { w.macrosContainer_->setItems(&w.macroList()); });
       },
       wireLink(P::macroList, P::macrosContainer)},
      // 11
      {[](W& w) {
         return on(w, IButton::buttonClickId, [](W& w, const E&) {
           // Removes the macro at the selected row's collection position.
           w.macroList().removeAtPosition(w.macrosContainer_->selectedCollectionPosition());
         });
       },
       wire(P::macroDelButton, P::macroList, P::macrosContainer)},
      // 12
      {[](W& w) {
         // Each selection in the events container makes its element the active event.
         return link(w, &IContainerControl::selectId, &W::activeEventId,
                     [](W& w) { w.setActiveEvent(w.eventsContainer_->selectedElement()); });
       },
       wireLink(P::eventsContainer, P::window)},
      // 13
      {[](W& w) { return on(w, IFrameWindow::closeId, [](W& w, const E&) { w.destructor(); }); },
       wire(P::window, P::window)},
      // 14
      {[](W& w) {
         // Evaluated on each focus notification, so fly-over help follows whether Save holds focus
         // at that moment.
         return on(w, IWindow::focusId,
                   [](W& w, const E&) { w.flyText_->enableFlyOverHelp(w.saveButton_->hasFocus()); });
       },
       wire(P::saveButton, P::flyText)},
      // 15
      {[](W& w) {
         return on(w, IWindow::focusId,
                   [](W& w, const E&) { w.flyText_->enableFlyOverHelp(w.macroEditButton_->hasFocus()); });
       },
       wire(P::macroEditButton, P::flyText)},
      // 16
      {[](W& w) {
         return on(w, IWindow::focusId,
                   [](W& w, const E&) { w.flyText_->enableFlyOverHelp(w.eventEditButton_->hasFocus()); });
       },
       wire(P::eventEditButton, P::flyText)},
      // 17
      {[](W& w) { return on(w, IButton::buttonClickId, [](W& w, const E&) { w.createMacroFactory_->create(); }); },
       wire(P::macroNewButton, P::createMacroFactory)},
      // 18
      {[](W& w) {
         // On Edit, 18 acts before 19. Its link 36 makes this macro active before the factory
         // creates the dialog that reads it in 27.
         return result<tVBMacroMgrConn74>(w, IButton::buttonClickId, +[](W& w) {
           return w.macroList().elementAtPosition(w.macrosContainer_->selectedCollectionPosition());
         });
       },
       wire(P::macroEditButton, P::macroList, P::macrosContainer)},
      // 19
      {[](W& w) { return on(w, IButton::buttonClickId, [](W& w, const E&) { w.editMacroFactory_->create(); }); },
       wire(P::macroEditButton, P::editMacroFactory)},
      // 20
      {[](W& w) { return on(w, Event::pBOkButtonClickEvent, [](W& w, const E&) { w.addMicroEvent(); }); },
       wire(P::newEventPointer, P::window)},
      // 21
      {[](W& w) {
         // Must precede 22 and 23, which dereference the pointer.
         return on(w, tVBMacroMgrCreate_MacroFactory::newObjectCreatedId, [](W& w, const E& event) {
           w.holdDialog(*w.newMacroPointer_, event.eventData().typedPointer<tVBCompositeEvent>());
         });
       },
       wire(P::createMacroFactory, P::newMacroPointer)},
      // 22
      {[](W& w) {
         return on(w, tVBMacroMgrCreate_MacroFactory::newObjectCreatedId,
                   [](W& w, const E&) { w.newMacroPointer_->target()->setFocus(); });
       },
       wire(P::createMacroFactory, P::newMacroPointer)},
      // 23
      {[](W& w) {
         return on(w, tVBMacroMgrCreate_MacroFactory::newObjectCreatedId,
                   [](W& w, const E&) { w.newMacroPointer_->target()->showModally(); });
       },
       wire(P::createMacroFactory, P::newMacroPointer)},
      // 24
      {[](W& w) {
         return result<tVBMacroMgrConn33>(w, tVBCompositeEvent::okPBCompositeEventButtonClick, +[](W& w) {
           // Builds the new macro under the pool. Link 25 makes it active, then 32 adds it.
           return w.adopt(w.newMacroPointer_->target()->buildComposite());
         });
       },
       wire(P::newMacroPointer, P::newMacroPointer)},
      // 25
      {[](W& w) {
         return link(w, &tVBMacroMgrConn33::actionResultId, &W::activeCompositeEventId,
                     [](W& w) { w.setActiveCompositeEvent(w.builtNewMacro()); });
       },
       wireLink(P::connection24, P::window)},
      // 26
      {[](W& w) {
         // Must precede 27 to 29, which all use this dialog.
         return on(w, tVBMacroMgrEdit_MacroFactory::newObjectCreatedId, [](W& w, const E& event) {
           w.holdDialog(*w.editMacroPointer_, event.eventData().typedPointer<tVBCompositeEvent>());
         });
       },
       wire(P::editMacroFactory, P::editMacroPointer)},
      // 27
      {[](W& w) {
         return on(w, tVBMacroMgrEdit_MacroFactory::newObjectCreatedId, [](W& w, const E&) {
           // Hands the dialog the macro that link 36 made active earlier on the same click.
           w.editMacroPointer_->target()->setCompositeEvent(w.activeCompositeEvent());
         });
       },
       wire(P::editMacroFactory, P::editMacroPointer, P::window)},
      // 28
      {[](W& w) {
         return on(w, tVBMacroMgrEdit_MacroFactory::newObjectCreatedId,
                   [](W& w, const E&) { w.editMacroPointer_->target()->setFocus(); });
       },
       wire(P::editMacroFactory, P::editMacroPointer)},
      // 29
      {[](W& w) {
         return on(w, tVBMacroMgrEdit_MacroFactory::newObjectCreatedId,
                   [](W& w, const E&) { w.editMacroPointer_->target()->showModally(); });
       },
       wire(P::editMacroFactory, P::editMacroPointer)},
      // 30
      {[](W& w) { return result<tVBMacroMgrConn86>(w, Event::readyId, +[](W& w) { return w.getEvent(); }); },
       wire(P::newEventPointer, P::window)},
      // 31
      {[](W& w) {
         // Connection 30 fetches an event when the new-event dialog announces `Event::readyId`.
         // This link gives that event to the dialog.
         return link(w, &tVBMacroMgrConn86::actionResultId, &Event::tellNewMicroEventId,
                     [](W& w) { w.newEventPointer_->target()->setNewMicroEvent(w.eventForNewDialog()); });
       },
       wireLink(P::connection30, P::newEventPointer)},
      // 32
      {[](W& w) {
         // Attached after 24 on the same pointer, so it runs after link 25 has set the active
         // macro.
         return on(w, tVBCompositeEvent::okPBCompositeEventButtonClick, [](W& w, const E&) { w.addMacro(); });
       },
       wire(P::newMacroPointer, P::window)},
      // 33
      {[](W& w) {
         return result<tVBMacroMgrConn42>(w, tVBCompositeEvent::okPBCompositeEventButtonClick, +[](W& w) {
           // Builds the edited macro under the pool. Link 34 makes it active before 35 applies it.
           return w.adopt(w.editMacroPointer_->target()->buildComposite());
         });
       },
       wire(P::editMacroPointer, P::editMacroPointer)},
      // 34
      {[](W& w) {
         return link(w, &tVBMacroMgrConn42::actionResultId, &W::activeCompositeEventId,
                     [](W& w) { w.setActiveCompositeEvent(w.builtEditedMacro()); });
       },
       wireLink(P::connection33, P::window)},
      // 35
      {[](W& w) {
         // Runs after 33 and its link 34 on the same OK click.
         return on(w, tVBCompositeEvent::okPBCompositeEventButtonClick,
                   [](W& w, const E&) { w.updatetCompositeEvent(); });
       },
       wire(P::editMacroPointer, P::window)},
      // 36
      {[](W& w) {
         // Copies connection 18's chosen macro into the active macro.
         return link(w, &tVBMacroMgrConn74::actionResultId, &W::activeCompositeEventId,
                     [](W& w) { w.setActiveCompositeEvent(w.macroToEdit()); });
       },
       wireLink(P::connection18, P::window)},
      // 37
      {[](W& w) {
         // On Edit, 37 acts before 38, and its link 39 makes this event active before the factory
         // creates the dialog.
         return result<tVBMacroMgrConn57>(w, IButton::buttonClickId, +[](W& w) {
           return w.eventList().elementAtPosition(w.eventsContainer_->selectedCollectionPosition());
         });
       },
       wire(P::eventEditButton, P::eventList, P::eventsContainer)},
      // 38
      {[](W& w) { return on(w, IButton::buttonClickId, [](W& w, const E&) { w.editEventFactory_->create(); }); },
       wire(P::eventEditButton, P::editEventFactory)},
      // 39
      {[](W& w) {
         // Copies connection 37's chosen event into the active event.
         return link(w, &tVBMacroMgrConn57::actionResultId, &W::activeEventId,
                     [](W& w) { w.setActiveEvent(w.eventToEdit()); });
       },
       wireLink(P::connection37, P::window)},
      // 40
      {[](W& w) {
         return on(w, tVBMacroMgrEdit_EventFactory::newObjectCreatedId, [](W& w, const E& event) {
           // Must precede 41, 42 and 46, which use this dialog.
           w.holdDialog(*w.editEventPointer_, event.eventData().typedPointer<Event>());
         });
       },
       wire(P::editEventFactory, P::editEventPointer)},
      // 41
      {[](W& w) {
         return on(w, tVBMacroMgrEdit_EventFactory::newObjectCreatedId,
                   [](W& w, const E&) { w.editEventPointer_->target()->setFocus(); });
       },
       wire(P::editEventFactory, P::editEventPointer)},
      // 42
      {[](W& w) {
         // Runs before 46 shows the dialog modally, so the dialog already holds the active event.
         return on(w, tVBMacroMgrEdit_EventFactory::newObjectCreatedId,
                   [](W& w, const E&) { w.editEventPointer_->target()->setEvent(w.activeEvent()); });
       },
       wire(P::editEventFactory, P::editEventPointer, P::window)},
      // 43
      {[](W& w) {
         // Builds the edited event under the pool. Link 44 makes it active before 45 applies it.
         return result<tVBMacroMgrConn52>(w, Event::pBOkButtonClickEvent,
                                          +[](W& w) { return w.adopt(w.editEventPointer_->target()->buildEvent()); });
       },
       wire(P::editEventPointer, P::editEventPointer)},
      // 44
      {[](W& w) {
         return link(w, &tVBMacroMgrConn52::actionResultId, &W::activeEventId,
                     [](W& w) { w.setActiveEvent(w.builtEditedEvent()); });
       },
       wireLink(P::connection43, P::window)},
      // 45
      {[](W& w) { return on(w, Event::pBOkButtonClickEvent, [](W& w, const E&) { w.editMicroEvent(); }); },
       wire(P::editEventPointer, P::window)},
      // 46
      {[](W& w) {
         return on(w, tVBMacroMgrEdit_EventFactory::newObjectCreatedId,
                   [](W& w, const E&) { w.editEventPointer_->target()->showModally(); });
       },
       wire(P::editEventFactory, P::editEventPointer)},
      // 47
      {[](W& w) {
         return on(w, IButton::buttonClickId, [](W& w, const E&) {
           // Shown with no owner. The OK press then reaches 49, 50 and 51 in number order: store
           // the path, show it, load.
           w.fileDialog_->showModally(nullptr, IFileDialog::defaultStyle(), nullptr);
         });
       },
       wire(P::loadButton, P::fileDialog)},
      // 48
      {[](W& w) { return on(w, W::readyId, [](W& w, const E&) { w.initializeObjects(); }); },
       wire(P::window, P::window)},
      // 49
      {[](W& w) {
         // Stores the path before 51 loads from it.
         return on(w, IVBFileDialog::pressedOkId,
                   [](W& w, const E&) { w.setDbFile(w.fileDialog_->fileName(0).c_str()); });
       },
       wire(P::fileDialog, P::window, P::fileDialog)},
      // 50
      {[](W& w) {
         // Mirrors the chosen path into the read-only field.
         return on(w, IVBFileDialog::pressedOkId,
                   [](W& w, const E&) { w.fileEntry_->setText(w.fileDialog_->fileName(0).c_str()); });
       },
       wire(P::fileDialog, P::fileField, P::fileDialog)},
      // 51
      {[](W& w) { return on(w, IVBFileDialog::pressedOkId, [](W& w, const E&) { w.load_ODB(); }); },
       wire(P::fileDialog, P::window)},
      // 52
      {[](W& w) {
         return on(w, IWindow::focusId,
                   [](W& w, const E&) { w.flyText_->enableFlyOverHelp(w.loadButton_->hasFocus()); });
       },
       wire(P::loadButton, P::flyText)},
      // 53
      {[](W& w) {
         return on(w, IWindow::focusId,
                   [](W& w, const E&) { w.flyText_->enableFlyOverHelp(w.macroNewButton_->hasFocus()); });
       },
       wire(P::macroNewButton, P::flyText)},
      // 54
      {[](W& w) {
         return on(w, IWindow::focusId,
                   [](W& w, const E&) { w.flyText_->enableFlyOverHelp(w.macroDelButton_->hasFocus()); });
       },
       wire(P::macroDelButton, P::flyText)},
      // 55
      {[](W& w) {
         return on(w, IWindow::focusId,
                   [](W& w, const E&) { w.flyText_->enableFlyOverHelp(w.eventDelButton_->hasFocus()); });
       },
       wire(P::eventDelButton, P::flyText)},
      // 56
      {[](W& w) {
         return on(w, IWindow::focusId,
                   [](W& w, const E&) { w.flyText_->enableFlyOverHelp(w.eventNewButton_->hasFocus()); });
       },
       wire(P::eventNewButton, P::flyText)},
      // 57
      {[](W& w) { return on(w, IContainerControl::enterId, [](W& w, const E&) { w.eventEditButton_->click(); }); },
       wire(P::eventsContainer, P::eventEditButton)},
      // 58 to 63: the pop-up menus' commands
      {[](W& w) { return command(w, 75, &W::copyMacro); }, wireMenu(P::macrosMenu, P::macrosContainer)},
      {[](W& w) { return command(w, 76, &W::cutMacro); }, wireMenu(P::macrosMenu, P::macrosContainer)},
      {[](W& w) { return command(w, 77, &W::pasteMacro); }, wireMenu(P::macrosMenu, P::macrosContainer)},
      {[](W& w) { return command(w, 79, &W::copyMicro); }, wireMenu(P::eventsMenu, P::eventsContainer)},
      {[](W& w) { return command(w, 80, &W::cutMicro); }, wireMenu(P::eventsMenu, P::eventsContainer)},
      {[](W& w) { return command(w, 81, &W::pasteMicro); }, wireMenu(P::eventsMenu, P::eventsContainer)},
      // 64
      {[](W& w) { return on(w, IContainerControl::enterId, [](W& w, const E&) { w.macroEditButton_->click(); }); },
       wire(P::macrosContainer, P::macroEditButton)},
      // 65
      {[](W& w) { return on(w, IContainerControl::selectId, [](W& w, const E&) { w.getEvents(); }); },
       wire(P::macrosContainer, P::window)},
  };
  // The table is returned by pointer. Callers index it with numbers 0 to 65.
  return rows;
}

// Reads the wiring from the shared table.
const tVBMacroMgr::Wiring& tVBMacroMgr::wiring(unsigned long number) { return connectionTable()[number].wiring; }

void tVBMacroMgr::createConnections() {
  const tVBMacroMgrConnectionRow* rows = connectionTable();
  // Slot n holds the connection from row n, so the wiring names, result-connection lookups and the
  // destructor all agree on numbering.
  for (unsigned long n = 0; n < connectionCount; ++n) connections_[n] = rows[n].make(*this);
}

bool tVBMacroMgr::makeConnections() {
  // 1. The window and 28 of its parts announce from now on.
  for (P p : {P::window, P::clientCanvas, P::mainCanvas, P::macrosContainer, P::eventsContainer,
              P::macroButtonCanvas, P::macroNewButton, P::macroDelButton, P::macroEditButton, P::eventButtonCanvas,
              P::eventNewButton, P::eventDelButton, P::eventEditButton, P::fileField, P::loadButton, P::saveButton,
              P::infoArea, P::macroList, P::eventList, P::flyText, P::createEventFactory, P::newEventPointer,
              P::createMacroFactory, P::editEventFactory, P::newMacroPointer, P::editMacroFactory,
              P::editMacroPointer, P::editEventPointer, P::fileDialog})
    part(p)->enableNotification(true);

  // 2. Connect and attach, connection by connection.
  for (unsigned long n = 0; n < connectionCount; ++n) {
    // The wiring and the connection come from the same row number.
    const Wiring& w = wiring(n);
    IVBConnection& c = *connections_[n];
    if (auto* link = dynamic_cast<IVBAttributeLink*>(&c))
      link->connect(part(w.source), part(w.target));
    else if (auto* event = dynamic_cast<IVBEventConnection*>(&c))
      event->connect(part(w.source), part(w.target));
    // A connection that acts on, or hears through, a pointer part waits
    // for its dialog; those that give the pointer its dialog do not.
    if (!(n == 4 || n == 21 || n == 26 || n == 40)) {
      // Connections 4, 21, 26 and 40 are excluded because they fill the pointers. Any other
      // connection whose source or target is a pointer part waits until it has a dialog.
      for (P p : {w.source, w.target})
        if (auto* pointer = dynamic_cast<IVBVariableClassBase*>(part(p))) c.requireTarget(*pointer);
    }
    // Attachment runs in number order, which fixes the order of action on each part. For example,
    // Del in the events column runs 0, then 3, then 55.
    for (P p : w.observed)
      if (p != P::none) c.handleNotificationsFor(*part(p));
  }

  // 3. The containers show their lists; the active event becomes the
  //    selected event, if any.
  for (unsigned long n : {1ul, 10ul, 12ul}) static_cast<IVBAttributeLink&>(*connections_[n]).copyToTarget();
  // Always reports success; no step here returns a failure.
  return true;
}
