// The state and its actions: the two lists, the macro in work, the active
// event, the path, and the pool that frees what no root reaches.

#include "app/tVBMcrMgCore.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/core/IApplication.hpp"
#include "platform/core/IException.hpp"

tVBMacroMgrCore::tVBMacroMgrCore() = default;

tVBMacroMgrCore::~tVBMacroMgrCore() = default;

// Only stores the pointers and owns none of them, so each view must outlive its use by the actions
// or be replaced by null.
tVBMacroMgrCore& tVBMacroMgrCore::setViews(tVBListView* macros, tVBListView* events,
                                           tVBTextView* fileField) {
  macrosView_ = macros;
  eventsView_ = events;
  fileField_ = fileField;
  return *this;
}

tVBMacroMgrCore& tVBMacroMgrCore::setMacroFileReport(tVBMacroFileReport* report) {
  report_ = report;
  return *this;
}

// A null view counts as no selection and gives 0, the same value a view gives when nothing is
// selected.
unsigned long tVBMacroMgrCore::selectedPosition(const tVBListView* view) {
  return view ? view->selectedCollectionPosition() : 0;
}

void tVBMacroMgrCore::refresh(tVBListView* view) {
  if (view) view->refresh(false);
}

// Compares pointers, not contents, so a separate macro with equal name and events is not found.
bool tVBMacroMgrCore::isInMacroList(const tCompositeEvent* macro) const {
  IVSequence<tCompositeEvent*>::Cursor cursor(macroList_);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
    if (cursor.element() == macro) return true;
  return false;
}

void tVBMacroMgrCore::report(const IString& reason) {
  if (report_) report_->macroFileFailed(IString(dbFile()), reason);
}

// ---- attributes

tVBMacroMgrCore& tVBMacroMgrCore::setActiveCompositeEvent(tCompositeEvent* macro) {
  // Setting the pointer already held announces nothing, so observers see one notification per
  // change.
  if (activeCompositeEvent_ != macro) {
    activeCompositeEvent_ = macro;
    notifyObservers(activeCompositeEventId);
  }
  return *this;
}

tVBMacroMgrCore& tVBMacroMgrCore::setActiveEvent(tEvent* event) {
  if (activeEvent_ != event) {
    activeEvent_ = event;
    notifyObservers(activeEventId);
  }
  return *this;
}

tVBMacroMgrCore& tVBMacroMgrCore::setActiveCompositeEvent(std::unique_ptr<tCompositeEvent> macro) {
  // Adopts first, so the object belongs to the pool even when it equals the current macro and
  // nothing is announced.
  return setActiveCompositeEvent(adopt(std::move(macro)));
}

tVBMacroMgrCore& tVBMacroMgrCore::setActiveEvent(std::unique_ptr<tEvent> event) {
  return setActiveEvent(adopt(std::move(event)));
}

int tVBMacroMgrCore::create_ODB_entry(const tCompositeEvent&, void*) { return 1; }

tVBMacroMgrCore& tVBMacroMgrCore::setDbFile(const char* path) {
  // Copy first: `path` may be the text held now.
  std::unique_ptr<char[]> copy;
  if (path) {
    // The size counts the terminating zero so that memcpy copies it too; "ab" gives 3 bytes.
    const std::size_t size = std::strlen(path) + 1;
    copy = std::make_unique<char[]>(size);
    std::memcpy(copy.get(), path, size);
  }
  // With a null path the copy stays empty and dbFile() returns null afterwards.
  dbFile_ = std::move(copy);
  return *this;
}

// ---- memory

void tVBMacroMgrCore::reachExtraRoots(tVBPoolRoots&) const {}

std::size_t tVBMacroMgrCore::sweepPool() {
  // A load holds the macros it has built but not yet listed.
  if (dataBase_ || sweeping_) return 0;
  // Set before any root is reached, so a sweep asked for from reachExtraRoots or during
  // pool_.sweep returns 0 at once.
  sweeping_ = true;
  std::size_t freed = 0;
  try {
    tVBPoolRoots roots;
    IVSequence<tCompositeEvent*>::Cursor macro(macroList_);
    for (macro.setToFirst(); macro.isValid(); macro.setToNext()) roots.reach(macro.element());
    IVSequence<tEvent*>::Cursor event(eventList_);
    for (event.setToFirst(); event.isValid(); event.setToNext()) roots.reach(event.element());
    roots.reach(activeCompositeEvent_);
    roots.reach(activeEvent_);
    reachExtraRoots(roots);
    freed = pool_.sweep(roots);
  } catch (...) {
    // Reset on the way out of an exception as well; left set, every later sweep would return 0.
    sweeping_ = false;
    throw;
  }
  sweeping_ = false;
  // What survived becomes the base of sweepIsDue's next threshold.
  keptBySweep_ = pool_.size();
  return freed;
}

bool tVBMacroMgrCore::sweepIsDue() const {
  // Due at kept plus the larger of kSweepGrowth and kept. Kept 1000 gives 1000+4096=5096; kept
  // 10000 gives 20000.
  return pool_.size() >= keptBySweep_ + std::max(kSweepGrowth, keptBySweep_);
}

std::size_t tVBMacroMgrCore::sweepPoolIfDue() { return sweepIsDue() ? sweepPool() : 0; }

// ---- actions

int tVBMacroMgrCore::getEvents() {
  // Emptied and redrawn before the selection is read, so when no macro is selected and the lookup
  // throws, the list stays empty.
  eventList_.removeAll();
  refresh(eventsView_);
  tCompositeEvent* macro = macroList_.elementAtPosition(selectedPosition(macrosView_));
  // Assigned directly, bypassing setActiveCompositeEvent, so activeCompositeEventId is not
  // announced.
  activeCompositeEvent_ = macro;
  macro->firstEvent();
  for (unsigned long i = 0; i < macro->numberOfEvents(); ++i) {
    // Each event is copied into a pooled tEvent, so changes to the event list leave the macro
    // itself untouched until updatetCompositeEvent rebuilds it.
    eventList_.addAsLast(make<tEvent>(*macro->currentEvent()));
    macro->nextEvent();
  }
  return 0;
}

int tVBMacroMgrCore::addMacro() {
  if (!activeCompositeEvent_) throw IInvalidRequest("There is no macro to add.");
  // Nothing checks whether the pointer is listed already, so the same macro can be appended twice.
  macroList_.addAsLast(activeCompositeEvent_);
  return getEvents();
}

int tVBMacroMgrCore::addMicroEvent() {
  if (!activeEvent_) throw IInvalidRequest("There is no event to add.");
  if (!activeCompositeEvent_) throw IInvalidRequest("There is no macro in work.");
  // An event goes only into a macro that the user can see (and save).
  if (!isInMacroList(activeCompositeEvent_))
    throw IInvalidRequest("The macro in work is no longer in the macro list.");
  activeCompositeEvent_->registerEvent(*activeEvent_);
  // getEvents reloads from the selected macro, which then becomes the macro in work.
  getEvents();
  return 0;
}

int tVBMacroMgrCore::editMicroEvent() {
  if (!activeEvent_) throw IInvalidRequest("There is no event to put in place.");
  IVSequence<tEvent*>::Cursor cursor(eventList_);
  eventList_.setToPosition(selectedPosition(eventsView_), cursor);
  // The list now holds activeEvent_ itself rather than a copy, and the rebuild registers it into
  // the new macro.
  eventList_.replaceAt(cursor, activeEvent_);
  updatetCompositeEvent();
  return 0;
}

int tVBMacroMgrCore::delMicroEvent() {
  // Expects the selected event already gone from eventList_; the macro is rebuilt from what
  // remains.
  updatetCompositeEvent();
  return 0;
}

void tVBMacroMgrCore::updatetCompositeEvent() {
  tCompositeEvent* work = activeCompositeEvent_;
  if (!work) throw IInvalidRequest("There is no macro in work.");
  IVSequence<tCompositeEvent*>::Cursor place(macroList_);
  // The place is found before anything is built, so an invalid selection throws with the macro
  // list and the pool unchanged.
  macroList_.setToPosition(selectedPosition(macrosView_), place);

  tCompositeEvent* rebuilt = make<tCompositeEvent>(work->getName(), work->getDescription());
  // Only a false flag is carried over; otherwise the rebuilt macro keeps its constructor's value.
  if (!work->onlyInstance) rebuilt->onlyInstance = false;
  IVSequence<tEvent*>::Cursor cursor(eventList_);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) rebuilt->registerEvent(*cursor.element());

  // The replaced macro stays pooled until a sweep finds no root reaching it.
  macroList_.replaceAt(place, rebuilt);
  // The rebuilt macro is the one in the list: further events go to it.
  activeCompositeEvent_ = rebuilt;
}

int tVBMacroMgrCore::initializeObjects() {
  // The path is dropped first, so a start without exactly one argument leaves no path and skips
  // load_ODB.
  dbFile_.reset();
  const IApplication& app = IApplication::current();
  // argc counts the program name, so 2 means one argument.
  if (app.argc() != 2) return 0;
  setDbFile(app.argv(1));
  // Shown before the load, so that the path stays shown whatever the load's
  // closing getEvents meets.
  if (fileField_) fileField_->setText(dbFile());
  load_ODB();
  return 0;
}
