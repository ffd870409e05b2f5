// A large database's records are made by several threads: the file is the
// one a single thread makes, and a refusal or a shortage of memory met by
// any thread leaves no file and the old one as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>

#include "FileHelpers.hpp"
#include "odb/DBWRITER.hpp"
#include "odb/OBJECT.hpp"

namespace {

// Every value form the file has, over some hundreds of objects of a type, a
// subtype and a type without objects between them and at the end.
void fill(database& db)
{
    db.create_type("Last");  // a type's subtypes are saved newest first
    db.create_type("T");
    for (auto [name, kind] : {std::pair{"l", ODB_LONG}, {"f", ODB_FLOAT}, {"s", ODB_STRING}, {"r", ODB_OBJECT}})
        db.add_property("T", name, kind);
    for (const char* name : {"longs", "texts", "refs", "nested", "floats"}) db.add_property("T", name, ODB_SET);
    db.create_type("U", "T");
    db.add_property("U", "u", ODB_STRING);
    db.create_type("Empty", "T");
    object* gone = db.create_instance("T");
    collection* shared = db.create_collection(ODB_LONG);  // held by many objects, measured once
    for (odb_long v : {3, -4, 50000}) db.collection_insert(shared, v);
    object* prev = gone;
    for (int i = 0; i < 600; ++i) {
        object* o = db.create_instance(i % 3 == 0 ? "U" : "T");
        const std::string n = std::to_string(i);
        db.setproperty_value(o, "l", odb_long{i * 7919 - 100000});
        db.setproperty_value(o, "f", i * 0.37f - 3.5f);
        if (i % 5 != 4)  // every fifth string value never set
            db.setproperty_value(o, "s", (i % 2 ? "line " + n + "\nnext\r\\end" : "plain text " + n).c_str());
        db.setproperty_value(o, "r", i % 4 == 0 ? gone : prev);
        if (i % 3 == 0) db.setproperty_value(o, "u", ("sub " + n).c_str());
        db.setproperty_value(o, "longs", i % 2 ? shared : db.create_collection(ODB_LONG));
        collection* texts = db.create_collection(ODB_STRING);
        for (const std::string& t : {"word" + n, std::string(" lead"), std::string("}brace"), std::string("a\nb")})
            db.collection_insert(texts, db.getstring(t.c_str()));
        db.setproperty_value(o, "texts", texts);
        collection* refs = db.create_collection(ODB_OBJECT);
        db.collection_insert(refs, prev);
        db.collection_insert(refs, gone);
        db.setproperty_value(o, "refs", refs);
        collection* nested = db.create_collection(ODB_SET);
        db.collection_insert(nested, shared);
        db.collection_insert(nested, texts);
        db.setproperty_value(o, "nested", nested);
        collection* floats = db.create_collection(ODB_FLOAT);
        db.collection_insert(floats, i * 1.5e7f);
        db.setproperty_value(o, "floats", floats);
        prev = o;
    }
    ASSERT_EQ(db.delete_object(gone), 1);  // references to it are written as "0"
}

std::string saved(database& db, const std::string& path, bool several)
{
    save_threads t(several);
    EXPECT_EQ(db.save_database(path.c_str()), 1);
    return read_text(path);
}

// The records of the second object section that stand before o's.
std::size_t records_before(const std::string& text, const object* o)
{
    const std::size_t values = text.find("/Objects Objects ");
    const std::size_t at = text.find("Instance " + std::to_string(o->oid()) + " ", values);
    std::size_t n = 0;
    for (std::size_t p = text.find("/Instance", values); p < at; p = text.find("/Instance", p + 1)) ++n;
    return n;
}

TEST(FileParallelSave, ManyThreadsWriteTheFileOneThreadWrites)
{
    FileTestDir dir;
    database db("P");
    fill(db);
    const std::string one = saved(db, dir.path("one.odb"), false);
    const std::string many = saved(db, dir.path("many.odb"), true);
    ASSERT_GT(one.size(), 100000u);
    EXPECT_TRUE(one == many) << "the files differ from byte " << std::mismatch(one.begin(), one.end(), many.begin()).first - one.begin();
    for (const char* form : {"r 4 0 ", "Type Empty Type U ", "Type Last /Objects ", "s 3 \\\nline ", "\n}\\a\\nb\n"})
        EXPECT_NE(many.find(form), std::string::npos) << form;
    database back;
    EXPECT_EQ(back.load_database(dir.path("many.odb").c_str()), 1);
}

// An identifier the header does not cover (met in the first section), a
// cell name the file cannot carry, or set values that pass the limit of the
// file's set text, met by a thread late in the section: the save is refused
// as a whole.
TEST(FileParallelSave, ARefusalInALateRunRefusesTheSave)
{
    FileTestDir dir;
    for (const char* what : {"identifier", "name", "set text"}) {
        SCOPED_TRACE(what);
        database db("P");
        fill(db);
        object* late = db.create_instance("T");
        const std::string path = dir.path("m.odb");
        ASSERT_GT(records_before(saved(db, path, false), late), 100u);
        if (std::string(what) == "identifier") {
            late->set_oid(late->oid() + 1000);
        } else if (std::string(what) == "name") {
            late->add_newproperty(ODB_LONG, db.getstring("two words"));
        } else {
            collection* inner = db.create_collection(ODB_LONG);
            db.collection_insert(inner, odb_long{1});
            for (int l = 0; l < 40; ++l) {
                collection* outer = db.create_collection(ODB_SET);
                db.collection_insert(outer, inner);
                db.collection_insert(outer, inner);
                inner = outer;
            }
            db.setproperty_value(late, "nested", inner);
        }
        for (bool several : {false, true}) {
            save_threads t(several);
            write_text(path, "the old file");
            errno = -1;
            EXPECT_EQ(db.save_database(path.c_str()), 0);
            EXPECT_EQ(errno, 0);
            EXPECT_EQ(read_text(path), "the old file");
            EXPECT_EQ(files_in(dir.path("")), 1u);
        }
    }
}

}  // namespace
