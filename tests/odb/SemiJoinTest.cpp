// Semi-join streams: left objects that find a partner in the right stream.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "odb/DATABASE.hpp"
#include "odb/ODBSET.hpp"
#include "tests/odb/OdbHelpers.hpp"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

struct SemiJoinFixture : ::testing::Test {
    database db;

    void SetUp() override
    {
        for (const char* t : {"L", "R"}) {
            db.create_type(t);
            db.add_property(t, "V", ODB_LONG);
            db.add_property(t, "F", ODB_FLOAT);
            db.add_property(t, "Name", ODB_STRING);
            db.add_property(t, "Ref", ODB_OBJECT);
            db.add_property(t, "Tags", ODB_SET);
        }
    }

    // Makes n objects of t and gives them the values, in stream order.
    std::vector<object*> with_values(const char* t, std::vector<odb_long> values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            db.create_instance(t);
        std::vector<object*> objs = in_order(db, t);
        for (size_t i = 0; i < objs.size(); ++i)
            db.setproperty_value(objs[i], "V", values[i]);
        return objs;
    }
};

}  // namespace

TEST_F(SemiJoinFixture, PartnersBehindTheRightPositionAreMissed)
{
    std::vector<object*> left = with_values("L", {1, 2});
    with_values("R", {2, 1, 3});
    query_stream* sj = db.semi_join(db.open_stream("L"), "V", db.open_stream("R"), "V");
    ASSERT_NE(sj, nullptr);
    // The search for 2 starts behind the partner of 1, at 3, and runs dry.
    EXPECT_THAT(drain(db, sj), ElementsAre(left[0]));
}

TEST_F(SemiJoinFixture, ExhaustedRightStartsOver)
{
    std::vector<object*> left = with_values("L", {1, 2});
    with_values("R", {2, 1});
    query_stream* sj = db.semi_join(db.open_stream("L"), "V", db.open_stream("R"), "V");
    EXPECT_THAT(drain(db, sj), ElementsAre(left[0], left[1]));
    EXPECT_EQ(db.get(sj), nullptr);
}

TEST_F(SemiJoinFixture, SameTypeAndPropertyYieldsEveryLeftObject)
{
    std::vector<object*> left = with_values("L", {5, 3, 5, 9, 1});
    query_stream* sj = db.semi_join(db.open_stream("L"), "V", db.open_stream("L"), "V");
    EXPECT_THAT(drain(db, sj), ElementsAreArray(left));
}

TEST_F(SemiJoinFixture, StringAndFloatPartners)
{
    std::vector<object*> left = with_values("L", {0, 0, 0});
    std::vector<object*> right = with_values("R", {0, 0});
    db.setproperty_value(left[0], "Name", "a");
    db.setproperty_value(left[1], "Name", "b");
    db.setproperty_value(left[2], "Name", "c");
    db.setproperty_value(right[0], "Name", "c");
    db.setproperty_value(right[1], "Name", "a");
    EXPECT_THAT(drain(db, db.semi_join(db.open_stream("L"), "Name", db.open_stream("R"), "Name")),
                ElementsAre(left[0], left[2]));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    db.setproperty_value(left[0], "F", nan);
    db.setproperty_value(left[1], "F", 2.5f);
    db.setproperty_value(left[2], "F", 1.0f);
    db.setproperty_value(right[0], "F", nan);
    db.setproperty_value(right[1], "F", 2.5f);
    EXPECT_THAT(drain(db, db.semi_join(db.open_stream("L"), "F", db.open_stream("R"), "F")),
                ElementsAre(left[1]));
}

TEST_F(SemiJoinFixture, EmptyRightSetsAndKindsThatDiffer)
{
    std::vector<object*> left = with_values("L", {1, 2, 3});
    // Empty right: nothing.
    EXPECT_THAT(drain(db, db.semi_join(db.open_stream("L"), "V", db.open_stream("R"), "V")), IsEmpty());
    EXPECT_THAT(drain(db, db.semi_join(db.open_stream("L"), "Ref", db.open_stream("R"), "V")), IsEmpty());

    std::vector<object*> right = with_values("R", {1, 2});
    // Sets of the same kind: nothing, even with equal sets.
    collection* s = db.create_collection(ODB_LONG);
    db.collection_insert(s, 1);
    db.setproperty_value(left[0], "Tags", s);
    db.setproperty_value(right[0], "Tags", s);
    EXPECT_THAT(drain(db, db.semi_join(db.open_stream("L"), "Tags", db.open_stream("R"), "Tags")), IsEmpty());

    // A reference against a long: references are compared, and a long cell
    // holds none, so the left objects without a reference match.
    db.setproperty_value(left[1], "Ref", right[0]);
    EXPECT_THAT(drain(db, db.semi_join(db.open_stream("L"), "Ref", db.open_stream("R"), "V")),
                ElementsAre(left[0], left[2]));

    // A long against a reference: the same rule from the other side. Every
    // left object matches a right object without a reference, none matches
    // once each right object holds one (the longs 0 and 1 play no part).
    std::vector<object*> refs = in_order(db, "R");
    db.setproperty_value(refs[0], "Ref", left[0]);
    EXPECT_THAT(drain(db, db.semi_join(db.open_stream("L"), "V", db.open_stream("R"), "Ref")),
                ElementsAreArray(left));
    db.setproperty_value(refs[1], "Ref", left[1]);
    EXPECT_THAT(drain(db, db.semi_join(db.open_stream("L"), "V", db.open_stream("R"), "Ref")), IsEmpty());
}

TEST_F(SemiJoinFixture, WithoutARightPropertyTheReferenceIsTheRightObject)
{
    std::vector<object*> left = with_values("L", {0, 0, 0});
    std::vector<object*> right = with_values("R", {0, 0});
    db.setproperty_value(left[0], "Ref", right[1]);
    db.setproperty_value(left[2], "Ref", right[0]);
    query_stream* sj = db.open_stream("L")->open_sj_stream("Ref", db.open_stream("R"), nullptr);
    ASSERT_NE(sj, nullptr);
    EXPECT_THAT(drain(db, sj), ElementsAre(left[0], left[2]));
}

TEST_F(SemiJoinFixture, RefusedJoins)
{
    with_values("L", {1});
    with_values("R", {1});
    query_stream* l = db.open_stream("L");
    query_stream* r = db.open_stream("R");
    EXPECT_EQ(db.semi_join(nullptr, "V", r, "V"), nullptr);
    EXPECT_EQ(db.semi_join(l, "V", nullptr, "V"), nullptr);
    EXPECT_EQ(db.semi_join(l, "Missing", r, "V"), nullptr);
    EXPECT_EQ(db.semi_join(l, "V", r, "Missing"), nullptr);
    // One stream on both sides, directly or beneath a select, would rewind
    // its own left side for ever.
    EXPECT_EQ(db.semi_join(l, "V", l, "V"), nullptr);
    query_stream* sel = db.select(l, "V", "=", 1);
    EXPECT_EQ(db.semi_join(sel, "V", l, "V"), nullptr);
    EXPECT_EQ(db.semi_join(l, "V", sel, "V"), nullptr);
    EXPECT_NE(db.semi_join(r, "V", sel, "V"), nullptr);
    query_stream* sj = db.semi_join(l, "V", r, "V");
    ASSERT_NE(sj, nullptr);
    EXPECT_EQ(db.semi_join(sj, "V", r, "V"), nullptr);
    EXPECT_NE(db.semi_join(sj, "V", db.open_stream("R"), "V"), nullptr);
}

TEST_F(SemiJoinFixture, ResetOfASelectOverASemiJoinResetsBothSides)
{
    std::vector<object*> left = with_values("L", {1, 2, 3, 4});
    std::vector<object*> right = with_values("R", {4, 3, 2, 1});
    query_stream* l = db.open_stream("L");
    query_stream* r = db.open_stream("R");
    query_stream* sj = db.semi_join(l, "V", r, "V");
    query_stream* sel = db.select(sj, "V", ">", 1);
    ASSERT_NE(sel, nullptr);
    std::vector<object*> first = drain(db, sel);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(db.reset_stream(sel), 1);
    // Both sides stand at their beginning again.
    EXPECT_EQ(db.get(l), left[0]);
    EXPECT_EQ(db.get(r), right[0]);
    db.reset_stream(sel);
    EXPECT_EQ(drain(db, sel), first);
    EXPECT_EQ(db.close_stream(sel), 1);
}
