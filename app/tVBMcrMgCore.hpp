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

#include <cstddef>
#include <memory>
#include <utility>

#include "app/tVBPool.hpp"
#include "model/tCmpstvn.hpp"
#include "model/tEvent.hpp"
#include "platform/core/INotifier.hpp"
#include "platform/core/IString.hpp"
#include "platform/core/IVSequence.hpp"

class database;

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
  // that is not a macro file, not a whole one, or holds what no save writes
  // (an event in two macros' sets or in none, a value given twice or to
  // nothing) is reported, and what could be read of it is shown. save_ODB
  // writes the macro list to dbFile() (nothing at all while no path is
  // known), replacing the old file only once the new one is complete, then
  // runs getEvents; the first save after a load that was not whole keeps the
  // file it read beside the new one ("<name>.damaged"). create_ODB defines
  // the macro file's types in the database of the running save; the result
  // of the index request.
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
  // costs more than they save, and where this process may use fewer than
  // kThreadedLoadCpus CPUs; above, one per CPU it may use (eight at most).
  virtual std::size_t loadThreads(std::size_t objects) const;

private:
  class DatabaseScope;

  // A sweep runs only when the pool holds at least this many objects more
  // than the last sweep kept.
  static constexpr std::size_t kSweepGrowth = 4096;
  // Loads of at least this many objects build them on several threads,
  // given at least kThreadedLoadCpus CPUs: with two, the helper and the
  // calling thread each take fresh memory and the load is no faster than on
  // one thread (bench/thread_bench.cpp).
  static constexpr std::size_t kThreadedLoad = 500000;
  static constexpr unsigned kThreadedLoadCpus = 3;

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
