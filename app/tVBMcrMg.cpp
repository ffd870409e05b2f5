#include "app/tVBMcrMg.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "odb/DATABASE.hpp"
#include "odb/SAFEFILE.hpp"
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

// The store's property names as the database interned them: handed back on
// every object, they are found by address instead of by their text.
struct StoreNames {
  explicit StoreNames(database& db)
      : type(db.getstring(kTypeProp)), name(db.getstring(kNameProp)), data(db.getstring(kDataProp)),
        description(db.getstring(kDescriptionProp)), events(db.getstring(kEventsProp)),
        onlyInstance(db.getstring(kOnlyInstanceProp)) {}
  const char* type;
  const char* name;
  const char* data;
  const char* description;
  const char* events;
  const char* onlyInstance;
};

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

private:
  int fd_;
};

const IString kNoMemoryToLoad = "There is not enough memory to load the macro file.";
const IString kNoMemoryToSave = "There is not enough memory to save the macro file.";

// Why a save failed, from the cause save_database leaves in errno.
IString saveFailure(int cause) {
  switch (cause) {
    case 0:
      return "The macros cannot be written as a macro file.";
    case ENOMEM:
      return kNoMemoryToSave;
    case EINVAL:
      return "The macro file was not saved: its path names no regular file, which is left as it is.";
    case EACCES:
      return "The macro file was not saved: the file or its folder is read-only.";
    default:
      return "The macro file was not saved: " + systemReason(cause) + ".";
  }
}

// Keeps the file at `path` (the file a link names) under a name of its own
// beside it: "<name>.damaged", or "<name>.damaged-2" and on when that is
// taken. A second name for the same file where the file system allows it,
// else a copy. 0, with `kept` the new name, or with `kept` empty when there
// is no regular file to keep; otherwise the cause.
int keepBeside(const char* path, std::string& kept) {
  std::string file = path;
  struct stat status {};
  if (::lstat(path, &status) == 0 && S_ISLNK(status.st_mode)) {
    char* real = ::realpath(path, nullptr);
    if (!real) return errno == ENOENT ? 0 : errno;
    file = real;
    std::free(real);
  }
  if (::stat(file.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISREG(status.st_mode)) return 0;
  for (int n = 1; n < 1000; ++n) {
    const std::string name = file + ".damaged" + (n > 1 ? "-" + std::to_string(n) : "");
    if (::link(file.c_str(), name.c_str()) == 0) {
      kept = name;
      return 0;
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) return errno;
    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof()) return EIO;
    if (int cause = replacement_file::replace(name.c_str(), content)) return cause;
    kept = name;
    return 0;
  }
  return EEXIST;
}

// The macro file's own types: "Event" under the root with its four texts,
// "CompositeEvent" under it adding the events and the flag; nothing more.
bool hasMacroSchema(database& db) {
  struct Property {
    const char* name;
    int kind;
  };
  const Property eventProperties[] = {
      {kTypeProp, ODB_STRING}, {kNameProp, ODB_STRING}, {kDataProp, ODB_STRING}, {kDescriptionProp, ODB_STRING}};
  const Property macroProperties[] = {{kEventsProp, ODB_SET}, {kOnlyInstanceProp, ODB_LONG}};
  std::vector<std::string> types;
  for (const char* t = db.getallsubtypes(); t; t = db.getnextsubtype()) types.emplace_back(t);
  std::sort(types.begin(), types.end());
  if (types != std::vector<std::string>{kMacroType, kEventType, "Usertypes"}) return false;  // sorted
  const char* eventSuper = db.getsupertype(kEventType);
  const char* macroSuper = db.getsupertype(kMacroType);
  if (!eventSuper || std::strcmp(eventSuper, "Usertypes") != 0 || !macroSuper ||
      std::strcmp(macroSuper, kEventType) != 0)
    return false;
  // Every property of the type, inherited ones too, once and of its kind.
  auto holdsExactly = [&db](const char* type, const std::vector<Property>& want) {
    std::vector<std::string> names, wanted;
    for (const char* p = db.getfirstprop(type); p; p = db.getnextprop(type)) names.emplace_back(p);
    for (const Property& p : want) {
      if (db.getpropertytype(type, p.name) != p.kind) return false;
      wanted.emplace_back(p.name);
    }
    std::sort(names.begin(), names.end());
    std::sort(wanted.begin(), wanted.end());
    return names == wanted;
  };
  std::vector<Property> inEvent(std::begin(eventProperties), std::end(eventProperties));
  std::vector<Property> inMacro = inEvent;
  inMacro.insert(inMacro.end(), std::begin(macroProperties), std::end(macroProperties));
  return holdsExactly(kEventType, inEvent) && holdsExactly(kMacroType, inMacro);
}

// A text value of a loaded object; `whole` turns false when the file never
// set it (an empty text that the file holds is "", not null).
const char* textOf(database& db, object* stored, const char* property, bool& whole) {
  const char* text = nullptr;
  if (db.getproperty_value(stored, property, &text) != 1 || !text) whole = false;
  return text;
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
  const StoreNames prop(db);
  // Room for every text at once: two per macro, four per event.
  std::size_t texts = 0;
  for (unsigned long position = 1; position <= macroList_.numberOfElements(); ++position)
    texts += 2 + 4 * macroList_.elementAtPosition(position)->numberOfEvents();
  db.strings().reserve(texts);
  std::vector<IString> eventTexts;  // type, name, data, description of each event
  for (unsigned long position = 1; position <= macroList_.numberOfElements(); ++position) {
    tCompositeEvent& macro = *macroList_.elementAtPosition(position);
    const IString name = macro.getName(), description = macro.getDescription();
    eventTexts.clear();
    macro.firstEvent();
    for (unsigned long i = 0; i < macro.numberOfEvents(); ++i) {
      eventTexts.push_back(macro.currentEventType());
      eventTexts.push_back(macro.currentEventName());
      eventTexts.push_back(macro.currentEventData());
      eventTexts.push_back(macro.currentEventDescription());
      macro.nextEvent();
    }
    // The places where the macro's texts are looked up are fetched
    // together, so that their cache misses overlap.
    db.strings().prepare(name.str());
    db.strings().prepare(description.str());
    for (const IString& text : eventTexts) db.strings().prepare(text.str());

    object* stored = db.create_instance(kMacroType);
    db.setproperty_value(stored, prop.name, name.c_str());
    db.setproperty_value(stored, prop.description, description.c_str());
    db.setproperty_value(stored, prop.onlyInstance, static_cast<odb_long>(macro.onlyInstance ? 1 : 0));
    collection* events = db.create_collection(ODB_OBJECT);
    for (std::size_t i = 0; i + 4 <= eventTexts.size(); i += 4) {
      object* event = db.create_instance(kEventType);
      db.setproperty_value(event, prop.type, eventTexts[i].c_str());
      db.setproperty_value(event, prop.name, eventTexts[i + 1].c_str());
      db.setproperty_value(event, prop.data, eventTexts[i + 2].c_str());
      db.setproperty_value(event, prop.description, eventTexts[i + 3].c_str());
      db.collection_insert(events, event);
    }
    db.setproperty_value(stored, prop.events, events);
  }
}

// Writes the database over the file at `path` (see save_database). The
// first save after a load that did not read the file whole keeps that file
// first, and replaces it only when it was kept.
bool tVBMacroMgrCore::writeMacroFile(database& db, const char* path, IString& reason) {
  std::string kept;
  if (keepOnSave_) {
    if (int cause = keepBeside(path, kept)) {
      reason = "The macro file was not saved: the damaged file it replaces could not be kept: " +
               systemReason(cause) + ".";
      return false;
    }
    keepOnSave_ = false;
  }
  const IString keptAs = kept.empty() ? IString() : "The damaged macro file is kept as " + IString(kept) + ".";
  errno = 0;
  if (db.save_database(path) != 1) {
    reason = saveFailure(errno) + (keptAs.isEmpty() ? IString() : " " + keptAs);
    return false;
  }
  reason = keptAs;  // told, though nothing failed
  return true;
}

int tVBMacroMgrCore::save_ODB() {
  if (!dbFile_) return 0;  // no path yet: the window asks for one
  try {
    DatabaseScope scope(*this);
    create_ODB();
    storeMacros(scope.db());
    IString note;
    if (!writeMacroFile(scope.db(), dbFile(), note))
      report(note);
    else if (!note.isEmpty() && report_)
      report_->macroFileNotice(IString(dbFile()), note);
  } catch (const std::bad_alloc&) {
    report(kNoMemoryToSave);
  }
  return getEvents();
}

void tVBMacroMgrCore::readMacros(database& db) {
  const char* path = dbFile();
  keepOnSave_ = false;
  if (!path) return;
  {
    // Opened without waiting for a writer (a FIFO would block), only to see
    // what is there.
    FileHandle file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
      // No file there yet is how a new macro file starts: nothing to tell.
      if (errno == ENOENT) return;
      keepOnSave_ = true;  // whatever is there was not read
      report("The macro file could not be read: " + systemReason(errno) + ".");
      return;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
      report(S_ISDIR(status.st_mode) ? "The macro file could not be read: " + systemReason(EISDIR) + "."
                                     : IString("The macro file could not be read: it is not a regular file."));
      return;
    }
  }

  errno = 0;
  const int answer = db.load_database(path);
  if (answer != 1 && errno == ENOMEM) {
    keepOnSave_ = true;
    report(kNoMemoryToLoad);
    return;
  }
  const char* damage = answer != 1                   ? "its text breaks the format of a macro file"
                       : db.get_sectionsread() != 2 ? "it ends before its objects do"
                       : !hasMacroSchema(db)        ? "its types are not those of a macro file"
                                                    : nullptr;

  // A load numbers objects anew and hands them out by hash bucket; the
  // identifiers they had in the file give back the order of the save.
  std::vector<std::pair<odb_long, tCompositeEvent*>> loaded;
  bool whole = true;  // every macro and event has all its values
  type* eventType = db.gettypenamed(kEventType);
  const StoreNames prop(db);
  struct EventTexts {
    object* stored;
    const char *name, *type, *data, *description;
  };
  std::vector<EventTexts> eventTexts;
  if (query_stream* stream = db.open_stream(kMacroType)) {
    while (object* stored = db.get(stream)) {
      collection* events = nullptr;
      const int eventsRead = db.getproperty_value(stored, prop.events, &events);
      odb_long onlyInstance = 1;
      const char* name = textOf(db, stored, prop.name, whole);
      const char* description = textOf(db, stored, prop.description, whole);
      textOf(db, stored, prop.type, whole);
      textOf(db, stored, prop.data, whole);
      db.getproperty_value(stored, prop.onlyInstance, &onlyInstance);

      tCompositeEvent* macro = make<tCompositeEvent>(IString(name), IString(description));
      if (onlyInstance == 0) macro->onlyInstance = false;
      if (eventsRead <= 0 || !events || events->gettype() != ODB_OBJECT) whole = false;
      if (eventsRead > 0 && events) {
        // The macro's events, then their texts, are found first and
        // fetched together, then copied: their cache misses overlap.
        eventTexts.clear();
        for (collection* node = events; node; node = node->getnext()) {
          object* storedEvent = node->getobj();
          if (!storedEvent) {
            if (node->is_empty() != 1) whole = false;  // an element that names no event
            break;
          }
          eventTexts.push_back({storedEvent, nullptr, nullptr, nullptr, nullptr});
          __builtin_prefetch(storedEvent);
        }
        for (EventTexts& texts : eventTexts) {
          if (texts.stored->gettype() != eventType) whole = false;
          texts.name = textOf(db, texts.stored, prop.name, whole);
          texts.type = textOf(db, texts.stored, prop.type, whole);
          texts.data = textOf(db, texts.stored, prop.data, whole);
          texts.description = textOf(db, texts.stored, prop.description, whole);
          for (const char* text : {texts.name, texts.type, texts.data, texts.description})
            __builtin_prefetch(text);
        }
        for (const EventTexts& texts : eventTexts)
          macro->registerEvent(*make<tEvent>(IString(texts.data), IString(texts.name), IString(texts.type),
                                             IString(texts.description)));
      }
      loaded.emplace_back(stored->get_loadedoid(), macro);
    }
    db.close_stream(stream);
  }
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : loaded) macroList_.add(entry.second);

  if (!damage && !whole) damage = "a macro or an event lacks some of its values";
  if (damage) {
    // What was read is shown; the file must not be lost to the next save.
    keepOnSave_ = true;
    report("The macro file is damaged: " + IString(damage) +
           ". What could be read is shown; the next save keeps the damaged file beside the new one.");
  }
}

void tVBMacroMgrCore::load_ODB() {
  activeCompositeEvent_ = nullptr;
  macroList_.removeAll();
  refresh(macrosView_);
  eventList_.removeAll();
  refresh(eventsView_);
  try {
    DatabaseScope scope(*this);
    readMacros(scope.db());
  } catch (const std::bad_alloc&) {
    keepOnSave_ = true;
    report(kNoMemoryToLoad);
  }
  getEvents();
}
