#pragma once
// tIndependExe: an event that starts the program named by the first word of
// its data in a background session of its own, hands it the rest of the data
// as its parameters, and returns without waiting for it.

#include "model/tExe.hpp"

class tIndependExe : public virtual tExe {
public:
  // Name "Indep Exe" and description "Life of Pooh." unless given.
  explicit tIndependExe(const IString data);
  tIndependExe(const IString data, const IString name);
  tIndependExe(const IString data, const IString name, const IString description);
  // Copies data, name, type name and description; the file texts stay empty.
  tIndependExe(const tIndependExe& other);
  ~tIndependExe() override;

  // Copies name, data and the file texts; type name and description stay.
  tIndependExe& operator=(const tIndependExe& other);

  // True for the very same object, else when the data texts are equal.
  bool operator==(const tIndependExe& other) const;
  bool operator!=(const tIndependExe& other) const;

  void execute() override;

private:
  void setUp(const IString& data, const IString& name, const IString& description);
};
