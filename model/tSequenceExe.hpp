#pragma once
// tSequenceExe: an event that starts the program named by the first word of
// its data in a background child session, hands it the rest of the data as
// its parameters, and returns only when that session has ended.

#include "model/tExe.hpp"

class tSequenceExe : public virtual tExe {
public:
  // Name "Sync Event" and description "Life of Pooh." unless given.
  explicit tSequenceExe(const IString data);
  tSequenceExe(const IString data, const IString name);
  tSequenceExe(const IString data, const IString name, const IString description);
  // Copies data, name, type name and description; the file texts stay empty.
  tSequenceExe(const tSequenceExe& other);
  ~tSequenceExe() override;

  // Copies name, data and the file texts; type name and description stay.
  tSequenceExe& operator=(const tSequenceExe& other);

  // True for the very same object, else when the data texts are equal.
  bool operator==(const tSequenceExe& other) const;
  bool operator!=(const tSequenceExe& other) const;

  void execute() override;

private:
  void setUp(const IString& data, const IString& name, const IString& description);
};
