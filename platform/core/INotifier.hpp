#pragma once
// Notifications: notifiers announce changes, observers hear them.
//
// - INotificationId: a notification identifier. Each identifier is one
//   object; identifiers are compared by address, never by text, so two
//   identifiers with the same text are still different identifiers.
// - IEventData: what a notification carries (nothing, a number or a pointer).
// - INotificationEvent: one notification.
// - INotifier / IStandardNotifier: the announcing side. A notifier is made
//   disabled and announces nothing until enableNotification(); observers are
//   told synchronously in the order they were attached.
// - IObserver: the hearing side; dispatchNotificationEvent receives every
//   notification of the notifiers it observes.

#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/IString.hpp"

class INotifier;
class IObserver;

class INotificationId {
public:
  explicit constexpr INotificationId(const char* text) : text_(text ? text : "") {}
  INotificationId(const INotificationId&) = delete;
  INotificationId& operator=(const INotificationId&) = delete;

  const char* text() const { return text_; }

  // Identity, not text.
  bool operator==(const INotificationId& other) const { return this == &other; }

private:
  const char* text_;
};

class IEventData {
public:
  enum class Kind { empty, number, pointer };

  IEventData() = default;
  IEventData(int number) : kind_(Kind::number), number_(number) {}
  IEventData(long number) : kind_(Kind::number), number_(number) {}
  IEventData(unsigned int number) : kind_(Kind::number), number_(static_cast<long>(number)) {}
  IEventData(unsigned long number) : kind_(Kind::number), number_(static_cast<long>(number)) {}
  IEventData(void* pointer) : kind_(Kind::pointer), pointer_(pointer) {}

  Kind kind() const { return kind_; }
  bool isEmpty() const { return kind_ == Kind::empty; }
  bool isNumber() const { return kind_ == Kind::number; }
  bool isPointer() const { return kind_ == Kind::pointer; }

  // The number (0 when the data is not a number).
  long asLong() const { return kind_ == Kind::number ? number_ : 0; }
  unsigned long asUnsignedLong() const { return static_cast<unsigned long>(asLong()); }
  // The pointer (null when the data is not a pointer).
  void* asPointer() const { return kind_ == Kind::pointer ? pointer_ : nullptr; }
  template <class T>
  T* asPointerTo() const { return static_cast<T*>(asPointer()); }

  // A pointer kept together with its type. Objects with several or virtual
  // bases have a different address under each base, so a pointer must be
  // read back as exactly the type it was stored as: typedPointer<T>() gives
  // the pointer only when it was stored by typed<T>() (const and volatile
  // aside), null otherwise.
  template <class T>
  static IEventData typed(T* pointer) {
    IEventData data(const_cast<void*>(static_cast<const volatile void*>(pointer)));
    data.typeTag_ = &TypeTag<std::remove_cv_t<T>>::tag;
    return data;
  }
  template <class T>
  T* typedPointer() const {
    if (kind_ != Kind::pointer || typeTag_ != &TypeTag<std::remove_cv_t<T>>::tag) return nullptr;
    return static_cast<T*>(pointer_);
  }

  bool operator==(const IEventData& other) const;

private:
  template <class T>
  struct TypeTag {
    static inline const char tag = 0;
  };

  Kind kind_ = Kind::empty;
  long number_ = 0;
  void* pointer_ = nullptr;
  const char* typeTag_ = nullptr;
};

class INotificationEvent {
public:
  // `id` may be null: a notification without identifier.
  INotificationEvent(const INotificationId* id, INotifier& notifier, bool attributeChanged = true,
                     const IEventData& eventData = IEventData(),
                     const IEventData& observerData = IEventData())
      : id_(id), notifier_(&notifier), attributeChanged_(attributeChanged), eventData_(eventData),
        observerData_(observerData) {}
  INotificationEvent(const INotificationId& id, INotifier& notifier, bool attributeChanged = true,
                     const IEventData& eventData = IEventData(),
                     const IEventData& observerData = IEventData())
      : INotificationEvent(&id, notifier, attributeChanged, eventData, observerData) {}

  // The identifier, null when the notification has none.
  const INotificationId* notificationId() const { return id_; }
  bool hasNotificationId(const INotificationId& id) const { return id_ == &id; }
  INotifier& notifier() const { return *notifier_; }
  bool hasAttributeChanged() const { return attributeChanged_; }
  const IEventData& eventData() const { return eventData_; }
  // The data the observer gave when it attached.
  const IEventData& observerData() const { return observerData_; }
  INotificationEvent& setObserverData(const IEventData& data) {
    observerData_ = data;
    return *this;
  }

private:
  const INotificationId* id_;
  INotifier* notifier_;
  bool attributeChanged_;
  IEventData eventData_;
  IEventData observerData_;
};

class INotifier {
public:
  virtual ~INotifier();

  virtual INotifier& enableNotification(bool enable = true) = 0;
  virtual INotifier& disableNotification() = 0;
  virtual bool isEnabledForNotification() const = 0;
  // Tells every attached observer, in the order of attachment, when enabled.
  virtual INotifier& notifyObservers(const INotificationEvent& event) = 0;
  // Attaches an observer (once; attaching it again changes nothing).
  virtual INotifier& addObserver(IObserver& observer, const IEventData& observerData = IEventData()) = 0;
  virtual INotifier& removeObserver(IObserver& observer) = 0;
  virtual INotifier& removeAllObservers() = 0;
  virtual std::vector<IObserver*> observerList() const = 0;

protected:
  INotifier() = default;
  INotifier(const INotifier&) = default;
  INotifier& operator=(const INotifier&) = default;

  // Keep the observer's own list of what it observes in step; every
  // implementation calls these when it attaches or detaches an observer.
  static void noteAttached(IObserver& observer, INotifier& notifier);
  static void noteDetached(IObserver& observer, INotifier& notifier);
};

class IStandardNotifier : public INotifier {
public:
  // Announced (when enabled) while the notifier is destroyed.
  static const INotificationId deleteId;

  IStandardNotifier();
  // A notifier is never copied: whoever copies an object that is a notifier
  // gives the copy a fresh one.
  IStandardNotifier(const IStandardNotifier&) = delete;
  IStandardNotifier& operator=(const IStandardNotifier&) = delete;
  ~IStandardNotifier() override;

  IStandardNotifier& enableNotification(bool enable = true) override;
  IStandardNotifier& disableNotification() override;
  bool isEnabledForNotification() const override;
  IStandardNotifier& notifyObservers(const INotificationEvent& event) override;
  IStandardNotifier& addObserver(IObserver& observer, const IEventData& observerData = IEventData()) override;
  IStandardNotifier& removeObserver(IObserver& observer) override;
  IStandardNotifier& removeAllObservers() override;
  std::vector<IObserver*> observerList() const override;

  // Announces `id` with this notifier, the attribute-changed flag set and
  // the given data.
  IStandardNotifier& notifyObservers(const INotificationId& id, const IEventData& eventData = IEventData());

private:
  struct Entry {
    IObserver* observer;
    IEventData data;
    unsigned long serial;
  };
  bool isAttached(unsigned long serial) const;

  std::vector<Entry> observers_;
  unsigned long nextSerial_ = 0;
  bool enabled_ = false;
  // Shared with every notification in progress, false once this notifier is
  // gone, so a notification stops when an observer destroys the notifier.
  // Made by the first notification that has observers to tell: most
  // notifiers (a library holds a million events) never announce anything.
  std::shared_ptr<bool> alive_;
};

class IObserver {
public:
  IObserver() = default;
  // A copy observes nothing; an assignment keeps what the target observes.
  IObserver(const IObserver&) {}
  IObserver& operator=(const IObserver&) { return *this; }
  // Stops observing every notifier it still observes.
  virtual ~IObserver();

  virtual IObserver& handleNotificationsFor(INotifier& notifier, const IEventData& observerData = IEventData());
  // Does nothing when the observer is not attached to `notifier`.
  virtual IObserver& stopHandlingNotificationsFor(INotifier& notifier);
  virtual IObserver& dispatchNotificationEvent(const INotificationEvent& event) = 0;

  bool isObserving(const INotifier& notifier) const;

private:
  friend class INotifier;
  std::vector<INotifier*> notifiers_;
};
