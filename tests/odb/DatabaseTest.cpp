// The database facade: construction and reset, identifiers, names, types,
// and the return codes of the value and set operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "odb/DATABASE.hpp"

namespace {

std::vector<std::string> all_types(database& db)
{
    std::vector<std::string> out;
    // The walk over types uses a cursor kept inside db: getallsubtypes starts it and
    // getnextsubtype moves it on until it returns null. The root "Usertypes" comes first.
    for (const char* n = db.getallsubtypes(); n; n = db.getnextsubtype())
        out.emplace_back(n);
    return out;
}

std::vector<std::string> props(database& db, const char* t)
{
    std::vector<std::string> out;
    // getfirstprop and getnextprop walk a type's properties with the same kind of cursor, and the
    // root's "OID" is left out.
    for (const char* n = db.getfirstprop(t); n; n = db.getnextprop(t))
        out.emplace_back(n);
    return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(DatabaseFacade, NewDatabaseHoldsOnlyTheRootWithItsIdentifierProperty)
{
    database db;
    EXPECT_STREQ(db.get_dbname(), "NoName");
    // Both calls return the same pointer, so the database name is a string held in the string
    // table that getstring also serves.
    EXPECT_EQ(db.get_dbname(), db.getstring("NoName"));
    EXPECT_EQ(db.get_tablesize(), 10);
    EXPECT_EQ(all_types(db), Names{"Usertypes"});
    EXPECT_EQ(db.getpropertytype("Usertypes", "OID"), 0);
    EXPECT_EQ(db.getfirstprop("Usertypes"), nullptr);  // "OID" is skipped
    EXPECT_EQ(db.getsupertype("Usertypes"), nullptr);
    EXPECT_EQ(db.get_usertypes()->getoid(), 0);
    EXPECT_EQ(db.get_usertypes()->getextent(), nullptr);
    EXPECT_EQ(db.getstring(nullptr), nullptr);

    // A name given to the constructor replaces the default "NoName".
    database named("DavErudaz");
    EXPECT_STREQ(named.get_dbname(), "DavErudaz");
    // set_name returns the stored string, which is the same pointer getstring gives back for that
    // text.
    EXPECT_EQ(named.set_name("Other"), named.getstring("Other"));
    EXPECT_EQ(named.get_dbname(), named.getstring("Other"));
}

TEST(DatabaseFacade, TypesAndObjectsShareOneIdentifierCounter)
{
    database db("DavErudaz");
    type* ev = db.create_type("Event");
    type* ce = db.create_type("CompositeEvent", "Event");
    ASSERT_TRUE(ev && ce);
    // Types and instances draw their identifiers from one counter that starts at 1, while the root
    // holds 0.
    EXPECT_EQ(ev->getoid(), 1);
    EXPECT_EQ(ce->getoid(), 2);

    // Failed creations take no identifier.
    EXPECT_EQ(db.create_type("Event"), nullptr);
    // A name already in use is refused under any parent, and no identifier is used up.
    EXPECT_EQ(db.create_type("Event", "CompositeEvent"), nullptr);
    EXPECT_EQ(db.create_type("X", "NoSuchType"), nullptr);
    // The root's own name can be neither created again nor instantiated.
    EXPECT_EQ(db.create_type("Usertypes"), nullptr);
    EXPECT_EQ(db.create_instance("NoSuchType"), nullptr);
    EXPECT_EQ(db.create_instance("Usertypes"), nullptr);

    object* a = db.create_instance("CompositeEvent");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getoid(), 3);
    odb_long oid = 0;
    // The "OID" cell of a new instance holds the same number as getoid.
    EXPECT_EQ(db.getproperty_value(a, "OID", &oid), 1);
    EXPECT_EQ(oid, 3);
    EXPECT_EQ(db.create_type("Later")->getoid(), 4);
    EXPECT_EQ(db.create_instance("Event")->getoid(), 5);
    // generate_oid takes a number from the same counter, so the next instance skips 6 and gets 7.
    EXPECT_EQ(db.generate_oid(), 6);
    EXPECT_EQ(db.create_instance("Later")->getoid(), 7);

    // A lookup under a supertype also searches the extents of its subtypes, while an unrelated
    // type or an unknown name gives null.
    EXPECT_EQ(db.getobjectwithoid("Event", 3), a);  // found in a subtype
    EXPECT_EQ(db.getobjectwithoid("CompositeEvent", 3), a);
    EXPECT_EQ(db.getobjectwithoid("Later", 3), nullptr);
    EXPECT_EQ(db.getobjectwithoid("NoSuchType", 3), nullptr);
}

TEST(DatabaseFacade, RootIsRefusedWhereItCannotTakePart)
{
    database db;
    // The root takes new properties even though it has no extent.
    ASSERT_EQ(db.add_property("Usertypes", "Extra", ODB_LONG), 1);
    ASSERT_NE(db.create_type("T"), nullptr);
    EXPECT_EQ(db.delete_type("Usertypes"), 0);
    EXPECT_EQ(db.create_instance("Usertypes"), nullptr);
    // The root has no extent: no index can be built there, not even on its
    // own properties, and "OID" is no index of its either.
    EXPECT_EQ(db.create_index("Usertypes", "Extra"), -1);
    EXPECT_EQ(db.create_index("Usertypes", "OID"), -1);
    EXPECT_EQ(db.drop_index("Usertypes", "OID"), -1);
    EXPECT_EQ(db.get_usertypes()->getindexes(), nullptr);
    EXPECT_EQ(db.get_usertypes()->build_index("Extra"), 0);
    // Root properties flow to every user type.
    EXPECT_EQ(db.getpropertytype("T", "Extra"), 0);
    EXPECT_EQ(db.getpropertytype("T", "OID"), 0);
    EXPECT_EQ(db.create_index("T", "OID"), -1);
    // Dropping an index that does not exist still answers 1 and leaves the type's extent in place.
    EXPECT_EQ(db.drop_index("T", "OID"), 1);  // nothing to drop, extent stays
    EXPECT_NE(db.gettypenamed("T")->getextent(), nullptr);
}

TEST(DatabaseFacade, TableSizeAppliesToTablesMadeLaterAndRefusesNonPositive)
{
    database db;
    type* a = db.create_type("A");
    EXPECT_EQ(db.add_property("A", "P", ODB_LONG), 1);
    // The new size applies only to tables made afterwards: A keeps 10, while B is created with 20.
    EXPECT_EQ(db.set_tablesize(20), 20);
    type* b = db.create_type("B");
    EXPECT_EQ(a->getextent()->getsize(), 10);
    EXPECT_EQ(b->getextent()->getsize(), 20);
    EXPECT_EQ(b->gettablesize(), 20);

    // An index takes the size of its type, not the database's current size.
    EXPECT_EQ(db.create_index("A", "P"), 1);
    // The index table has 10 slots, the size of type A, even though the database is now set to 20.
    EXPECT_EQ(a->getindexes()->tbl->getsize(), 10);

    // The least int is written as -2147483647 - 1, because the literal 2147483648 does not fit in
    // an int. Each bad value is refused: the old size 20 is returned and kept.
    for (int bad : {0, -1, -2147483647 - 1}) {
        EXPECT_EQ(db.set_tablesize(bad), 20);
        EXPECT_EQ(db.get_tablesize(), 20);
    }
    // With a table of size 1 every object lands in the one bucket, and lookup by identifier still
    // finds o.
    EXPECT_EQ(db.set_tablesize(1), 1);
    type* c = db.create_type("C");
    object* o = db.create_instance("C");
    EXPECT_EQ(c->getextent()->getsize(), 1);
    EXPECT_EQ(db.getobjectwithoid("C", o->getoid()), o);
}

TEST(DatabaseFacade, InitializeBringsBackTheNewStateButKeepsSizeStringsAndRootProperties)
{
    database db("Name");
    db.set_tablesize(7);
    db.add_property("Usertypes", "Extra", ODB_STRING);
    db.create_type("A");
    db.create_type("B", "A");
    db.create_type("C");
    object* o = db.create_instance("B");
    const char* interned = db.getstring("Kept");

    // initialize answers 1. It removes every user type and sets the name back to "NoName", but
    // keeps the table size of 7, the strings already stored and the root's own properties.
    EXPECT_EQ(db.initialize(), 1);
    EXPECT_EQ(all_types(db), Names{"Usertypes"});
    EXPECT_STREQ(db.get_dbname(), "NoName");
    EXPECT_EQ(db.get_tablesize(), 7);
    EXPECT_EQ(db.getstring("Kept"), interned);
    EXPECT_EQ(props(db, "Usertypes"), Names{"Extra"});
    // Instances of the removed types are marked discarded, and deleting them afterwards gives -1.
    EXPECT_TRUE(o->is_discarded());
    EXPECT_EQ(db.delete_object(o), -1);

    type* again = db.create_type("A");
    // The identifier counter starts again at 1. The new type gets the kept size of 7 and inherits
    // the root's "Extra".
    EXPECT_EQ(again->getoid(), 1);
    EXPECT_EQ(again->getextent()->getsize(), 7);
    EXPECT_EQ(props(db, "A"), Names{"Extra"});
}

TEST(DatabaseFacade, InitializeRemovesTypesThatShareACutName)
{
    // Two types can hold the same stored (cut) name; a reset must remove
    // both, whichever a lookup by name would find first.
    database db;
    // The 25 characters are stored as the same 19-character prefix in both places, once under the
    // root and once under Holder.
    const char* longer = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
    ASSERT_NE(db.create_type(longer), nullptr);          // root child, older
    ASSERT_NE(db.create_type("Holder"), nullptr);
    ASSERT_NE(db.create_type(longer, "Holder"), nullptr);  // grandchild
    // The four types are the root, Holder and the two cut types.
    ASSERT_EQ(all_types(db).size(), 4u);
    db.initialize();
    EXPECT_EQ(all_types(db), Names{"Usertypes"});
}

TEST(DatabaseFacade, TypeNamesAreCutTo19Characters)
{
    database db;
    const char* longer = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    const char* prefix = "ABCDEFGHIJKLMNOPQRS";
    type* first = db.create_type(longer);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getname(), prefix);
    // A lookup does not cut the name it is given, so neither the full 25-character name nor a
    // 20-character one matches the stored prefix.
    EXPECT_EQ(db.gettypenamed(longer), nullptr);
    EXPECT_EQ(db.gettypenamed("ABCDEFGHIJKLMNOPQRST"), nullptr);  // 20 characters
    // Creating the long name again succeeds, because the uncut name matches no stored name, and a
    // second type with the same prefix is made.
    type* second = db.create_type(longer);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(db.gettypenamed(prefix), second);  // the newer child is met first
    // The exact prefix matches a stored name, so it is refused.
    EXPECT_EQ(db.create_type(prefix), nullptr);
}

TEST(DatabaseFacade, TypeQueries)
{
    database db;
    db.create_type("T1");
    db.create_type("T2");
    db.create_type("T11", "T1");
    EXPECT_STREQ(db.getsupertype("T11"), "T1");
    EXPECT_STREQ(db.getsupertype("T1"), "Usertypes");
    EXPECT_EQ(db.getsupertype("None"), nullptr);
    // getsubtypes returns the newest child, T2, and each later getsubtype call returns the next
    // one, T1, and then null.
    EXPECT_STREQ(db.getsubtypes("Usertypes"), "T2");
    EXPECT_STREQ(db.getsubtype("Usertypes"), "T1");
    EXPECT_EQ(db.getsubtype("Usertypes"), nullptr);
    EXPECT_EQ(db.getsubtypes("T2"), nullptr);
    EXPECT_EQ(db.getsubtypes("None"), nullptr);
    EXPECT_EQ(db.getsubtype("None"), nullptr);
    EXPECT_EQ(db.gettypenamed("Usertypes"), db.get_usertypes());
    EXPECT_EQ(db.delete_type("None"), 0);
    // Deleting T1 also removes its subtype T11.
    EXPECT_EQ(db.delete_type("T1"), 1);
    EXPECT_EQ(db.gettypenamed("T11"), nullptr);
    EXPECT_EQ(all_types(db), (Names{"Usertypes", "T2"}));
}

// ---------------------------------------------------------------------------
// Return codes of the value operations.

namespace {

struct ValueFixture : ::testing::Test {
    database db;
    object* o = nullptr;
    object* other = nullptr;
    collection* set5 = nullptr;
    collection* set7 = nullptr;
    void SetUp() override
    {
        db.create_type("T");
        db.add_property("T", "L", ODB_LONG);
        db.add_property("T", "F", ODB_FLOAT);
        db.add_property("T", "N", ODB_NOVALUE);
        db.add_property("T", "S", ODB_STRING);
        db.add_property("T", "R", ODB_OBJECT);
        // The numeric kinds 5 and 7 are given directly, and the reads below treat both as
        // properties that hold a collection.
        db.add_property("T", "C5", 5);
        db.add_property("T", "C7", 7);
        o = db.create_instance("T");
        other = db.create_instance("T");
        set5 = db.create_collection(ODB_LONG);
        set7 = db.create_collection(ODB_OBJECT);
    }
    // Sets each value form on the property: the result codes in the order
    // long, float, string, object, set.
    std::vector<int> set_all(object* target, const char* prop)
    {
        // Overload resolution picks the value form: int for long, float, string literal, object
        // pointer and collection pointer.
        return {db.setproperty_value(target, prop, 42),
                db.setproperty_value(target, prop, 2.5f),
                db.setproperty_value(target, prop, "text"),
                db.setproperty_value(target, prop, other),
                db.setproperty_value(target, prop, set5)};
    }
};

}  // namespace

TEST_F(ValueFixture, SetpropertyAnswersOneWheneverThePropertyExists)
{
    const std::vector<int> ones(5, 1), missing(5, -1);
    for (const char* p : {"L", "F", "N", "S", "R", "C5", "C7"})
        EXPECT_EQ(set_all(o, p), ones) << p;
    EXPECT_EQ(set_all(o, "Nope"), missing);
    // A missing property or a null object answers -1 for every form.
    EXPECT_EQ(set_all(nullptr, "L"), missing);

    // Only the value of the cell's own kind was stored.
    odb_long l = 0;
    float f = 0;
    const char* s = nullptr;
    object* r = nullptr;
    collection* c = nullptr;
    EXPECT_EQ(db.getproperty_value(o, "L", &l), 1);
    EXPECT_EQ(l, 42);
    EXPECT_EQ(db.getproperty_value(o, "F", &f), 1);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(db.getproperty_value(o, "S", &s), 1);
    EXPECT_EQ(s, db.getstring("text"));
    EXPECT_EQ(db.getproperty_value(o, "R", &r), 1);
    EXPECT_EQ(r, other);
    EXPECT_EQ(db.getproperty_value(o, "C5", &c), 1);
    EXPECT_EQ(c, set5);
    // C7 also holds set5, even though set5 was created with ODB_LONG: storing a collection does
    // not depend on the property's kind number or the set's element kind.
    EXPECT_EQ(db.getproperty_value(o, "C7", &c), 1);
    EXPECT_EQ(c, set5);
    // A cell of no value kind keeps its defaults whatever is stored.
    property_value* n = o->getpropertynamed("N");
    EXPECT_EQ(n->getintval(), 0);
    EXPECT_EQ(n->getcharstringval(), nullptr);
    EXPECT_EQ(n->getsetval(), nullptr);
}

TEST_F(ValueFixture, SetpropertyOfTheWrongKindLeavesTheValue)
{
    ASSERT_EQ(db.setproperty_value(o, "S", "keep"), 1);
    // Storing a long into a string property still answers 1, yet the stored "keep" stays.
    EXPECT_EQ(db.setproperty_value(o, "S", 5), 1);
    const char* s = nullptr;
    db.getproperty_value(o, "S", &s);
    EXPECT_STREQ(s, "keep");
}

TEST_F(ValueFixture, GetpropertyCodesAndTheOutputIsWrittenOnlyOnSuccess)
{
    struct Row {
        const char* prop;
        int l, f, s, r, c;  // expected codes per output kind
    };
    const Row rows[] = {
        {"L", 1, -3, -3, -3, -3},  {"F", -3, 1, -3, -3, -3},  {"N", -3, -3, -3, -3, -3},
        {"S", -3, -3, 1, -3, -3},  {"R", -3, -3, -3, 1, -3},  {"C5", -3, -3, -3, -3, 1},
        {"C7", -3, -3, -3, -3, 1}, {"Nope", -2, -2, -2, -2, -2},
    };
    for (const Row& row : rows) {
        odb_long l = 77;
        float f = 7.5f;
        const char* s = "untouched";
        object* r = o;
        collection* c = set7;
        EXPECT_EQ(db.getproperty_value(o, row.prop, &l), row.l) << row.prop;
        EXPECT_EQ(db.getproperty_value(o, row.prop, &f), row.f) << row.prop;
        EXPECT_EQ(db.getproperty_value(o, row.prop, &s), row.s) << row.prop;
        EXPECT_EQ(db.getproperty_value(o, row.prop, &r), row.r) << row.prop;
        EXPECT_EQ(db.getproperty_value(o, row.prop, &c), row.c) << row.prop;
        // Every output whose read did not answer 1 must still hold its sentinel value.
        if (row.l != 1) {
            EXPECT_EQ(l, 77);
        }
        if (row.f != 1) {
            EXPECT_EQ(f, 7.5f);
        }
        if (row.s != 1) {
            EXPECT_STREQ(s, "untouched");
        }
        if (row.r != 1) {
            EXPECT_EQ(r, o);
        }
        if (row.c != 1) {
            EXPECT_EQ(c, set7);
        }
    }
    odb_long l = 77;
    // A null object answers -1 and leaves the output as it was.
    EXPECT_EQ(db.getproperty_value(nullptr, "L", &l), -1);
    EXPECT_EQ(l, 77);
    // Defaults of a new instance.
    const char* s = "x";
    EXPECT_EQ(db.getproperty_value(o, "S", &s), 1);
    // A new instance's string and collection cells read back as null.
    EXPECT_EQ(s, nullptr);
    collection* c = set7;
    EXPECT_EQ(db.getproperty_value(o, "C5", &c), 1);
    EXPECT_EQ(c, nullptr);
}

TEST_F(ValueFixture, StoringTheIdentifierCellChangesNeitherIdentifierNorExtentPlace)
{
    const odb_long id = o->getoid();
    // Writing 7 into the "OID" cell answers 1 and changes the cell, but getoid keeps the
    // identifier it was created with.
    EXPECT_EQ(db.setproperty_value(o, "OID", 7), 1);
    odb_long cell = 0;
    db.getproperty_value(o, "OID", &cell);
    EXPECT_EQ(cell, 7);
    EXPECT_EQ(o->getoid(), id);
    table* ext = db.gettypenamed("T")->getextent();
    bool in_bucket = false;
    // o is still in the bucket that hashfn picks for it now, so the object was not moved.
    for (linked_list* n = ext->bucket(ext->hashfn(*o)); n; n = n->next())
        in_bucket = in_bucket || n->elem() == o;
    EXPECT_TRUE(in_bucket);
    // The identifier lookup reads the cell, as any "OID" stream does.
    EXPECT_EQ(db.getobjectwithoid("T", id), nullptr);
    EXPECT_EQ(db.getobjectwithoid("T", other->getoid()), other);
}

// Sets of kinds 0, 1, 3, 4 and 5 each take only the value form of their own column, answering 1,
// and refuse every other form with -2.
TEST(DatabaseSets, CollectionInsertCodes)
{
    database db;
    collection* kinds[] = {db.create_collection(0), db.create_collection(1), db.create_collection(3),
                           db.create_collection(4), db.create_collection(5)};
    collection* elem = db.create_collection(0);
    object* none = nullptr;
    // Row: set kind; columns: long, float, string, object, set.
    const int expect[5][5] = {
        {1, -2, -2, -2, -2}, {-2, 1, -2, -2, -2}, {-2, -2, 1, -2, -2},
        {-2, -2, -2, 1, -2}, {-2, -2, -2, -2, 1},
    };
    for (int i = 0; i < 5; ++i) {
        collection* s = kinds[i];
        EXPECT_EQ(db.collection_insert(s, 3), expect[i][0]) << i;
        EXPECT_EQ(db.collection_insert(s, 1.5f), expect[i][1]) << i;
        EXPECT_EQ(db.collection_insert(s, "str"), expect[i][2]) << i;
        EXPECT_EQ(db.collection_insert(s, none), expect[i][3]) << i;
        EXPECT_EQ(db.collection_insert(s, elem), expect[i][4]) << i;
        EXPECT_EQ(s->is_empty(), -1) << i;  // exactly one element went in
        EXPECT_EQ(s->getnext(), nullptr) << i;
    }
    collection* null_set = nullptr;
    // A null set answers -1 for every form, and so does delelete_collection.
    EXPECT_EQ(db.collection_insert(null_set, 3), -1);
    EXPECT_EQ(db.collection_insert(null_set, 1.5f), -1);
    EXPECT_EQ(db.collection_insert(null_set, "s"), -1);
    EXPECT_EQ(db.collection_insert(null_set, none), -1);
    EXPECT_EQ(db.collection_insert(null_set, elem), -1);
    EXPECT_EQ(db.delelete_collection(null_set), -1);

    // Sets of kinds 6 to 9 answer 1 for a set and store nothing.
    for (int k = 6; k <= 9; ++k) {
        collection* s = db.create_collection(k);
        // For kinds 6 to 9, inserting a set answers 1, yet the set stays empty. Inserting a long
        // is refused with -2.
        EXPECT_EQ(db.collection_insert(s, elem), 1) << k;
        EXPECT_EQ(s->is_empty(), 1) << k;
        EXPECT_EQ(db.collection_insert(s, 3), -2) << k;
    }
    // A set never comes to contain itself.
    collection* outer = kinds[4];
    EXPECT_EQ(db.collection_insert(outer, outer), -1);
    collection* inner = db.create_collection(5);
    // Once inner holds outer, adding inner to outer would close a loop, so it is refused with -1
    // like the direct self-insert.
    EXPECT_EQ(db.collection_insert(inner, outer), 1);
    EXPECT_EQ(db.collection_insert(outer, inner), -1);
}

TEST(DatabaseSets, StringElementsAreTheCallersPointerAndDeleteKeepsTheSet)
{
    database db;
    collection* s = db.create_collection(ODB_STRING);
    char buffer[8] = "abc";
    ASSERT_EQ(db.collection_insert(s, buffer), 1);
    // The set keeps the caller's own pointer rather than a copy, so a later change to buffer shows
    // through the set.
    EXPECT_EQ(s->getcharstringval(), buffer);
    buffer[0] = 'x';
    EXPECT_STREQ(s->getcharstringval(), "xbc");
    // delelete_collection answers 1, yet the set still holds its one element, the caller's
    // pointer.
    EXPECT_EQ(db.delelete_collection(s), 1);
    EXPECT_EQ(s->is_empty(), -1);
    EXPECT_EQ(s->getcharstringval(), buffer);
}

TEST(DatabaseObjects, DeleteObjectDiscardsOnlyInstancesFoundInTheirExtent)
{
    database db;
    type* t = db.create_type("T");
    db.add_property("T", "L", ODB_LONG);
    object* a = db.create_instance("T");
    object* b = db.create_instance("T");

    // A null object, a type and the root are all refused with -1, and none of them is marked
    // discarded.
    EXPECT_EQ(db.delete_object(nullptr), -1);
    // A type handed in by mistake is not an instance: refused, left whole.
    EXPECT_EQ(db.delete_object(t), -1);
    EXPECT_FALSE(t->is_discarded());
    EXPECT_EQ(db.delete_object(db.get_usertypes()), -1);
    // Instances can still be created after those refused deletes.
    EXPECT_EQ(db.create_instance("T") != nullptr, true);

    // Only an instance found in its type's extent is deleted. It is then marked discarded, and a
    // second delete answers -1.
    EXPECT_EQ(db.delete_object(a), 1);
    EXPECT_TRUE(a->is_discarded());
    EXPECT_EQ(db.delete_object(a), -1);
    EXPECT_EQ(db.getobjectwithoid("T", a->getoid()), nullptr);
    EXPECT_EQ(db.getobjectwithoid("T", b->getoid()), b);

    // A discarded object answers like a missing one and is never filed again.
    odb_long v = 5;
    // A discarded object is refused like a missing one: the set answers -1, the get answers -1 and
    // leaves v at 5, and an "OID" write cannot file it again.
    EXPECT_EQ(db.setproperty_value(a, "L", 9), -1);
    EXPECT_EQ(db.getproperty_value(a, "L", &v), -1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(db.setproperty_value(a, "OID", a->getoid()), -1);
    query_stream* s = db.open_stream("T");
    int count = 0;
    // db.get walks the stream until it returns null. The two objects met are b and the instance
    // created after the refused deletes.
    while (object* o = db.get(s)) {
        EXPECT_NE(o, a);
        ++count;
    }
    EXPECT_EQ(count, 2);
}

TEST(DatabaseNames, NullNamesGetTheFailureCodeInsteadOfACrash)
{
    database db;
    db.create_type("T");
    object* o = db.create_instance("T");
    const char* none = nullptr;
    odb_long l = 0;
    EXPECT_EQ(db.create_type(none), nullptr);
    EXPECT_EQ(db.create_type("U", none), nullptr);
    EXPECT_EQ(db.create_type(none, "T"), nullptr);
    EXPECT_EQ(db.gettypenamed(none), nullptr);
    EXPECT_EQ(db.delete_type(none), 0);
    EXPECT_EQ(db.getsupertype(none), nullptr);
    EXPECT_EQ(db.getsubtypes(none), nullptr);
    EXPECT_EQ(db.add_property(none, "P", 0), -1);
    EXPECT_EQ(db.add_property("T", none, 0), -1);
    EXPECT_EQ(db.getpropertytype("T", none), -1);
    EXPECT_EQ(db.getfirstprop(none), nullptr);
    EXPECT_EQ(db.delete_property("T", none), 0);
    EXPECT_EQ(db.create_index("T", none), -1);
    EXPECT_EQ(db.drop_index("T", none), -1);
    EXPECT_EQ(db.create_instance(none), nullptr);
    EXPECT_EQ(db.getobjectwithoid(none, 1), nullptr);
    EXPECT_EQ(db.setproperty_value(o, none, 1), -1);
    // A null property name reads like a missing property, -2, while a write with a null name
    // answers -1.
    EXPECT_EQ(db.getproperty_value(o, none, &l), -2);
    // set_name with null answers null and leaves the name "NoName".
    EXPECT_EQ(db.set_name(none), nullptr);
    EXPECT_STREQ(db.get_dbname(), "NoName");
}
