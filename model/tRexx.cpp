/*
 * Runs a REXX script named in the event's data and returns when the interpreter call returns. The
 * first word of the data is the script, and each later word becomes one argument. Construction
 * sets the type name "tRexx", and copying takes all four event texts and the three file texts.
 */
#include "model/tRexx.hpp"

#include <string>
#include <vector>

#include "platform/core/ITrace.hpp"
#include "platform/core/RexxBridge.hpp"

tRexx::tRexx(const IString data) : tFile(), tEvent() {
  ITrace trace("tRexx::tRexx(const IString)");
  setUp(data, "Sync Event", "Life of Pooh.");
}

tRexx::tRexx(const IString data, const IString name) : tFile(), tEvent() {
  ITrace trace("tRexx::tRexx(const IString,const IString)");
  setUp(data, name, "Life of Pooh.");
}

tRexx::tRexx(const IString data, const IString name, const IString description) : tFile(), tEvent() {
  ITrace trace("tRexx::tRexx(const IString,const IString,const IString)");
  setUp(data, name, description);
}

tRexx::tRexx(const tRexx& other) : tFile(), tEvent() {
  ITrace trace("tRexx::tRexx(const tRexx&)");
  // Unlike tExe's copy, this also copies the type name and description.
  copyFrom(other);
}

tRexx::~tRexx() { ITrace trace("tRexx::~tRexx()"); }

void tRexx::setUp(const IString& data, const IString& name, const IString& description) {
  setData(data);
  setName(name);
  setType("tRexx");
  setDescription(description);
}

void tRexx::copyFrom(const tRexx& other) {
  setName(other.getName());
  setData(other.getData());
  setDescription(other.getDescription());
  setType(other.getType());
  setFileText1(other.getFileText1());
  setFileText2(other.getFileText2());
  setFileText3(other.getFileText3());
}

tRexx& tRexx::operator=(const tRexx& other) {
  ITrace trace("tRexx::operator=(const tRexx&)");
  if (this != &other) copyFrom(other);
  return *this;
}

bool tRexx::operator==(const tRexx& other) const {
  ITrace trace("tRexx::operator==(const tRexx&) const");
  if (this == &other) return true;
  return getData() == other.getData();
}

bool tRexx::operator!=(const tRexx& other) const {
  ITrace trace("tRexx::operator!=(const tRexx&) const");
  if (this == &other) return false;
  return getData() != other.getData();
}

void tRexx::execute() {
  ITrace trace("tRexx::execute()");
  const IString data = getData();
  // For data "tidy.cmd a b" the script is "tidy.cmd", count is 2, and the arguments are "a" and
  // "b".
  const IString script = data.word(1);
  IString argumentText = data;
  argumentText.removeWords(1, 1);

  // One zero-terminated copy per argument word, alive until the call returns.
  const std::size_t count = argumentText.numWords();
  std::vector<std::string> words;
  // Reserving up front means push_back never reallocates. A reallocation could move short strings'
  // characters and leave the pointers stored in arguments dangling.
  words.reserve(count);
  std::vector<RexxText> arguments;
  arguments.reserve(count);
  for (std::size_t k = 1; k <= count; ++k) {
    words.push_back(argumentText.word(k).str());
    // The length excludes the terminator. The pointer refers to the string just stored in words.
    arguments.push_back(RexxText{words.back().size(), words.back().data()});
  }

  // The result may go into this 250-byte buffer, or the interpreter may answer a block of its own
  // instead.
  char buffer[250];
  RexxText result{sizeof buffer, buffer};
  short returnCode = 0;
  IRexxInterpreter& interpreter = IRexxInterpreter::current();
  // Neither the interpreter's code, nor the return code, nor the result is used.
  interpreter.start(static_cast<long>(count), arguments.empty() ? nullptr : arguments.data(), script.c_str(),
                    REXX_CALL_COMMAND, &returnCode, &result);
  // Only a block the interpreter supplied in place of buffer is handed back to it. The stack
  // buffer is never freed.
  if (result.strptr != nullptr && result.strptr != buffer) interpreter.freeMemory(result.strptr);
}
