// A load that scans the file ahead in a thread of its own makes exactly what
// a load that scans in turn makes: the same answer and errno, the same
// objects and values, the same string table chains in the same order; also
// when the file breaks off or breaks its format deep inside, where the
// scanning thread meets the fault long before the loader does.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "FileHelpers.hpp"
#include "OdbHelpers.hpp"
#include "odb/CPUS.hpp"
#include "odb/DBREADER.hpp"

namespace {

using Chains = std::vector<std::vector<std::string>>;

// Everything a load leaves that can be seen from outside.
struct Outcome {
    int answer = 0;
    int error = 0;
    int sections = 0;
    long long stray = 0;
    Chains chains;
    std::vector<odb_long> order;  // loaded identifiers in stream order
    std::string saved;            // the database written again

    bool operator==(const Outcome&) const = default;
};

Outcome load(const std::string& path, bool ahead, const std::string& scratch)
{
    dbfile::scan_ahead_from = ahead ? 0 : LLONG_MAX;
    cpus::assumed = ahead ? 2 : 0;  // a thread of its own even where one CPU is given
    database db("Before");
    db.create_type("Old");
    Outcome out;
    errno = 0;
    out.answer = db.load_database(path.c_str());
    out.error = errno;
    out.sections = db.get_sectionsread();
    out.stray = db.get_strayvalues();
    stringtable& st = db.strings();
    out.chains.resize(static_cast<std::size_t>(st.getsize()));
    for (int b = 0; b < st.getsize(); ++b)
        for (linked_stringlist* n = st.bucket(b); n && n->getstring(); n = n->next())
            out.chains[static_cast<std::size_t>(b)].push_back(n->getstring());
    if (db.gettypenamed("Usertypes"))
        for (object* o : in_order(db, "Usertypes"))
            out.order.push_back(o->get_loadedoid());
    std::filesystem::remove(scratch);
    out.saved = db.save_database(scratch.c_str()) == 1 ? read_text(scratch) : "refused";
    return out;
}

// A library of macros with every value form the file has: marked texts,
// empty texts, an indexed name, floats, references, sets of strings with
// marked elements, sets of sets.
std::string large_file(const std::string& path)
{
    database db("Large");
    macro_schema(db);
    db.create_type("Misc", "Event");
    db.add_property("Misc", "f", ODB_FLOAT);
    db.add_property("Misc", "r", ODB_OBJECT);
    db.add_property("Misc", "words", ODB_SET);
    db.add_property("Misc", "nest", ODB_SET);
    object* last = nullptr;
    for (int m = 0; m < 200; ++m) {
        const std::string n = std::to_string(m);
        const std::string name = "Macro " + n, about = m % 7 == 0 ? "two\nlines " + n : "about " + n;
        const std::string data = m % 5 == 0 ? "" : "/usr/bin/tool --n " + std::to_string(m % 13);
        store_macro(db, name.c_str(), about.c_str(), m % 2,
                    {{"tRexx", name.c_str(), data.c_str(), about.c_str()},
                     {"tEvent", "step", "x\\y", "c:\\dir\r\n"},
                     {"tIndependExe", ("e" + n).c_str(), data.c_str(), "same text"}});
        object* misc = db.create_instance("Misc");
        db.setproperty_value(misc, "Name", ("misc " + n).c_str());
        db.setproperty_value(misc, "f", static_cast<float>(m) / 8);
        db.setproperty_value(misc, "r", last);
        collection* words = db.create_collection(ODB_STRING);
        for (const std::string& w : {"w" + std::to_string(m % 17), std::string("}brace"), std::string(""), "a\nb" + n})
            db.collection_insert(words, db.getstring(w.c_str()));
        db.setproperty_value(misc, "words", words);
        collection* nest = db.create_collection(ODB_SET);
        collection* inner = db.create_collection(ODB_LONG);
        db.collection_insert(inner, odb_long{m});
        db.collection_insert(nest, inner);
        db.collection_insert(nest, db.create_collection(ODB_STRING));
        db.setproperty_value(misc, "nest", nest);
        last = misc;
    }
    EXPECT_EQ(db.save_database(path.c_str()), 1);
    return read_text(path);
}

struct ScanAhead : ::testing::Test {
    ~ScanAhead() override
    {
        dbfile::scan_ahead_from = saved_bound;
        cpus::assumed = 0;
    }
    long long saved_bound = dbfile::scan_ahead_from;
    FileTestDir dir;

    void same_both_ways(const std::string& text, const char* what)
    {
        SCOPED_TRACE(what);
        const std::string path = dir.path("f.odb");
        write_text(path, text);
        const Outcome in_turn = load(path, false, dir.path("a.odb"));
        const Outcome ahead = load(path, true, dir.path("b.odb"));
        EXPECT_EQ(ahead.answer, in_turn.answer);
        EXPECT_EQ(ahead.error, in_turn.error);
        EXPECT_EQ(ahead.sections, in_turn.sections);
        EXPECT_EQ(ahead.chains, in_turn.chains);
        EXPECT_EQ(ahead.order, in_turn.order);
        EXPECT_EQ(ahead.saved, in_turn.saved);
    }
};

}  // namespace

TEST_F(ScanAhead, ALargeFileLoadsAsInTurn)
{
    const std::string text = large_file(dir.path("large.odb"));
    ASSERT_GT(text.size(), 100000u);
    same_both_ways(text, "whole");
    write_text(dir.path("f.odb"), text);
    const Outcome ahead = load(dir.path("f.odb"), true, dir.path("b.odb"));
    EXPECT_EQ(ahead.answer, 1);
    EXPECT_EQ(ahead.sections, 2);
    EXPECT_EQ(ahead.order.size(), 200u * 5);
}

TEST_F(ScanAhead, AFaultDeepInTheFileIsMetAsInTurn)
{
    const std::string text = large_file(dir.path("large.odb"));
    // Places deep in the second section: a set of strings, a nested set, a
    // marked text, a reference, a float, a long.
    const std::size_t deep = text.size() * 3 / 4;
    auto after = [&](const std::string& what) {
        const std::size_t at = text.find(what, deep);
        EXPECT_NE(at, std::string::npos) << what;
        return at == std::string::npos ? deep : at;
    };
    auto replaced = [&](std::size_t at, std::size_t n, const std::string& by) {
        std::string t = text;
        return t.replace(at, n, by);
    };
    const std::size_t words = after("words 5 3 {"), nest = after("nest 5 5 {"), marked = after(" 3 \\\n"),
                      ref = after("r 4 "), flt = after("f 1 "), lng = after("OnlyInstance 0 "),
                      inst = after("\nInstance ");
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"cut in a set of strings", text.substr(0, words + 20)},
        {"cut in a nested set", text.substr(0, nest + 14)},
        {"cut after a marked value's mark", text.substr(0, marked + 4)},
        {"cut in an instance record", text.substr(0, inst + 9)},
        {"cut before the end of the section", text.substr(0, text.size() - 10)},
        {"long not a number", replaced(lng + 15, 1, "x")},
        {"float not a number", replaced(flt + 4, 0, "1.2.")},
        {"reference out of range", replaced(ref + 4, 0, "99999")},
        {"set without its brace", replaced(words + 10, 1, "(")},
        {"nested set without its brace", replaced(nest + 12, 1, "x")},
        {"nested set of a kind without elements", replaced(nest + 10, 1, "2")},
        {"a string set's first line not blank", replaced(words + 11, 0, "x")},
        {"an identifier of no object", replaced(inst + 10, 0, "9")},
        {"kind not a number", replaced(ref + 2, 1, "k")},
        {"the section not closed", replaced(text.rfind("/Objects"), 8, "/Object")},
    };
    for (const Case& c : cases) same_both_ways(c.text, c.what);
    for (std::size_t cut = deep; cut < text.size(); cut += (text.size() - deep) / 6)
        same_both_ways(text.substr(0, cut), ("cut at " + std::to_string(cut)).c_str());
}
