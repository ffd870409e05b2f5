#pragma once
// The main window, tVBMacroMgr: the state and the macro store of
// tVBMacroMgrCore (app/tVBMcrMgCore.hpp) shown in the window layer's
// controls and joined to them by the connections (app/tVBMcrMgConn.cpp).

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/tVBPool.hpp"
#include "model/tCmpstvn.hpp"
#include "model/tEvent.hpp"
#include "platform/core/INotifier.hpp"
#include "platform/core/IString.hpp"
#include "platform/core/IVBConnection.hpp"
#include "platform/core/IVBVariablePartPointer.hpp"
#include "platform/core/IVSequence.hpp"
#include "platform/window/IButton.hpp"
#include "platform/window/ICanvas.hpp"
#include "platform/window/IContainerControl.hpp"
#include "platform/window/IControl.hpp"
#include "platform/window/IFrameWindow.hpp"
#include "platform/window/IPopUpMenu.hpp"
#include "platform/window/IVBFileDialog.hpp"
#include "platform/window/IVBFlyText.hpp"

#include "app/tVBMcrMgConn.hpp"
#include "app/tVBMcrMgCore.hpp"
#include "app/tVBMcrMgFactory.hpp"
#include "app/tVBMcrMgRecords.hpp"

class Event;
class tVBCompositeEvent;
struct tVBMacroMgrConnectionRow;

// The main window: the macros container over the macro list and the events
// container over the event list, each with New, Del and Edit beside it, the
// read-only macro-file path with Load, Save below the grid, and an
// information area. It does all its work through 66 connections, numbered
// 0 to 65 in the order in which the constructor makes them; makeConnections
// (called by initializePart) wires them, and the order in which they are
// attached to a part is the order in which they act on it.
//
// Window identifiers: the window's id + 1 to + 15 for its parts, + 74 to
// + 81 for the pop-up menus and their items; the client canvas 0x8008.
//
// Beyond the connections' roads:
//  - Save with no path known asks for one ("Save macro file"); Cancel
//    there saves nothing.
//  - A failed save or an unreadable macro file is shown in a message box
//    with the path and the reason once the user's action has been handled
//    to its end (or, at start-up, once the window is shown).
//  - Dialogs: a dialog replaced in its part pointer is deleted once the
//    action that replaced it has been handled; the ones still held go with
//    the window.
//  - Memory: the macros and events that the dialogs build come under the
//    window's pool as they are built; the pool is swept when an action has
//    been handled to its end, with the result connections' last results and
//    the containers' rows pinned.
class tVBMacroMgr : public IFrameWindow, public tVBMacroMgrCore, private tVBMacroFileReport {
public:
  // The parts that the connections join (the result connections among them,
  // as the sources of the links that forward their results).
  enum class Part : unsigned char {
    none,
    window,
    clientCanvas,
    mainCanvas,
    macrosContainer,
    eventsContainer,
    macroButtonCanvas,
    macroNewButton,
    macroDelButton,
    macroEditButton,
    eventButtonCanvas,
    eventNewButton,
    eventDelButton,
    eventEditButton,
    fileField,
    loadButton,
    saveButton,
    infoArea,
    macroList,
    eventList,
    flyText,
    createEventFactory,
    newEventPointer,
    createMacroFactory,
    editEventFactory,
    newMacroPointer,
    editMacroFactory,
    editMacroPointer,
    editEventPointer,
    fileDialog,
    macrosMenu,
    eventsMenu,
    connection7,
    connection18,
    connection24,
    connection30,
    connection33,
    connection37,
    connection43,
  };

  // How one connection is wired: the part that it observes (a link: its
  // source, then its target), the parts that connect() gets, and the
  // argument part (none for most).
  struct Wiring {
    Part source;
    Part target;
    Part argument;
    // The parts it is attached to, in order; the second is none but for
    // links. For connections 58 to 63 the source is the pop-up menu and the
    // observed part is its container.
    std::array<Part, 2> observed;
  };

  static constexpr unsigned long connectionCount = 66;

  using MacroContainer =
      IVBContainerControl<tCompositeEvent*, IVSequence<tCompositeEvent*>, tVBMacroMgrVBCompositeEventContainerCnrObj>;
  using EventContainer = IVBContainerControl<tEvent*, IVSequence<tEvent*>, tVBMacroMgrVBEventContainerCnrObj>;

  // 441 x 474 at (179, desktop height - 567), lower left origin.
  static IRectangle defaultFramingSpec();
  // "DavErudaz".
  static IString defaultTitle();

  tVBMacroMgr(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
              const IFrameWindow::Style& style, const char* title);
  ~tVBMacroMgr() override;

  // makeConnections, then announces readyId.
  virtual tVBMacroMgr& initializePart();
  // The close connection's action: nothing.
  virtual void destructor() {}
  // Enables the window and its 28 parts, wires the 66 connections and
  // copies links 1, 10 and 12 once; true.
  bool makeConnections();

  // Save; with no path known it first asks for one.
  int save_ODB() override;
  // Showing the window also shows what went wrong while it was hidden.
  tVBMacroMgr& show(bool show = true) override;

  // For tests and tools: the parts and connections as the wiring names them.
  INotifier* part(Part part) const;
  IVBConnection* connection(unsigned long number) const;
  static const Wiring& wiring(unsigned long number);
  // The number of a connection of this window; -1 for anything else.
  long connectionNumber(const IObserver* observer) const;
  MacroContainer& macrosContainer() const { return *macrosContainer_; }
  EventContainer& eventsContainer() const { return *eventsContainer_; }
  // The last results of the seven result connections, by what they hold.
  tEvent* builtNewEvent() const { return resultConnection<tVBMacroMgrConn15>().actionResult(); }       // 7
  tCompositeEvent* macroToEdit() const { return resultConnection<tVBMacroMgrConn74>().actionResult(); }  // 18
  tCompositeEvent* builtNewMacro() const { return resultConnection<tVBMacroMgrConn33>().actionResult(); }  // 24
  tEvent* eventForNewDialog() const { return resultConnection<tVBMacroMgrConn86>().actionResult(); }   // 30
  tCompositeEvent* builtEditedMacro() const { return resultConnection<tVBMacroMgrConn42>().actionResult(); }  // 33
  tEvent* eventToEdit() const { return resultConnection<tVBMacroMgrConn57>().actionResult(); }         // 37
  tEvent* builtEditedEvent() const { return resultConnection<tVBMacroMgrConn52>().actionResult(); }    // 43
  // The result connection of class Conn (one of the seven above).
  template <class Conn>
  Conn& resultConnection() const;
  // The dialog a pointer part holds now, or null.
  Event* newEventDialog() const;
  Event* editEventDialog() const;
  tVBCompositeEvent* newMacroDialog() const;
  tVBCompositeEvent* editMacroDialog() const;

protected:
  void reachExtraRoots(tVBPoolRoots& roots) const override;

private:
  // The container and the entry field as the state class sees them.
  class ContainerView : public tVBListView {
  public:
    explicit ContainerView(IContainerControl* container = nullptr) : container_(container) {}
    unsigned long selectedCollectionPosition() const override {
      return container_ ? container_->selectedCollectionPosition() : 0;
    }
    void refresh(bool immediate) override {
      if (container_) container_->refresh(immediate);
    }

  private:
    IContainerControl* container_;
  };
  class FieldView : public tVBTextView {
  public:
    explicit FieldView(IEntryField* field = nullptr) : field_(field) {}
    void setText(const char* text) override {
      if (field_) field_->setText(text);
    }

  private:
    IEntryField* field_;
  };

  // Counts the connections at work while one handles a notification.
  class Road {
  public:
    explicit Road(tVBMacroMgr& window) : window_(window) { ++window_.roadDepth_; }
    ~Road() { --window_.roadDepth_; }
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

  private:
    tVBMacroMgr& window_;
  };
  template <class Base>
  friend class tVBRoadConnection;

  // The table of the 66 connections, in number order.
  static const tVBMacroMgrConnectionRow* connectionTable();
  void createConnections();
  // The end of a user's action: what an action leaves to do (a report to
  // show, a dialog let go, a sweep that is due) is done by one call queued
  // to the event loop, once no connection is at work any more.
  void actionHandled();
  void leaveForLater();
  void queueEndOfAction();
  void endOfAction();
  void showReports();
  void macroFileFailed(const IString& path, const IString& reason) override;
  // Puts `dialog` into `pointer`; a dialog that it replaces is deleted once
  // the road has ended.
  template <class Dialog>
  void holdDialog(IVBVariablePartPointer<Dialog*>& pointer, Dialog* dialog);
  bool askForSavePath();

  // The parts, in the order of the window's fields.
  std::unique_ptr<ICanvas> clientCanvas_;
  std::unique_ptr<IMultiCellCanvas> mainCanvas_;
  std::unique_ptr<MacroContainer> macrosContainer_;
  std::unique_ptr<IPopUpMenu> macrosMenu_;
  std::unique_ptr<IVBCnrPopupMenuHandler> macrosMenuHandler_;
  std::unique_ptr<IContainerColumn> macroNameColumn_;
  std::unique_ptr<IContainerColumn> macroDescriptionColumn_;
  std::unique_ptr<EventContainer> eventsContainer_;
  std::unique_ptr<IPopUpMenu> eventsMenu_;
  std::unique_ptr<IVBCnrPopupMenuHandler> eventsMenuHandler_;
  std::unique_ptr<IContainerColumn> eventNameColumn_;
  std::unique_ptr<IContainerColumn> eventDataColumn_;
  std::unique_ptr<IMultiCellCanvas> macroButtonCanvas_;
  std::unique_ptr<IPushButton> macroNewButton_;
  std::unique_ptr<IPushButton> macroDelButton_;
  std::unique_ptr<IPushButton> macroEditButton_;
  std::unique_ptr<IMultiCellCanvas> eventButtonCanvas_;
  std::unique_ptr<IPushButton> eventNewButton_;
  std::unique_ptr<IPushButton> eventDelButton_;
  std::unique_ptr<IPushButton> eventEditButton_;
  std::unique_ptr<IEntryField> fileEntry_;
  std::unique_ptr<IPushButton> loadButton_;
  std::unique_ptr<IPushButton> saveButton_;
  std::unique_ptr<IInfoArea> infoArea_;
  // (the macro list and the event list are the state's)
  std::unique_ptr<IVBFlyText> flyText_;
  std::unique_ptr<tVBMacroMgrCreateEventFactory> createEventFactory_;
  std::unique_ptr<IVBVariablePartPointer<Event*>> newEventPointer_;
  std::unique_ptr<tVBMacroMgrCreate_MacroFactory> createMacroFactory_;
  std::unique_ptr<tVBMacroMgrEdit_EventFactory> editEventFactory_;
  std::unique_ptr<IVBVariablePartPointer<tVBCompositeEvent*>> newMacroPointer_;
  std::unique_ptr<tVBMacroMgrEdit_MacroFactory> editMacroFactory_;
  std::unique_ptr<IVBVariablePartPointer<tVBCompositeEvent*>> editMacroPointer_;
  std::unique_ptr<IVBVariablePartPointer<Event*>> editEventPointer_;
  std::unique_ptr<IVBFileDialog> fileDialog_;
  std::array<std::unique_ptr<IVBConnection>, connectionCount> connections_;

  // Beyond the parts.
  std::unique_ptr<IVBFileDialog> saveDialog_;
  ContainerView macroRows_;
  ContainerView eventRows_;
  FieldView pathView_;
  unsigned roadDepth_ = 0;
  bool endWanted_ = false;  // something is left for the end of the action
  bool endQueued_ = false;  // the call that does it is on its way
  bool closing_ = false;
  struct Failure {
    IString path;
    IString reason;
  };
  std::vector<Failure> failures_;
  std::vector<std::unique_ptr<IFrameWindow>> retiredDialogs_;
};

template <class Conn>
Conn& tVBMacroMgr::resultConnection() const {
  // Found by its class among the connections the table made: a table that
  // makes none, or more than one, of this class fails here, loudly.
  static const unsigned long number = [this] {
    unsigned long found = connectionCount;
    for (unsigned long n = 0; n < connectionCount; ++n)
      if (dynamic_cast<Conn*>(connections_[n].get())) {
        if (found != connectionCount) throw std::logic_error("two result connections of one class");
        found = n;
      }
    if (found == connectionCount) throw std::logic_error("no result connection of this class");
    return found;
  }();
  return static_cast<Conn&>(*connections_[number]);
}
