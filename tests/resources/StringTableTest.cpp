/*
 * Checks resourceString against a table of ids and texts, and that ids without an entry give an
 * empty string rather than a null pointer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "resources/StringTable.hpp"

namespace {

TEST(StringTable, HoldsTheFlyOverAndLongTexts) {
  const struct {
    unsigned long id;
    const char* text;
  } texts[] = {
      {20005, "New macro"},
      {20006, "Delete macro"},
      {20007, "Edit macro"},
      {20009, "New event"},
      {20010, "Delete event"},
      {20011, "Edit event"},
      {20013, "Load Macro Database"},
      {20014, "Save macros"},
      {20029, "Rexxfile resource"},
      {20030, "Exe thread"},
      {20031, "Wait for Exe"},
      {20032, "Wav File Resource"},
      {20035, "Commandline parameter"},
      {20038, "OK to save"},
      {20039, "Notta, canceler"},
      {20040, "Description of Macro"},
      {20057, "Rexxfile resource"},
      {20058, "Exe thread"},
      {20059, "Wait for Exe"},
      {20060, "Wav File Resource"},
      {20063, "Commandline parameter"},
      {20066, "OK to save"},
      {20067, "Notta, canceler"},
      {20068, "Description of Macro"},
      {25009, "New Event"},
      {25029, "Rexxfile resource"},
      {25057, "Rexxfile resource"},
  };
  // The id is streamed so that a failure names the entry.
  for (const auto& t : texts) EXPECT_STREQ(resourceString(t.id), t.text) << t.id;
  // Only the length of the text for id 1 is checked.
  EXPECT_EQ(std::strlen(resourceString(1)), 18u);
}

TEST(StringTable, NumbersWithoutATextGiveTheEmptyText) {
  // The missing ids are built from these bases: main + 8 + 5000 = 20008 falls between 20007 and
  // 20009 of the table above, newEvent + 2 + 5000 = 20019, and main + 9 + 10000 + 1 = 25010 is
  // just past 25009.
  const unsigned long main = 15000, newEvent = 15017, editEvent = 15045;
  for (const unsigned long id : {0ul, 2ul, main + 8 + 5000, newEvent + 2 + 5000, editEvent + 2 + 5000,
                                 main + 12 + 5000, main + 9 + 10000 + 1, 30000ul, 0xFFFFFFFFul})
    EXPECT_STREQ(resourceString(id), "") << id;
}

}  // namespace
