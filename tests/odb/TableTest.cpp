/*
 * Tests the hashed object table that serves as type extent and as property index. Each bucket is a
 * chain of linked_list nodes whose head node stays in place even when emptied. put fills an empty
 * head or else files the object right behind the head. remove empties the head or unlinks the
 * first later node whose object has the same identifier. The fixture lends out eight objects by
 * identifier and lists a bucket's identifiers, with 0 for an empty node. Later tests cover the
 * hashes of values and sets, dropping a table, a table with no buckets, and filing by a property's
 * value.
 */
#include <gtest/gtest.h>

#include <memory_resource>
#include <utility>
#include <vector>

#include "odb/DATABASE.hpp"
#include "odb/ODBSET.hpp"
#include "odb/TABLE.hpp"

namespace {

struct Table : ::testing::Test {
    std::pmr::monotonic_buffer_resource mem;
    table tbl{10, &mem};
    // A slot whose identifier is still 0 counts as free.
    object objs[8];

    // Returns the object that already holds id, or else claims the first free slot; once all eight
    // slots are taken, a new identifier gives null.
    object* obj(odb_long id)
    {
        for (object& o : objs)
            if (o.oid() == id)
                return &o;
        for (object& o : objs)
            if (o.oid() == 0) {
                o.set_oid(id);
                return &o;
            }
        return nullptr;
    }
    // Identifiers along a bucket's chain; 0 for a node without an object.
    std::vector<odb_long> chain(int b)
    {
        std::vector<odb_long> out;
        for (linked_list* n = tbl.bucket(b); n; n = n->next())
            out.push_back(n->elem() ? n->elem()->oid() : 0);
        return out;
    }
};

using Ids = std::vector<odb_long>;

TEST_F(Table, HeadFirstThenNewestFirst)
{
    for (odb_long id : {1, 11, 21})
        EXPECT_EQ(tbl.put(obj(id)), obj(id));
    // All three fall in bucket 1: the head 1, then 21 and 11, newest first.
    EXPECT_EQ(chain(1), (Ids{1, 21, 11}));
    EXPECT_EQ(tbl.bucket(1)->findOID(11), obj(11));
    EXPECT_EQ(tbl.bucket(1)->findOID(7), nullptr);
}

TEST_F(Table, RemovingTheHeadKeepsItsChainAndAPutRefillsIt)
{
    for (odb_long id : {1, 11, 21})
        tbl.put(obj(id));
    EXPECT_EQ(tbl.remove(obj(1)), 1);
    // The head node stays with no object in it; the later nodes are untouched.
    EXPECT_EQ(chain(1), (Ids{0, 21, 11}));
    EXPECT_TRUE(tbl.bucket(1)->empty());
    // findOID walks past the empty head to the later nodes.
    EXPECT_EQ(tbl.bucket(1)->findOID(11), obj(11));  // passes over the empty head
    EXPECT_EQ(tbl.remove(obj(11)), 1);
    EXPECT_EQ(chain(1), (Ids{0, 21}));
    // A put into a bucket with an empty head fills that head rather than adding a node.
    tbl.put(obj(31));
    EXPECT_EQ(chain(1), (Ids{31, 21}));
    EXPECT_EQ(tbl.remove(obj(21)), 1);
    EXPECT_EQ(tbl.remove(obj(31)), 1);
    EXPECT_EQ(chain(1), (Ids{0}));
}

TEST_F(Table, RemovalMatchesByIdentifierAndOnlyTheFirstOccurrence)
{
    tbl.put(obj(3));
    EXPECT_EQ(tbl.remove(obj(4)), 0);  // not in the table
    EXPECT_EQ(chain(3), (Ids{3}));

    // An object put twice lies twice; each removal takes one.
    tbl.put(obj(3));
    tbl.put(obj(13));
    // 3 goes to the head; the second 3 goes behind it; 13 then goes behind the head too, pushing
    // the second copy to the tail.
    EXPECT_EQ(chain(3), (Ids{3, 13, 3}));
    EXPECT_EQ(tbl.remove(obj(3)), 1);
    EXPECT_EQ(chain(3), (Ids{0, 13, 3}));
    // The second removal finds the copy at the tail and unlinks it.
    EXPECT_EQ(tbl.remove(obj(3)), 1);
    EXPECT_EQ(chain(3), (Ids{0, 13}));
    EXPECT_EQ(tbl.remove(obj(3)), 0);

    // Another object with the same identifier is the same key.
    object twin;
    twin.set_oid(13);
    // Matching is by identifier, so twin takes the node of obj(13) although it is another object.
    EXPECT_EQ(tbl.remove(&twin), 1);
    EXPECT_EQ(chain(3), (Ids{0}));
}

// A removed identifier is forgotten: once another object has refilled the
// emptied head, removing the first one again finds nothing and takes
// nothing.
TEST_F(Table, ASecondRemovalAfterTheHeadWasRefilledTakesNothing)
{
    tbl.put(obj(3));
    EXPECT_EQ(tbl.remove(obj(3)), 1);
    tbl.put(obj(13));
    EXPECT_EQ(chain(3), (Ids{13}));
    // No node holds identifier 3 any more, so nothing is taken even though the head is occupied
    // again.
    EXPECT_EQ(tbl.remove(obj(3)), 0);
    EXPECT_EQ(chain(3), (Ids{13}));
    EXPECT_EQ(tbl.remove(obj(13)), 1);
    EXPECT_EQ(chain(3), (Ids{0}));
}

TEST_F(Table, AnUnlinkedNodeStillLeadsOn)
{
    for (odb_long id : {2, 12, 22})
        tbl.put(obj(id));
    // The node right behind the head belongs to 22, the newest.
    linked_list* at22 = tbl.bucket(2)->next();
    ASSERT_EQ(at22->elem(), obj(22));
    EXPECT_EQ(tbl.remove(obj(22)), 1);
    EXPECT_EQ(chain(2), (Ids{2, 12}));
    ASSERT_NE(at22->next(), nullptr);  // a stream standing there can go on
    EXPECT_EQ(at22->next()->elem(), obj(12));
}

TEST(TableMany, EveryObjectIsFoundForRemovalWhateverTheOrder)
{
    // Many identifiers, removed in an order unrelated to their filing, with
    // some filed again: each removal finds its object exactly once.
    std::pmr::monotonic_buffer_resource mem;
    table tbl{7, &mem};
    std::vector<object> objs(3000);
    for (std::size_t i = 0; i < objs.size(); ++i) {
        // i * 37 mod 4099 gives a different value for each i below 3000, because 4099 is prime and
        // 37 is no multiple of it; the -2000 shift brings in negative identifiers.
        objs[i].set_oid(static_cast<odb_long>(i * 37 % 4099 - 2000));
        tbl.put(&objs[i]);
    }
    for (std::size_t k = 0; k < objs.size(); ++k) {
        // k * 1237 mod 3000 visits each slot exactly once, because 1237 and 3000 share no factor.
        object& o = objs[k * 1237 % objs.size()];
        ASSERT_EQ(tbl.remove(&o), 1) << o.oid();
        if (k % 3 == 0) {
            tbl.put(&o);
            ASSERT_EQ(tbl.remove(&o), 1) << o.oid();
        }
        // One more removal must find nothing.
        ASSERT_EQ(tbl.remove(&o), 0) << o.oid();
    }
    // At the end every node left, heads included, holds no object.
    for (int b = 0; b < tbl.getsize(); ++b)
        for (linked_list* n = tbl.bucket(b); n; n = n->next())
            EXPECT_EQ(n->elem(), nullptr);
}

TEST_F(Table, HashExamples)
{
    // An object passed by value hashes by its identifier: 23 mod 10 = 3.
    EXPECT_EQ(tbl.hashfn(*obj(23)), 3);
    struct LongCase {
        odb_long v;
        int bucket;
    } longs[] = {{23, 3}, {0, 0}, {-3, 7}, {-10, 0}, {INT32_MIN, 2}, {INT32_MAX, 7}};
    for (const LongCase& c : longs)
        EXPECT_EQ(tbl.hashfn(c.v), c.bucket) << c.v;

    struct FloatCase {
        float v;
        int bucket;
    } floats[] = {
        {2.7f, 2},       // 2 * 11 = 22
        {0.5f, 0},
        {-2.7f, 8},      // -22 -> -2 -> 8
        {1e20f, 2},      // INT32_MIN * 11 wraps to INT32_MIN -> -8 -> 2
        {-1e20f, 2},
        {__builtin_nanf(""), 2},
        {300000000.0f, 4},  // 3.3e9 wraps to -994967296 -> -6 -> 4
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(tbl.hashfn(c.v), c.bucket) << c.v;

    // The bytes of "abc" sum to 294, which is bucket 4, as in the string table.
    EXPECT_EQ(tbl.hashfn("abc"), 4);
    EXPECT_EQ(tbl.hashfn(""), 0);
    // Null string, object and set pointers all go to bucket 0.
    EXPECT_EQ(tbl.hashfn(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(tbl.hashfn(static_cast<object*>(nullptr)), 0);
    EXPECT_EQ(tbl.hashfn(static_cast<collection*>(nullptr)), 0);
    object* o = obj(1);
    // An object pointer hashes by odb_addr32 of its address, not by its identifier.
    EXPECT_EQ(tbl.hashfn(o), odb_bucket(odb_addr32(o), 10));
}

TEST_F(Table, SetHashSumsTheElements)
{
    collection longs(ODB_LONG, &mem);
    longs.insert(3);
    longs.insert(4);
    // 3 + 4 = 7.
    EXPECT_EQ(tbl.hashfn(&longs), 7);

    collection empty(ODB_LONG, &mem);
    EXPECT_EQ(tbl.hashfn(&empty), 0);

    collection negative(ODB_LONG, &mem);
    negative.insert(-3);
    negative.insert(INT32_MIN);  // wraps, never overflows
    EXPECT_EQ(tbl.hashfn(&negative), odb_bucket(odb_wrap_add(-3, INT32_MIN), 10));

    collection floats(ODB_FLOAT, &mem);
    floats.insert(2.5f);
    floats.insert(3.75f);  // trunc(2.5) = 2, then trunc(2 + 3.75) = 5
    EXPECT_EQ(tbl.hashfn(&floats), 5);

    collection huge(ODB_FLOAT, &mem);
    huge.insert(1e20f);
    EXPECT_EQ(tbl.hashfn(&huge), 2);  // saturates to INT32_MIN

    collection nested(ODB_SET, &mem);
    nested.insert(&longs);
    nested.insert(&floats);
    // A set of sets adds its members' sums, 7 and 5, so 12 falls in bucket 2.
    EXPECT_EQ(tbl.hashfn(&nested), (7 + 5) % 10);

    const char* s = "x";
    collection strings(ODB_STRING, &mem);
    strings.insert(s);
    // A set of strings adds the strings' addresses, not their text.
    EXPECT_EQ(tbl.hashfn(&strings), odb_bucket(odb_addr32(s), 10));

    // A removed last element no longer counts.
    longs.delete_element(4);
    // After deleting 4, only 3 is counted.
    EXPECT_EQ(tbl.hashfn(&longs), 3);
}

TEST_F(Table, DroppingForgetsTheChains)
{
    for (odb_long id : {1, 11, 2})
        tbl.put(obj(id));
    EXPECT_EQ(tbl.drop_index(), 9);
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(chain(b), (Ids{0})) << b;
    // Dropping the table as an index leaves its objects as they were, and remove then finds
    // nothing.
    EXPECT_FALSE(obj(1)->is_discarded());
    EXPECT_EQ(tbl.remove(obj(1)), 0);

    table ext(4, &mem);
    ext.put(obj(1));
    ext.put(obj(5));
    ext.put(obj(2));
    EXPECT_EQ(ext.drop_table(), 3);
    // Dropping a table as an extent marks each object in it discarded.
    EXPECT_TRUE(obj(1)->is_discarded());
    EXPECT_TRUE(obj(5)->is_discarded());
    EXPECT_TRUE(obj(2)->is_discarded());
    // 11 was never in ext, so it is left as it was.
    EXPECT_FALSE(obj(11)->is_discarded());
}

TEST(TableEmpty, SizeZeroTakesNothing)
{
    table t;
    object o;
    o.set_oid(4);
    EXPECT_EQ(t.getsize(), 0);
    EXPECT_EQ(t.hashfn(o), 0);
    EXPECT_EQ(t.hashfn(odb_long{-7}), 0);
    EXPECT_EQ(t.remove(&o), 0);
    // With no buckets, drop_index reports -1.
    EXPECT_EQ(t.drop_index(), -1);
}

struct TableIndex : ::testing::Test {
    database db;
    object* o = nullptr;
    table* idx = nullptr;

    void SetUp() override
    {
        ASSERT_NE(db.create_type("T"), nullptr);
        for (auto [name, kind] : {std::pair{"Count", 0}, {"Ratio", 1}, {"Label", 3}, {"Ref", 4}, {"Tags", 5},
                                  {"Bag", 8}, {"Void", 2}})
            ASSERT_EQ(db.add_property("T", name, kind), 1);
        o = db.create_instance("T");
        ASSERT_NE(o, nullptr);
        // A separate ten-bucket table that holds only what the tests put into it.
        idx = db.new_table(10);
    }
    // Gives the bucket of the first node holding x, scanning from bucket 0, or -1 when x is
    // nowhere.
    int bucket_of(object* x)
    {
        for (int b = 0; b < idx->getsize(); ++b)
            for (linked_list* n = idx->bucket(b); n; n = n->next())
                if (n->elem() == x)
                    return b;
        return -1;
    }
};

TEST_F(TableIndex, FilesByTheValueOfTheCell)
{
    collection* tags = db.create_collection(ODB_LONG);
    db.collection_insert(tags, 3);
    db.collection_insert(tags, 4);
    db.setproperty_value(o, "Count", -13);
    db.setproperty_value(o, "Ratio", 2.7f);
    db.setproperty_value(o, "Label", "abc");
    db.setproperty_value(o, "Tags", tags);
    db.setproperty_value(o, "Bag", tags);
    struct Case {
        const char* prop;
        int bucket;
    } cases[] = {
        {"Count", 7}, {"Ratio", 2}, {"Label", 4}, {"Ref", 0}, {"Tags", 7}, {"Bag", 7}, {"Void", 0},
    };
    // Count -13 gives 7. Ratio 2.7 truncates to 2, and 2 * 11 = 22 gives 2. Label "abc" sums to
    // 294, giving 4. The unset Ref is null and gives 0. Both set cells hold {3, 4}, which sums to
    // 7. Void goes to 0.
    for (const Case& c : cases) {
        table* t = db.new_table(10);
        // put returns the object once it is filed under that property.
        EXPECT_EQ(t->put(o, c.prop), o) << c.prop;
        for (int b = 0; b < 10; ++b)
            EXPECT_EQ(t->bucket(b)->elem() == o, b == c.bucket) << c.prop << " bucket " << b;
    }

    // A set cell that holds no set goes to bucket 0; a missing cell files nothing.
    object* bare = db.create_instance("T");
    EXPECT_EQ(idx->put(bare, "Tags"), bare);
    EXPECT_EQ(bucket_of(bare), 0);
    EXPECT_EQ(idx->put(bare, "Missing"), nullptr);
}

TEST_F(TableIndex, RemovalSearchesEveryBucketFromTheFirst)
{
    // The value changed behind the index's back: the object lies in the
    // buckets of its old and its new value, and removal finds bucket 0 first.
    property_value* count = o->getpropertynamed("Count");
    // Writing the cell directly leaves any index unaware of the change.
    count->setintval(5);
    idx->put(o, "Count");
    count->setintval(10);
    idx->put(o, "Count");
    // Each put added a node: o heads bucket 0 for the value 10 and bucket 5 for the value 5.
    EXPECT_EQ(idx->bucket(0)->elem(), o);
    EXPECT_EQ(idx->bucket(5)->elem(), o);
    // The search starts at bucket 0, so the first removal empties that head and the second finds
    // bucket 5.
    EXPECT_EQ(idx->remove(o), 1);
    EXPECT_TRUE(idx->bucket(0)->empty());
    EXPECT_EQ(idx->bucket(5)->elem(), o);
    EXPECT_EQ(idx->remove(o), 1);
    EXPECT_EQ(bucket_of(o), -1);
    EXPECT_EQ(idx->remove(o), 0);
}

TEST_F(TableIndex, ReFilingMovesTheObjectOnce)
{
    ASSERT_EQ(db.create_index("T", "Count"), 1);
    table* t = db.gettypenamed("T")->getindexnamed("Count");
    ASSERT_NE(t, nullptr);
    idx = t;
    // setproperty_value re-files o under the real index, so o always sits in the bucket of its
    // current value; -4, for example, goes to 6.
    for (odb_long v : {3, 13, -4, 3}) {
        db.setproperty_value(o, "Count", v);
        EXPECT_EQ(bucket_of(o), odb_bucket(v, 10)) << v;
    }
    int copies = 0;
    for (int b = 0; b < 10; ++b)
        for (linked_list* n = t->bucket(b); n; n = n->next())
            copies += n->elem() == o;
    // After four changes, exactly one node still holds o.
    EXPECT_EQ(copies, 1);
}

}  // namespace
