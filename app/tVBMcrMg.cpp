#include "app/tVBMcrMg.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "app/Event.hpp"
#include "app/tVBCmpst.hpp"
#include "odb/DATABASE.hpp"
#include "platform/core/IApplication.hpp"
#include "platform/core/IException.hpp"
#include "platform/window/IMessageBox.hpp"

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

// ===========================================================================
// Container records

template <class Element>
IString tVBElementRecord<Element>::detailOf(const Element& element) {
  if constexpr (std::is_same_v<Element, tCompositeEvent>)
    return element.getDescription();
  else
    return element.getData();
}

template <class Element>
void tVBElementRecord<Element>::setDetail(Element& element, const IString& text) {
  if constexpr (std::is_same_v<Element, tCompositeEvent>)
    element.setDescription(text);
  else
    element.setData(text);
}

template <class Element>
tVBElementRecord<Element>::tVBElementRecord(Element& shown)
    : IVBContainerObject(shown.getName(), ISystemPointerHandle(ISystemPointerHandle::warning)),
      nameColumn(shown.getName()),
      detailColumn(detailOf(shown)),
      element(&shown) {
  enableDataUpdate(true);
  handleNotificationsFor(static_cast<tEvent&>(shown));
}

template <class Element>
tVBElementRecord<Element>::tVBElementRecord(const tVBElementRecord& other)
    : IVBContainerObject(other), nameColumn(other.nameColumn), detailColumn(other.detailColumn),
      element(other.element) {}

template <class Element>
tVBElementRecord<Element>& tVBElementRecord<Element>::operator=(const tVBElementRecord& other) {
  if (this == &other) return *this;
  IVBContainerObject::operator=(other);
  nameColumn = other.nameColumn;
  detailColumn = other.detailColumn;
  return *this;
}

template <class Element>
tVBElementRecord<Element>::~tVBElementRecord() {
  if (element) stopHandlingNotificationsFor(static_cast<tEvent&>(*element));
}

template <class Element>
IVBContainerObject& tVBElementRecord<Element>::refreshFromObject() {
  setIconText(element->getName());
  setIcon(ISystemPointerHandle(ISystemPointerHandle::warning));
  nameColumn = element->getName();
  detailColumn = detailOf(*element);
  return *this;
}

template <class Element>
IVBContainerObject& tVBElementRecord<Element>::updateToObject() {
  element->setName(nameColumn);
  setDetail(*element, detailColumn);
  return *this;
}

template class tVBElementRecord<tCompositeEvent>;
template class tVBElementRecord<tEvent>;

// ===========================================================================
// Dialog factories

template <class Dialog, unsigned long Offset, const char* CreatedIdText>
Dialog* tVBDialogFactory<Dialog, Offset, CreatedIdText>::create() {
  auto dialog = std::make_unique<Dialog>(id + Offset, IWindow::desktopWindow(), nullptr,
                                         Dialog::defaultFramingSpec(), IFrameWindow::defaultStyle(),
                                         Dialog::defaultTitle().c_str());
  dialog->enableNotification(true);
  dialog->initializePart();
  Dialog* made = dialog.release();
  notifyObservers(newObjectCreatedId, IEventData::typed<Dialog>(made));
  return made;
}

template class tVBDialogFactory<Event, 17, kCreateEventFactoryCreated>;
template class tVBDialogFactory<tVBCompositeEvent, 34, kCreateMacroFactoryCreated>;
template class tVBDialogFactory<Event, 45, kEditEventFactoryCreated>;
template class tVBDialogFactory<tVBCompositeEvent, 62, kEditMacroFactoryCreated>;

// ===========================================================================
// The main window

IRectangle tVBMacroMgr::defaultFramingSpec() {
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
  handler.handleEventsFor(&container);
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
  clientCanvas_ = std::make_unique<ICanvas>(IFrameWindow::clientId, this, this);
  mainCanvas_ = std::make_unique<IMultiCellCanvas>(id + 1, clientCanvas_.get(), clientCanvas_.get(),
                                                   IRectangle(IPoint(-1, 39), ISize(429, 374)));

  macrosContainer_ = std::make_unique<MacroContainer>(id + 2, mainCanvas_.get(), mainCanvas_.get());
  macrosMenu_ = makePopUpMenu(macrosContainer_.get(), id, 75);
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

  fileEntry_ = std::make_unique<IEntryField>(id + 12, mainCanvas_.get(), mainCanvas_.get(), IRectangle(),
                                             IEntryField::defaultStyle() | IEntryField::readOnly);
  loadButton_ = std::make_unique<IPushButton>(id + 13, mainCanvas_.get(), mainCanvas_.get());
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

  createConnections();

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

  fileEntry_->setLimit(255);
  loadButton_->setText("Load");
  loadButton_->setMinimumSize(ISize(83, 33));
  saveButton_->setText("Save");

  setFocus();
  setClient(clientCanvas_.get());

  fileDialog_->setFileName("*.odb");
  fileDialog_->setOKButtonText("Load");
  fileDialog_->setTitle("Load macro file");

  // Beyond the Parts' construction: the views of the state, the failure
  // report and the chooser for a first save.
  macroRows_ = ContainerView(macrosContainer_.get());
  eventRows_ = ContainerView(eventsContainer_.get());
  pathView_ = FieldView(fileEntry_.get());
  setViews(&macroRows_, &eventRows_, &pathView_);
  setMacroFileReport(this);
  saveDialog_ = std::make_unique<IVBFileDialog>(this);
  saveDialog_->setFileName("*.odb");
  saveDialog_->setOKButtonText("Save");
  saveDialog_->setTitle("Save macro file");
}

tVBMacroMgr::~tVBMacroMgr() {
  closing_ = true;
  // The connections: first every one stops observing, then they go.
  for (unsigned long n = 0; n < connectionCount; ++n) {
    if (!connections_[n]) continue;
    for (Part observed : wiring(n).observed)
      if (INotifier* p = part(observed)) connections_[n]->stopHandlingNotificationsFor(*p);
  }
  for (auto& connection : connections_) connection.reset();
  announceDeletion();

  // The dialogs: the ones let go, then the ones still held.
  retiredDialogs_.clear();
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
  makeConnections();
  notifyObservers(INotificationEvent(readyId, *this, true));
  return *this;
}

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
    case Part::connection7: return connections_[7].get();
    case Part::connection18: return connections_[18].get();
    case Part::connection24: return connections_[24].get();
    case Part::connection30: return connections_[30].get();
    case Part::connection33: return connections_[33].get();
    case Part::connection37: return connections_[37].get();
    case Part::connection43: return connections_[43].get();
  }
  return nullptr;
}

IVBConnection* tVBMacroMgr::connection(unsigned long number) const {
  return number < connectionCount ? connections_[number].get() : nullptr;
}

long tVBMacroMgr::connectionNumber(const IObserver* observer) const {
  for (unsigned long n = 0; n < connectionCount; ++n)
    if (observer && static_cast<const IObserver*>(connections_[n].get()) == observer) return static_cast<long>(n);
  return -1;
}

Event* tVBMacroMgr::newEventDialog() const { return newEventPointer_->target(); }
Event* tVBMacroMgr::editEventDialog() const { return editEventPointer_->target(); }
tVBCompositeEvent* tVBMacroMgr::newMacroDialog() const { return newMacroPointer_->target(); }
tVBCompositeEvent* tVBMacroMgr::editMacroDialog() const { return editMacroPointer_->target(); }

template <class Dialog>
void tVBMacroMgr::holdDialog(IVBVariablePartPointer<Dialog*>& pointer, Dialog* dialog) {
  Dialog* previous = pointer.target();
  if (previous && previous != dialog) retiredDialogs_.emplace_back(previous);
  pointer.setTarget(dialog);
}

template void tVBMacroMgr::holdDialog(IVBVariablePartPointer<Event*>&, Event*);
template void tVBMacroMgr::holdDialog(IVBVariablePartPointer<tVBCompositeEvent*>&, tVBCompositeEvent*);

int tVBMacroMgr::save_ODB() {
  if (!dbFile() && !askForSavePath()) return 0;
  return tVBMacroMgrCore::save_ODB();
}

bool tVBMacroMgr::askForSavePath() {
  saveDialog_->showModally(this, IFileDialog::saveAs);
  if (!saveDialog_->pressedOK()) return false;
  const IString chosen = saveDialog_->fileName(0);
  if (chosen.str().empty()) return false;
  setDbFile(chosen.c_str());
  fileEntry_->setText(dbFile());
  return true;
}

void tVBMacroMgr::macroFileFailed(const IString& path, const IString& reason) {
  failures_.push_back({path, reason});
}

tVBMacroMgr& tVBMacroMgr::show(bool visible) {
  IFrameWindow::show(visible);
  if (visible && roadDepth_ == 0) showReports();
  return *this;
}

void tVBMacroMgr::showReports() {
  if (closing_ || !isVisible()) return;
  while (!failures_.empty()) {
    const Failure failure = failures_.front();
    failures_.erase(failures_.begin());
    IMessageBox box(this);
    box.show((failure.path + "\n\n" + failure.reason).c_str(),
             IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::applicationModal | IMessageBox::moveable);
  }
}

tVBMacroMgr::Road::~Road() noexcept(false) {
  if (--window_.roadDepth_ != 0 || std::uncaught_exceptions() != 0) return;
  IVBConnection::runGuarded([this] { window_.roadEnded(); });
}

void tVBMacroMgr::roadEnded() {
  if (closing_) return;
  retiredDialogs_.clear();
  sweepPoolIfDue();
  showReports();
}

void tVBMacroMgr::reachExtraRoots(tVBPoolRoots& roots) const {
  roots.reach(resultOf<tEvent*>(7));
  roots.reach(resultOf<tCompositeEvent*>(18));
  roots.reach(resultOf<tCompositeEvent*>(24));
  roots.reach(resultOf<tEvent*>(30));
  roots.reach(resultOf<tCompositeEvent*>(33));
  roots.reach(resultOf<tEvent*>(37));
  roots.reach(resultOf<tEvent*>(43));
  for (unsigned long row = 1; row <= macrosContainer_->objectCount(); ++row)
    if (auto* record = macrosContainer_->recordAtPosition(row)) roots.reach(record->element);
  for (unsigned long row = 1; row <= eventsContainer_->objectCount(); ++row)
    if (auto* record = eventsContainer_->recordAtPosition(row)) roots.reach(record->element);
  for (tVBCompositeEvent* dialog : {newMacroDialog(), editMacroDialog()})
    if (dialog) roots.reach(dialog->macro());
  for (Event* dialog : {newEventDialog(), editEventDialog()})
    if (dialog) roots.reach(dialog->newMicroEvent());
}
