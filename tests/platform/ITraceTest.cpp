/*
 * Tests of ITrace output. An ITrace object writes "+name" when built and "-name" when destroyed,
 * so nested scopes appear as brackets around the lines written inside them. Lines reach the
 * installed sink only while tracing is enabled. ITraceCapture enables tracing and collects the
 * lines for its lifetime, and then restores the state it found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ITrace.hpp"

namespace {

using Lines = std::vector<std::string>;

TEST(ITrace, ScopesAndLinesInOrder) {
  ITraceCapture capture;
  {
    ITrace outer("tRexx::execute()");
    // The text is built before writing: IString(12) is appended to give "SessionID: 12".
    ITrace::write(IString("SessionID: ") + IString(12));
    {
      ITrace inner(IString("tRexx::~tRexx()"));
    }
    ITrace::write("Error in DosReadQueue:  5");
  }
  EXPECT_EQ(capture.lines(), (Lines{"+tRexx::execute()", "SessionID: 12", "+tRexx::~tRexx()",
                                    "-tRexx::~tRexx()", "Error in DosReadQueue:  5", "-tRexx::execute()"}));
}

TEST(ITrace, SilentUnlessSwitchedOn) {
  Lines seen;
  const bool wasOn = ITrace::isEnabled();
  // setSink returns the sink it replaces, so the test can put it back at the end.
  ITrace::Sink previous = ITrace::setSink([&](const std::string& l) { seen.push_back(l); });

  ITrace::disable();
  {
    ITrace scope("quiet");
    // Both the scope's +/- lines and the explicit write are dropped while tracing is disabled.
    ITrace::write("nothing");
  }
  EXPECT_TRUE(seen.empty());

  ITrace::enable();
  ITrace::write("heard");
  EXPECT_EQ(seen, (Lines{"heard"}));

  ITrace::setSink(std::move(previous));
  // The enabled flag is shared by all tests, so it is reset to the value found at the start.
  ITrace::enable(wasOn);
}

TEST(ITrace, CaptureRestoresTheEarlierState) {
  const bool wasOn = ITrace::isEnabled();
  ITrace::disable();
  {
    ITraceCapture capture;
    EXPECT_TRUE(ITrace::isEnabled());
    ITrace::write("x");
    EXPECT_EQ(capture.lines().size(), 1u);
  }
  // The capture turned tracing on, and on destruction it went back to the disabled state set
  // before it.
  EXPECT_FALSE(ITrace::isEnabled());
  ITrace::enable(wasOn);
}

}  // namespace
