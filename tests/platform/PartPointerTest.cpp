#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/IDeletion.hpp"
#include "platform/core/IVBVariablePartPointer.hpp"

namespace {

const INotificationId okId("Dialog::ok");

// A dialog-like part: a notifier among other bases, as windows are.
class Base {
public:
  virtual ~Base() = default;
  int filler = 0;
};
class Dialog : public Base, public virtual IStandardNotifier {
public:
  // Announces "IWindow::delete" while whole, as a window does.
  ~Dialog() override { notifyObservers(INotificationEvent(IDeletion::windowDeleteId, *this, false)); }
};

// Logs "<id text>@<notifier>" for each notification; "<none>" for no id.
class Log : public IObserver {
public:
  explicit Log(const std::vector<const INotifier*>& names) : names_(names) {}
  std::vector<std::string> lines;
  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
    const INotificationId* id = event.notificationId();
    std::string who = "?";
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == &event.notifier()) who = std::to_string(i);
    lines.push_back(std::string(id ? id->text() : "<none>") + "@" + who);
    return *this;
  }

private:
  std::vector<const INotifier*> names_;
};

struct PartPointer : testing::Test {
  PartPointer() {
    pointer.enableNotification();
    log.handleNotificationsFor(pointer);
  }
  IVBVariablePartPointer<Dialog*> pointer;
  Dialog first, second;
  // 0: the pointer, 1: first, 2: second.
  Log log{{&pointer, &first, &second}};
};

TEST_F(PartPointer, SetTargetAnnouncesNullThenTargetEveryTime) {
  pointer.setTarget(&first);
  pointer.setTarget(&first);
  pointer.setTarget(nullptr);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"<none>@0", "IVBVariableClassBase::target@0", "<none>@0",
                                                 "IVBVariableClassBase::target@0", "<none>@0",
                                                 "IVBVariableClassBase::target@0"}));
  EXPECT_EQ(pointer.target(), nullptr);
}

TEST_F(PartPointer, ForwardsTheCurrentTargetOnlyUnchanged) {
  EXPECT_FALSE(first.isEnabledForNotification());
  pointer.setTarget(&first);
  EXPECT_TRUE(first.isEnabledForNotification());  // the pointer enables it
  pointer.setTarget(&second);
  log.lines.clear();
  first.notifyObservers(okId, IEventData(5));  // let go of: not heard
  second.notifyObservers(okId, IEventData(7));
  ASSERT_EQ(log.lines, (std::vector<std::string>{"Dialog::ok@2"}));
  EXPECT_TRUE(first.observerList().empty());
  EXPECT_EQ(pointer.target(), &second);
}

TEST_F(PartPointer, LetsGoWhenTheTargetIsDeleted) {
  // Observers of the forwarded deletion already see the target gone.
  struct Check : IObserver {
    IVBVariablePartPointer<Dialog*>* p = nullptr;
    std::vector<Dialog*> seen;
    IObserver& dispatchNotificationEvent(const INotificationEvent&) override {
      seen.push_back(p->target());
      return *this;
    }
  } check;
  check.p = &pointer;
  check.handleNotificationsFor(pointer);
  {
    Dialog dying;
    pointer.setTarget(&dying);
    log.lines.clear();
  }
  EXPECT_EQ(pointer.target(), nullptr);
  EXPECT_FALSE(pointer.hasTarget());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"IWindow::delete@?"}));
  EXPECT_EQ(check.seen.back(), nullptr);
  // Nothing is held any more: a new target is taken normally.
  pointer.setTarget(&first);
  EXPECT_EQ(pointer.target(), &first);
}

TEST_F(PartPointer, AlsoLetsGoOnTheNotifierDeletion) {
  auto* plain = new IStandardNotifier;
  IVBVariablePartPointer<IStandardNotifier*> p;
  p.setTarget(plain);
  delete plain;  // announces only "IStandardNotifier::delete"
  EXPECT_EQ(p.target(), nullptr);
}

}  // namespace
