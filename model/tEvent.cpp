/*
 * Builds and copies the four texts of a plain event. Its register calls do nothing, and composites
 * override them.
 */
#include "model/tEvent.hpp"

#include "model/tCmpstvn.hpp"

// Data "No data." comes first and name "New Event." second.
tEvent::tEvent() : tEvent("No data.", "New Event.", "tEvent", "No description") {}

tEvent::tEvent(const tEvent& other) : IStandardNotifier() {
  setName(other.getName());
  setData(other.getData());
  setDescription(other.getDescription());
  setType(other.getType());
}

// Casts the macro to its event part so that the ordinary copy constructor runs.
tEvent::tEvent(const tCompositeEvent& macro) : tEvent(static_cast<const tEvent&>(macro)) {}

tEvent::~tEvent() = default;

tEvent& tEvent::operator=(const tEvent& other) {
  if (getName() == other.getName() && getData() == other.getData() &&
      getType() == other.getType() && getDescription() == other.getDescription())
    return *this;
  setName(other.getName());
  setData(other.getData());
  setDescription(other.getDescription());
  setType(other.getType());
  return *this;
}

void tEvent::registerEvent(tEvent&) {}

void tEvent::deregisterEvent(tEvent&) {}
