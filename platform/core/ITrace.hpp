#pragma once
// ITrace: the diagnostic trace. A scope object writes an entry line when it
// is made and an exit line when it ends; ITrace::write writes one line.
//
// The trace is silent until it is switched on: by ITrace::enable(), or by
// the environment variable DAV_TRACE set to a value other than "" or "0"
// when the program starts. Lines go to standard error unless a sink is set;
// ITraceCapture collects them for tests.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/IString.hpp"

class ITrace {
public:
  using Sink = std::function<void(const std::string& line)>;

  // Opens a scope named `name`: writes "+name" now and "-name" at its end.
  explicit ITrace(const char* name);
  explicit ITrace(const IString& name);
  ~ITrace();
  ITrace(const ITrace&) = delete;
  ITrace& operator=(const ITrace&) = delete;

  static void write(const IString& text);
  static void write(const char* text);

  static void enable(bool on = true);
  static void disable() { enable(false); }
  static bool isEnabled();

  // Where the lines go; an empty sink restores standard error. Returns the
  // sink that was set before.
  static Sink setSink(Sink sink);

private:
  std::string name_;
};

// Switches the trace on and collects its lines while it lives; restores the
// earlier sink and switch when it ends.
class ITraceCapture {
public:
  ITraceCapture();
  ~ITraceCapture();
  ITraceCapture(const ITraceCapture&) = delete;
  ITraceCapture& operator=(const ITraceCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

private:
  std::vector<std::string> lines_;
  ITrace::Sink previousSink_;
  bool previousEnabled_;
};
