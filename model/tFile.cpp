/*
 * Copies and compares the three file texts member by member.
 */
#include "model/tFile.hpp"

tFile::tFile(const tFile& other)
    : fileText1(other.fileText1), fileText2(other.fileText2), fileText3(other.fileText3) {}

tFile& tFile::operator=(const tFile& other) {
  if (this == &other) return *this;
  fileText1 = other.fileText1;
  fileText2 = other.fileText2;
  fileText3 = other.fileText3;
  return *this;
}

// All three texts must match. The other event texts play no part.
bool tFile::operator==(const tFile& other) const {
  if (this == &other) return true;
  return fileText1 == other.fileText1 && fileText2 == other.fileText2 &&
         fileText3 == other.fileText3;
}

bool tFile::operator!=(const tFile& other) const {
  if (this == &other) return false;
  return !(*this == other);
}
