#pragma once
// tExe: the abstract base of the events that start a program. The concrete
// kind builds the virtual bases, overrides execute and sets its own type
// name after tExe's "tExe".

#include "model/tEvent.hpp"
#include "model/tFile.hpp"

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

private:
  void copyFrom(const tExe& other);
};
