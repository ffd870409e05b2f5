#include "app/tVBMcrMg.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "odb/DATABASE.hpp"
#include "platform/core/IApplication.hpp"
#include "platform/core/IException.hpp"

namespace {

// The macro file's schema.
const char* const kDatabaseName = "DavErudaz";
const char* const kEventType = "Event";
const char* const kMacroType = "CompositeEvent";
const char* const kTypeProp = "Type";
const char* const kNameProp = "Name";
const char* const kDataProp = "Data";
const char* const kDescriptionProp = "Description";
const char* const kEventsProp = "Event_Collection";
const char* const kOnlyInstanceProp = "OnlyInstance";

IString systemReason(int error) { return IString(std::strerror(error)); }

// A file descriptor that is closed when it goes.
class FileHandle {
public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

// The directory part of a path: "." for a bare name, "/" for "/name".
std::string directoryOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) return ".";
  if (slash == path) return "/";
  return std::string(path, static_cast<std::size_t>(slash - path));
}

// The file that a save replaces: the file a symbolic link names, so that the
// link stays and keeps leading to the macro file; any other path as it is.
std::string fileToReplace(const char* path) {
  struct stat status {};
  if (::lstat(path, &status) == 0 && S_ISLNK(status.st_mode)) {
    if (char* resolved = ::realpath(path, nullptr)) {
      std::string target(resolved);
      std::free(resolved);
      return target;
    }
  }
  return path;
}

}  // namespace

// Makes the database of one load or save, lets the window's database in use
// point at it while it lives, and destroys it at the end, whatever happens.
class tVBMacroMgrCore::DatabaseScope {
public:
  explicit DatabaseScope(tVBMacroMgrCore& mgr)
      : mgr_(mgr), db_(std::make_unique<database>(kDatabaseName)) {
    mgr_.dataBase_ = db_.get();
  }
  ~DatabaseScope() { mgr_.dataBase_ = nullptr; }
  DatabaseScope(const DatabaseScope&) = delete;
  DatabaseScope& operator=(const DatabaseScope&) = delete;
  database& db() { return *db_; }

private:
  tVBMacroMgrCore& mgr_;
  std::unique_ptr<database> db_;
};

tVBMacroMgrCore::tVBMacroMgrCore() = default;

tVBMacroMgrCore::~tVBMacroMgrCore() = default;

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

unsigned long tVBMacroMgrCore::selectedPosition(const tVBListView* view) {
  return view ? view->selectedCollectionPosition() : 0;
}

void tVBMacroMgrCore::refresh(tVBListView* view) {
  if (view) view->refresh(false);
}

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
    const std::size_t size = std::strlen(path) + 1;
    copy = std::make_unique<char[]>(size);
    std::memcpy(copy.get(), path, size);
  }
  dbFile_ = std::move(copy);
  return *this;
}

// ---- memory

void tVBMacroMgrCore::reachExtraRoots(tVBPoolRoots&) const {}

std::size_t tVBMacroMgrCore::sweepPool() {
  // A load holds the macros it has built but not yet listed.
  if (dataBase_ || sweeping_) return 0;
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
    sweeping_ = false;
    throw;
  }
  sweeping_ = false;
  keptBySweep_ = pool_.size();
  return freed;
}

std::size_t tVBMacroMgrCore::sweepPoolIfDue() {
  if (pool_.size() < keptBySweep_ + std::max(kSweepGrowth, keptBySweep_)) return 0;
  return sweepPool();
}

// ---- actions

int tVBMacroMgrCore::getEvents() {
  eventList_.removeAll();
  refresh(eventsView_);
  tCompositeEvent* macro = macroList_.elementAtPosition(selectedPosition(macrosView_));
  activeCompositeEvent_ = macro;
  macro->firstEvent();
  for (unsigned long i = 0; i < macro->numberOfEvents(); ++i) {
    eventList_.addAsLast(make<tEvent>(*macro->currentEvent()));
    macro->nextEvent();
  }
  return 0;
}

int tVBMacroMgrCore::addMacro() {
  if (!activeCompositeEvent_) throw IInvalidRequest("There is no macro to add.");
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
  getEvents();
  return 0;
}

int tVBMacroMgrCore::editMicroEvent() {
  if (!activeEvent_) throw IInvalidRequest("There is no event to put in place.");
  IVSequence<tEvent*>::Cursor cursor(eventList_);
  eventList_.setToPosition(selectedPosition(eventsView_), cursor);
  eventList_.replaceAt(cursor, activeEvent_);
  updatetCompositeEvent();
  return 0;
}

int tVBMacroMgrCore::delMicroEvent() {
  updatetCompositeEvent();
  return 0;
}

void tVBMacroMgrCore::updatetCompositeEvent() {
  tCompositeEvent* work = activeCompositeEvent_;
  if (!work) throw IInvalidRequest("There is no macro in work.");
  IVSequence<tCompositeEvent*>::Cursor place(macroList_);
  macroList_.setToPosition(selectedPosition(macrosView_), place);

  tCompositeEvent* rebuilt = make<tCompositeEvent>(work->getName(), work->getDescription());
  if (!work->onlyInstance) rebuilt->onlyInstance = false;
  IVSequence<tEvent*>::Cursor cursor(eventList_);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) rebuilt->registerEvent(*cursor.element());

  macroList_.replaceAt(place, rebuilt);
  // The rebuilt macro is the one in the list: further events go to it.
  activeCompositeEvent_ = rebuilt;
}

int tVBMacroMgrCore::initializeObjects() {
  dbFile_.reset();
  const IApplication& app = IApplication::current();
  if (app.argc() != 2) return 0;
  setDbFile(app.argv(1));
  // Shown before the load, so that the path stays shown whatever the load's
  // closing getEvents meets.
  if (fileField_) fileField_->setText(dbFile());
  load_ODB();
  return 0;
}

// ---- macro store

int tVBMacroMgrCore::create_ODB() {
  if (!dataBase_) return 0;
  database& db = *dataBase_;
  db.create_type(kEventType);
  db.add_property(kEventType, kTypeProp, ODB_STRING);
  db.add_property(kEventType, kNameProp, ODB_STRING);
  db.add_property(kEventType, kDataProp, ODB_STRING);
  db.add_property(kEventType, kDescriptionProp, ODB_STRING);
  db.create_type(kMacroType, kEventType);
  db.add_property(kMacroType, kEventsProp, ODB_SET);
  db.add_property(kMacroType, kOnlyInstanceProp, ODB_LONG);
  return db.create_index(kMacroType, kNameProp);
}

void tVBMacroMgrCore::storeMacros(database& db) {
  for (unsigned long position = 1; position <= macroList_.numberOfElements(); ++position) {
    tCompositeEvent& macro = *macroList_.elementAtPosition(position);
    object* stored = db.create_instance(kMacroType);
    db.setproperty_value(stored, kNameProp, macro.getName().c_str());
    db.setproperty_value(stored, kDescriptionProp, macro.getDescription().c_str());
    db.setproperty_value(stored, kOnlyInstanceProp, static_cast<odb_long>(macro.onlyInstance ? 1 : 0));
    collection* events = db.create_collection(ODB_OBJECT);
    macro.firstEvent();
    for (unsigned long i = 0; i < macro.numberOfEvents(); ++i) {
      object* event = db.create_instance(kEventType);
      db.setproperty_value(event, kTypeProp, macro.currentEventType().c_str());
      db.setproperty_value(event, kNameProp, macro.currentEventName().c_str());
      db.setproperty_value(event, kDataProp, macro.currentEventData().c_str());
      db.setproperty_value(event, kDescriptionProp, macro.currentEventDescription().c_str());
      db.collection_insert(events, event);
      macro.nextEvent();
    }
    db.setproperty_value(stored, kEventsProp, events);
  }
}

// Writes the database to a new file beside the file at `path` and puts it in
// place of the old file only when it is complete; otherwise the old file
// stays as it was and the new one goes.
bool tVBMacroMgrCore::writeMacroFile(database& db, const char* path, IString& reason) {
  const std::string destination = fileToReplace(path);
  std::string temporary = directoryOf(destination.c_str()) + "/.macrofile-XXXXXX";
  FileHandle created(::mkstemp(temporary.data()));  // mode 0600
  if (created.get() < 0) {
    reason = "The macro file could not be created: " + systemReason(errno);
    return false;
  }
  ::close(created.release());

  auto discard = [&](IString why) {
    ::unlink(temporary.c_str());
    reason = std::move(why);
    return false;
  };
  if (db.save_database(temporary.c_str()) != 1) return discard("The macro file could not be written.");
  {
    FileHandle written(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
    if (written.get() < 0 || ::fsync(written.get()) != 0)
      return discard("The macro file could not be written: " + systemReason(errno));
  }
  if (::rename(temporary.c_str(), destination.c_str()) != 0)
    return discard("The macro file could not be replaced: " + systemReason(errno));
  return true;
}

int tVBMacroMgrCore::save_ODB() {
  if (!dbFile_) return 0;  // no path yet: the window asks for one
  {
    DatabaseScope scope(*this);
    create_ODB();
    storeMacros(scope.db());
    IString reason;
    if (!writeMacroFile(scope.db(), dbFile(), reason)) report(reason);
  }
  return getEvents();
}

void tVBMacroMgrCore::readMacros(database& db) {
  const char* path = dbFile();
  if (!path) return;
  FileHandle file(::open(path, O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    // No file there yet is how a new macro file starts: nothing to tell.
    if (errno != ENOENT) report("The macro file could not be read: " + systemReason(errno));
    return;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) == 0 && S_ISDIR(status.st_mode)) {
    report("The macro file could not be read: " + systemReason(EISDIR));
    return;
  }

  const bool complete = db.load_database(path) == 1 && db.gettypenamed(kMacroType) != nullptr;

  // A load numbers objects anew and hands them out by hash bucket; the
  // identifiers they had in the file give back the order of the save.
  std::vector<std::pair<odb_long, tCompositeEvent*>> loaded;
  if (query_stream* stream = db.open_stream(kMacroType)) {
    while (object* stored = db.get(stream)) {
      collection* events = nullptr;
      const int eventsRead = db.getproperty_value(stored, kEventsProp, &events);
      const char* name = nullptr;
      const char* description = nullptr;
      odb_long onlyInstance = 1;
      db.getproperty_value(stored, kNameProp, &name);
      db.getproperty_value(stored, kDescriptionProp, &description);
      db.getproperty_value(stored, kOnlyInstanceProp, &onlyInstance);

      tCompositeEvent* macro = make<tCompositeEvent>(IString(name), IString(description));
      if (onlyInstance == 0) macro->onlyInstance = false;
      if (eventsRead > 0 && events) {
        for (collection* node = events; node; node = node->getnext()) {
          object* storedEvent = node->getobj();
          if (!storedEvent) break;
          const char* eventName = nullptr;
          const char* typeName = nullptr;
          const char* data = nullptr;
          const char* eventDescription = nullptr;
          db.getproperty_value(storedEvent, kNameProp, &eventName);
          db.getproperty_value(storedEvent, kTypeProp, &typeName);
          db.getproperty_value(storedEvent, kDataProp, &data);
          db.getproperty_value(storedEvent, kDescriptionProp, &eventDescription);
          macro->registerEvent(*make<tEvent>(IString(data), IString(eventName), IString(typeName),
                                             IString(eventDescription)));
        }
      }
      loaded.emplace_back(stored->get_loadedoid(), macro);
    }
    db.close_stream(stream);
  }
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : loaded) macroList_.add(entry.second);

  if (!complete) report("The file is not a macro file, or it is damaged.");
}

void tVBMacroMgrCore::load_ODB() {
  activeCompositeEvent_ = nullptr;
  macroList_.removeAll();
  refresh(macrosView_);
  eventList_.removeAll();
  refresh(eventsView_);
  {
    DatabaseScope scope(*this);
    readMacros(scope.db());
  }
  getEvents();
}
