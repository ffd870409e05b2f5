#pragma once
// tCompositeEvent: one macro. An event that holds an ordered list of other
// events (not owned; the same event may appear more than once) and a cursor
// with which callers walk them:
//
//   m.firstEvent();
//   for (unsigned long i = 0; i < m.numberOfEvents(); ++i) {
//     use(m.currentEvent());
//     m.nextEvent();
//   }
//
// The cursor is an index into the list; the index equal to the number of
// events is the position past the last event. Reading the event under the
// cursor there gives null (currentEvent) or raises ICursorInvalidException
// (the currentEvent... texts).

#include <cstddef>
#include <vector>

#include "model/tEvent.hpp"

class tCompositeEvent : public virtual tEvent {
public:
  using EventList = std::vector<tEvent*>;

  // The only-instance flag; the application reads and writes it directly.
  bool onlyInstance = true;

  tCompositeEvent();
  explicit tCompositeEvent(IString name);
  tCompositeEvent(IString name, IString description);
  // Same flag, same event pointers in the same order, same name, type name
  // and description; the data stays "No data.".
  tCompositeEvent(const tCompositeEvent& other);
  ~tCompositeEvent() override;

  // Copies flag, events, name, type name and description; data and the
  // notifier part stay.
  tCompositeEvent& operator=(const tCompositeEvent& other);

  // Macros are equal when they are the same object or have the same name.
  bool operator==(const tCompositeEvent& other) const;
  bool operator!=(const tCompositeEvent& other) const;

  // A new list with the event pointers in their order.
  EventList events() const { return eventList; }
  void setEvents(const EventList& list) { eventList = list; }

  // Runs the events in list order, each through its own execute.
  void execute() override;
  // Appends the address of `event`; nothing is copied or checked.
  void registerEvent(tEvent& event) override;
  void deregisterEvent(tEvent& event) override;

  // The event under the cursor; null past the last event.
  virtual tEvent* currentEvent();
  virtual IString currentEventName();
  virtual IString currentEventType();
  virtual IString currentEventDescription();
  virtual IString currentEventData();
  virtual bool hasNoEvents();
  // Takes the event under the cursor out of the list (the event lives on);
  // the cursor then stands on the event that followed it. Past the last
  // event it does nothing.
  virtual void removeCurrentEvent();
  virtual unsigned long numberOfEvents();
  // Moves to the next event; stays past the last event once there.
  virtual void nextEvent();
  virtual void firstEvent();

private:
  tEvent& eventUnderCursor();

  std::size_t cursor = 0;
  EventList eventList;
  bool running = false;
};
