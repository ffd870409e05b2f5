#pragma once
// IApplication: the running program. main hands it argc and argv first
// thing, before any toolkit sees (and may strip) them; it keeps copies.

#include <string>
#include <vector>

#include "platform/core/IString.hpp"

class IApplication {
public:
  static IApplication& current();

  // Keeps copies of the arguments; a null argv or argument counts as empty.
  IApplication& setArgs(int argc, const char* const* argv);

  // The number of arguments, the program name included.
  int argc() const { return static_cast<int>(args_.size()); }
  // Argument n (0 is the program name); raises IInvalidRequest when n is
  // not below argc().
  IString argv(int n) const;

private:
  IApplication() = default;
  std::vector<std::string> args_;
};
