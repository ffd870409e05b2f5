/*
 * Keeps notifier and observer bookkeeping in two directions: each IStandardNotifier holds ordered
 * entries of observer, observer data and serial, and each IObserver holds the notifiers it is
 * attached to, kept in step through noteAttached and noteDetached. Each side's destructor detaches
 * from the other. A notification walks a copy of the entries and gives each observer its own event
 * copy carrying the data it attached with.
 */
#include "platform/core/INotifier.hpp"

#include <algorithm>

// Data of different kinds are never equal and two empty data always are; the type tag is not
// compared, so one address stored under two types compares equal.
bool IEventData::operator==(const IEventData& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::number:
      return number_ == other.number_;
    case Kind::pointer:
      return pointer_ == other.pointer_;
    case Kind::empty:
      break;
  }
  return true;
}

INotifier::~INotifier() = default;

void INotifier::noteAttached(IObserver& observer, INotifier& notifier) {
  auto& list = observer.notifiers_;
  if (std::find(list.begin(), list.end(), &notifier) == list.end()) list.push_back(&notifier);
}

void INotifier::noteDetached(IObserver& observer, INotifier& notifier) {
  auto& list = observer.notifiers_;
  list.erase(std::remove(list.begin(), list.end(), &notifier), list.end());
}

const INotificationId IStandardNotifier::deleteId("IStandardNotifier::delete");

IStandardNotifier::IStandardNotifier() = default;

IStandardNotifier::~IStandardNotifier() {
  try {
    // The deletion notice goes out with the attribute-changed flag false and, since
    // notifyObservers checks enabled_, not at all from a disabled notifier.
    notifyObservers(INotificationEvent(deleteId, *this, false));
  } catch (...) {
    // an observer's failure must not escape a destructor
  }
  // A notification still walking its snapshot, such as one whose observer deleted this notifier,
  // sees false and stops before it reads this object again.
  if (alive_) *alive_ = false;
  for (Entry& e : observers_) noteDetached(*e.observer, *this);
}

IStandardNotifier& IStandardNotifier::enableNotification(bool enable) {
  enabled_ = enable;
  return *this;
}

IStandardNotifier& IStandardNotifier::disableNotification() { return enableNotification(false); }

bool IStandardNotifier::isEnabledForNotification() const { return enabled_; }

bool IStandardNotifier::isAttached(unsigned long serial) const {
  return std::any_of(observers_.begin(), observers_.end(),
                     [serial](const Entry& e) { return e.serial == serial; });
}

IStandardNotifier& IStandardNotifier::notifyObservers(const INotificationEvent& event) {
  if (!enabled_ || observers_.empty()) return *this;
  // Observers may attach, detach, or destroy this notifier while they are
  // told: walk a snapshot, skip those detached meanwhile (observers attached
  // meanwhile hear the next notification), and stop once this is gone.
  if (!alive_) alive_ = std::make_shared<bool>(true);
  const std::shared_ptr<bool> alive = alive_;
  const std::vector<Entry> snapshot = observers_;
  for (const Entry& e : snapshot) {
    if (!*alive) break;
    // Serials are never reused, so an observer removed and added again during this walk has a new
    // serial and is skipped here rather than told twice.
    if (!isAttached(e.serial)) continue;
    INotificationEvent copy(event);
    copy.setObserverData(e.data);
    e.observer->dispatchNotificationEvent(copy);
  }
  return *this;
}

IStandardNotifier& IStandardNotifier::notifyObservers(const INotificationId& id, const IEventData& eventData) {
  return notifyObservers(INotificationEvent(id, *this, true, eventData));
}

IStandardNotifier& IStandardNotifier::addObserver(IObserver& observer, const IEventData& observerData) {
  const bool present = std::any_of(observers_.begin(), observers_.end(),
                                   [&](const Entry& e) { return e.observer == &observer; });
  if (present) return *this;
  // nextSerial_ grows with each attachment: the first three observers get 0, 1 and 2.
  observers_.push_back(Entry{&observer, observerData, nextSerial_++});
  noteAttached(observer, *this);
  return *this;
}

IStandardNotifier& IStandardNotifier::removeObserver(IObserver& observer) {
  auto it = std::find_if(observers_.begin(), observers_.end(),
                         [&](const Entry& e) { return e.observer == &observer; });
  if (it == observers_.end()) return *this;
  observers_.erase(it);
  noteDetached(observer, *this);
  return *this;
}

IStandardNotifier& IStandardNotifier::removeAllObservers() {
  std::vector<Entry> gone;
  // Swapping empties observers_ before any observer's list is touched, so the loop works only on
  // the local copy.
  gone.swap(observers_);
  for (Entry& e : gone) noteDetached(*e.observer, *this);
  return *this;
}

std::vector<IObserver*> IStandardNotifier::observerList() const {
  std::vector<IObserver*> list;
  list.reserve(observers_.size());
  for (const Entry& e : observers_) list.push_back(e.observer);
  return list;
}

IObserver::~IObserver() {
  // removeObserver updates notifiers_, so work on a copy.
  const std::vector<INotifier*> observed = notifiers_;
  for (INotifier* n : observed) n->removeObserver(*this);
}

IObserver& IObserver::handleNotificationsFor(INotifier& notifier, const IEventData& observerData) {
  notifier.addObserver(*this, observerData);
  return *this;
}

IObserver& IObserver::stopHandlingNotificationsFor(INotifier& notifier) {
  if (isObserving(notifier)) notifier.removeObserver(*this);
  return *this;
}

bool IObserver::isObserving(const INotifier& notifier) const {
  return std::find(notifiers_.begin(), notifiers_.end(), &notifier) != notifiers_.end();
}
