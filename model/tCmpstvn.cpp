/*
 * Implements the macro, a tEvent whose execute walks its list of event pointers with the same
 * cursor that callers use and runs each event in turn. The list holds pointers only, so adding,
 * removing or copying a macro never creates or destroys events. A running flag keeps a macro from
 * being entered again while it is already running.
 */
#include "model/tCmpstvn.hpp"

#include <utility>

#include "platform/core/IException.hpp"

tCompositeEvent::tCompositeEvent() : tCompositeEvent("unknown", "Life of Pooh.") {}

tCompositeEvent::tCompositeEvent(IString name) : tCompositeEvent(std::move(name), "Life of Pooh.") {}

// Every macro starts with data "N/A" and type name "tCompositeEvent", since tEvent takes data
// before name.
tCompositeEvent::tCompositeEvent(IString name, IString description)
    : tEvent("N/A", std::move(name), "tCompositeEvent", std::move(description)) {}

// The event part is built by default and then given the source's texts through the virtual
// setters.
tCompositeEvent::tCompositeEvent(const tCompositeEvent& other)
    : tEvent(), onlyInstance(other.onlyInstance), eventList(other.eventList) {
  setName(other.getName());
  setType(other.getType());
  setDescription(other.getDescription());
}

tCompositeEvent::~tCompositeEvent() = default;

tCompositeEvent& tCompositeEvent::operator=(const tCompositeEvent& other) {
  if (this == &other) return *this;
  onlyInstance = other.onlyInstance;
  eventList = other.eventList;
  setName(other.getName());
  setType(other.getType());
  setDescription(other.getDescription());
  return *this;
}

bool tCompositeEvent::operator==(const tCompositeEvent& other) const {
  if (this == &other) return true;
  return getName() == other.getName();
}

bool tCompositeEvent::operator!=(const tCompositeEvent& other) const {
  if (this == &other) return false;
  return getName() != other.getName();
}

void tCompositeEvent::execute() {
  // A macro that (directly or through other macros) holds itself would run
  // forever; a run that reaches a macro already running passes over it.
  if (running) return;
  running = true;
  // Rewinds the cursor first, so a run always starts at the first event whatever a caller left the
  // cursor on.
  try {
    firstEvent();
    for (unsigned long i = 0; i < numberOfEvents(); ++i) {
      // Null is skipped rather than run: currentEvent answers null once the cursor is past the
      // last event.
      if (tEvent* e = currentEvent()) e->execute();
      nextEvent();
    }
  } catch (...) {
    running = false;
    throw;
  }
  running = false;
}

void tCompositeEvent::registerEvent(tEvent& event) { eventList.push_back(&event); }

void tCompositeEvent::deregisterEvent(tEvent&) {}

tEvent* tCompositeEvent::currentEvent() {
  // With three events, cursors 0 to 2 answer an event and cursor 3 answers null.
  return cursor < eventList.size() ? eventList[cursor] : nullptr;
}

tEvent& tCompositeEvent::eventUnderCursor() {
  tEvent* e = currentEvent();
  if (!e) throw ICursorInvalidException("The macro's cursor stands on no event.");
  return *e;
}

IString tCompositeEvent::currentEventName() { return eventUnderCursor().getName(); }

IString tCompositeEvent::currentEventType() { return eventUnderCursor().getType(); }

IString tCompositeEvent::currentEventDescription() { return eventUnderCursor().getDescription(); }

IString tCompositeEvent::currentEventData() { return eventUnderCursor().getData(); }

bool tCompositeEvent::hasNoEvents() { return eventList.empty(); }

void tCompositeEvent::removeCurrentEvent() {
  // Iterator arithmetic needs a signed offset, hence the cast. The cursor is not moved.
  if (cursor < eventList.size()) eventList.erase(eventList.begin() + static_cast<std::ptrdiff_t>(cursor));
}

unsigned long tCompositeEvent::numberOfEvents() { return eventList.size(); }

void tCompositeEvent::nextEvent() {
  if (cursor < eventList.size()) ++cursor;
}

void tCompositeEvent::firstEvent() { cursor = 0; }
