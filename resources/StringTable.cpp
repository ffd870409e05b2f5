/*
 * Holds the string table as a compile-time array of id and text pairs in ascending id order,
 * checked when built, and looks a string up by binary search.
 */
#include "resources/StringTable.hpp"

#include <algorithm>
#include <iterator>

namespace {

struct Entry {
  unsigned long id;
  const char* text;
};

// Sorted by number.
constexpr Entry table[] = {
    {1, "DavErudaz Ver 1.00"},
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

// An entry added out of order fails the build instead of silently breaking the lower_bound search
// below.
static_assert(std::is_sorted(std::begin(table), std::end(table),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

}  // namespace

const char* resourceString(unsigned long id) {
  const Entry* end = std::end(table);
  // lower_bound yields the first entry whose id is not below the one asked for; equal ids would
  // resolve to the first of them.
  const Entry* e = std::lower_bound(std::begin(table), end, id, [](const Entry& a, unsigned long n) { return a.id < n; });
  // Asking for 20008 lands on 20009, whose id differs, so "" comes back; asking above 25057
  // reaches end and also gives "".
  return e != end && e->id == id ? e->text : "";
}
