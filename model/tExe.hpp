#pragma once
// tExe: the abstract base of the events that start a program. The concrete
// kind builds the virtual bases, overrides execute and sets its own type
// name after tExe's "tExe".

#include <cstdint>

#include "model/tEvent.hpp"
#include "model/tFile.hpp"
#include "platform/core/DosSession.hpp"

class tExe : public virtual tFile, public virtual tEvent {
public:
  tExe();
  // Copies name, data and the three file texts; type name and description
  // keep their defaults.
  tExe(const tExe& other);
  ~tExe() override;

  // Copies name, data and the three file texts; type name and description
  // stay as they are.
  tExe& operator=(const tExe& other);

  // True for the very same object, else when the data texts are equal.
  bool operator==(const tExe& other) const;
  bool operator!=(const tExe& other) const;

  void execute() override = 0;

protected:
  // The queue a started session reports its end to.
  static const char* const terminationQueue;

  // Creates the termination queue and starts the program named by the first
  // word of the data in a background session (`related`: independent or
  // child) with the rest of the data as its parameters, tracing the outcome.
  // Answers NO_ERROR and the session's identifier, or the failing code. The
  // queue is left open for the caller to close whenever `queueOpen` is true.
  APIRET startSession(std::uint16_t related, HQUEUE& queue, bool& queueOpen,
                      std::uint32_t& session);

private:
  void copyFrom(const tExe& other);
};
