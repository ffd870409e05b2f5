#pragma once
// tFile: three further texts for the runnable event kinds, empty by
// default. A plain value class, used as a virtual base.

#include <utility>

#include "platform/core/IString.hpp"

class tFile {
public:
  tFile() = default;
  tFile(const tFile& other);
  ~tFile() = default;
  tFile& operator=(const tFile& other);

  // True for the very same object, else when all three texts are equal.
  bool operator==(const tFile& other) const;
  bool operator!=(const tFile& other) const;

  IString getFileText1() const { return fileText1; }
  IString getFileText2() const { return fileText2; }
  IString getFileText3() const { return fileText3; }
  void setFileText1(IString text) { fileText1 = std::move(text); }
  void setFileText2(IString text) { fileText2 = std::move(text); }
  void setFileText3(IString text) { fileText3 = std::move(text); }

private:
  IString fileText1;
  IString fileText2;
  IString fileText3;
};
