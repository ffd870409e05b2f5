// The macro store: writes the macro list to the macro file and reads it
// back, checks what it reads, keeps a damaged file before replacing it, and
// says in plain words what failed.

#include "app/tVBMcrMgCore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <new>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "odb/CPUS.hpp"
#include "odb/DATABASE.hpp"
#include "odb/SAFEFILE.hpp"
#include "odb/TYPE.hpp"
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
    std::string name = file + ".damaged";
    if (n > 1) name.append(1, '-').append(std::to_string(n));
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

// Whether the getters of `event` are those of the model's own classes, so
// that the texts it holds are what they answer.
bool answersHeldTexts(const tEvent& event) {
  const std::type_info& kind = typeid(event);
  return kind == typeid(tEvent) || kind == typeid(tCompositeEvent);
}

// A text value of a loaded object; `whole` turns false when the file never
// set it (an empty text that the file holds is "", not null).
const char* textOf(database& db, object* stored, const char* property, bool& whole) {
  const char* text = nullptr;
  if (db.getproperty_value(stored, property, &text) != 1 || !text) whole = false;
  return text;
}

// What a load has read of one macro: its texts and flag, and where its
// events' texts stand in the load's list of event texts.
struct MacroRow {
  const char* name;
  const char* description;
  bool onlyInstance;
  std::size_t firstEvent;
  std::size_t events;
};
struct EventRow {
  const char *name, *type, *data, *description;
};

// The objects that a load builds: every one in the order in which the pool
// takes them (each macro, then its events), and the macros by themselves.
struct BuiltObjects {
  std::vector<tEvent*> all;
  std::vector<tCompositeEvent*> macros;
};

// Builds the objects of macros [from, to) into their places: macro m at
// all[macros[m].firstEvent + m], its events right after it.
void buildRun(const std::vector<MacroRow>& macros, const std::vector<EventRow>& events, std::size_t from,
              std::size_t to, BuiltObjects& built) {
  tCompositeEvent::EventList list;
  for (std::size_t m = from; m < to; ++m) {
    const MacroRow& row = macros[m];
    const std::size_t place = row.firstEvent + m;
    // The texts of the next macro are on their way while this one is built.
    if (m + 1 < to) {
      const MacroRow& next = macros[m + 1];
      __builtin_prefetch(next.name);
      __builtin_prefetch(next.description);
      for (std::size_t e = next.firstEvent; e < next.firstEvent + next.events; ++e)
        for (const char* text : {events[e].name, events[e].type, events[e].data, events[e].description})
          __builtin_prefetch(text);
    }
    auto* macro = new tCompositeEvent(IString(row.name), IString(row.description));
    built.all[place] = macro;
    built.macros[m] = macro;
    if (!row.onlyInstance) macro->onlyInstance = false;
    if (row.events == 0) continue;
    list.clear();
    for (std::size_t e = 0; e < row.events; ++e) {
      const EventRow& texts = events[row.firstEvent + e];
      tEvent* event = new tEvent(IString(texts.data), IString(texts.name), IString(texts.type),
                                 IString(texts.description));
      built.all[place + 1 + e] = event;
      list.push_back(event);
    }
    macro->setEvents(list);
  }
}

// The window's objects of a load, in the order in which the pool takes them:
// each macro, then its events, the macros in the order of `macros`. A big
// load is split into runs of whole macros, each built on a thread of its
// own into its fixed places, so that the result does not depend on the
// threads' timing; `threads` is how many runs there are at most. Whatever
// fails is thrown here, on the calling thread, once every run has ended,
// with everything built freed.
BuiltObjects buildObjects(const std::vector<MacroRow>& macros, const std::vector<EventRow>& events,
                          std::size_t threads) {
  const std::size_t total = macros.size() + events.size();
  BuiltObjects built{std::vector<tEvent*>(total, nullptr), std::vector<tCompositeEvent*>(macros.size(), nullptr)};
  const std::size_t runs = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(macros.size(), 1));

  // Runs of about equal numbers of objects; run r is [bounds[r], bounds[r + 1]).
  std::vector<std::size_t> bounds{0};
  for (std::size_t m = 0, r = 1; m < macros.size() && r < runs; ++m)
    if ((macros[m].firstEvent + m) * runs >= total * r) {
      bounds.push_back(m);
      ++r;
    }
  bounds.push_back(macros.size());

  std::vector<std::exception_ptr> failures(bounds.size() - 1);
  const auto run = [&](std::size_t r) {
    try {
      buildRun(macros, events, bounds[r], bounds[r + 1], built);
    } catch (...) {
      failures[r] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  std::vector<std::size_t> here{0};  // the runs of the calling thread
  workers.reserve(failures.size());
  here.reserve(failures.size());
  for (std::size_t r = 1; r < failures.size(); ++r) {
    try {
      workers.emplace_back(run, r);
    } catch (const std::system_error&) {
      here.push_back(r);  // no thread to be had: built here instead
    }
  }
  for (std::size_t r : here) run(r);
  for (std::thread& worker : workers) worker.join();

  for (const std::exception_ptr& failure : failures)
    if (failure) {
      for (tEvent* object : built.all) delete object;
      std::rethrow_exception(failure);
    }
  return built;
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

std::size_t tVBMacroMgrCore::loadThreads(std::size_t objects) const {
  if (objects < kThreadedLoad) return 1;
  const unsigned cpus = cpus::usable();
  return cpus < kThreadedLoadCpus ? 1 : std::min<std::size_t>(cpus, 8);
}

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
  type* const macroType = db.gettypenamed(kMacroType);
  type* const eventType = db.gettypenamed(kEventType);
  // Room for every text at once: two per macro, four per event.
  std::size_t textCount = 0;
  for (unsigned long position = 1; position <= macroList_.numberOfElements(); ++position)
    textCount += 2 + 4 * macroList_.elementAtPosition(position)->numberOfEvents();
  db.strings().reserve(textCount);
  // One macro's texts in the order in which they are stored: its name and
  // description, then type, name, data and description of each event. The
  // texts of the model's own classes are read where they are held; what
  // other getters answer is kept in `copies`.
  std::vector<const IString*> texts;
  std::deque<IString> copies;
  std::vector<std::uint32_t> hashes;
  std::vector<const char*> values;  // the texts as the database holds them
  // Without the store's two types nothing is stored, and nothing interned.
  const bool schema = macroType && eventType;
  const auto keep = [&](IString text) { texts.push_back(&copies.emplace_back(std::move(text))); };
  for (unsigned long position = 1; position <= macroList_.numberOfElements(); ++position) {
    tCompositeEvent& macro = *macroList_.elementAtPosition(position);
    texts.clear();
    copies.clear();
    const bool plainMacro = typeid(macro) == typeid(tCompositeEvent);
    if (plainMacro) {
      const tEvent::HeldTexts held = macro.heldTexts();
      texts.insert(texts.end(), {&held.name, &held.description});
    } else {
      keep(macro.getName());
      keep(macro.getDescription());
    }
    macro.firstEvent();
    for (unsigned long i = 0; i < macro.numberOfEvents(); ++i) {
      const tEvent* event = plainMacro ? macro.currentEvent() : nullptr;
      if (event && answersHeldTexts(*event)) {
        const tEvent::HeldTexts held = event->heldTexts();
        texts.insert(texts.end(), {&held.type, &held.name, &held.data, &held.description});
      } else {
        keep(macro.currentEventType());
        keep(macro.currentEventName());
        keep(macro.currentEventData());
        keep(macro.currentEventDescription());
      }
      macro.nextEvent();
    }
    // The places where the macro's texts are looked up are fetched
    // together, so that their cache misses overlap; then the texts are
    // interned in the order in which they are stored, each looked up once.
    hashes.clear();
    for (const IString* text : texts) hashes.push_back(db.strings().prepare(text->str()));
    values.clear();
    for (std::size_t i = 0; i < texts.size(); ++i)
      values.push_back(schema ? db.strings().intern(texts[i]->str(), hashes[i]) : texts[i]->c_str());

    object* stored = macroType ? macroType->create_instance() : nullptr;
    db.setproperty_value(stored, prop.name, values[0]);
    db.setproperty_value(stored, prop.description, values[1]);
    db.setproperty_value(stored, prop.onlyInstance, static_cast<odb_long>(macro.onlyInstance ? 1 : 0));
    collection* events = db.create_collection(ODB_OBJECT);
    for (std::size_t i = 2; i + 4 <= texts.size(); i += 4) {
      object* event = eventType ? eventType->create_instance() : nullptr;
      db.setproperty_value(event, prop.type, values[i]);
      db.setproperty_value(event, prop.name, values[i + 1]);
      db.setproperty_value(event, prop.data, values[i + 2]);
      db.setproperty_value(event, prop.description, values[i + 3]);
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
                       : db.get_strayvalues() != 0  ? "a value in it is given twice or belongs to nothing"
                                                    : nullptr;

  // The macros' and events' texts are read first, the window's objects
  // built from them afterwards, big loads on several threads.
  std::vector<MacroRow> macros;
  std::vector<EventRow> eventRows;
  // A load numbers objects anew and hands them out by hash bucket; the
  // identifiers they had in the file give back the order of the save.
  std::vector<odb_long> savedAs;
  bool whole = true;  // every macro and event has all its values
  type* eventType = db.gettypenamed(kEventType);
  // A save stores every event as an object of its own in one macro's set:
  // an event object that two sets hold (or one set twice), or that no set
  // holds, is damage. Marked by the identifiers the load gave them.
  std::vector<bool> held(static_cast<std::size_t>(std::max<odb_long>(db.get_nextoid(), 0)));
  std::size_t eventsHeld = 0;
  bool heldTwice = false;
  const StoreNames prop(db);
  std::vector<object*> storedEvents;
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
      const std::size_t firstEvent = eventRows.size();

      if (eventsRead <= 0 || !events || events->gettype() != ODB_OBJECT) whole = false;
      if (eventsRead > 0 && events) {
        // The macro's events, then their texts, are found first and
        // fetched together: their cache misses overlap.
        storedEvents.clear();
        for (collection* node = events; node; node = node->getnext()) {
          object* storedEvent = node->getobj();
          if (!storedEvent) {
            if (node->is_empty() != 1) whole = false;  // an element that names no event
            break;
          }
          storedEvents.push_back(storedEvent);
          __builtin_prefetch(storedEvent);
        }
        for (object* storedEvent : storedEvents) {
          if (storedEvent->gettype() != eventType) {
            whole = false;
          } else if (const auto id = static_cast<std::size_t>(storedEvent->oid()); id < held.size()) {
            if (held[id]) heldTwice = true;
            held[id] = true;
            ++eventsHeld;
          }
          EventRow& texts = eventRows.emplace_back();
          texts.name = textOf(db, storedEvent, prop.name, whole);
          texts.type = textOf(db, storedEvent, prop.type, whole);
          texts.data = textOf(db, storedEvent, prop.data, whole);
          texts.description = textOf(db, storedEvent, prop.description, whole);
        }
      }
      macros.push_back({name, description, onlyInstance != 0, firstEvent, eventRows.size() - firstEvent});
      savedAs.push_back(stored->get_loadedoid());
    }
    db.close_stream(stream);
  }
  // A load numbers the macro file's two types 1 and 2, then every object it
  // makes, from one counter: past the macros, the rest are events.
  const auto objects = static_cast<std::size_t>(std::max<odb_long>(db.get_nextoid() - 3, 0));
  const std::size_t events = objects - std::min(objects, macros.size());
  if (!damage && heldTwice) damage = "an event in it belongs to two macros, or twice to one";
  if (!damage && eventsHeld < events) damage = "an event in it belongs to no macro";

  const BuiltObjects built =
      buildObjects(macros, eventRows, loadThreads(macros.size() + eventRows.size()));
  pool_.addAll(built.all);
  std::vector<std::pair<odb_long, tCompositeEvent*>> loaded;
  loaded.reserve(macros.size());
  for (std::size_t m = 0; m < macros.size(); ++m)
    loaded.emplace_back(savedAs[m], built.macros[m]);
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
