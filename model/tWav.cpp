/*
 * Copies and compares the sound-file event. execute is empty, so a macro running a tWav does
 * nothing at that step.
 */
#include "model/tWav.hpp"

// Only this constructor sets the type name "tWav". A copy keeps tEvent's default.
tWav::tWav() : tFile(), tEvent() { setType("tWav"); }

tWav::tWav(const tWav& other) : tFile(), tEvent() {
  setName(other.getName());
  setFileText1(other.getFileText1());
  setFileText2(other.getFileText2());
  setFileText3(other.getFileText3());
}

tWav::~tWav() = default;

tWav& tWav::operator=(const tWav& other) {
  if (this == &other) return *this;
  setName(other.getName());
  setData(other.getData());
  setFileText1(other.getFileText1());
  setFileText2(other.getFileText2());
  setFileText3(other.getFileText3());
  return *this;
}

bool tWav::operator==(const tWav& other) const {
  if (this == &other) return true;
  // File texts take no part in equality. Only the name and the data are compared.
  return getName() == other.getName() && getData() == other.getData();
}

bool tWav::operator!=(const tWav& other) const {
  if (this == &other) return false;
  return !(*this == other);
}

void tWav::execute() {}
