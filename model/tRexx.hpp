#pragma once
// tRexx: an event that runs the REXX script named by the first word of its
// data, with the further words of the data as the script's arguments, and
// returns when the script has ended.

#include "model/tEvent.hpp"
#include "model/tFile.hpp"

class tRexx : public virtual tFile, public virtual tEvent {
public:
  // Name "Sync Event" and description "Life of Pooh." unless given.
  explicit tRexx(const IString data);
  tRexx(const IString data, const IString name);
  tRexx(const IString data, const IString name, const IString description);
  // Copies the four texts and the three file texts.
  tRexx(const tRexx& other);
  ~tRexx() override;

  // Copies the four texts and the three file texts.
  tRexx& operator=(const tRexx& other);

  // True for the very same object, else when the data texts are equal.
  bool operator==(const tRexx& other) const;
  bool operator!=(const tRexx& other) const;

  void execute() override;

private:
  void setUp(const IString& data, const IString& name, const IString& description);
  void copyFrom(const tRexx& other);
};
