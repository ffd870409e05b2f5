#pragma once
// The macro manager's working state and its actions, without any window:
// the macro list, the event list, the macro in work, the active event, the
// macro-file path, the actions that the main window's connections start,
// and the macro store that writes the macro list to the macro file and reads
// it back.
//
// The main window tVBMacroMgr derives from tVBMacroMgrCore, so every member
// here is a member of the window (tVBMacroMgr::activeEventId,
// tVBMacroMgr::getEvents, ...). The window's containers and its file entry
// field reach this class only through the small interfaces below, which the
// window's own controls implement; tests implement them with fakes.
//
// Ownership and memory
// --------------------
// The lists and the attributes hold pointers and own nothing. Every macro
// and event lives in the window's pool: the ones this class makes (the
// copies of getEvents, the macros that updatetCompositeEvent builds, the
// macros and events of a load), and the ones made outside it, which come
// in through exactly these routes, at once when they are built:
//   - adopt(), which takes an object made with new (raw or unique_ptr) and
//     returns it: the connection that calls a dialog's buildEvent or
//     buildComposite passes the new object through adopt() before it keeps
//     it as its result, so nothing can leak whatever the road does next;
//   - setActiveEvent(std::unique_ptr<tEvent>) and
//     setActiveCompositeEvent(std::unique_ptr<tCompositeEvent>), which adopt
//     and set in one step, for code that builds and sets at once.
// A pointer handed to the plain setters or put into the lists must be
// pooled already, or be owned by someone who outlives its use there. (A
// window that overrides the plain setters brings the owning overloads back
// into view with `using tVBMacroMgrCore::setActiveEvent;` and the same for
// setActiveCompositeEvent.)
//
// No action deletes anything. The pool is freed by reachability instead:
// sweepPool() frees every pooled object that no root reaches. The roots are
//   - the macro list, and with each macro the events in its list,
//   - the event list,
//   - the macro in work and the active event,
//   - whatever reachExtraRoots() hands over.
// A macro reached leads on to its events, and a macro among those to its
// own, so one root is enough for a macro with everything in it.
//
// Pinning: a derived window that keeps pointers of its own to macros or
// events (the result connections' last results, the records of the two
// containers, anything else) overrides reachExtraRoots() and passes each of
// them to roots.reach(); null pointers may be passed as they are. Whatever
// it does not hand over may be freed by the next sweep.
//
// When to sweep: only while no action runs, never from inside one (not from
// an observer of the lists or the attributes either: an object being built
// may not be reachable yet). The window calls sweepPoolIfDue() after each
// notification that started actions has been handled to its end, for
// instance from a call queued to run once control is back in the event
// loop. A modal dialog's own loop may run that call too, which is safe as
// long as everything the window holds is handed over as above.
// sweepPoolIfDue() walks the roots only when the pool has grown to about
// twice what the last sweep kept (and by at least a few thousand objects),
// so calling it after every user action costs next to nothing. As a
// safety net, a sweep asked for while a load or a save runs, or while a
// sweep runs, does nothing. The destructor frees everything that is left.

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

class database;
class Event;
class tVBCompositeEvent;
struct tVBMacroMgrConnectionRow;

// What the actions need of a container that shows one of the two lists.
class tVBListView {
public:
  virtual ~tVBListView() = default;
  // The position (from 1, in display order) of the first selected record,
  // which is the position of its element in the list; 0 when nothing is
  // selected.
  virtual unsigned long selectedCollectionPosition() const = 0;
  // Redraws the container later; changes nothing of the state.
  virtual void refresh(bool immediate) = 0;
};

// The read-only field that shows the macro-file path.
class tVBTextView {
public:
  virtual ~tVBTextView() = default;
  virtual void setText(const char* text) = 0;
};

// Where a failed save or load is told; the window shows it in a message box.
class tVBMacroFileReport {
public:
  virtual ~tVBMacroFileReport() = default;
  // `path` is the macro file's path, `reason` a sentence saying what failed.
  virtual void macroFileFailed(const IString& path, const IString& reason) = 0;
  // A save that succeeded with something to tell: where it kept the damaged
  // file that the last load read. Told as a failure is unless the window
  // shows it its own way.
  virtual void macroFileNotice(const IString& path, const IString& text) { macroFileFailed(path, text); }
};

// IStandardNotifier is a virtual base so that a window class that is a
// notifier through its frame as well has one notifier part, shared by both.
class tVBMacroMgrCore : public virtual IStandardNotifier {
public:
  // The window's notification identifiers.
  inline static const INotificationId readyId{"tVBMacroMgr::readyId"};
  inline static const INotificationId activeCompositeEventId{"tVBMacroMgr::activeCompositeEvent"};
  inline static const INotificationId activeEventId{"tVBMacroMgr::activeEvent"};
  // Never announced: the path is stored without a notification.
  inline static const INotificationId dbFileId{"tVBMacroMgr::dbFile"};

  tVBMacroMgrCore();
  ~tVBMacroMgrCore() override;
  tVBMacroMgrCore(const tVBMacroMgrCore&) = delete;
  tVBMacroMgrCore& operator=(const tVBMacroMgrCore&) = delete;

  // The views that the actions consult; any of them may be null (no
  // selection, nothing shown, nothing reported).
  tVBMacroMgrCore& setViews(tVBListView* macros, tVBListView* events, tVBTextView* fileField);
  tVBMacroMgrCore& setMacroFileReport(tVBMacroFileReport* report);

  // All macros, in display order, and the events of the macro in work as
  // they are shown. The containers are bound to these.
  IVSequence<tCompositeEvent*>& macroList() { return macroList_; }
  IVSequence<tEvent*>& eventList() { return eventList_; }

  // Takes ownership of an object made with new: it comes under the pool and
  // is freed once no root reaches it. Adopting it again changes nothing.
  template <class T>
  T* adopt(T* object) {
    pool_.add(std::unique_ptr<tEvent>(object));
    return object;
  }
  template <class T>
  T* adopt(std::unique_ptr<T> object) {
    return adopt(object.release());
  }

  // The macro in work.
  virtual tCompositeEvent* activeCompositeEvent() const { return activeCompositeEvent_; }
  // Stores the macro and announces activeCompositeEventId, unless unchanged.
  virtual tVBMacroMgrCore& setActiveCompositeEvent(tCompositeEvent* macro);
  // The same for a macro just built: it comes under the pool first.
  tVBMacroMgrCore& setActiveCompositeEvent(std::unique_ptr<tCompositeEvent> macro);
  // Does nothing; 1.
  virtual int create_ODB_entry(const tCompositeEvent& macro, void* data);
  // The event last picked or last built by an event dialog.
  virtual tEvent* activeEvent() const { return activeEvent_; }
  // Stores the event and announces activeEventId, unless unchanged.
  virtual tVBMacroMgrCore& setActiveEvent(tEvent* event);
  // The same for an event just built: it comes under the pool first.
  tVBMacroMgrCore& setActiveEvent(std::unique_ptr<tEvent> event);

  // Rebuilds the macro in work after the selected event was removed from the
  // event list; 0.
  virtual int delMicroEvent();
  // Appends the active event object to the macro in work, then getEvents;
  // 0. Raises IInvalidRequest, changing nothing, when there is no active
  // event or no macro in work, or when the macro in work is no longer in the
  // macro list.
  virtual int addMicroEvent();
  // Puts the active event in place of the selected element of the event
  // list, then updatetCompositeEvent; 0. Raises IInvalidRequest when there
  // is no active event, IPositionInvalidException when no event is selected.
  virtual int editMicroEvent();
  // Makes the selected macro the macro in work (no notification) and fills
  // the event list with copies of its events; 0. With no macro selected the
  // event list is left empty and IPositionInvalidException leaves the call.
  virtual int getEvents();
  // Appends the macro in work to the macro list, then getEvents. Raises
  // IInvalidRequest, changing nothing, when there is no macro in work.
  virtual int addMacro();
  virtual tEvent* getEvent() { return activeEvent_; }
  virtual tCompositeEvent* getmacro() { return activeCompositeEvent_; }

  // The macro store. load_ODB replaces both lists with the macros of the
  // macro file at dbFile(), in the order in which they were saved; a file
  // that is not a macro file, or not a whole one, is reported, and what
  // could be read of it is shown. save_ODB writes the macro list to
  // dbFile() (nothing at all while no path is known), replacing the old file
  // only once the new one is complete, then runs getEvents; the first save
  // after a load that was not whole keeps the file it read beside the new
  // one ("<name>.damaged"). create_ODB defines the macro file's types in the
  // database of the running save; the result of the index request.
  virtual void load_ODB();
  virtual int save_ODB();
  virtual int create_ODB();

  // Puts a new macro, made from the macro in work's name, description and
  // flag and the event list's elements, in place of the selected macro; the
  // new macro becomes the macro in work (no notification). Raises
  // IInvalidRequest when there is no macro in work and
  // IPositionInvalidException when no macro is selected, changing nothing.
  virtual void updatetCompositeEvent();
  // Start-up: with exactly one command-line argument, takes it as the path,
  // shows it and loads it; 0.
  virtual int initializeObjects();

  // The macro-file path; null while none is known.
  virtual const char* dbFile() const { return dbFile_.get(); }
  // Keeps a copy of `path` (null: no path). No notification.
  virtual tVBMacroMgrCore& setDbFile(const char* path);

  // The pop-up menus' commands: they do nothing; 0.
  virtual int copyMacro() { return 0; }
  virtual int cutMacro() { return 0; }
  virtual int pasteMacro() { return 0; }
  virtual int pasteMicro() { return 0; }
  virtual int cutMicro() { return 0; }
  virtual int copyMicro() { return 0; }

  // Frees every pooled macro and event that no root reaches (see the top of
  // this file); the number freed. Only while no action runs.
  std::size_t sweepPool();
  // sweepPool() once the pool has grown enough since the last sweep to be
  // worth a walk over every root (sweepIsDue()); otherwise 0 at once.
  std::size_t sweepPoolIfDue();
  bool sweepIsDue() const;
  // The number of pooled objects (one adopted twice counts twice until the
  // next sweep).
  std::size_t pooledObjects() const { return pool_.size(); }

protected:
  // The derived window's pinned roots: passes every macro and event pointer
  // that it keeps of its own to roots.reach(). The core has none.
  virtual void reachExtraRoots(tVBPoolRoots& roots) const;
  // How many threads a load builds its `objects` macros and events on: one
  // below kThreadedLoad, where the fresh memory that other threads take
  // costs more than they save; up to one per core (eight at most) above.
  virtual std::size_t loadThreads(std::size_t objects) const;

private:
  class DatabaseScope;

  // A sweep runs only when the pool holds at least this many objects more
  // than the last sweep kept.
  static constexpr std::size_t kSweepGrowth = 4096;
  // Loads of at least this many objects build them on several threads.
  static constexpr std::size_t kThreadedLoad = 500000;

  template <class T, class... A>
  T* make(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* object = owned.get();
    pool_.add(std::move(owned));
    return object;
  }

  static unsigned long selectedPosition(const tVBListView* view);
  static void refresh(tVBListView* view);
  bool isInMacroList(const tCompositeEvent* macro) const;
  void report(const IString& reason);

  // The steps of the store that touch the file.
  void storeMacros(database& db);
  bool writeMacroFile(database& db, const char* path, IString& reason);
  void readMacros(database& db);

  // First, so that it is freed last: the lists, which may still announce
  // their end to observers, go before the objects they point to.
  tVBObjectPool pool_;
  std::size_t keptBySweep_ = 0;
  bool sweeping_ = false;

  IVSequence<tCompositeEvent*> macroList_;
  IVSequence<tEvent*> eventList_;
  tCompositeEvent* activeCompositeEvent_ = nullptr;
  tEvent* activeEvent_ = nullptr;
  database* dataBase_ = nullptr;  // only while a load or a save runs
  // The last load did not read the file at dbFile() whole: the next save
  // keeps that file before it replaces it.
  bool keepOnSave_ = false;
  std::unique_ptr<char[]> dbFile_;

  tVBListView* macrosView_ = nullptr;
  tVBListView* eventsView_ = nullptr;
  tVBTextView* fileField_ = nullptr;
  tVBMacroFileReport* report_ = nullptr;
};

// ===========================================================================
// The main window
// ===========================================================================

// Container records: one row of a container per element of the list that
// it shows. A record keeps copies of the element's name (column "Name") and
// of its detail text (a macro's description, an event's data) taken when it
// was made or last refreshed, and the element's address; it observes the
// element, which must outlive it. The two record classes differ only in the
// element's class.
template <class Element>
class tVBElementRecord : public IVBContainerObject {
public:
  IString nameColumn;
  IString detailColumn;
  Element* element = nullptr;

  // Stops observing the element; the element is not touched otherwise.
  ~tVBElementRecord() override;
  // Reads name and detail text from the element again.
  IVBContainerObject& refreshFromObject() override;
  // Writes name and detail text into the element.
  IVBContainerObject& updateToObject() override;

protected:
  // Shows `element` and observes it; the cells may be edited in place.
  explicit tVBElementRecord(Element& element);
  // The other record's texts and element; observes nothing.
  tVBElementRecord(const tVBElementRecord& other);
  // Texts only: the element and what the record observes stay.
  tVBElementRecord& operator=(const tVBElementRecord& other);

private:
  static IString detailOf(const Element& element);
  static void setDetail(Element& element, const IString& text);
};

// A row of the macros container.
class tVBMacroMgrVBCompositeEventContainerCnrObj : public tVBElementRecord<tCompositeEvent> {
public:
  explicit tVBMacroMgrVBCompositeEventContainerCnrObj(tCompositeEvent& macro) : tVBElementRecord(macro) {}
  tVBMacroMgrVBCompositeEventContainerCnrObj(const tVBMacroMgrVBCompositeEventContainerCnrObj&) = default;
  tVBMacroMgrVBCompositeEventContainerCnrObj& operator=(const tVBMacroMgrVBCompositeEventContainerCnrObj&) = default;
  ~tVBMacroMgrVBCompositeEventContainerCnrObj() override = default;
};

// A row of the events container.
class tVBMacroMgrVBEventContainerCnrObj : public tVBElementRecord<tEvent> {
public:
  explicit tVBMacroMgrVBEventContainerCnrObj(tEvent& event) : tVBElementRecord(event) {}
  tVBMacroMgrVBEventContainerCnrObj(const tVBMacroMgrVBEventContainerCnrObj&) = default;
  tVBMacroMgrVBEventContainerCnrObj& operator=(const tVBMacroMgrVBEventContainerCnrObj&) = default;
  ~tVBMacroMgrVBEventContainerCnrObj() override = default;
};

// Dialog factories: each create() makes a fresh dialog (identifier: the
// class's id + Offset, on the desktop, no owner, the dialog's default
// rectangle, style and title), enables its notification, runs its
// initializePart and announces newObjectCreatedId with the dialog as data
// (IEventData::typed<Dialog>). The factory keeps no pointer to the dialog:
// whoever hears the announcement takes it over. A dialog whose
// initializePart fails is deleted before the error leaves create().
//
// `id` is class-wide: 0 until the first factory of the class is made, then
// that factory's window identifier.
template <class Dialog, unsigned long Offset, const char* CreatedIdText>
class tVBDialogFactory : public IStandardNotifier {
public:
  inline static unsigned long id = 0;
  inline static const INotificationId newObjectCreatedId{CreatedIdText};

  explicit tVBDialogFactory(unsigned long windowId) {
    enableNotification(true);
    if (id == 0) id = windowId;
  }
  ~tVBDialogFactory() override { disableNotification(); }

  Dialog* create();
};

inline constexpr char kCreateEventFactoryCreated[] = "tVBMacroMgrCreateEventFactory::newObjectCreatedId";
inline constexpr char kCreateMacroFactoryCreated[] = "tVBMacroMgrCreate_MacroFactory::newObjectCreatedId";
inline constexpr char kEditEventFactoryCreated[] = "tVBMacroMgrEdit_EventFactory::newObjectCreatedId";
inline constexpr char kEditMacroFactoryCreated[] = "tVBMacroMgrEdit_MacroFactory::newObjectCreatedId";
using tVBMacroMgrCreateEventFactory = tVBDialogFactory<Event, 17, kCreateEventFactoryCreated>;
using tVBMacroMgrCreate_MacroFactory = tVBDialogFactory<tVBCompositeEvent, 34, kCreateMacroFactoryCreated>;
using tVBMacroMgrEdit_EventFactory = tVBDialogFactory<Event, 45, kEditEventFactoryCreated>;
using tVBMacroMgrEdit_MacroFactory = tVBDialogFactory<tVBCompositeEvent, 62, kEditMacroFactoryCreated>;

// The seven connections of the main window whose action has a result: each
// class announces its result under its own actionResultId.
template <class R, const char* ResultText>
class tVBMacroMgrResultConnection : public IVBResultConnection<R> {
public:
  inline static const INotificationId actionResultId{ResultText};
  tVBMacroMgrResultConnection(const INotificationId& id, typename IVBResultConnection<R>::ResultAction action)
      : IVBResultConnection<R>(id, actionResultId, std::move(action)) {}
};

inline constexpr char kConn15Result[] = "tVBMacroMgrConn15::actionResult";
inline constexpr char kConn74Result[] = "tVBMacroMgrConn74::actionResult";
inline constexpr char kConn33Result[] = "tVBMacroMgrConn33::actionResult";
inline constexpr char kConn86Result[] = "tVBMacroMgrConn86::actionResult";
inline constexpr char kConn42Result[] = "tVBMacroMgrConn42::actionResult";
inline constexpr char kConn57Result[] = "tVBMacroMgrConn57::actionResult";
inline constexpr char kConn52Result[] = "tVBMacroMgrConn52::actionResult";
using tVBMacroMgrConn15 = tVBMacroMgrResultConnection<tEvent*, kConn15Result>;           // connection 7
using tVBMacroMgrConn74 = tVBMacroMgrResultConnection<tCompositeEvent*, kConn74Result>;  // connection 18
using tVBMacroMgrConn33 = tVBMacroMgrResultConnection<tCompositeEvent*, kConn33Result>;  // connection 24
using tVBMacroMgrConn86 = tVBMacroMgrResultConnection<tEvent*, kConn86Result>;           // connection 30
using tVBMacroMgrConn42 = tVBMacroMgrResultConnection<tCompositeEvent*, kConn42Result>;  // connection 33
using tVBMacroMgrConn57 = tVBMacroMgrResultConnection<tEvent*, kConn57Result>;           // connection 37
using tVBMacroMgrConn52 = tVBMacroMgrResultConnection<tEvent*, kConn52Result>;           // connection 43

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
