#pragma once
// The connection kit: small objects that each observe one part (a link: two)
// and run one action when that part announces one identifier.
//
//   IVBEventConnection      identifier -> action
//   IVBResultConnection<R>  identifier -> action returning R; keeps it as
//                           actionResult() and announces its result id
//   IVBCommandConnection    IWindow::commandId whose command (low 16 bits of
//                           the command event's first parameter) is
//                           commandBase + commandOffset -> action
//   IVBAttributeLink        copies a source attribute into a target one
//
// Wiring, as a window's makeConnections does it:
//
//   auto* c = new IVBEventConnection(IButton::buttonClickId, [this] { save_ODB(); });
//   c->connect(saveButton, this);           // stores both, enables c's notifier
//   c->handleNotificationsFor(*saveButton); // attach: from now on it reacts
//
// An event connection's dispatch, for every notification it hears:
//   1. return unless every pointer part named by requireTarget() holds a target;
//   2. return unless the identifier is the connection's (by identity);
//   3. (command connections) return unless the command matches;
//   4. run the action (a result connection then calls setActionResult with
//      its value) inside the shared handler: an IException of any kind is
//      caught and ignored, so the notifier's later observers still run and
//      whatever the action did before it threw stays done; every other
//      exception passes on to whoever announced the notification.
//
// A link copies on a notification without identifier, and on its source
// identifier from its source part; its target identifier from its target
// part runs copyToSource, which does nothing unless given an action. While
// a copy runs the link is busy and copies nothing; the busy flag is cleared
// however the copy ends.
//
// Notifications are synchronous: a result connection's announcement runs
// the link that forwards the result before the dispatch returns.

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/ICommandEvent.hpp"
#include "platform/core/IException.hpp"
#include "platform/core/INotifier.hpp"
#include "platform/core/IVBVariablePartPointer.hpp"

// What every connection shares: source, target, the pointer-part test and
// the exception handler.
class IVBConnection : public IObserver, public IStandardNotifier {
public:
  IVBConnection(const IVBConnection&) = delete;
  IVBConnection& operator=(const IVBConnection&) = delete;
  ~IVBConnection() override = default;

  INotifier* source() const { return source_; }
  INotifier* target() const { return target_; }

  // The connection reacts (and a link copies) only while `pointer` holds a
  // target. May be given more than once; every pointer must hold one.
  IVBConnection& requireTarget(const IVBVariableClassBase& pointer) {
    required_.push_back(&pointer);
    return *this;
  }
  bool requiredTargetsHeld() const {
    for (const IVBVariableClassBase* p : required_)
      if (!p->hasTarget()) return false;
    return true;
  }

  // Runs `action`; an IException is swallowed (false), anything else passes.
  template <class F>
  static bool runGuarded(F&& action) {
    try {
      std::forward<F>(action)();
      return true;
    } catch (const IException&) {
      return false;
    }
  }

protected:
  IVBConnection() = default;
  void store(INotifier* source, INotifier* target) {
    source_ = source;
    target_ = target;
  }

private:
  INotifier* source_ = nullptr;
  INotifier* target_ = nullptr;
  std::vector<const IVBVariableClassBase*> required_;
};

class IVBEventConnection : public IVBConnection {
public:
  using Action = std::function<void(const INotificationEvent&)>;
  using PlainAction = std::function<void()>;

  IVBEventConnection(const INotificationId& id, Action action) : id_(&id), action_(std::move(action)) {}
  IVBEventConnection(const INotificationId& id, PlainAction action)
      : IVBEventConnection(id, Action([a = std::move(action)](const INotificationEvent&) {
                             if (a) a();
                           })) {}

  // Stores both parts and enables the connection's own notifier part. It
  // attaches to nothing.
  IVBEventConnection& connect(INotifier* source, INotifier* target) {
    store(source, target);
    enableNotification(true);
    return *this;
  }

  const INotificationId& notificationId() const { return *id_; }

  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
    if (!requiredTargetsHeld()) return *this;
    if (event.notificationId() != id_) return *this;
    if (!accepts(event)) return *this;
    run(event);
    return *this;
  }

protected:
  // A further test after the identifier test (command connections).
  virtual bool accepts(const INotificationEvent&) const { return true; }
  // Runs the action inside the shared handler.
  virtual void run(const INotificationEvent& event) {
    runGuarded([&] {
      if (action_) action_(event);
    });
  }

private:
  const INotificationId* id_;
  Action action_;
};

template <class R>
class IVBResultConnection : public IVBEventConnection {
public:
  using ResultAction = std::function<R(const INotificationEvent&)>;
  using PlainResultAction = std::function<R()>;

  // `resultId` is the class constant "<class>::actionResult" of the
  // connection class that the caller defines.
  IVBResultConnection(const INotificationId& id, const INotificationId& resultId, ResultAction action)
      : IVBEventConnection(id, Action()), resultId_(&resultId), resultAction_(std::move(action)) {}
  IVBResultConnection(const INotificationId& id, const INotificationId& resultId, PlainResultAction action)
      : IVBResultConnection(id, resultId, ResultAction([a = std::move(action)](const INotificationEvent&) {
                              return a ? a() : R();
                            })) {}

  // The value the action last returned; R() until it has succeeded once.
  R actionResult() const { return result_; }
  // Stores the value and announces the result identifier (attribute-changed
  // flag set, no data) every time, also when the value is unchanged.
  IVBResultConnection& setActionResult(R value) {
    result_ = std::move(value);
    notifyObservers(*resultId_);
    return *this;
  }
  const INotificationId& resultId() const { return *resultId_; }

protected:
  void run(const INotificationEvent& event) override {
    runGuarded([&] {
      if (resultAction_) setActionResult(resultAction_(event));
    });
  }

private:
  const INotificationId* resultId_;
  ResultAction resultAction_;
  R result_{};
};

class IVBCommandConnection : public IVBEventConnection {
public:
  // Reacts to `commandId` (IWindow::commandId) when the notification's data
  // is an ICommandEvent (stored typed) whose command is base + offset.
  IVBCommandConnection(const INotificationId& commandId, unsigned long commandBase, unsigned long commandOffset,
                       Action action)
      : IVBEventConnection(commandId, std::move(action)), base_(commandBase), offset_(commandOffset) {}
  IVBCommandConnection(const INotificationId& commandId, unsigned long commandBase, unsigned long commandOffset,
                       PlainAction action)
      : IVBEventConnection(commandId, std::move(action)), base_(commandBase), offset_(commandOffset) {}

  unsigned long commandBase() const { return base_; }
  unsigned long command() const { return base_ + offset_; }

protected:
  bool accepts(const INotificationEvent& event) const override {
    const ICommandEvent* command = event.eventData().typedPointer<ICommandEvent>();
    return command && (command->parameter1() & 0xFFFFul) == base_ + offset_;
  }

private:
  unsigned long base_;
  unsigned long offset_;
};

class IVBAttributeLink : public IVBConnection {
public:
  using Copy = std::function<void()>;

  // `sourceId` and `targetId` may be null (an attribute without identifier:
  // the link then copies only on a notification without identifier and when
  // copyToTarget is called). `copy` reads the source attribute and passes it
  // to the target's setter; `copyBack` is copyToSource (nothing when empty).
  IVBAttributeLink(const INotificationId* sourceId, const INotificationId* targetId, Copy copy, Copy copyBack = Copy())
      : sourceId_(sourceId), targetId_(targetId), copy_(std::move(copy)), copyBack_(std::move(copyBack)) {}

  // Stores both parts and clears the busy flag. It attaches to nothing: the
  // caller attaches the link to its source and then to its target.
  IVBAttributeLink& connect(INotifier* source, INotifier* target) {
    store(source, target);
    busy_ = false;
    return *this;
  }

  bool isBusy() const { return busy_; }

  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
    if (!requiredTargetsHeld()) return *this;
    const INotificationId* id = event.notificationId();
    if (!id) {
      copyToTarget();
      return *this;
    }
    if (sourceId_ && id == sourceId_ && &event.notifier() == source()) {
      copyToTarget();
      return *this;
    }
    if (targetId_ && id == targetId_ && &event.notifier() == target()) copyToSource();
    return *this;
  }

  // Copies the source attribute into the target, unless busy or a required
  // pointer part holds no target. An IException is swallowed.
  virtual void copyToTarget() { runCopy(copy_); }
  virtual void copyToSource() { runCopy(copyBack_); }

private:
  void runCopy(const Copy& copy) {
    if (!copy || !requiredTargetsHeld() || busy_) return;
    struct Busy {
      bool& flag;
      explicit Busy(bool& f) : flag(f) { flag = true; }
      ~Busy() { flag = false; }
    } busy(busy_);
    runGuarded(copy);
  }

  const INotificationId* sourceId_;
  const INotificationId* targetId_;
  Copy copy_;
  Copy copyBack_;
  bool busy_ = false;
};
