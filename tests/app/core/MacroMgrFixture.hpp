#pragma once
// Fakes for the window's views and a fixture around tVBMacroMgrCore.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <typeinfo>
#include <string>
#include <utility>
#include <vector>

#include "app/tVBMcrMgCore.hpp"
#include "platform/core/IException.hpp"

// A container: its selection is whatever the test sets.
class FakeListView : public tVBListView {
public:
  unsigned long selected = 0;
  int refreshes = 0;
  unsigned long selectedCollectionPosition() const override { return selected; }
  void refresh(bool) override { ++refreshes; }
};

class FakeTextView : public tVBTextView {
public:
  std::vector<std::string> shown;
  void setText(const char* text) override { shown.emplace_back(text ? text : "(null)"); }
};

class RecordingReport : public tVBMacroFileReport {
public:
  struct Failure {
    std::string path, reason;
  };
  std::vector<Failure> failures;
  std::vector<Failure> notices;
  void macroFileFailed(const IString& path, const IString& reason) override {
    failures.push_back({path.str(), reason.str()});
  }
  void macroFileNotice(const IString& path, const IString& text) override {
    notices.push_back({path.str(), text.str()});
  }
};

class NotificationRecorder : public IObserver {
public:
  std::vector<const INotificationId*> ids;
  IObserver& dispatchNotificationEvent(const INotificationEvent& event) override {
    EXPECT_TRUE(event.hasAttributeChanged());
    EXPECT_TRUE(event.eventData().isEmpty());
    ids.push_back(event.notificationId());
    return *this;
  }
  long count(const INotificationId& id) const {
    long n = 0;
    for (const INotificationId* i : ids) n += (i == &id);
    return n;
  }
};

// A scratch directory, removed with everything in it at the end.
class ScratchDir {
public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "appXXXXXX").string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "no scratch directory";
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }
  // The names in the directory, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// What an event or a macro should hold.
struct EventTexts {
  std::string name, data, type, description;
};
struct MacroTexts {
  std::string name, description;
  bool onlyInstance = true;
  std::vector<EventTexts> events;
};

inline std::vector<EventTexts> textsOf(tCompositeEvent& macro) {
  std::vector<EventTexts> out;
  for (tEvent* e : macro.events())
    out.push_back({e->getName().str(), e->getData().str(), e->getType().str(), e->getDescription().str()});
  return out;
}

inline bool operator==(const EventTexts& a, const EventTexts& b) {
  return a.name == b.name && a.data == b.data && a.type == b.type && a.description == b.description;
}

inline std::ostream& operator<<(std::ostream& out, const EventTexts& e) {
  return out << "{" << e.name << "|" << e.data << "|" << e.type << "|" << e.description << "}";
}

// One window's state with fake views, a report and a notification recorder.
class Session {
public:
  Session() {
    mgr.setViews(&macros, &events, &field);
    mgr.setMacroFileReport(&report);
    mgr.enableNotification();
    recorder.handleNotificationsFor(mgr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A macro made as a dialog or a load would make it, owned by the window.
  tCompositeEvent* newMacro(const MacroTexts& texts) {
    tCompositeEvent* m = mgr.adopt(new tCompositeEvent(texts.name, texts.description));
    m->onlyInstance = texts.onlyInstance;
    for (const EventTexts& e : texts.events) m->registerEvent(*newEvent(e));
    return m;
  }
  tEvent* newEvent(const EventTexts& e) { return mgr.adopt(new tEvent(e.data, e.name, e.type, e.description)); }
  tEvent* newEvent(const std::string& name) { return newEvent({name, "d " + name, "tEvent", "about " + name}); }

  // A macro named `name` with events "<name>.1" ... "<name>.<n>".
  static MacroTexts sample(const std::string& name, int n, bool onlyInstance = true) {
    MacroTexts s{name, "about " + name, onlyInstance, {}};
    for (int i = 1; i <= n; ++i) {
      const std::string e = name + "." + std::to_string(i);
      s.events.push_back({e, "prog " + e, "tEvent", "does " + e});
    }
    return s;
  }

  tCompositeEvent* appendMacro(const MacroTexts& s) {
    tCompositeEvent* m = newMacro(s);
    mgr.macroList().addAsLast(m);
    return m;
  }

  tCompositeEvent* macroAt(unsigned long p) { return mgr.macroList().elementAtPosition(p); }
  tEvent* eventAt(unsigned long p) { return mgr.eventList().elementAtPosition(p); }

  std::vector<tEvent*> eventListElements() {
    std::vector<tEvent*> out;
    for (unsigned long p = 1; p <= mgr.eventList().numberOfElements(); ++p) out.push_back(eventAt(p));
    return out;
  }

  // Runs an action as a connection does: a platform exception is dropped.
  // True when the action ended without one.
  static bool asConnection(const std::function<void()>& action) {
    try {
      action();
      return true;
    } catch (const IException&) {
      return false;
    }
  }

  tVBMacroMgrCore mgr;
  FakeListView macros, events;
  FakeTextView field;
  RecordingReport report;
  NotificationRecorder recorder;
};

class MacroMgrTest : public testing::Test, public Session {};

// Saves `library` as the macro file at `path` through a window of its own;
// false when the save was reported as failed.
inline bool saveLibrary(const std::string& path, const std::vector<MacroTexts>& library) {
  Session s;
  for (const MacroTexts& m : library) s.appendMacro(m);
  s.macros.selected = library.empty() ? 0 : 1;
  s.mgr.setDbFile(path.c_str());
  Session::asConnection([&] { s.mgr.save_ODB(); });  // an empty list leaves nothing to select
  return s.report.failures.empty();
}

// `count` macros "M0", "M1", ... of `events` events each (Session::sample).
inline std::vector<MacroTexts> sampleLibrary(int count, int events) {
  std::vector<MacroTexts> library;
  for (int i = 0; i < count; ++i) library.push_back(Session::sample("M" + std::to_string(i), events));
  return library;
}

// A window state whose loads build their macros and events on `threads`
// threads, however small the load.
class ThreadedLoadCore : public tVBMacroMgrCore {
public:
  explicit ThreadedLoadCore(std::size_t threads) : threads_(threads) {}

protected:
  std::size_t loadThreads(std::size_t) const override { return threads_; }

private:
  std::size_t threads_;
};

// What the macro list holds, macro by macro; `kindsRight` turns false when
// a macro is not exactly a tCompositeEvent or an event not exactly a tEvent.
inline std::vector<MacroTexts> libraryOf(tVBMacroMgrCore& mgr, bool& kindsRight) {
  std::vector<MacroTexts> out;
  for (unsigned long p = 1; p <= mgr.macroList().numberOfElements(); ++p) {
    tCompositeEvent& m = *mgr.macroList().elementAtPosition(p);
    if (typeid(m) != typeid(tCompositeEvent)) kindsRight = false;
    for (const tEvent* e : m.events())
      if (typeid(*e) != typeid(tEvent)) kindsRight = false;
    out.push_back({m.getName().str(), m.getDescription().str(), m.onlyInstance, textsOf(m)});
  }
  return out;
}

inline bool operator==(const MacroTexts& a, const MacroTexts& b) {
  return a.name == b.name && a.description == b.description && a.onlyInstance == b.onlyInstance &&
         a.events == b.events;
}

inline std::ostream& operator<<(std::ostream& out, const MacroTexts& m) {
  out << "{" << m.name << "|" << m.description << "|" << m.onlyInstance;
  for (const EventTexts& e : m.events) out << " " << e;
  return out << "}";
}
