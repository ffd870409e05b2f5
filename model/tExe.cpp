#include "model/tExe.hpp"

tExe::tExe() { setType("tExe"); }

tExe::tExe(const tExe& other) : tFile(), tEvent() { copyFrom(other); }

tExe::~tExe() = default;

tExe& tExe::operator=(const tExe& other) {
  if (this == &other) return *this;
  copyFrom(other);
  return *this;
}

void tExe::copyFrom(const tExe& other) {
  setName(other.getName());
  setData(other.getData());
  setFileText1(other.getFileText1());
  setFileText2(other.getFileText2());
  setFileText3(other.getFileText3());
}

bool tExe::operator==(const tExe& other) const {
  if (this == &other) return true;
  return getData() == other.getData();
}

bool tExe::operator!=(const tExe& other) const {
  if (this == &other) return false;
  return getData() != other.getData();
}
