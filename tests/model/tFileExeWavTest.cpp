/*
 * Checks how tFile keeps its three file texts, how a tExe subclass is built, compared and
 * assigned, and how tWav behaves by default, when run, compared, copied and assigned. FileTexts
 * and fileTextsOf turn an object's three texts into one value, so a whole file state can be
 * checked in a single EXPECT_EQ next to the shared textsOf. makeFile and the two fill overloads
 * set every text one by one. TestExe is the smallest concrete tExe: it records the type seen once
 * its bases are built and counts its runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestSupport.hpp"
#include "model/tCmpstvn.hpp"
#include "model/tExe.hpp"
#include "model/tWav.hpp"

namespace {

// The defaulted equality compares t1, t2 and t3 in order, so a mismatch in any one of them fails
// the whole comparison.
struct FileTexts {
  std::string t1, t2, t3;
  bool operator==(const FileTexts&) const = default;
};

FileTexts fileTextsOf(const tFile& f) {
  // Each getter result goes through str(), so the snapshot holds its own std::string copies and
  // does not depend on f afterwards.
  return {f.getFileText1().str(), f.getFileText2().str(), f.getFileText3().str()};
}

tFile makeFile(const char* t1, const char* t2, const char* t3) {
  tFile f;
  f.setFileText1(t1);
  f.setFileText2(t2);
  f.setFileText3(t3);
  return f;
}

TEST(tFile, EqualityAssignmentAndCopy) {
  EXPECT_EQ(fileTextsOf(tFile()), (FileTexts{"", "", ""}));
  EXPECT_TRUE(tFile() == tFile());
  EXPECT_FALSE(tFile() != tFile());

  const tFile base = makeFile("a", "b", "c");
  // Each of the first three variants differs from base in exactly one text, and the last is the
  // empty default, so equality has to look at all three texts.
  const tFile variants[] = {makeFile("x", "b", "c"), makeFile("a", "x", "c"), makeFile("a", "b", "x"),
                            makeFile("", "", "")};
  for (const tFile& v : variants) {
    EXPECT_FALSE(v == base);
    EXPECT_TRUE(v != base);
    tFile target = v;
    // Assignment must return a reference to the target itself, not to a temporary.
    EXPECT_EQ(&(target = base), &target);
    EXPECT_TRUE(target == base);
    EXPECT_FALSE(target != base);
  }
  tFile copy(base);
  EXPECT_EQ(fileTextsOf(copy), (FileTexts{"a", "b", "c"}));
  // Changing the copy leaves base holding "b", so the copy holds its own texts.
  copy.setFileText2("changed");
  EXPECT_EQ(base.getFileText2(), "b");
  tFile& alias = copy;
  // Self-assignment through an alias must keep the changed second text.
  copy = alias;
  EXPECT_EQ(fileTextsOf(copy), (FileTexts{"a", "changed", "c"}));
}

// A concrete program event the way the session kinds are built on tExe.
class TestExe : public tExe {
public:
  // Naming tFile and tEvent in the initializer list is only allowed because they are virtual
  // bases, which the most derived class builds. getType() is read once tExe's constructor has
  // finished, so typeSeenInBase holds the type that tExe set, before it is replaced.
  TestExe() : tFile(), tEvent(), tExe() { typeSeenInBase = getType().str(); setType("TestExe"); }
  // The type is set first and tExe::operator= runs afterwards. The test below shows that this
  // assignment leaves the type and description alone, so a copy keeps "TestExe" and "No
  // description".
  TestExe(const TestExe& other) : tFile(), tEvent(), tExe() {
    setType("TestExe");
    tExe::operator=(other);
  }
  TestExe& operator=(const TestExe& other) {
    tExe::operator=(other);
    return *this;
  }
  void execute() override { ++runs; }
  std::string typeSeenInBase;
  int runs = 0;
};

// Copies of the event kinds drop texts on purpose, so test objects are
// filled in place rather than returned by value.
void fill(TestExe& e, const char* name, const char* data, const char* type, const char* description,
          const char* fileText) {
  e.setName(name);
  e.setData(data);
  e.setType(type);
  e.setDescription(description);
  e.setFileText1(fileText);
}

TEST(tExe, ConstructionSetsTypeTheKindThenOverrides) {
  TestExe e;
  EXPECT_EQ(e.typeSeenInBase, "tExe");
  EXPECT_EQ(textsOf(e), (Texts{"New Event.", "No data.", "TestExe", "No description"}));
  EXPECT_EQ(fileTextsOf(e), (FileTexts{"", "", ""}));
  // Runs through the event part.
  tEvent& asEvent = e;
  // The call goes through a tEvent reference and still reaches TestExe::execute, which shows that
  // execute is virtual in tEvent.
  asEvent.execute();
  EXPECT_EQ(e.runs, 1);
}

TEST(tExe, EqualityLooksAtTheDataOnly) {
  TestExe base;
  fill(base, "n", "prog a", "t", "s", "f");
  // The first case changes everything except the data and is still equal. The last two change only
  // the data, one of them by a single trailing space, and are not equal.
  const struct {
    const char *name, *data, *type, *description, *fileText;
    bool equal;
  } cases[] = {
      {"other name", "prog a", "other type", "other description", "other file", true},
      {"n", "prog b", "t", "s", "f", false},
      {"n", "prog a ", "t", "s", "f", false},
  };
  for (const auto& c : cases) {
    TestExe other;
    fill(other, c.name, c.data, c.type, c.description, c.fileText);
    // Comparing through tExe references uses tExe's own operator== and operator!=.
    const tExe& a = base;
    const tExe& b = other;
    EXPECT_EQ(a == b, c.equal) << c.data;
    EXPECT_EQ(a != b, !c.equal) << c.data;
  }
  const tExe& self = base;
  EXPECT_TRUE(self == base);
  EXPECT_FALSE(self != base);
}

TEST(tExe, AssignmentKeepsTypeAndDescription) {
  TestExe source;
  fill(source, "src", "prog x", "srcType", "srcDesc", "f1");
  source.setFileText2("f2");
  source.setFileText3("f3");
  TestExe target;
  fill(target, "tgt", "other", "tgtType", "tgtDesc", "");
  CountingObserver watcher;
  target.enableNotification();
  watcher.handleNotificationsFor(target);

  tExe& t = target;
  EXPECT_EQ(&(t = source), &t);
  // Assignment takes the name and data from the source but keeps the target's type and
  // description.
  EXPECT_EQ(textsOf(target), (Texts{"src", "prog x", "tgtType", "tgtDesc"}));
  EXPECT_EQ(fileTextsOf(target), (FileTexts{"f1", "f2", "f3"}));
  // The observer registered before the assignment is still the only one afterwards.
  EXPECT_EQ(target.observerList(), (std::vector<IObserver*>{&watcher}));

  // The kinds' copies go through the same assignment and a fresh notifier.
  TestExe copy(source);
  EXPECT_EQ(textsOf(copy), (Texts{"src", "prog x", "TestExe", "No description"}));
  EXPECT_EQ(fileTextsOf(copy), (FileTexts{"f1", "f2", "f3"}));
  EXPECT_TRUE(copy.observerList().empty());

  // tExe's own copy takes name, data and file texts, nothing else.
  struct ExeCopy : tExe {
    // tExe's copy constructor runs here on its own. The type ends up as "tEvent", not "tExe" as
    // with the default constructor, so this constructor never sets a type.
    explicit ExeCopy(const tExe& other) : tFile(), tEvent(), tExe(other) {}
    void execute() override {}
  } viaBase(source);
  EXPECT_EQ(textsOf(viaBase), (Texts{"src", "prog x", "tEvent", "No description"}));
  EXPECT_EQ(fileTextsOf(viaBase), (FileTexts{"f1", "f2", "f3"}));
}

void fill(tWav& w, const char* name, const char* data, const char* description) {
  w.setName(name);
  w.setData(data);
  w.setDescription(description);
  // Every tWav built by this fill gets "sound.wav" as file text 1 and keeps its default type.
  w.setFileText1("sound.wav");
}

TEST(tWav, DefaultsAndDoingNothing) {
  tWav w;
  EXPECT_EQ(textsOf(w), (Texts{"New Event.", "No data.", "tWav", "No description"}));
  EXPECT_EQ(fileTextsOf(w), (FileTexts{"", "", ""}));

  tWav chime;
  fill(chime, "chime", "chime.wav", "d");
  CountingObserver watcher;
  chime.enableNotification();
  watcher.handleNotificationsFor(chime);
  std::vector<std::string> log;
  RecordingEvent before("before", log), after("after", log);
  tCompositeEvent m("M", "d");
  m.registerEvent(before);
  m.registerEvent(chime);
  m.registerEvent(after);
  // chime runs once directly and once inside the composite. The log holds only before and after,
  // the texts stay the same and the watcher counts nothing, so a tWav run records nothing, changes
  // nothing and sends no notice.
  chime.execute();
  m.execute();
  EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(textsOf(chime), (Texts{"chime", "chime.wav", "tWav", "d"}));
  EXPECT_EQ(watcher.count, 0);
}

TEST(tWav, EqualityByNameAndData) {
  tWav base;
  fill(base, "chime", "chime.wav", "one");
  const struct {
    const char *name, *data, *description;
    bool equal;
  } cases[] = {
      {"chime", "chime.wav", "other description", true},
      {"chime", "bell.wav", "one", false},
      {"bell", "chime.wav", "one", false},
  };
  for (const auto& c : cases) {
    tWav other;
    fill(other, c.name, c.data, c.description);
    EXPECT_EQ(base == other, c.equal) << c.name << " " << c.data;
    EXPECT_EQ(base != other, !c.equal) << c.name << " " << c.data;
  }
  EXPECT_TRUE(base == base);
  EXPECT_FALSE(base != base);
}

TEST(tWav, CopyTakesOnlyNameAndFileTexts) {
  tWav source;
  fill(source, "chime", "chime.wav", "rings");
  source.setFileText3("f3");
  tWav copy(source);
  // The copy takes the name and the file texts, but its data, type and description fall back to
  // their defaults. Because the data differs, the copy is unequal to its source.
  EXPECT_EQ(textsOf(copy), (Texts{"chime", "No data.", "tEvent", "No description"}));
  EXPECT_EQ(fileTextsOf(copy), (FileTexts{"sound.wav", "", "f3"}));
  EXPECT_TRUE(copy != source);
}

TEST(tWav, AssignmentKeepsTypeAndDescription) {
  tWav source;
  fill(source, "chime", "chime.wav", "rings");
  source.setType("srcType");
  tWav target;
  fill(target, "bell", "bell.wav", "tolls");
  EXPECT_EQ(&(target = source), &target);
  // The target keeps its own type "tWav" rather than the source's "srcType", and its description
  // "tolls". It takes the name, data and file texts, so it then compares equal to the source.
  EXPECT_EQ(textsOf(target), (Texts{"chime", "chime.wav", "tWav", "tolls"}));
  EXPECT_EQ(fileTextsOf(target), fileTextsOf(source));
  EXPECT_TRUE(target == source);
}

}  // namespace
