// Every value form through a save and a load: what is written, and what
// comes back.
#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FileHelpers.hpp"

namespace {

// Bundles a database with two of its objects so that one case's set and check functions can run
// against the database before the save and against the loaded one; after the load, o and other are
// the objects loaded under identifiers 2 and 3.
struct Ctx {
    database& db;
    object* o;      // the object whose "v" is written (saved identifier 2)
    object* other;  // a second object of the same type (saved identifier 3)
};

// One value form: the property's kind, how the value is set, the exact text expected between
// "Instance 2 " and "/Instance\n", and what must hold after the load; a set function that does
// nothing tests what an unset property of that kind writes.
struct ValueCase {
    const char* what;
    int kind;
    std::function<void(Ctx&)> set;
    std::string written;  // "v", the kind and the value form
    std::function<void(Ctx&)> check;
};

// Reads o's "v" as a long; the -999 start shows up in the check when the getter leaves the output
// untouched, and an answer other than 1 is reported without ending the case.
odb_long long_v(Ctx& c)
{
    odb_long v = -999;
    EXPECT_EQ(c.db.getproperty_value(c.o, "v", &v), 1);
    return v;
}
float float_v(Ctx& c)
{
    float v = -999;
    EXPECT_EQ(c.db.getproperty_value(c.o, "v", &v), 1);
    return v;
}
collection* set_v(Ctx& c)
{
    collection* v = nullptr;
    EXPECT_EQ(c.db.getproperty_value(c.o, "v", &v), 1);
    return v;
}
std::string g6(float f)
{
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, f, std::chars_format::general, 6);
    return std::string(b, r.ptr);
}
// Walks the chain by getnext until null or a node whose is_empty() is 1, rendering longs in
// decimal, floats through g6, null strings as "<null>", references by loaded identifier or "none",
// and a nested set as its kind plus its element count, so a set of longs holding 7 renders "0{1}".
std::vector<std::string> elements(collection* s)
{
    std::vector<std::string> out;
    for (collection* n = s; n && n->is_empty() != 1; n = n->getnext()) {
        switch (n->gettype()) {
        case ODB_LONG: out.push_back(std::to_string(n->getintval())); break;
        case ODB_FLOAT: out.push_back(g6(n->getrealval())); break;
        case ODB_STRING: out.push_back(n->getcharstringval() ? n->getcharstringval() : "<null>"); break;
        case ODB_OBJECT: out.push_back(n->getobj() ? std::to_string(n->getobj()->get_loadedoid()) : "none"); break;
        case ODB_SET:
            out.push_back(n->getsetval() ? std::to_string(n->getsetval()->gettype()) + "{" +
                                               std::to_string(elements(n->getsetval()).size()) + "}"
                                         : "null");
            break;
        }
    }
    return out;
}
using Strings = std::vector<std::string>;

// A thousand-character text checks that a long value is written unmarked on a single line and read
// back whole.
const std::string kLong(1000, 'x');

// Kinds used: 0 long, 1 float, 3 string, 4 reference, 5 set, where a set's text is its element
// kind and braces; 2, 7 and 9 test kinds that carry no value of their own.
std::vector<ValueCase> value_cases()
{
    const float inf = std::numeric_limits<float>::infinity();
    return {
        {"long", 0, [](Ctx& c) { c.db.setproperty_value(c.o, "v", odb_long{-5}); }, "v 0 -5 ",
         [](Ctx& c) { EXPECT_EQ(long_v(c), -5); }},
        {"long minimum", 0,
         [](Ctx& c) { c.db.setproperty_value(c.o, "v", std::numeric_limits<odb_long>::min()); },
         "v 0 -2147483648 ", [](Ctx& c) { EXPECT_EQ(long_v(c), std::numeric_limits<odb_long>::min()); }},
        {"float", 1, [](Ctx& c) { c.db.setproperty_value(c.o, "v", 2.5f); }, "v 1 2.5 ",
         [](Ctx& c) { EXPECT_EQ(float_v(c), 2.5f); }},
        {"whole float", 1, [](Ctx& c) { c.db.setproperty_value(c.o, "v", 3.0f); }, "v 1 3 ",
         [](Ctx& c) { EXPECT_EQ(float_v(c), 3.0f); }},
        {"six digits", 1, [](Ctx& c) { c.db.setproperty_value(c.o, "v", 3.14159265f); }, "v 1 3.14159 ",
         [](Ctx& c) { EXPECT_EQ(g6(float_v(c)), "3.14159"); }},
        {"large float", 1, [](Ctx& c) { c.db.setproperty_value(c.o, "v", 1234567.0f); }, "v 1 1.23457e+06 ",
         [](Ctx& c) { EXPECT_EQ(float_v(c), 1234570.0f); }},
        {"small float", 1, [](Ctx& c) { c.db.setproperty_value(c.o, "v", -1e-05f); }, "v 1 -1e-05 ",
         [](Ctx& c) { EXPECT_EQ(float_v(c), -1e-05f); }},
        {"infinity", 1, [inf](Ctx& c) { c.db.setproperty_value(c.o, "v", inf); }, "v 1 inf ",
         [inf](Ctx& c) { EXPECT_EQ(float_v(c), inf); }},
        {"string never set", 3, [](Ctx&) {}, "v 3 \n\n",
         [](Ctx& c) { EXPECT_EQ(string_of(c.db, c.o, "v"), ""); }},
        {"string with blanks", 3, [](Ctx& c) { c.db.setproperty_value(c.o, "v", "  two  blanks "); },
         "v 3 \n  two  blanks \n", [](Ctx& c) { EXPECT_EQ(string_of(c.db, c.o, "v"), "  two  blanks "); }},
        {"string like a mark", 3, [](Ctx& c) { c.db.setproperty_value(c.o, "v", "}\\n"); }, "v 3 \n}\\n\n",
         [](Ctx& c) { EXPECT_EQ(string_of(c.db, c.o, "v"), "}\\n"); }},
        {"string with line breaks", 3, [](Ctx& c) { c.db.setproperty_value(c.o, "v", "one\ntwo\r\nthree\\"); },
         "v 3 \\\none\\ntwo\\r\\nthree\\\\\n",
         [](Ctx& c) { EXPECT_EQ(string_of(c.db, c.o, "v"), "one\ntwo\r\nthree\\"); }},
        {"string of 1000 characters", 3, [](Ctx& c) { c.db.setproperty_value(c.o, "v", kLong.c_str()); },
         "v 3 \n" + kLong + "\n", [](Ctx& c) { EXPECT_EQ(string_of(c.db, c.o, "v"), kLong); }},
        {"null reference", 4, [](Ctx&) {}, "v 4 0 ",
         [](Ctx& c) {
             // Starting r at other shows that the getter wrote the null rather than leaving r as
             // it was.
             object* r = c.other;
             EXPECT_EQ(c.db.getproperty_value(c.o, "v", &r), 1);
             EXPECT_EQ(r, nullptr);
         }},
        {"reference", 4, [](Ctx& c) { c.db.setproperty_value(c.o, "v", c.other); }, "v 4  3 ",
         [](Ctx& c) {
             // The reference is written with two blanks before other's saved identifier 3, and
             // after the load it must be the very object loaded as 3.
             object* r = nullptr;
             EXPECT_EQ(c.db.getproperty_value(c.o, "v", &r), 1);
             EXPECT_EQ(r, c.other);
         }},
        {"set of longs", 5,
         [](Ctx& c) {
             // Inserting 1 to 4 writes the first element and then the rest newest first, "1 4 3
             // 2", and the load gives them back as 1, 2, 3, 4.
             collection* s = c.db.create_collection(ODB_LONG);
             for (int i = 1; i <= 4; ++i) c.db.collection_insert(s, odb_long{i});
             c.db.setproperty_value(c.o, "v", s);
         },
         "v 5 0 { 1 4 3 2 }\n", [](Ctx& c) { EXPECT_EQ(elements(set_v(c)), (Strings{"1", "2", "3", "4"})); }},
        {"set of floats", 5,
         [](Ctx& c) {
             collection* s = c.db.create_collection(ODB_FLOAT);
             c.db.collection_insert(s, 1.5f);
             c.db.collection_insert(s, 1e-05f);
             c.db.setproperty_value(c.o, "v", s);
         },
         "v 5 1 { 1.5 1e-05 }\n", [](Ctx& c) { EXPECT_EQ(elements(set_v(c)), (Strings{"1.5", "1e-05"})); }},
        {"empty set of references", 5,
         [](Ctx& c) { c.db.setproperty_value(c.o, "v", c.db.create_collection(ODB_OBJECT)); }, "v 5 4 { }\n",
         [](Ctx& c) {
             // An empty set keeps its element kind 4 through the round trip, written "v 5 4 { }".
             ASSERT_NE(set_v(c), nullptr);
             EXPECT_EQ(set_v(c)->gettype(), ODB_OBJECT);
             EXPECT_EQ(set_v(c)->is_empty(), 1);
         }},
        {"set property holding no set", 7, [](Ctx&) {}, "v 7 7 { }\n",
         [](Ctx& c) {
             // A property of kind 7 never set is written "v 7 7 { }" and loaded back as an empty
             // set of kind 7.
             ASSERT_NE(set_v(c), nullptr);
             EXPECT_EQ(set_v(c)->gettype(), 7);
             EXPECT_EQ(set_v(c)->is_empty(), 1);
         }},
        {"references to no object, a discarded object and a type", 5,
         [](Ctx& c) {
             // other is held twice and the type T once; after the delete all three are written "0"
             // and each loads as no object.
             collection* s = c.db.create_collection(ODB_OBJECT);
             c.db.collection_insert(s, c.other);
             c.db.collection_insert(s, c.other);
             c.db.collection_insert(s, static_cast<object*>(c.db.gettypenamed("T")));
             c.db.setproperty_value(c.o, "v", s);
             c.db.delete_object(c.other);  // clears the first element only
         },
         "v 5 4 { 0 0 0 }\n", [](Ctx& c) { EXPECT_EQ(elements(set_v(c)), (Strings{"none", "none", "none"})); }},
        {"string elements", 5,
         [](Ctx& c) {
             // After the first, each element stands on its own line behind "}\\", in the order
             // first then newest first (plain, }, two lines, }brace, lead, empty), with a line
             // break marked as "\\n"; the load restores insertion order.
             collection* s = c.db.create_collection(ODB_STRING);
             for (const char* e : {"plain", "", " lead", "}brace", "two\nlines", "}"})
                 c.db.collection_insert(s, c.db.getstring(e));
             c.db.setproperty_value(c.o, "v", s);
         },
         "v 5 3 { \nplain\n}\\}\n}\\two\\nlines\n}\\}brace\n}\\ lead\n}\\\n}\n",
         [](Ctx& c) {
             EXPECT_EQ(elements(set_v(c)), (Strings{"plain", "", " lead", "}brace", "two\nlines", "}"}));
             // The head element's text must be the table's interned pointer for "plain", compared
             // by address.
             EXPECT_EQ(set_v(c)->getcharstringval(), c.db.getstring("plain"));  // interned
         }},
        {"set of sets", 5,
         [](Ctx& c) {
             // Inner sets are written as kind and braces in the order seven "0 { 7 }", the null "5
             // { }", the empty long set "0 { }"; the load gives seven, the empty long set, then
             // the null as an empty set of kind 5.
             collection* s = c.db.create_collection(ODB_SET);
             collection* seven = c.db.create_collection(ODB_LONG);
             c.db.collection_insert(seven, odb_long{7});
             c.db.collection_insert(s, seven);
             c.db.collection_insert(s, c.db.create_collection(ODB_LONG));
             c.db.collection_insert(s, static_cast<collection*>(nullptr));
             c.db.setproperty_value(c.o, "v", s);
         },
         "v 5 5 { 0 { 7 }\n5 { }\n0 { }\n}\n",
         [](Ctx& c) { EXPECT_EQ(elements(set_v(c)), (Strings{"0{1}", "0{0}", "5{0}"})); }},
        {"kind without a value", 2, [](Ctx&) {}, "v 2 ",
         [](Ctx& c) { EXPECT_EQ(c.db.getpropertytype("T", "v"), 2); }},
        {"unknown kind", 9, [](Ctx&) {}, "v 9 ",
         [](Ctx& c) { EXPECT_EQ(c.db.getpropertytype("T", "v"), 9); }},
    };
}

}  // namespace

// Each case gets a fresh database whose T has only "v" and two instances, so o is saved as 2 and
// other as 3; the whole record is searched, so a blank too many or too few fails.
TEST(FileValues, EachValueFormIsWrittenAndReadBack)
{
    FileTestDir dir;
    for (ValueCase& vc : value_cases()) {
        SCOPED_TRACE(vc.what);
        database db("V");
        db.create_type("T");
        db.add_property("T", "v", vc.kind);
        object* o = db.create_instance("T");
        object* other = db.create_instance("T");
        // The expected text is keyed on "Instance 2 ", so o must be the second object made.
        ASSERT_EQ(o->oid(), 2);
        Ctx before{db, o, other};
        vc.set(before);
        std::string path = dir.path("v.odb");
        ASSERT_EQ(db.save_database(path.c_str()), 1);
        std::string text = read_text(path);
        EXPECT_NE(text.find("Instance 2 " + vc.written + "/Instance\n"), std::string::npos) << text;

        database back;
        ASSERT_EQ(back.load_database(path.c_str()), 1) << text;
        // The checks run on the objects found by the identifiers they had in the file.
        Ctx after{back, loaded(back, "T", 2), loaded(back, "T", 3)};
        ASSERT_NE(after.o, nullptr);
        vc.check(after);
    }
}

// The long set plus 63 set layers makes 64 levels, which the reader still takes.
TEST(FileValues, SetsAsDeepAsTheReaderTakes)
{
    // No insert nests a set deeper than 64 (SetTest); a file may try.
    FileTestDir dir;
    database db;
    db.create_type("T");
    db.add_property("T", "v", ODB_SET);
    object* o = db.create_instance("T");
    collection* inner = db.create_collection(ODB_LONG);
    db.collection_insert(inner, odb_long{1});
    // d runs from 1 to 63, each pass wrapping the previous set once.
    for (int d = 1; d < 64; ++d) {
        collection* outer = db.create_collection(ODB_SET);
        ASSERT_EQ(db.collection_insert(outer, inner), 1);
        inner = outer;
    }
    db.setproperty_value(o, "v", inner);
    std::string path = dir.path("deep.odb");
    ASSERT_EQ(db.save_database(path.c_str()), 1);
    database back;
    EXPECT_EQ(back.load_database(path.c_str()), 1);
    // One level more is a format error for the reader.
    std::string text = read_text(path);
    // Inserting "5 { " after "v 5 " wraps the outermost set in one more set, and the added "}\n"
    // after the file's last "}\n" closes it, giving 65 levels.
    std::size_t at = text.find("v 5 5 { ");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + 4, "5 { ");
    text.insert(text.rfind("}\n") + 2, "}\n");
    write_text(path, text);
    // A format error is answered -1, unlike a refused save's 0.
    EXPECT_EQ(back.load_database(path.c_str()), -1);
}

// A set that holds the same inner set twice at every level is written out
// in full, each time; 40 such levels would be terabytes, and the save is
// refused before it writes anything.
TEST(FileValues, ASetHeldManyTimesOverIsWrittenInFullOrRefusedAtOnce)
{
    FileTestDir dir;
    // Each level holds the level below twice, so 3 levels write 2^3 = 8 copies of the innermost
    // set and 40 levels would write 2^40.
    for (int levels : {3, 40}) {
        database db;
        db.create_type("T");
        db.add_property("T", "v", ODB_SET);
        collection* inner = db.create_collection(ODB_LONG);
        db.collection_insert(inner, odb_long{1});
        db.collection_insert(inner, odb_long{2});
        for (int l = 0; l < levels; ++l) {
            collection* outer = db.create_collection(ODB_SET);
            ASSERT_EQ(db.collection_insert(outer, inner), 1);
            ASSERT_EQ(db.collection_insert(outer, inner), 1);
            inner = outer;
        }
        db.setproperty_value(db.create_instance("T"), "v", inner);
        const std::string path = dir.path(levels == 3 ? "three.odb" : "forty.odb");
        // Starting errno at -1 shows that the refusal itself set errno to 0.
        errno = -1;
        if (levels == 3) {
            ASSERT_EQ(db.save_database(path.c_str()), 1);
            const std::string text = read_text(path);
            std::size_t copies = 0;
            // Searching on from at+1 counts every occurrence of the innermost set's text, each
            // once.
            for (std::size_t at = text.find("0 { 1 2 }"); at != std::string::npos; at = text.find("0 { 1 2 }", at + 1))
                ++copies;
            EXPECT_EQ(copies, 8u);
            database back;
            EXPECT_EQ(back.load_database(path.c_str()), 1);
        } else {
            EXPECT_EQ(db.save_database(path.c_str()), 0);
            EXPECT_EQ(errno, 0) << "the database, not the file system, is refused";
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

TEST(FileValues, TheValuesFixtureLoadsAndSavesAgain)
{
    FileTestDir dir;
    write_text(dir.path("values.odb"), fixture("values.odb"));
    database db;
    ASSERT_EQ(db.load_database(dir.path("values.odb").c_str()), 1);
    object* part = loaded(db, "Part", 5);
    ASSERT_NE(part, nullptr);
    collection* q = nullptr;
    ASSERT_EQ(db.getproperty_value(part, "q", &q), 1);
    // Part 5's q holds a set of references with three elements, an empty set of sets, and a set of
    // floats with two.
    EXPECT_EQ(elements(q), (Strings{"4{3}", "5{0}", "1{2}"}));
    // The file lists the references as 3, 0, 4; after the load the first stays first and the rest
    // come in reverse, the 0 reading as no object.
    EXPECT_EQ(elements(q->getsetval()), (Strings{"3", "4", "none"}));  // read 3, 0, 4
    EXPECT_EQ(string_of(db, loaded(db, "Thing", 4), "s"), "two\nlines\r\\");
    ASSERT_EQ(db.save_database(dir.path("again.odb").c_str()), 1);
    database back;
    EXPECT_EQ(back.load_database(dir.path("again.odb").c_str()), 1);
}
