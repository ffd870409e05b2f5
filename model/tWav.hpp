#pragma once
// tWav: the event kind for a sound file. Running it does nothing.

#include "model/tEvent.hpp"
#include "model/tFile.hpp"

class tWav : public virtual tFile, public virtual tEvent {
public:
  tWav();
  // Copies the name and the three file texts only: the copy keeps the
  // default data, type name ("tEvent") and description.
  tWav(const tWav& other);
  ~tWav() override;

  // Copies name, data and the three file texts; type name and description
  // stay as they are.
  virtual tWav& operator=(const tWav& other);

  // True for the very same object, else when names and data are equal.
  bool operator==(const tWav& other) const;
  bool operator!=(const tWav& other) const;

  void execute() override;
};
