/*
 * Implements the trace with one process-wide TraceState, made on first use, that holds the switch
 * and the sink. Every line, from a scope object or from write, goes through emit, which drops it
 * while the switch is off. ITraceCapture swaps in a sink that appends to its own vector, and puts
 * the earlier sink and switch back when it ends.
 */
#include "platform/core/ITrace.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct TraceState {
  bool enabled;
  ITrace::Sink sink;
  TraceState() {
    const char* setting = std::getenv("DAV_TRACE");
    // Only an unset, empty or "0" value leaves the trace off; any other value, "no" included,
    // switches it on.
    enabled = setting && *setting && std::strcmp(setting, "0") != 0;
  }
};

TraceState& state() {
  static TraceState s;
  return s;
}

void emit(const std::string& line) {
  TraceState& s = state();
  if (!s.enabled) return;
  if (s.sink) {
    s.sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

ITrace::ITrace(const char* name) : name_(name ? name : "") { emit("+" + name_); }

ITrace::ITrace(const IString& name) : ITrace(name.c_str()) {}

ITrace::~ITrace() {
  try {
    emit("-" + name_);
  } catch (...) {
    // a trace line is never worth ending the program for
  }
}

void ITrace::write(const IString& text) { emit(text.str()); }

void ITrace::write(const char* text) { emit(text ? text : ""); }

void ITrace::enable(bool on) { state().enabled = on; }

bool ITrace::isEnabled() { return state().enabled; }

ITrace::Sink ITrace::setSink(Sink sink) {
  // The old sink is moved out before the new one is stored, so the caller receives it intact.
  Sink previous = std::move(state().sink);
  state().sink = std::move(sink);
  return previous;
}

ITraceCapture::ITraceCapture()
    : previousSink_(ITrace::setSink([this](const std::string& line) { lines_.push_back(line); })),
      previousEnabled_(ITrace::isEnabled()) {
  // Switched on only after the earlier switch was recorded, so the destructor can restore it.
  ITrace::enable();
}

ITraceCapture::~ITraceCapture() {
  ITrace::setSink(std::move(previousSink_));
  ITrace::enable(previousEnabled_);
}
