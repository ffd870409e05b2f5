// Properties flowing down the type tree and into existing instances,
// property deletion, indexes over three levels, and the clearing of
// references when an object is deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "odb/DATABASE.hpp"
#include "tests/odb/OdbHelpers.hpp"

namespace {

using Names = std::vector<std::string>;



int occurrences(table* t, object* o)
{
    int n = 0;
    for (int b = 0; b < t->getsize(); ++b)
        for (linked_list* l = t->bucket(b); l; l = l->next())
            n += l->elem() == o;
    return n;
}

}  // namespace

TEST(PropsInheritance, NewPropertyReachesSubtypesAndExistingInstancesAtTheirHead)
{
    database db;
    db.create_type("A");
    db.add_property("A", "Own", ODB_LONG);
    db.create_type("B", "A");
    db.add_property("B", "BOwn", ODB_STRING);
    db.create_type("C", "B");
    object* a = db.create_instance("A");
    object* b = db.create_instance("B");
    object* c = db.create_instance("C");
    object* other = db.create_instance("A");
    db.setproperty_value(other, "Own", 3);

    ASSERT_EQ(db.add_property("A", "New", ODB_FLOAT), 1);
    for (object* o : {a, b, c})
        EXPECT_EQ(cells(o).front(), "New");
    float f = 1.0f;
    EXPECT_EQ(db.getproperty_value(c, "New", &f), 1);
    EXPECT_EQ(f, 0.0f);

    // Schemas: own cells first, the new inherited one at the start of the
    // inherited part, exactly as a subtype made now would have it.
    EXPECT_EQ(cells(db.gettypenamed("A")), (Names{"New", "Own", "OID"}));
    EXPECT_EQ(cells(db.gettypenamed("B")), (Names{"BOwn", "New", "Own", "OID"}));
    EXPECT_EQ(cells(db.gettypenamed("C")), (Names{"New", "BOwn", "Own", "OID"}));
    type* fresh = db.create_type("Fresh", "B");
    EXPECT_EQ(cells(fresh), (Names{"BOwn", "New", "Own", "OID"}));
    type* tb = db.gettypenamed("B");
    EXPECT_EQ(tb->getfirstinherited(), tb->getprops()->nextproperty());
    EXPECT_NE(tb->get_noninherited_propertynamed("BOwn"), nullptr);
    EXPECT_EQ(tb->get_noninherited_propertynamed("New"), nullptr);

    // A new instance copies its type's whole list.
    EXPECT_EQ(cells(db.create_instance("C")), (Names{"New", "BOwn", "Own", "OID"}));

    // Neither an own nor an inherited name can be added twice.
    EXPECT_EQ(db.add_property("A", "Own", ODB_LONG), -1);
    EXPECT_EQ(db.add_property("C", "Own", ODB_LONG), -1);
    EXPECT_EQ(db.add_property("C", "OID", ODB_LONG), -1);
    EXPECT_EQ(db.add_property("Missing", "X", ODB_LONG), -1);
    EXPECT_EQ(db.add_property("C", "AnyCode", 42), 1);
    EXPECT_EQ(db.getpropertytype("C", "AnyCode"), 42);
}

TEST(PropsInheritance, SubtypeOwnPropertyOfTheSameNameStaysFirst)
{
    database db;
    db.create_type("A");
    db.create_type("B", "A");
    db.add_property("B", "P", ODB_STRING);
    object* b = db.create_instance("B");
    db.setproperty_value(b, "P", "before");

    ASSERT_EQ(db.add_property("A", "P", ODB_LONG), 1);
    EXPECT_EQ(cells(db.gettypenamed("B")), (Names{"P", "P", "OID"}));
    EXPECT_EQ(db.getpropertytype("B", "P"), ODB_STRING);
    // The instance got a second cell at its head, which lookups find first.
    EXPECT_EQ(cells(b), (Names{"P", "P", "OID"}));
    odb_long l = 9;
    EXPECT_EQ(db.getproperty_value(b, "P", &l), 1);
    EXPECT_EQ(l, 0);
}

TEST(PropsDeletion, OwnPropertyLeavesEveryInstanceAndItsIndex)
{
    database db;
    db.create_type("A");
    db.add_property("A", "P", ODB_LONG);
    db.create_type("B", "A");
    db.create_type("C", "B");
    ASSERT_EQ(db.create_index("A", "P"), 1);
    object* a = db.create_instance("A");
    object* b = db.create_instance("B");
    object* c = db.create_instance("C");
    for (object* o : {a, b, c})
        db.setproperty_value(o, "P", 4);

    EXPECT_EQ(db.delete_property("B", "P"), 0);  // inherited there
    EXPECT_EQ(db.delete_property("Missing", "P"), 0);
    EXPECT_EQ(db.delete_property("A", "Nope"), 0);
    ASSERT_EQ(db.delete_property("A", "P"), 1);
    for (object* o : {a, b, c})
        EXPECT_EQ(cells(o), Names{"OID"});
    EXPECT_EQ(db.getpropertytype("A", "P"), -1);
    for (const char* t : {"A", "B", "C"})
        EXPECT_EQ(db.gettypenamed(t)->getindexes(), nullptr) << t;

    // The subtypes keep their inherited schema cell, and new instances there
    // have it again.
    EXPECT_EQ(db.getpropertytype("B", "P"), ODB_LONG);
    object* b2 = db.create_instance("B");
    EXPECT_EQ(cells(b2), (Names{"P", "OID"}));

    // An index over instances of which some lack the cell passes them over.
    db.setproperty_value(b2, "P", 4);
    ASSERT_EQ(db.create_index("B", "P"), 1);
    EXPECT_EQ(drain(db, db.open_stream("B", "P", "=", 4)), std::vector<object*>{b2});
    EXPECT_EQ(drain(db, db.open_stream("B", "P", "<", 10)), std::vector<object*>{b2});
    EXPECT_EQ(occurrences(db.gettypenamed("B")->getindexes()->tbl, b), 0);
    // Storing into an object that lacks the property stays refused.
    EXPECT_EQ(db.setproperty_value(c, "P", 1), -1);
}

TEST(PropsDeletion, InheritedPropertiesLeaveTheSubtreeOnTheirOwn)
{
    database db;
    type* a = db.create_type("A");
    db.add_property("A", "P", ODB_LONG);
    db.add_property("A", "Q", ODB_LONG);
    type* b = db.create_type("B", "A");
    db.add_property("B", "Own", ODB_LONG);
    type* c = db.create_type("C", "B");
    // Removing the first inherited cell moves the mark to the next one.
    b->delete_inherited_props("Q");
    EXPECT_EQ(cells(b), (Names{"Own", "P", "OID"}));
    EXPECT_EQ(b->getfirstinherited(), b->getpropertynamed("P"));
    EXPECT_EQ(cells(c), (Names{"Own", "P", "OID"}));
    EXPECT_EQ(cells(a), (Names{"Q", "P", "OID"}));
    // A property added afterwards still lands at the mark.
    db.add_property("A", "R", ODB_LONG);
    EXPECT_EQ(cells(b), (Names{"Own", "R", "P", "OID"}));
}

TEST(PropsIndexes, ThreeLevelsMadeAndDroppedTogether)
{
    database db;
    db.create_type("A");
    db.add_property("A", "Name", ODB_STRING);
    db.create_type("B", "A");
    db.create_type("C", "B");
    object* a = db.create_instance("A");
    object* c = db.create_instance("C");
    db.setproperty_value(a, "Name", "x");
    db.setproperty_value(c, "Name", "x");

    ASSERT_EQ(db.create_index("A", "Name"), 1);
    for (const char* t : {"A", "B", "C"}) {
        indextp* i = db.gettypenamed(t)->getindexes();
        ASSERT_NE(i, nullptr) << t;
        EXPECT_STREQ(i->name, "Name");
        EXPECT_EQ(i->next, nullptr);
    }
    // Each level holds its own instances only.
    EXPECT_EQ(occurrences(db.gettypenamed("A")->getindexes()->tbl, a), 1);
    EXPECT_EQ(occurrences(db.gettypenamed("A")->getindexes()->tbl, c), 0);
    EXPECT_EQ(occurrences(db.gettypenamed("C")->getindexes()->tbl, c), 1);
    EXPECT_EQ(db.create_index("A", "Name"), -1);
    EXPECT_EQ(db.create_index("C", "Name"), -1);

    // A new subtype of an indexed type starts with its own empty index.
    type* d = db.create_type("D", "B");
    ASSERT_NE(d->getindexes(), nullptr);
    EXPECT_STREQ(d->getindexes()->name, "Name");
    EXPECT_NE(d->getindexes()->tbl, db.gettypenamed("B")->getindexes()->tbl);

    EXPECT_EQ(drain(db, db.open_stream("A", "Name", "x")), (std::vector<object*>{a, c}));
    EXPECT_EQ(db.drop_index("A", "Name"), 1);
    for (const char* t : {"A", "B", "C", "D"})
        EXPECT_EQ(db.gettypenamed(t)->getindexes(), nullptr) << t;
    EXPECT_EQ(db.drop_index("A", "Name"), -1);
    EXPECT_EQ(drain(db, db.open_stream("A", "Name", "x")), (std::vector<object*>{a, c}));

    // Indexing a subtype only reaches downwards.
    ASSERT_EQ(db.create_index("B", "Name"), 1);
    EXPECT_EQ(db.gettypenamed("A")->getindexes(), nullptr);
    EXPECT_NE(db.gettypenamed("C")->getindexes(), nullptr);
    EXPECT_EQ(db.create_index("A", "Name"), 1);  // B and C keep theirs
    EXPECT_EQ(db.gettypenamed("C")->getindexes()->next, nullptr);
}

TEST(PropsIndexes, RefusalsAndLongNames)
{
    database db;
    db.create_type("T");
    db.add_property("T", "Set", 5);
    db.add_property("T", "Set8", 8);
    db.add_property("T", "Kind9", 9);
    db.add_property("T", "Float", ODB_FLOAT);
    const char* longname = "PropertyNameOfTwentyFive";  // 24 characters
    db.add_property("T", longname, ODB_LONG);

    EXPECT_EQ(db.create_index("Missing", "Float"), -1);
    EXPECT_EQ(db.create_index("T", "Nope"), -1);
    EXPECT_EQ(db.create_index("T", "Set"), -1);
    EXPECT_EQ(db.create_index("T", "Set8"), -1);
    EXPECT_EQ(db.create_index("T", "Kind9"), -1);
    EXPECT_EQ(db.create_index("T", "Float"), 1);
    EXPECT_EQ(db.drop_index("Missing", "Float"), -1);
    EXPECT_EQ(db.drop_index("T", "Nope"), -1);

    // The stored name is cut, so the index is never found by its property.
    EXPECT_EQ(db.create_index("T", longname), 1);
    EXPECT_STREQ(db.gettypenamed("T")->getindexes()->name, "PropertyNameOfTwent");
    EXPECT_EQ(db.create_index("T", longname), 1);
    EXPECT_EQ(db.drop_index("T", longname), -1);
    object* o = db.create_instance("T");
    EXPECT_EQ(db.setproperty_value(o, longname, 5), 1);
    EXPECT_EQ(occurrences(db.gettypenamed("T")->getindexes()->tbl, o), 0);
}

TEST(PropsIndexes, StoredValuesMoveTheObjectInsideItsIndex)
{
    database db;
    db.create_type("T");
    db.add_property("T", "Name", ODB_STRING);
    db.add_property("T", "N", ODB_LONG);
    ASSERT_EQ(db.create_index("T", "Name"), 1);
    ASSERT_EQ(db.create_index("T", "N"), 1);
    object* o = db.create_instance("T");
    table* names = db.gettypenamed("T")->getindexes()->next->tbl;
    table* longs = db.gettypenamed("T")->getindexes()->tbl;

    // Not in an index until the property is stored.
    EXPECT_EQ(occurrences(names, o), 0);
    EXPECT_TRUE(drain(db, db.open_stream("T", "N", "=", 0)).empty());

    db.setproperty_value(o, "Name", "abc");  // bucket 4
    db.setproperty_value(o, "Name", "abd");  // bucket 5
    EXPECT_EQ(occurrences(names, o), 1);
    EXPECT_EQ(names->bucket(5)->elem(), o);
    EXPECT_TRUE(drain(db, db.open_stream("T", "Name", "abc")).empty());
    EXPECT_EQ(drain(db, db.open_stream("T", "Name", "abd")), std::vector<object*>{o});

    // Values sharing a bucket, and a negative one.
    object* p = db.create_instance("T");
    db.setproperty_value(o, "N", 13);
    db.setproperty_value(p, "N", 3);
    EXPECT_EQ(drain(db, db.open_stream("T", "N", "=", 3)), std::vector<object*>{p});
    db.setproperty_value(p, "N", -3);
    EXPECT_EQ(occurrences(longs, p), 1);
    EXPECT_EQ(drain(db, db.open_stream("T", "N", "=", -3)), std::vector<object*>{p});
    EXPECT_TRUE(drain(db, db.open_stream("T", "N", "=", 3)).empty());
    // Storing a value of the wrong kind moves nothing.
    db.setproperty_value(p, "N", "text");
    EXPECT_EQ(drain(db, db.open_stream("T", "N", "=", -3)), std::vector<object*>{p});

    // A deleted object leaves every index.
    EXPECT_EQ(db.delete_object(o), 1);
    EXPECT_EQ(occurrences(names, o), 0);
    EXPECT_EQ(occurrences(longs, o), 0);
}

TEST(PropsIndexes, ExistingInstancesArePutInWhenTheIndexIsBuilt)
{
    database db;
    db.create_type("T");
    db.add_property("T", "N", ODB_LONG);
    std::vector<object*> objs;
    for (int i = 0; i < 25; ++i) {
        objs.push_back(db.create_instance("T"));
        db.setproperty_value(objs.back(), "N", i % 5);
    }
    ASSERT_EQ(db.create_index("T", "N"), 1);
    table* idx = db.gettypenamed("T")->getindexes()->tbl;
    for (object* o : objs)
        EXPECT_EQ(occurrences(idx, o), 1);
    EXPECT_EQ(drain(db, db.open_stream("T", "N", "=", 2)).size(), 5u);
    EXPECT_EQ(db.gettypenamed("T")->insertintoallindex(objs[0]), 1);
    EXPECT_EQ(occurrences(idx, objs[0]), 2);
}

// ---------------------------------------------------------------------------
// Clearing references to a deleted object.

TEST(PropsReferences, ClearedAcrossTypesAndSubtypesAndFirstOccurrenceInSets)
{
    database db;
    db.create_type("Target");
    db.create_type("Holder");
    db.add_property("Holder", "Ref", ODB_OBJECT);
    db.add_property("Holder", "Members", ODB_SET);
    db.add_property("Holder", "Other", 6);
    db.create_type("SubHolder", "Holder");
    db.create_type("Elsewhere");
    db.add_property("Elsewhere", "Link", ODB_OBJECT);

    object* x = db.create_instance("Target");
    object* keep = db.create_instance("Target");
    object* h1 = db.create_instance("Holder");
    object* h2 = db.create_instance("SubHolder");
    object* e = db.create_instance("Elsewhere");
    object* e2 = db.create_instance("Elsewhere");
    for (object* o : {h1, h2})
        db.setproperty_value(o, "Ref", x);
    db.setproperty_value(e, "Link", x);
    db.setproperty_value(e2, "Link", keep);

    collection* twice = db.create_collection(ODB_OBJECT);
    db.collection_insert(twice, x);
    db.collection_insert(twice, keep);
    db.collection_insert(twice, x);  // elements: x, x, keep
    db.setproperty_value(h1, "Members", twice);
    // The same through the subtype's inherited cell: walked once, by the
    // type that owns the property, so again only the first x is cleared.
    object* h3 = db.create_instance("SubHolder");
    collection* inherited = db.create_collection(ODB_OBJECT);
    for (object* o : {x, keep, x})
        db.collection_insert(inherited, o);
    db.setproperty_value(h3, "Members", inherited);
    collection* kind6 = db.create_collection(ODB_OBJECT);
    db.collection_insert(kind6, x);
    db.setproperty_value(h2, "Other", kind6);

    ASSERT_EQ(db.delete_object(x), 1);
    object* r = keep;
    for (object* o : {h1, h2}) {
        EXPECT_EQ(db.getproperty_value(o, "Ref", &r), 1);
        EXPECT_EQ(r, nullptr);
    }
    EXPECT_EQ(db.getproperty_value(e, "Link", &r), 1);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(db.getproperty_value(e2, "Link", &r), 1);
    EXPECT_EQ(r, keep);

    // Only the first element that held x is cleared.
    for (collection* s : {twice, inherited}) {
        EXPECT_EQ(s->getobj(), nullptr);
        EXPECT_EQ(s->getnext()->getobj(), x);
        EXPECT_EQ(s->getnext()->getnext()->getobj(), keep);
    }
    // Sets of the kinds 6 to 8 are not searched.
    EXPECT_EQ(kind6->getobj(), x);
}

TEST(PropsReferences, ClearingReFilesObjectsInTheIndexBeingRead)
{
    // Every referrer lies in one index bucket (the bucket of x's address);
    // clearing moves each to bucket 0 while the walk reads that index.
    database db;
    db.create_type("Target");
    db.create_type("Holder");
    db.add_property("Holder", "Ref", ODB_OBJECT);
    db.create_type("SubHolder", "Holder");
    ASSERT_EQ(db.create_index("Holder", "Ref"), 1);
    object* x = db.create_instance("Target");
    std::vector<object*> holders;
    for (int i = 0; i < 40; ++i) {
        holders.push_back(db.create_instance(i % 3 ? "Holder" : "SubHolder"));
        db.setproperty_value(holders.back(), "Ref", x);
    }
    ASSERT_EQ(drain(db, db.open_stream("Holder", "Ref", x)).size(), holders.size());

    ASSERT_EQ(db.delete_object(x), 1);
    for (object* h : holders) {
        object* r = x;
        EXPECT_EQ(db.getproperty_value(h, "Ref", &r), 1);
        EXPECT_EQ(r, nullptr);
    }
    EXPECT_TRUE(drain(db, db.open_stream("Holder", "Ref", x)).empty());
    object* none = nullptr;
    auto cleared = drain(db, db.open_stream("Holder", "Ref", none));
    EXPECT_EQ(cleared.size(), holders.size());
    for (const char* t : {"Holder", "SubHolder"}) {
        table* idx = db.gettypenamed(t)->getindexes()->tbl;
        for (object* h : holders) {
            if (h->gettype() == db.gettypenamed(t)) {
                EXPECT_EQ(occurrences(idx, h), 1);
            }
        }
    }
}

TEST(PropsReferences, PropertiesOwnedHigherUpAreClearedOnce)
{
    // A reference property of the root reaches every type's instances.
    database db;
    db.add_property("Usertypes", "Any", ODB_OBJECT);
    db.create_type("A");
    db.create_type("B");
    object* x = db.create_instance("A");
    object* a = db.create_instance("A");
    object* b = db.create_instance("B");
    db.setproperty_value(a, "Any", x);
    db.setproperty_value(b, "Any", x);
    db.setproperty_value(x, "Any", x);
    ASSERT_EQ(db.delete_object(x), 1);
    object* r = x;
    EXPECT_EQ(db.getproperty_value(a, "Any", &r), 1);
    EXPECT_EQ(r, nullptr);
    r = x;
    EXPECT_EQ(db.getproperty_value(b, "Any", &r), 1);
    EXPECT_EQ(r, nullptr);
}

TEST(PropsReferences, SetsAreSearchedWholeEvenUnderAnIndexOnTheSetProperty)
{
    // An index on a set property (a database file may name one) files each
    // holder by its whole set; the holders of x must still all be found.
    database db;
    db.create_type("Target");
    db.create_type("Holder");
    db.add_property("Holder", "Members", ODB_SET);
    object* x = db.create_instance("Target");
    object* y = db.create_instance("Target");
    std::vector<collection*> sets;
    for (int i = 0; i < 10; ++i) {
        object* h = db.create_instance("Holder");
        collection* s = db.create_collection(ODB_OBJECT);
        db.collection_insert(s, x);
        db.collection_insert(s, y);
        db.setproperty_value(h, "Members", s);
        sets.push_back(s);
    }
    ASSERT_EQ(db.gettypenamed("Holder")->build_index("Members"), 1);
    ASSERT_EQ(db.delete_object(x), 1);
    for (collection* s : sets) {
        EXPECT_EQ(s->member(x), -1);
        EXPECT_EQ(s->member(y), 1);
    }
}
