#pragma once
// IVBVariablePartPointer<T*>: a part that holds a pointer to another part
// (its target, typically a dialog) and stands in for it towards observers.
//
// - setTarget(t): when t differs from the target held, stops observing the
//   old one, holds t, enables t's notification and observes it. In every
//   case it then announces a notification without identifier (null) and
//   then IVBVariableClassBase::targetId, with itself as notifier.
// - Every notification of the target is passed on to the pointer's own
//   observers unchanged (same identifier, same notifier: the target, same
//   data), while the pointer is enabled for notification.
// - When the target announces its deletion ("IWindow::delete" or
//   "IStandardNotifier::delete") the pointer lets go of it first (target()
//   is null from then on) and then passes the notification on. It never
//   deletes a target.
//
// The pointer keeps the target's notifier part as it took it from the whole
// object, so letting go never converts a pointer to a half-destroyed object.
// The null notification of setTarget is the only one in the system without
// an identifier.

#include "platform/core/IDeletion.hpp"
#include "platform/core/INotifier.hpp"

class IVBVariableClassBase : public IStandardNotifier, public IObserver {
public:
  inline static const INotificationId targetId{"IVBVariableClassBase::target"};

  IVBVariableClassBase() = default;
  IVBVariableClassBase(const IVBVariableClassBase&) = delete;
  IVBVariableClassBase& operator=(const IVBVariableClassBase&) = delete;
  ~IVBVariableClassBase() override { release(); }

  bool hasTarget() const { return held_ != nullptr; }
  // The target's notifier part; null when nothing is held.
  INotifier* targetNotifier() const { return held_; }

  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
    if (held_ && &event.notifier() == held_ && IDeletion::isDeletion(event.notificationId())) release();
    notifyObservers(event);
    return *this;
  }

protected:
  // Holds `notifier` (the target's notifier part, null for none) and makes
  // the announcements of setTarget.
  void hold(INotifier* notifier) {
    if (notifier != held_) {
      release();
      if (notifier) {
        notifier->enableNotification(true);
        handleNotificationsFor(*notifier);
        held_ = notifier;
        targetHeld();
      }
    }
    notifyObservers(INotificationEvent(nullptr, *this));
    notifyObservers(targetId);
  }

  // Called after a new target is held and after the target was let go.
  virtual void targetHeld() {}
  virtual void targetReleased() {}

private:
  void release() {
    if (!held_) return;
    INotifier* old = held_;
    held_ = nullptr;
    stopHandlingNotificationsFor(*old);
    targetReleased();
  }

  INotifier* held_ = nullptr;
};

template <class T>
class IVBVariablePartPointer;

template <class T>
class IVBVariablePartPointer<T*> : public IVBVariableClassBase {
public:
  IVBVariablePartPointer() = default;
  explicit IVBVariablePartPointer(T* target) { setTarget(target); }

  // The part held, or null.
  T* target() const { return target_; }
  T* operator->() const { return target_; }

  IVBVariablePartPointer& setTarget(T* target) {
    pending_ = target;
    hold(target ? static_cast<INotifier*>(target) : nullptr);
    return *this;
  }

protected:
  void targetHeld() override { target_ = pending_; }
  void targetReleased() override { target_ = nullptr; }

private:
  T* target_ = nullptr;
  T* pending_ = nullptr;
};
