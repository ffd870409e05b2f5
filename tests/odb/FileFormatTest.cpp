// The database file as a whole: the macro file and the empty database, byte
// for byte, and what loading them gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <locale>

#include "FileHelpers.hpp"
#include "odb/DBREADER.hpp"

TEST(FileFormat, MacroFileIsWrittenByteForByte)
{
    FileTestDir dir;
    database db("DavErudaz");
    example_macros(db);
    ASSERT_EQ(db.save_database(dir.path("m.odb").c_str()), 1);
    EXPECT_EQ(read_text(dir.path("m.odb")), fixture("macro.odb"));
    // The operator form is the same save.
    ASSERT_EQ(db >> dir.path("op.odb").c_str(), 1);
    EXPECT_EQ(read_text(dir.path("op.odb")), fixture("macro.odb"));
}

TEST(FileFormat, MacroFileLoadsWithNewIdentifiersAndSavesInReversedOrder)
{
    FileTestDir dir;
    write_text(dir.path("m.odb"), fixture("macro.odb"));
    database db("Other");
    example_macros(db);  // content that the load replaces
    ASSERT_EQ(db << dir.path("m.odb").c_str(), 1);

    EXPECT_STREQ(db.get_dbname(), "DavErudaz");
    EXPECT_EQ(db.get_nextoid(), 5);
    ASSERT_NE(db.gettypenamed("Event"), nullptr);
    EXPECT_EQ(db.gettypenamed("Event")->oid(), 1);
    EXPECT_EQ(db.gettypenamed("CompositeEvent")->oid(), 2);

    object* event = loaded(db, "Event", 4);
    object* macro = loaded(db, "CompositeEvent", 3);
    ASSERT_NE(event, nullptr);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(event->oid(), 3);  // met first, in the first object section
    EXPECT_EQ(macro->oid(), 4);
    EXPECT_EQ(string_of(db, macro, "Name"), "unknown");
    EXPECT_EQ(string_of(db, macro, "Data"), "");  // never set: the empty string, not null
    EXPECT_EQ(string_of(db, event, "Description"), "No description");
    odb_long only = 0;
    EXPECT_EQ(db.getproperty_value(macro, "OnlyInstance", &only), 1);
    EXPECT_EQ(only, 1);
    collection* events = nullptr;
    ASSERT_EQ(db.getproperty_value(macro, "Event_Collection", &events), 1);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->getobj(), event);
    EXPECT_EQ(events->getnext(), nullptr);

    // The index on "Name" was built again and holds the macro.
    EXPECT_NE(db.gettypenamed("CompositeEvent")->getindexnamed("Name"), nullptr);
    query_stream* s = db.open_stream("CompositeEvent", "Name", "unknown");
    EXPECT_EQ(db.get(s), macro);
    EXPECT_EQ(db.get(s), nullptr);

    ASSERT_EQ(db.save_database(dir.path("again.odb").c_str()), 1);
    EXPECT_EQ(read_text(dir.path("again.odb")), fixture("macro-resaved.odb"));
}

TEST(FileFormat, MacrosComeBackWithTheirEventsInOrder)
{
    FileTestDir dir;
    database db("DavErudaz");
    macro_schema(db);
    store_macro(db, "M1", "first", 1, {{"tRexx", "a", "x.cmd", "d1"}, {"tEvent", "b", "y", "d2"}, {"tEvent", "c", "z", "d3"}});
    store_macro(db, "M2", "second\nline", 0, {});
    ASSERT_EQ(db.save_database(dir.path("m.odb").c_str()), 1);

    database back("DavErudaz");
    ASSERT_EQ(back.load_database(dir.path("m.odb").c_str()), 1);
    std::vector<std::string> macros;
    query_stream* s = back.open_stream("CompositeEvent");
    while (object* m = back.get(s)) {
        std::string text = string_of(back, m, "Name") + "|" + string_of(back, m, "Description");
        collection* set = nullptr;
        back.getproperty_value(m, "Event_Collection", &set);
        for (collection* n = set; n && n->getobj(); n = n->getnext())
            text += "|" + string_of(back, n->getobj(), "Name") + ":" + string_of(back, n->getobj(), "Type");
        macros.push_back(text);
    }
    std::sort(macros.begin(), macros.end());
    EXPECT_EQ(macros, (std::vector<std::string>{"M1|first|a:tRexx|b:tEvent|c:tEvent", "M2|second\nline"}));
}

TEST(FileFormat, EmptyUnnamedDatabase)
{
    FileTestDir dir;
    database db;
    ASSERT_EQ(db.save_database(dir.path("e.odb").c_str()), 1);
    EXPECT_EQ(read_text(dir.path("e.odb")), fixture("empty.odb"));

    database named("");  // an empty name is written as no name
    ASSERT_EQ(named.save_database(dir.path("n.odb").c_str()), 1);
    EXPECT_EQ(read_text(dir.path("n.odb")), fixture("empty.odb"));

    database back("Before");
    back.create_type("Old");
    ASSERT_EQ(back.load_database(dir.path("e.odb").c_str()), 1);
    EXPECT_EQ(back.get_dbname(), back.getstring("NoName"));
    EXPECT_STREQ(back.getallsubtypes(), "Usertypes");
    EXPECT_EQ(back.getnextsubtype(), nullptr);
    EXPECT_EQ(back.gettypenamed("Old"), nullptr);
}

// A numeric punctuation that would change every number an imbued stream wrote.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\1"; }
};

TEST(FileFormat, NumbersIgnoreTheUsersLocale)
{
    FileTestDir dir;
    std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    database db("DavErudaz");
    example_macros(db);
    db.create_type("N");
    db.add_property("N", "f", ODB_FLOAT);
    db.add_property("N", "l", ODB_LONG);
    object* o = db.create_instance("N");
    db.setproperty_value(o, "f", 1234.5f);
    db.setproperty_value(o, "l", odb_long{-123456});
    int saved = db.save_database(dir.path("l.odb").c_str());
    database back;
    int reloaded = back.load_database(dir.path("l.odb").c_str());
    std::locale::global(before);

    ASSERT_EQ(saved, 1);
    ASSERT_EQ(reloaded, 1);
    std::string text = read_text(dir.path("l.odb"));
    EXPECT_NE(text.find("l 0 -123456 f 1 1234.5 "), std::string::npos) << text;
    EXPECT_EQ(text.rfind("Odb_Version_0.1_Database_file DavErudaz 10 ", 0), 0u);
    float f = 0;
    EXPECT_EQ(back.getproperty_value(loaded(back, "N", o->oid()), "f", &f), 1);
    EXPECT_EQ(f, 1234.5f);
}

// Sibling types are written newest first, each before its own subtypes, in
// the type section and in both object sections; a load puts them in the
// reverse order, so the next save writes them oldest first.
TEST(FileFormat, SiblingTypesNewestFirstAndReversedByALoad)
{
    FileTestDir dir;
    database db("Siblings");
    for (const char* t : {"A", "B", "C"}) {
        db.create_type(t);
        db.create_instance(t);
    }
    db.create_type("B1", "B");
    db.create_instance("B1");
    // The user types named by "Type" in each of the three sections.
    auto order = [](const std::string& text) {
        std::vector<std::string> sections;
        const std::size_t ends[] = {text.find("/Database"), text.find("/Objects"), text.rfind("/Objects")};
        std::size_t from = 0;
        for (std::size_t end : ends) {
            std::string names;
            for (std::size_t at = text.find("Type ", from); at < end; at = text.find("Type ", at + 1)) {
                std::string name = text.substr(at + 5, text.find(' ', at + 5) - at - 5);
                if (name != "Usertypes") names += name + " ";
            }
            sections.push_back(names);
            from = end;
        }
        return sections;
    };
    using Sections = std::vector<std::string>;
    ASSERT_EQ(db.save_database(dir.path("s.odb").c_str()), 1);
    std::string text = read_text(dir.path("s.odb"));
    EXPECT_EQ(order(text), (Sections{"C B B1 A ", "C B B1 A ", "C B B1 A "}));

    database back;
    ASSERT_EQ(back.load_database(dir.path("s.odb").c_str()), 1);
    ASSERT_EQ(back.save_database(dir.path("again.odb").c_str()), 1);
    text = read_text(dir.path("again.odb"));
    EXPECT_EQ(order(text), (Sections{"A B B1 C ", "A B B1 C ", "A B B1 C "}));
}

// Tokens end at the first whitespace byte wherever it stands in the eight
// bytes read at once; control bytes and bytes above 0x7f belong to tokens.
TEST(FileFormat, TokensEndAtTheFirstWhitespaceByte)
{
    const char controls[] = "ab\x01" "cdefghij\x1f" "klmnop\x7f\x80\xff" "q\tr";
    const char nuls[] = "\0\0\0\0\0\0\0\0\0 ";
    const std::string texts[] = {
        "Instance 21880 /Instance\n",
        std::string(controls, sizeof controls - 1),
        std::string(nuls, sizeof nuls - 1),
        "abcdefghijklmnopqrstuvwxyz",
        "\r\n\v\f \t",
    };
    for (const std::string& text : texts)
        for (std::size_t from = 0; from <= text.size(); ++from) {
            const char* b = text.data() + from;
            const char* e = text.data() + text.size();
            const char* want = b;
            while (want < e && !dbfile::ws_byte(*want)) ++want;
            EXPECT_EQ(dbfile::find_ws(b, e) - b, want - b) << "from " << from << " of " << text.size();
        }
}
