// Files the reader rejects, files it reads leniently, and databases the
// writer refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "FileHelpers.hpp"

namespace {

// Header line giving database name F, table size 10 and next identifier 9. The rejected cases
// below vary one field at a time: "F x 9" breaks the size, "F 10 -1" breaks the identifier. So
// identifiers 9 and above are refused.
const std::string H = "Odb_Version_0.1_Database_file F 10 9\n";
// Record for the root type Usertypes, with an empty property list and an empty index list. Every
// hand-written file here repeats it before its own types.
const std::string R = "Type Usertypes Props /Props Index /Index\n";
// Type T under the root, with properties n, f, s, r and c of kinds 0, 1, 3, 4 and 5. The cases
// read n as a long, f as a float, s as a string, r as a reference and c as a set.
const std::string T = "Type T Subtype_of Usertypes Props n 0 f 1 s 3 r 4 c 5 /Props Index /Index\n";
// First object section, right after /Database, listing instances 5 and 6 of T without values. Both
// are below the next identifier 9, so both are accepted.
const std::string S1 = "/Database Objects Type T Instance 5 /Instance\nInstance 6 /Instance\n/Objects ";
// A valid file that ends after the first object section. values() appends a second section to it,
// and the record texts in the cases are checked against objects 5 and 6.
const std::string SCHEMA = H + R + T + S1;
// A second object section holding the given instance records.
std::string values(const std::string& records) { return SCHEMA + "Objects Type T " + records + "/Objects "; }

// A database with content of its own, to see what a failed load keeps.
void before(database& db)
{
    db.set_name("Before");
    db.create_type("Old");
}

// True only while both marks made by before() survive: type Old still exists and the name still
// reads "Before". Any load that has started clearing the database turns it false.
bool unchanged(database& db) { return db.gettypenamed("Old") && std::string(db.get_dbname()) == "Before"; }

// Finds T's object by the identifier it had in the file, not by the new one the load gives it.
// loaded() walks every object of the type and keeps the last match, so an absent identifier gives
// nullptr.
object* obj(database& db, odb_long saved) { return loaded(db, "T", saved); }

}  // namespace

// Each load that fails returns -1. The case table also records whether the database was still
// untouched at the point where the file was refused.
TEST(FileFailures, RejectedFilesAnswerMinusOne)
{
    struct Case {
        const char* what;
        std::string text;
        bool keeps;  // the database is unchanged (else the load had begun)
    };
    // Only three texts keep the database: the empty one, the foreign one and the shortened magic
    // word. Once the whole magic word has been read, the old content is gone even if nothing
    // follows. Between value cases, 7 is below 9 but was never listed, while 12 is above the next
    // identifier.
    const std::vector<Case> cases = {
        {"empty file", "", true},
        {"not a database file", "Hello, world", true},
        {"magic word cut short", "Odb_Version_0.1_Data", true},
        {"nothing after the magic word", "Odb_Version_0.1_Database_file", false},
        {"table size not a number", "Odb_Version_0.1_Database_file F x 9\n" + R + "/Database", false},
        {"table size 0", "Odb_Version_0.1_Database_file F 0 9\n" + R + "/Database", false},
        {"table size above 65536", "Odb_Version_0.1_Database_file F 65537 9\n" + R + "/Database", false},
        {"negative next identifier", "Odb_Version_0.1_Database_file F 10 -1\n" + R + "/Database", false},
        {"next identifier missing", "Odb_Version_0.1_Database_file F 10", false},
        {"record without Type", H + "Typo Usertypes Props /Props Index /Index\n/Database", false},
        {"unknown clause", H + R + "Type A Bogus /Database", false},
        {"missing supertype", H + R + "Type A Subtype_of Nope Props /Props Index /Index\n/Database", false},
        {"type made twice", H + R + "Type A Props /Props\nType A Props /Props\n/Database", false},
        {"end of file in Props", H + R + "Type A Props n", false},
        {"kind not a number", H + R + "Type A Props n x /Props\n/Database", false},
        {"end of file in the type section", H + R, false},
        {"unknown type of instances", H + R + T + "/Database Objects Type Nope Instance 1 /Instance /Objects ", false},
        {"instance before any type", H + R + T + "/Database Objects Instance 1 /Instance /Objects ", false},
        {"instance of the root", H + R + T + "/Database Objects Type Usertypes Instance 1 /Instance /Objects ", false},
        {"instance without /Instance", H + R + T + "/Database Objects Type T Instance 5 Instance 6 /Objects ", false},
        {"identifier beyond the next one", H + R + T + "/Database Objects Type T Instance 9 /Instance /Objects ", false},
        {"negative identifier", H + R + T + "/Database Objects Type T Instance -1 /Instance /Objects ", false},
        {"stray token in the first section", H + R + T + "/Database Objects Type T Stray /Objects ", false},
        {"end of file in the first section", H + R + T + "/Database Objects Type T Instance 5 /Instance", false},
        {"values of an unknown identifier", values("Instance 7 n 0 1 /Instance\n"), false},
        {"values of an identifier out of range", values("Instance 12 n 0 1 /Instance\n"), false},
        {"long not a number", values("Instance 5 n 0 x /Instance\n"), false},
        {"float not a number", values("Instance 5 f 1 1.2.3 /Instance\n"), false},
        {"reference out of range", values("Instance 5 r 4  99 /Instance\n"), false},
        {"set without {", values("Instance 5 c 5 0 ( 1 ) /Instance\n"), false},
        {"set element of no object", values("Instance 5 c 5 4 { 7 }\n/Instance\n"), false},
        {"set element not a number", values("Instance 5 c 5 0 { 1 x }\n/Instance\n"), false},
        {"element of a kind without elements", values("Instance 5 c 5 2 { 1 }\n/Instance\n"), false},
        {"end of file in a set", SCHEMA + "Objects Type T Instance 5 c 5 0 { 1 2", false},
        {"end of file in a set of strings", SCHEMA + "Objects Type T Instance 5 c 5 3 { \nabc\n", false},
        {"kind of a value not a number", values("Instance 5 n x 5 /Instance\n"), false},
        {"end of file in a record", SCHEMA + "Objects Type T Instance 5 n 0 7", false},
        {"end of file after a string's kind", SCHEMA + "Objects Type T Instance 5 s 3", false},
        {"end of file before /Objects", SCHEMA + "Objects Type T Instance 5 n 0 7 /Instance\n", false},
    };
    FileTestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes to the same file name; write_text truncates, so no bytes from the
        // previous case remain.
        std::string path = dir.path("bad.odb");
        write_text(path, c.text);
        // Each case gets a fresh database marked by before(), so unchanged() reports only what
        // this one load did.
        database db;
        before(db);
        EXPECT_EQ(db.load_database(path.c_str()), -1);
        EXPECT_EQ(unchanged(db), c.keeps);
    }
    // A path with no file behind it also returns -1, and it leaves the database untouched like the
    // first three cases.
    database db;
    before(db);
    EXPECT_EQ(db.load_database(dir.path("missing.odb").c_str()), -1);
    EXPECT_TRUE(unchanged(db));
}

// The float "bad" makes the load fail partway through object 5's record, after n and s have
// already been stored.
TEST(FileFailures, AFailedLoadKeepsWhatItHadRead)
{
    FileTestDir dir;
    std::string path = dir.path("partial.odb");
    write_text(path, SCHEMA + "Objects Type T Instance 5 n 0 7 s 3 \nkept\nf 1 bad /Instance\n/Objects ");
    database db;
    before(db);
    ASSERT_EQ(db.load_database(path.c_str()), -1);
    // The header was read, so the name is now the file's "F", and type Old is gone with the rest
    // of the old content.
    EXPECT_STREQ(db.get_dbname(), "F");
    EXPECT_EQ(db.gettypenamed("Old"), nullptr);
    // Both objects exist, because the first object section was read in full before the failure in
    // the second.
    ASSERT_NE(obj(db, 5), nullptr);
    ASSERT_NE(obj(db, 6), nullptr);
    odb_long n = 0;
    // Values read before the failing token stay in their cells: n is 7 and s is "kept".
    db.getproperty_value(obj(db, 5), "n", &n);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(string_of(db, obj(db, 5), "s"), "kept");
}

TEST(FileFailures, LenientFilesLoad)
{
    struct Case {
        const char* what;
        std::string text;
        std::function<void(database&)> check;
    };
    // Starts at -999 so that a value never written into the cell cannot pass for the expected one.
    auto long_of = [](database& db, object* o, const char* p) {
        odb_long v = -999;
        db.getproperty_value(o, p, &v);
        return v;
    };
    auto float_of = [](database& db, object* o) {
        float v = -999;
        db.getproperty_value(o, "f", &v);
        return v;
    };
    // Each text loads with 1, and its check runs against the database the load produced.
    const std::vector<Case> cases = {
        {"blank lines before the magic word, no blank after it",
         "\n \t\n  Odb_Version_0.1_Database_fileDb 10 1\n" + R + "/Database",
         [](database& db) { EXPECT_STREQ(db.get_dbname(), "Db"); }},
        {"a file ending after /Database", H + R + T + "/Database",
         [](database& db) {
             // The schema is in place even though the file ends after /Database. c keeps kind 5,
             // and no objects were made.
             EXPECT_EQ(db.getpropertytype("T", "c"), 5);
             EXPECT_EQ(obj(db, 5), nullptr);
         }},
        {"no first object section", H + R + T + "/Database Other",
         [](database& db) { EXPECT_NE(db.gettypenamed("T"), nullptr); }},
        {"no second object section", SCHEMA + " Junk",
         [](database& db) {
             // Object 6 exists from the first section. With no second section, its string cell
             // keeps its default, which string_of shows as "<null>".
             ASSERT_NE(obj(db, 6), nullptr);
             EXPECT_EQ(string_of(db, obj(db, 6), "s"), "<null>");  // cells at their defaults
         }},
        {"type record without clauses", H + R + "Type A\nType B Subtype_of A /Database",
         [](database& db) { EXPECT_STREQ(db.getsupertype("B"), "A"); }},
        {"reference set element 0", values("Instance 5 c 5 4 { 0 6 }\n/Instance\n"),
         [](database& db) {
             // Set element 0 is kept as an element with no object, ahead of object 6. So the set's
             // first node holds nullptr and the second holds object 6.
             collection* s = nullptr;
             ASSERT_EQ(db.getproperty_value(obj(db, 5), "c", &s), 1);
             EXPECT_EQ(s->getobj(), nullptr);
             ASSERT_NE(s->getnext(), nullptr);
             EXPECT_EQ(s->getnext()->getobj(), obj(db, 6));
         }},
        {"kinds without a value form", values("Instance 5 x 2 y 9 z -3 n 0 7 /Instance\n"),
         [long_of](database& db) { EXPECT_EQ(long_of(db, obj(db, 5), "n"), 7); }},
        {"exponent float", values("Instance 5 f 1 -1.5e-03 /Instance\n"),
         [float_of](database& db) { EXPECT_EQ(float_of(db, obj(db, 5)), -1.5e-03f); }},
        {"nan", values("Instance 5 f 1 nan /Instance\n"),
         [float_of](database& db) { EXPECT_TRUE(std::isnan(float_of(db, obj(db, 5)))); }},
        {"float the literal validation takes", values("Instance 5 f 1 -.5 /Instance\n"),
         [float_of](database& db) { EXPECT_EQ(float_of(db, obj(db, 5)), -0.5f); }},
        {"tokens between records are passed over",
         SCHEMA + "Objects Junk Type T More Instance 5 n 0 3 /Instance Stray Type Nope Instance 6 n 0 4 /Instance "
                  "/Objects ",
         [long_of](database& db) {
             // Junk, More, Stray and even "Type Nope" between records are skipped. Both records
             // still land on their objects, with n values 3 and 4.
             EXPECT_EQ(long_of(db, obj(db, 5), "n"), 3);
             EXPECT_EQ(long_of(db, obj(db, 6), "n"), 4);
         }},
        {"value of a property the object lacks", values("Instance 5 nope 0 1 s 0 4 n 0 2 /Instance\n"),
         [long_of](database& db) {
             // Three values are read and dropped: the one for property "nope", and "s 0 4", a
             // kind-0 value given to the string cell s. Reading resumes with n, which becomes 2.
             EXPECT_EQ(long_of(db, obj(db, 5), "n"), 2);
             EXPECT_EQ(string_of(db, obj(db, 5), "s"), "<null>");
         }},
        {"index on the root and on no property build nothing",
         H + "Type Usertypes Props /Props Index OID /Index\nType T Props n 0 /Props Index nope n /Index\n/Database",
         [](database& db) {
             // An index named OID on the root builds nothing, and neither does one named nope on
             // T. T ends up with exactly one index, on n.
             EXPECT_EQ(db.get_usertypes()->getindexes(), nullptr);
             ASSERT_NE(db.gettypenamed("T")->getindexes(), nullptr);
             EXPECT_STREQ(db.gettypenamed("T")->getindexes()->name, "n");
             EXPECT_EQ(db.gettypenamed("T")->getindexes()->next, nullptr);
         }},
        {"nothing after the second /Objects is read", values("") + "Type T Instance 99 garbage",
         [](database& db) { EXPECT_NE(obj(db, 5), nullptr); }},
        {"marked string with carriage returns", values("Instance 5 s 3 \\\r\nab\\ncd\\q\r\n/Instance\n"),
         [](database& db) { EXPECT_EQ(string_of(db, obj(db, 5), "s"), "ab\ncd\\q"); }},
        {"empty set of strings on one line", values("Instance 5 c 5 3 { }\n/Instance\n"),
         [](database& db) {
             // Even an empty set written as "{ }" on one line keeps its element kind, ODB_STRING,
             // as declared in the record.
             collection* s = nullptr;
             ASSERT_EQ(db.getproperty_value(obj(db, 5), "c", &s), 1);
             EXPECT_EQ(s->gettype(), ODB_STRING);
             EXPECT_EQ(s->is_empty(), 1);
         }},
    };
    // Every case loads from one file name, and each load goes into a database created for that
    // case.
    FileTestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.path("ok.odb");
        write_text(path, c.text);
        database db;
        ASSERT_EQ(db.load_database(path.c_str()), 1);
        c.check(db);
    }
}

// What the reader takes though no save writes it is counted, so that a
// user of the file can tell a damaged file; the reader's own rules stay
// (the later of two values is kept, a value with no cell of its kind is
// read and not stored, tokens between records are passed over).
TEST(FileFailures, FormsNoSaveWritesAreCounted)
{
    // Header, schema and the opening of a first object section. The last case uses it to write its
    // own first section instead of SCHEMA's.
    const std::string first = H + R + T + "/Database Objects Type T ";
    const struct {
        const char* what;
        std::string text;
        // The number get_strayvalues() must report after this case's load.
        long long stray;
        const char* s;  // the text of object 5's "s" afterwards
    } cases[] = {
        {"the good file", values("Instance 5 n 0 1 s 3 \nabc\nc 5 4 { 6 }\n/Instance\nInstance 6 /Instance\n"), 0, "abc"},
        {"a property given twice in one record", values("Instance 5 s 3 \nabc\ns 3 \nxyz\n/Instance\n"), 1, "xyz"},
        {"a second record for one object", values("Instance 5 s 3 \nabc\n/Instance\nInstance 5 s 3 \nxyz\n/Instance\n"),
         1, "xyz"},
        {"a line of another record inside a record", values("Instance 5 s 3 \nabc\nInstance 3 s 3 \nxyz\n/Instance\n"),
         1, "abc"},
        {"a property the object lacks", values("Instance 5 s 3 \nabc\nnope 0 1 /Instance\n"), 1, "abc"},
        {"a value of another kind than its cell", values("Instance 5 s 0 7 n 3 \nabc\n/Instance\n"), 2, "<null>"},
        {"a value for the identifier cell", values("Instance 5 OID 0 77 /Instance\n"), 1, "<null>"},
        {"more on the line of a string's name and kind", values("Instance 5 s 3 Data 3\nabc\n/Instance\n"), 1, "abc"},
        {"tokens between records", SCHEMA + "Objects Junk Type T Instance 5 /Instance More /Objects ", 2, "<null>"},
        {"a record under the line of no type", SCHEMA + "Objects Type Nope Instance 5 /Instance\n/Objects ", 1,
         "<null>"},
        {"an identifier listed twice in the first section",
         first + "Instance 5 /Instance\nInstance 5 /Instance\n/Objects Objects Type T Instance 5 /Instance\n/Objects ",
         1, "<null>"},
    };
    FileTestDir dir;
    const std::string path = dir.path("f.odb");
    // Each case overwrites the same path and loads it into a new database, so every count comes
    // from a single load.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_text(path, c.text);
        database db;
        ASSERT_EQ(db.load_database(path.c_str()), 1);
        // Examples of the count: "s 0 7" into a string cell plus "n 3 abc" into a long cell gives
        // 2, and s stays "<null>". In "tokens between records", the two tokens Junk and More also
        // give 2.
        EXPECT_EQ(db.get_strayvalues(), c.stray);
        EXPECT_EQ(string_of(db, obj(db, 5), "s"), c.s);
    }
    // The count is the last load's: a failed load starts it anew too.
    write_text(path, "not a database file");
    // This database is reused for the reset check and then for the fixture loop that follows.
    database db;
    // cases[1] is the property-given-twice file, so the successful load leaves a count of 1. The
    // following failed load must bring it back to 0.
    write_text(dir.path("twice.odb"), cases[1].text);
    ASSERT_EQ(db.load_database(dir.path("twice.odb").c_str()), 1);
    EXPECT_EQ(db.load_database(path.c_str()), -1);
    EXPECT_EQ(db.get_strayvalues(), 0);
    // Files a save wrote hold none.
    for (const char* name : {"empty.odb", "macro.odb", "macro-resaved.odb", "values.odb"}) {
        SCOPED_TRACE(name);
        // Fixtures written by save are copied to the reused path, and each must load with no stray
        // values.
        write_text(path, fixture(name));
        ASSERT_EQ(db.load_database(path.c_str()), 1);
        EXPECT_EQ(db.get_strayvalues(), 0);
    }
}

TEST(FileFailures, CarriageReturnsBeforeLineFeedsAreAccepted)
{
    FileTestDir dir;
    std::string text;
    // A CR is inserted before every LF of the fixture, turning each line ending into CRLF.
    for (char ch : fixture("macro.odb")) {
        if (ch == '\n') text += '\r';
        text += ch;
    }
    write_text(dir.path("crlf.odb"), text);
    database db;
    ASSERT_EQ(db.load_database(dir.path("crlf.odb").c_str()), 1);
    // A string value is read without the CR, which would otherwise end up as part of the text.
    EXPECT_EQ(string_of(db, loaded(db, "CompositeEvent", 3), "Name"), "unknown");
    // Saving again writes plain LF endings, byte for byte equal to the resaved fixture.
    ASSERT_EQ(db.save_database(dir.path("lf.odb").c_str()), 1);
    EXPECT_EQ(read_text(dir.path("lf.odb")), fixture("macro-resaved.odb"));
}

TEST(FileFailures, RootPropertiesAreNotAddedTwice)
{
    FileTestDir dir;
    database db;
    // The root gets a property before saving, so the file's Usertypes record carries it.
    db.add_property("Usertypes", "X", ODB_LONG);
    ASSERT_EQ(db.save_database(dir.path("r.odb").c_str()), 1);
    // The load goes into the same database that already has X on the root. After it, the root must
    // still have exactly one X cell.
    ASSERT_EQ(db.load_database(dir.path("r.odb").c_str()), 1);
    int cells = 0;
    // Counts the root's properties using the getfirstprop/getnextprop cursor.
    for (const char* p = db.getfirstprop("Usertypes"); p; p = db.getnextprop("Usertypes")) ++cells;
    EXPECT_EQ(cells, 1);
    // A database that has never seen X also gets it, as a long, from the root record.
    database fresh;
    ASSERT_EQ(fresh.load_database(dir.path("r.odb").c_str()), 1);
    EXPECT_EQ(fresh.getpropertytype("Usertypes", "X"), ODB_LONG);
}

TEST(FileFailures, NamesTheFileCannotCarryAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(database&)> make;
    };
    const std::vector<Case> cases = {
        {"property name with a blank", [](database& db) { db.add_property("T", "a b", ODB_LONG); }},
        {"empty property name", [](database& db) { db.add_property("T", "", ODB_LONG); }},
        {"property named /Props", [](database& db) { db.add_property("T", "/Props", ODB_LONG); }},
        {"property named /Instance", [](database& db) { db.add_property("T", "/Instance", ODB_LONG); }},
        {"index named /Index",
         [](database& db) {
             db.add_property("T", "/Index", ODB_LONG);
             db.create_index("T", "/Index");
         }},
        {"type name with a tab", [](database& db) { db.create_type("A\tB"); }},
        {"two types of one stored name",
         [](database& db) {
             // These two names agree in their first 19 characters, which is where a stored name
             // ends, so both would be stored under one name.
             db.create_type("ABCDEFGHIJKLMNOPQRSone");
             db.create_type("ABCDEFGHIJKLMNOPQRStwo");
         }},
        {"database name with a blank", [](database& db) { db.set_name("My macros"); }},
        {"table size above 65536", [](database& db) { db.set_tablesize(70000); }},
    };
    FileTestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a named database with type T and one instance, then adds the
        // single name the file cannot carry.
        database db("Db");
        db.create_type("T");
        db.create_instance("T");
        c.make(db);
        std::string path = dir.path("refused.odb");
        // A refused save returns 0 and creates no file at the path.
        EXPECT_EQ(db.save_database(path.c_str()), 0);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Keywords are names like any other where the reader cannot mistake them.
    database db("Type");
    db.create_type("Props");
    db.add_property("Props", "Instance", ODB_LONG);
    db.add_property("Props", "/Index", ODB_LONG);
    db.create_type("Subtype_of", "Props");
    db.create_instance("Subtype_of");
    std::string path = dir.path("keywords.odb");
    ASSERT_EQ(db.save_database(path.c_str()), 1);
    database back;
    EXPECT_EQ(back.load_database(path.c_str()), 1);
    // The supertype link survives the round trip, so the name Subtype_of was not read as the
    // keyword.
    EXPECT_STREQ(back.getsupertype("Subtype_of"), "Props");
}

TEST(FileFailures, ASaveRefusedAfterMegabytesOfTextLeavesTheOldFileAlone)
{
    // Megabytes of values written out before the very last cell turns out
    // to have a name the file cannot carry.
    database db("Db");
    db.create_type("T");
    db.add_property("T", "s", ODB_STRING);
    // About forty bytes per value across 40000 objects adds up to megabytes of text.
    for (int i = 0; i < 40000; ++i)
        db.setproperty_value(db.create_instance("T"), "s", ("a value of some forty characters, #" + std::to_string(i)).c_str());
    // Follows bucket 9 of T's extent to the end of its chain and gives that object a cell whose
    // name contains a blank.
    linked_list* last = db.gettypenamed("T")->getextent()->bucket(9);
    while (last->next()) last = last->next();
    last->elem()->add_newproperty(ODB_LONG, "a b");

    FileTestDir dir;
    const std::string path = dir.path("kept.odb");
    write_text(path, "the old content");
    // The refused save leaves the old file's bytes untouched. The directory still holds one entry,
    // so no partial or temporary file is left behind.
    EXPECT_EQ(db.save_database(path.c_str()), 0);
    EXPECT_EQ(read_text(path), "the old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    // Without that cell the same database is saved whole.
    last->elem()->delete_instanceproperty(db.getstring("a b"));
    ASSERT_EQ(db.save_database(path.c_str()), 1);
    // 2u << 20 is 2,097,152 bytes, so the whole text was written.
    EXPECT_GT(std::filesystem::file_size(path), 2u << 20);
    database back;
    EXPECT_EQ(back.load_database(path.c_str()), 1);
}

TEST(FileFailures, CostlyFilesAreRejectedAndNeverWritten)
{
    FileTestDir dir;
    // A small file asking for a hundred tables of 65536 buckets.
    std::string text = "Odb_Version_0.1_Database_file F 65536 1\n" + R;
    for (int i = 0; i < 100; ++i) text += "Type T" + std::to_string(i) + " Props /Props Index /Index\n";
    write_text(dir.path("big.odb"), text + "/Database");
    database db;
    EXPECT_EQ(db.load_database(dir.path("big.odb").c_str()), -1);

    // The writer refuses a database whose file would be rejected so, and
    // writes one just within the bounds.
    for (int types : {60, 70}) {
        database big("Big");
        big.set_tablesize(65536);
        for (int i = 0; i < types; ++i) big.create_type(("T" + std::to_string(i)).c_str());
        std::string path = dir.path("written.odb");
        // Removing the file first means the existence check after a refused save can only see a
        // file written by that save.
        std::filesystem::remove(path);
        if (types == 60) {
            ASSERT_EQ(big.save_database(path.c_str()), 1);
            // The same database that refused big.odb loads this file with 1.
            EXPECT_EQ(db.load_database(path.c_str()), 1);
        } else {
            EXPECT_EQ(big.save_database(path.c_str()), 0);
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

TEST(FileFailures, ATypeNameHeldTwiceResolvesToTheTypeMetFirst)
{
    // Two types whose names share their first 19 characters are stored under
    // one name. The object sections may name that type again and again; each
    // mention finds the type the tree walk meets first (the newer sibling),
    // and its instances land there.
    std::string text = H + R + "Type ABCDEFGHIJKLMNOPQRSa\nType ABCDEFGHIJKLMNOPQRSb\n";
    text += "/Database Objects ";
    // Fifty mentions of the shared 19-character name come before the only record, for identifier
    // 7.
    for (int i = 0; i < 50; ++i) text += "Type ABCDEFGHIJKLMNOPQRS ";
    text += "Instance 7 /Instance\n/Objects Objects ";
    for (int i = 0; i < 50; ++i) text += "Type ABCDEFGHIJKLMNOPQRS ";
    text += "/Objects ";
    FileTestDir dir;
    write_text(dir.path("n.odb"), text);
    database db;
    ASSERT_EQ(db.load_database(dir.path("n.odb").c_str()), 1);
    // The shared name resolves to a single type.
    type* first = db.gettypenamed("ABCDEFGHIJKLMNOPQRS");
    ASSERT_NE(first, nullptr);
    query_stream* s = db.open_stream("Usertypes");
    // Walking every object under the root finds exactly one: instance 7, of the type that name
    // resolves to.
    object* o = db.get(s);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->gettype(), first);
    EXPECT_EQ(db.get(s), nullptr);
}
