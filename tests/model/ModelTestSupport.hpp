#pragma once
// Helpers shared by the model tests.

#include <string>
#include <vector>

#include "model/tEvent.hpp"
#include "platform/core/INotifier.hpp"

struct Texts {
  std::string name, data, type, description;
  bool operator==(const Texts&) const = default;
};

inline Texts textsOf(const tEvent& e) {
  return {e.getName().str(), e.getData().str(), e.getType().str(), e.getDescription().str()};
}

inline std::ostream& operator<<(std::ostream& out, const Texts& t) {
  return out << "{" << t.name << " | " << t.data << " | " << t.type << " | " << t.description << "}";
}

// An event that notes in a shared log when it runs.
class RecordingEvent : public tEvent {
public:
  RecordingEvent(const char* name, std::vector<std::string>& log)
      : tEvent("data of " + std::string(name), name, "tEvent", "recording"), log_(log) {}
  void execute() override { log_.push_back(getName().str()); }

private:
  std::vector<std::string>& log_;
};

// Counts what a notifier announces.
class CountingObserver : public IObserver {
public:
  int count = 0;
  IObserver& dispatchNotificationEvent(const INotificationEvent&) override {
    ++count;
    return *this;
  }
};
