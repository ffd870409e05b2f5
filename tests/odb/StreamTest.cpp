// Query streams: order, filtering with and without indexes, reset, the
// table scans, and reading on after the database has changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "odb/DATABASE.hpp"
#include "odb/ODBSET.hpp"
#include "odb/PROPVAL.hpp"
#include "tests/odb/OdbHelpers.hpp"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {

// Maps each object to its type, so tests can check the order of extents without naming single
// objects.
std::vector<type*> types_of(const std::vector<object*>& objs)
{
    std::vector<type*> out;
    for (object* o : objs)
        out.push_back(o->gettype());
    return out;
}

}  // namespace

TEST(StreamOrder, BucketsInTurnThenHeadFirstThenNewestFirst)
{
    database db;
    ASSERT_NE(db.create_type("T"), nullptr);  // identifier 1
    ASSERT_NE(db.create_type("F"), nullptr);  // identifier 2
    // F's objects take the identifiers in between, so T's five objects are spread over buckets 0,
    // 1 and 9.
    for (odb_long id = 3; id <= 30; ++id) {
        const bool mine = id == 9 || id == 10 || id == 11 || id == 20 || id == 30;
        object* o = db.create_instance(mine ? "T" : "F");
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->oid(), id);
    }
    // Traced with ten buckets keyed by identifier modulo 10: bucket 0 holds 10, 20 and 30. Its
    // head, 10, comes first, then 30 and 20, newest first. Bucket 1 then gives 11, and bucket 9
    // gives 9.
    EXPECT_THAT(oids(in_order(db, "T")), ElementsAre(10, 30, 20, 11, 9));
    // The same order straight from the type.
    EXPECT_THAT(oids(drain(db, db.gettypenamed("T")->open())), ElementsAre(10, 30, 20, 11, 9));
}

TEST(StreamOrder, OwnObjectsFirstAndAnEmptySubtypeDoesNotEndTheStream)
{
    database db;
    type* t = db.create_type("T");
    type* a = db.create_type("A", "T");
    type* b = db.create_type("B", "T");
    type* c = db.create_type("C", "T");
    ASSERT_TRUE(t && a && b && c);
    ASSERT_EQ(db.add_property("T", "N", ODB_LONG), 1);
    // Created subtypes first so that creation order is not what decides.
    for (const char* name : {"C", "A", "T", "C", "T"})
        ASSERT_NE(db.create_instance(name), nullptr);

    // The type's own two objects come first. Its subtypes follow in the order they were created:
    // A, then the empty B, then C.
    const std::vector<type*> expected{t, t, a, c, c};
    EXPECT_THAT(types_of(in_order(db, "T")), ElementsAreArray(expected));

    // Filtered without an index (whole extents), and with one: B's index
    // bucket is empty and the stream still goes on to C.
    EXPECT_THAT(types_of(drain(db, db.open_stream("T", "N", "<", 1))), ElementsAreArray(expected));
    ASSERT_EQ(db.create_index("T", "N"), 1);
    EXPECT_THAT(types_of(drain(db, db.open_stream("T", "N", "=", 0))), ElementsAreArray(expected));

    // The root has no extent of its own and still yields every object.
    EXPECT_EQ(in_order(db, "Usertypes").size(), 5u);
    // B has no objects and no subtypes, so its stream is empty.
    EXPECT_THAT(in_order(db, "B"), IsEmpty());
}

TEST(StreamFilter, IndexedEqualityIsExactWithinASharedBucket)
{
    database db;
    db.create_type("T");
    db.create_type("S", "T");
    db.add_property("T", "N", ODB_LONG);
    auto make = [&](const char* t, odb_long n) {
        object* o = db.create_instance(t);
        db.setproperty_value(o, "N", n);
        return o;
    };
    // 3, 13, 23 and -7 all hash to bucket 3; -3 and 7 to bucket 7.
    object* a = make("T", 3);
    object* b = make("T", 13);
    object* c = make("S", 13);
    ASSERT_EQ(db.create_index("T", "N"), 1);
    object* d = make("S", 23);  // stored after the index was built
    object* e = make("S", -7);
    object* f = make("T", -3);
    object* g = make("T", 7);

    struct Case {
        const char* op;
        odb_long v;
        std::vector<object*> want;
    };
    // Values are T:3, T:13, S:13, S:23, S:-7, T:-3 and T:7. Equality must drop bucket-mates whose
    // value differs, such as 3 against 13, 23 and -7. For example, "< 13" passes 3, -7, -3 and 7.
    const Case cases[] = {
        {"=", 13, {b, c}}, {"=", 3, {a}},     {"=", -7, {e}},     {"=", -3, {f}},
        {"=", 7, {g}},     {"=", 33, {}},     {"<", 0, {e, f}},   {"<", 13, {a, e, f, g}},
        {">=", 13, {b, c, d}}, {"!=", 13, {a, d, e, f, g}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.op) + " " + std::to_string(k.v));
        std::vector<object*> got = drain(db, db.open_stream("T", "N", k.op, k.v));
        // Only membership is checked here; the loop below checks that the type's own objects come
        // before the subtype's.
        EXPECT_THAT(got, ::testing::UnorderedElementsAreArray(k.want));
        // The type's own objects always come before the subtype's.
        bool seen_sub = false;
        for (object* o : got) {
            if (o->gettype() == db.gettypenamed("S"))
                seen_sub = true;
            else
                EXPECT_FALSE(seen_sub);
        }
    }
}

TEST(StreamFilter, ComparisonOperators)
{
    query_stream s;
    struct LongCase {
        const char* op;
        odb_long a, b;
        int want;
    };
    // A null operator compares for equality, as "==" does. The extreme pair gives 0, as plain
    // signed comparison of INT32_MIN with INT32_MAX would.
    const LongCase longs[] = {
        {"=", 2, 2, 1},   {"=", 1, 2, 0},    {"<", 1, 2, 1},    {"<", 2, 2, 0},   {"<=", 2, 2, 1},
        {"<=", 3, 2, 0},  {">", 3, 2, 1},    {">", 2, 2, 0},    {">=", 2, 2, 1},  {">=", 1, 2, 0},
        {"!=", 1, 2, 1},  {"!=", 2, 2, 0},   {"<", -5, 3, 1},   {">", INT32_MIN, INT32_MAX, 0},
        {"==", 2, 2, 1},  {"==", 1, 2, 0},   {nullptr, 2, 2, 1}, {nullptr, 3, 2, 0}, {"", 1, 2, 0},
    };
    for (const LongCase& k : longs) {
        SCOPED_TRACE(std::string(k.op ? k.op : "(none)") + " " + std::to_string(k.a) + " " + std::to_string(k.b));
        EXPECT_EQ(s.eval_op(k.op, k.a, k.b), k.want);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct FloatCase {
        const char* op;
        float a, b;
        int want;
    };
    // Every comparison with NaN on either side is false except "!=". All the cases also fit one
    // rule: an operator that is not recognised compares for equality. So "<>" on equal values
    // gives 1, "~" on two NaNs gives 0, and "" on 1 and 2 gives 0.
    const FloatCase floats[] = {
        {"=", 2.5f, 2.5f, 1}, {"<", 2.0f, 2.5f, 1}, {">=", 2.0f, 2.5f, 0}, {"!=", 2.0f, 2.5f, 1},
        {"=", nan, 1.0f, 0},  {"<", nan, 1.0f, 0},  {"<=", nan, 1.0f, 0},  {">", nan, 1.0f, 0},
        {">=", nan, 1.0f, 0}, {"!=", nan, 1.0f, 1}, {"~", nan, nan, 0},    {"=", 1.0f, nan, 0},
        {"!=", 1.0f, nan, 1}, {"<>", 2.5f, 2.5f, 1},
    };
    for (const FloatCase& k : floats) {
        SCOPED_TRACE(std::string(k.op) + " " + std::to_string(k.a) + " " + std::to_string(k.b));
        EXPECT_EQ(s.eval_op(k.op, k.a, k.b), k.want);
    }
}

TEST(StreamFilter, UnknownOperatorAndNaNThroughAStream)
{
    database db;
    db.create_type("T");
    db.add_property("T", "N", ODB_LONG);
    db.add_property("T", "R", ODB_FLOAT);
    object* one = db.create_instance("T");
    object* two = db.create_instance("T");
    object* odd = db.create_instance("T");
    db.setproperty_value(one, "N", 1);
    db.setproperty_value(two, "N", 2);
    db.setproperty_value(one, "R", 1.0f);
    db.setproperty_value(two, "R", 2.0f);
    db.setproperty_value(odd, "R", std::numeric_limits<float>::quiet_NaN());

    // "<>" is no not-equal here: it matches only the object whose N equals 2.
    EXPECT_THAT(drain(db, db.open_stream("T", "N", "<>", 2)), ElementsAre(two));
    // odd's NaN fails "<", so only one and two pass.
    EXPECT_THAT(drain(db, db.open_stream("T", "R", "<", 5.0f)), UnorderedElementsAre(one, two));
    // NaN passes "!=", so odd joins two.
    EXPECT_THAT(drain(db, db.open_stream("T", "R", "!=", 1.0f)), UnorderedElementsAre(two, odd));
    EXPECT_THAT(drain(db, db.open_stream("T", "R", "=", 2.0f)), ElementsAre(two));
}

TEST(StreamFilter, StringsReferencesAndSets)
{
    database db;
    db.create_type("T");
    db.create_type("S", "T");
    db.add_property("T", "Name", ODB_STRING);
    db.add_property("T", "Ref", ODB_OBJECT);
    db.add_property("T", "Tags", ODB_SET);
    db.add_property("T", "Refs", ODB_SET);
    object* target = db.create_instance("T");
    object* x = db.create_instance("T");
    object* y = db.create_instance("S");
    object* z = db.create_instance("S");

    char name[] = "abc";
    // The name is set from a writable buffer; the stream opened below with another buffer holding
    // the same text still matches it.
    db.setproperty_value(x, "Name", name);
    db.setproperty_value(z, "Name", "abc");
    db.setproperty_value(y, "Name", "abd");
    db.setproperty_value(y, "Ref", target);
    db.setproperty_value(z, "Ref", target);

    collection* tags = db.create_collection(ODB_LONG);
    db.collection_insert(tags, 4);
    db.collection_insert(tags, 5);
    db.setproperty_value(x, "Tags", tags);
    collection* other = db.create_collection(ODB_LONG);
    db.collection_insert(other, 6);
    db.setproperty_value(y, "Tags", other);
    collection* refs = db.create_collection(ODB_OBJECT);
    db.collection_insert(refs, target);
    db.setproperty_value(z, "Refs", refs);

    // Same text in another buffer: both interned, so the same string.
    char again[] = "abc";
    EXPECT_THAT(drain(db, db.open_stream("T", "Name", again)), ElementsAre(x, z));
    EXPECT_THAT(drain(db, db.open_stream("T", "Ref", target)), UnorderedElementsAre(y, z));
    // A set of longs matches when it holds the value: x's set {4, 5} holds 5.
    EXPECT_THAT(drain(db, db.open_stream("T", "Tags", "=", 5)), ElementsAre(x));
    // y's set {6} holds 6, and ">" is ignored.
    EXPECT_THAT(drain(db, db.open_stream("T", "Tags", ">", 6)), ElementsAre(y));  // the operator plays no part
    // A set of objects matches when it holds the object: z's set holds target.
    EXPECT_THAT(drain(db, db.open_stream("T", "Refs", target)), ElementsAre(z));

    // Indexed string and reference lookups read one bucket per type and give
    // the same answers.
    ASSERT_EQ(db.create_index("T", "Name"), 1);
    ASSERT_EQ(db.create_index("T", "Ref"), 1);
    EXPECT_THAT(drain(db, db.open_stream("T", "Name", "abc")), ElementsAre(x, z));
    EXPECT_THAT(drain(db, db.open_stream("T", "Ref", target)), UnorderedElementsAre(y, z));
    // A null reference matches the objects whose Ref was never set: target and x.
    EXPECT_THAT(drain(db, db.open_stream("T", "Ref", static_cast<object*>(nullptr))), UnorderedElementsAre(target, x));
}

// A stream or a select opened with a set value: a set of sets passes when
// each of its sets is one of the value's (a subset test, which an empty set
// passes only against an empty value); a set of another
// element kind is asked for that kind's value, which such a stream leaves
// at its default (0 for longs).
TEST(StreamFilter, StreamsAndSelectsOverASetValue)
{
    database db;
    db.create_type("T");
    db.create_type("S", "T");
    db.add_property("T", "Tags", ODB_SET);
    collection* one = db.create_collection(ODB_LONG);
    db.collection_insert(one, 1);
    collection* two = db.create_collection(ODB_LONG);
    db.collection_insert(two, 2);
    auto sets = [&](std::initializer_list<collection*> elems) {
        collection* s = db.create_collection(ODB_SET);
        for (collection* e : elems)
            db.collection_insert(s, e);
        return s;
    };
    auto holder = [&](const char* t, collection* tags) {
        object* o = db.create_instance(t);
        db.setproperty_value(o, "Tags", tags);
        return o;
    };
    collection* zero = db.create_collection(ODB_LONG);
    db.collection_insert(zero, 0);
    object* a = holder("T", sets({one}));
    object* b = holder("S", sets({one, two}));
    object* c = holder("S", sets({two}));
    // d holds a set of longs with 0, and such a set is asked for the stream's default long, 0, so
    // d matches in every case.
    object* d = holder("S", zero);
    // A set of longs holding 1 and not 0, so it never matches.
    holder("T", one);
    // e's empty set passes only against the empty value.
    object* e = holder("S", sets({}));

    struct Case {
        collection* value;
        std::vector<object*> want;
    };
    // With {one, two}, a, b and c pass as subsets, d passes by holding 0, and e's empty set does
    // not pass.
    const Case cases[] = {
        {sets({one, two}), {a, b, c, d}},
        {sets({one}), {a, d}},
        {sets({}), {d, e}},  // an empty set equals only an empty one
    };
    for (const Case& k : cases) {
        type* t = db.gettypenamed("T");
        EXPECT_THAT(drain(db, t->open("Tags", k.value)), UnorderedElementsAreArray(k.want));
        // The same test runs through a select over a plain stream of T, then again after a reset,
        // and must give the same objects.
        query_stream* sel = db.open_stream("T")->open_select_stream("Tags", k.value);
        EXPECT_THAT(drain(db, sel), UnorderedElementsAreArray(k.want));
        db.reset_stream(sel);
        EXPECT_THAT(drain(db, sel), UnorderedElementsAreArray(k.want));
    }
}

TEST(StreamFilter, AnObjectWithoutTheCellIsNoMatch)
{
    database db;
    db.create_type("T");
    db.add_property("T", "N", ODB_LONG);
    ASSERT_EQ(db.create_index("T", "N"), 1);
    object* kept = db.create_instance("T");
    object* stripped = db.create_instance("T");
    // stripped now has no N cell at all.
    ASSERT_EQ(stripped->delete_instanceproperty(db.getstring("N")), 1);

    // stripped fails every comparison, "!=" included, because it has no value to compare; the
    // plain stream below still yields it.
    EXPECT_THAT(drain(db, db.open_stream("T", "N", "<=", 0)), ElementsAre(kept));
    EXPECT_THAT(drain(db, db.open_stream("T", "N", "!=", 5)), ElementsAre(kept));
    EXPECT_THAT(in_order(db, "T"), UnorderedElementsAre(kept, stripped));
}

TEST(StreamReset, ReplaysTheSameObjects)
{
    database db;
    db.create_type("T");
    db.create_type("S", "T");
    db.add_property("T", "N", ODB_LONG);
    for (int i = 0; i < 12; ++i) {
        // Every third object goes to subtype S, so each stream crosses from T's extent into S's; N
        // cycles through 0 to 3.
        object* o = db.create_instance(i % 3 ? "T" : "S");
        db.setproperty_value(o, "N", i % 4);
    }
    db.create_index("T", "N");

    // A plain stream, an indexed equality, a range and the root stream: each must replay exactly
    // the same sequence after a reset.
    for (query_stream* s : {db.open_stream("T"), db.open_stream("T", "N", "=", 1),
                            db.open_stream("T", "N", ">", 1), db.open_stream("Usertypes")}) {
        std::vector<object*> first = drain(db, s);
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(db.get(s), nullptr);  // exhausted stays exhausted
        EXPECT_EQ(db.get(s), nullptr);
        // close_stream does not end the stream's use: the stream can still be reset and read.
        EXPECT_EQ(db.close_stream(s), 1);
        EXPECT_EQ(db.reset_stream(s), 1);
        EXPECT_EQ(drain(db, s), first);
    }
    // Half read, then reset.
    query_stream* s = db.open_stream("T");
    object* head = db.get(s);
    db.get(s);
    db.reset_stream(s);
    // The reset goes back to the start, not to where reading stopped.
    EXPECT_EQ(db.get(s), head);
}

TEST(StreamFacade, ChecksAndNullStreams)
{
    database db;
    db.create_type("T");
    db.add_property("T", "N", ODB_LONG);
    object* o = db.create_instance("T");

    // An unknown type or property gives no stream for any kind of value.
    EXPECT_EQ(db.open_stream("Nope"), nullptr);
    EXPECT_EQ(db.open_stream("Nope", "OID", "=", 1), nullptr);
    EXPECT_EQ(db.open_stream("T", "Missing", "=", 1), nullptr);
    EXPECT_EQ(db.open_stream("T", "Missing", "=", 1.0f), nullptr);
    EXPECT_EQ(db.open_stream("T", "Missing", "x"), nullptr);
    EXPECT_EQ(db.open_stream("T", "Missing", o), nullptr);
    // OID is accepted as a property name, on a type and on the root, although it was never added.
    EXPECT_THAT(drain(db, db.open_stream("T", "OID", "=", o->oid())), ElementsAre(o));
    EXPECT_THAT(drain(db, db.open_stream("Usertypes", "OID", "=", o->oid())), ElementsAre(o));

    // A null stream is accepted: get gives null, and close and reset report 1.
    EXPECT_EQ(db.get(nullptr), nullptr);
    EXPECT_EQ(db.close_stream(nullptr), 1);
    EXPECT_EQ(db.reset_stream(nullptr), 1);
}

TEST(StreamFacade, ObjectWithOidFoundInASubtype)
{
    database db;
    db.create_type("T");
    db.create_type("S", "T");
    db.create_type("U", "S");
    object* top = db.create_instance("T");
    object* deep = db.create_instance("U");
    for (int i = 0; i < 25; ++i)  // other objects in the same buckets
        db.create_instance(i % 2 ? "S" : "U");

    // The lookup covers the type and every type below it, so deep, two levels down in U, is found
    // from T and from S.
    EXPECT_EQ(db.getobjectwithoid("T", deep->oid()), deep);
    EXPECT_EQ(db.getobjectwithoid("S", deep->oid()), deep);
    EXPECT_EQ(db.getobjectwithoid("T", top->oid()), top);
    // Only S and the types below it are searched, so T's own object is not found.
    EXPECT_EQ(db.getobjectwithoid("S", top->oid()), nullptr);
    // 5000 is an identifier never handed out here.
    EXPECT_EQ(db.getobjectwithoid("T", 5000), nullptr);
    EXPECT_EQ(db.getobjectwithoid("Nope", top->oid()), nullptr);
}

TEST(StreamTableScan, OneBucketAndFullScans)
{
    database db;
    db.create_type("T");  // identifier 1
    std::vector<object*> objs;
    for (int i = 0; i < 21; ++i)  // identifiers 2 to 22
        objs.push_back(db.create_instance("T"));
    object* o2 = objs[0];
    object* o12 = objs[10];
    object* o22 = objs[20];

    table* t = db.new_table(10);
    for (object* o : {o2, o12, o22})
        t->put(o);
    query_stream s;
    // The scan is fixed to bucket 2. That bucket holds 2, then, newest first, 22 and 12.
    EXPECT_EQ(t->openscan(2, &s), 1);
    EXPECT_EQ(s.get_scantype(), query_stream::ONE_BUCKET);
    EXPECT_EQ(t->getnextobj(&s), o2);
    EXPECT_EQ(s.get_currobj(), o2);
    EXPECT_EQ(t->getnextobj(&s), o22);
    // getnext carries on the same scan.
    EXPECT_EQ(t->getnext(&s), o12);
    EXPECT_EQ(t->getnextobj(&s), nullptr);
    // Once the bucket is used up, the stream is marked EXHAUSTED and further reads keep answering
    // null.
    EXPECT_EQ(s.get_currbuck(), query_stream::EXHAUSTED);
    EXPECT_EQ(t->getnextobj(&s), nullptr);

    t->openscan(5, &s);
    // Bucket 5 holds no object.
    EXPECT_EQ(t->getnextobj(&s), nullptr);

    // An emptied head is passed over; a full scan reads every bucket.
    t->put(objs[5]);  // identifier 7
    // Removing 2 empties the head of bucket 2.
    ASSERT_EQ(t->remove(o2), 1);
    // get starts a full scan from bucket 0. It passes over the emptied head and reads 22 and 12 in
    // bucket 2, then 7 in bucket 7.
    EXPECT_EQ(t->get(&s), o22);
    EXPECT_EQ(s.get_scantype(), query_stream::FULL_SCAN);
    EXPECT_EQ(t->getnext(&s), o12);
    EXPECT_EQ(t->getnext(&s), objs[5]);
    EXPECT_EQ(t->getnext(&s), nullptr);

    // A table without buckets scans nothing.
    table empty;
    EXPECT_EQ(empty.get(&s), nullptr);
}

TEST(StreamChanges, ReadingOnAfterDeletionsNeverHandsOutDiscardedObjects)
{
    database db;
    db.create_type("T");  // identifier 1
    db.add_property("T", "N", ODB_LONG);
    std::vector<object*> objs;
    for (int i = 0; i < 21; ++i)  // identifiers 2 to 22: bucket 2 holds 2, 22, 12
        objs.push_back(db.create_instance("T"));
    object* o2 = objs[0];
    object* o22 = objs[20];

    query_stream* s = db.open_stream("T");
    query_stream* f = db.open_stream("T", "N", "=", 0);
    object* o = nullptr;
    // Reads 10, 20, 11, 21 and then 2, the head of bucket 2; in both streams the next node is
    // 22's.
    while ((o = db.get(s)) != o2)
        ASSERT_NE(o, nullptr);
    while ((o = db.get(f)) != o2)
        ASSERT_NE(o, nullptr);
    // Both streams stand on the node of 22 now.
    ASSERT_EQ(db.delete_object(o22), 1);
    std::vector<object*> rest = drain(db, s);
    EXPECT_EQ(rest.size(), 21u - 5u - 1u);  // 10, 20, 11, 21, 2 were read before; 22 is gone
    EXPECT_THAT(rest, ::testing::Not(::testing::Contains(o22)));
    EXPECT_THAT(drain(db, f), ::testing::Not(::testing::Contains(o22)));
}

TEST(StreamChanges, TypeDeletionAndInitializeEndStreamsSafely)
{
    database db;
    db.create_type("T1");
    db.create_type("T2");
    db.add_property("T1", "N", ODB_LONG);
    for (int i = 0; i < 6; ++i) {
        db.create_instance("T1");
        db.create_instance("T2");
    }
    db.create_index("T1", "N");

    query_stream* root = db.open_stream("Usertypes");
    query_stream* t1 = db.open_stream("T1");
    query_stream* idx = db.open_stream("T1", "N", "=", 0);
    // Each stream has read one object before the deletions.
    ASSERT_NE(db.get(root), nullptr);
    ASSERT_NE(db.get(t1), nullptr);
    ASSERT_NE(db.get(idx), nullptr);

    // The root's range ended at T2's node, which leaves the chain.
    type* t2 = db.gettypenamed("T2");
    ASSERT_EQ(db.delete_type("T2"), 1);
    for (object* o : drain(db, root))
        EXPECT_NE(o->gettype(), t2);

    // T1 goes while streams stand inside its extent and its index.
    ASSERT_EQ(db.delete_type("T1"), 1);
    EXPECT_THAT(drain(db, t1), IsEmpty());
    EXPECT_THAT(drain(db, idx), IsEmpty());
    // A reset of a stream over a deleted type succeeds and still yields nothing.
    EXPECT_EQ(db.reset_stream(t1), 1);
    EXPECT_THAT(drain(db, t1), IsEmpty());

    db.create_type("T3");
    db.create_instance("T3");
    query_stream* t3 = db.open_stream("T3");
    ASSERT_NE(db.get(t3), nullptr);
    // After initialize, a stream in mid-read and a reset root stream both find nothing.
    ASSERT_EQ(db.initialize(), 1);
    EXPECT_THAT(drain(db, t3), IsEmpty());
    db.reset_stream(root);
    EXPECT_THAT(drain(db, root), IsEmpty());
}

// A stream over B ends with B's range as it is now: once B's subtype S is
// deleted, the node behind B is A's, which is no part of B's range.
TEST(StreamChanges, AStreamStopsAtTheEndOfItsSubtreeAfterASubtypeWasDeleted)
{
    database db;
    db.create_type("A");
    db.create_type("B");
    db.create_type("S", "B");
    db.add_property("B", "N", ODB_LONG);
    object* a = db.create_instance("A");
    object* b = db.create_instance("B");
    db.create_instance("S");

    query_stream* plain = db.open_stream("B");
    // Every object passes this filter, so the filtered stream reads the same range as the plain
    // one.
    query_stream* filtered = db.open_stream("B", "OID", "!=", odb_long{0});
    query_stream* started = db.open_stream("B");
    ASSERT_EQ(db.get(started), b);
    ASSERT_EQ(db.delete_type("S"), 1);

    EXPECT_THAT(drain(db, plain), ElementsAre(b));
    EXPECT_THAT(drain(db, filtered), ElementsAre(b));
    // started had already read b, and B's range holds nothing more now that S is gone.
    EXPECT_THAT(drain(db, started), IsEmpty());
    for (query_stream* s : {plain, filtered, started}) {
        db.reset_stream(s);
        // A reset restarts each stream at b.
        EXPECT_THAT(drain(db, s), ElementsAre(b));
    }
    EXPECT_THAT(in_order(db, "Usertypes"), UnorderedElementsAre(a, b));
}

TEST(StreamChanges, ClearingTheFilteredReferenceWhileReadingReachesEveryObject)
{
    database db;
    db.create_type("T");
    db.create_type("S", "T");
    db.add_property("T", "Ref", ODB_OBJECT);
    ASSERT_EQ(db.create_index("T", "Ref"), 1);
    object* target = db.create_instance("T");
    std::vector<object*> referring;
    for (int i = 0; i < 12; ++i) {
        object* o = db.create_instance(i % 3 ? "T" : "S");
        db.setproperty_value(o, "Ref", target);
        referring.push_back(o);
    }
    // Each object found moves to another bucket of the index being read.
    query_stream* s = db.open_stream("T", "Ref", target);
    std::vector<object*> found;
    while (object* o = db.get(s)) {
        found.push_back(o);
        db.setproperty_value(o, "Ref", static_cast<object*>(nullptr));
        // Stops the test if the stream hands out more objects than exist.
        ASSERT_LE(found.size(), referring.size());
    }
    EXPECT_THAT(found, ::testing::UnorderedElementsAreArray(referring));
    db.reset_stream(s);
    // After the reset no object refers to target any more, so nothing is found.
    EXPECT_EQ(db.get(s), nullptr);
}

TEST(StreamChanges, DroppingTheIndexBeingReadIsSafe)
{
    database db;
    db.create_type("T");
    db.add_property("T", "N", ODB_LONG);
    db.create_index("T", "N");
    for (int i = 0; i < 5; ++i)
        db.setproperty_value(db.create_instance("T"), "N", 4);
    query_stream* s = db.open_stream("T", "N", "=", 4);
    ASSERT_NE(db.get(s), nullptr);
    // Whatever the stream still yields after the drop has N equal to 4.
    ASSERT_EQ(db.drop_index("T", "N"), 1);
    for (object* o : drain(db, s))
        EXPECT_EQ(long_of(db, o, "N"), 4);
    // After a reset the stream reads the whole extent instead.
    db.reset_stream(s);
    // All five objects have N 4, so a read of the whole extent finds five.
    EXPECT_EQ(drain(db, s).size(), 5u);
}
