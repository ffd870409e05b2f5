// Select streams: filters chained over other streams.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "odb/DATABASE.hpp"
#include "odb/S_STREAM.hpp"
#include "tests/odb/OdbHelpers.hpp"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Six instances alternate between S and T, and the stream over T yields all six (the first test
// checks the count), so S objects count as T here. Each gets a Name, N equal to its index, and R
// equal to half its index.
struct SelectFixture : ::testing::Test {
    database db;
    std::vector<object*> all;  // in stream order over T

    void SetUp() override
    {
        db.create_type("T");
        db.create_type("S", "T");
        db.add_property("T", "Name", ODB_STRING);
        db.add_property("T", "N", ODB_LONG);
        db.add_property("T", "R", ODB_FLOAT);
        db.add_property("T", "Ref", ODB_OBJECT);
        for (const char* t : {"S", "T", "S", "T", "S", "T"})
            db.create_instance(t);
        // all holds the stream order over T, so the indices below match stream positions.
        all = in_order(db, "T");
        const char* names[] = {"x", "y", "x", "x", "y", "x"};
        for (size_t i = 0; i < all.size(); ++i) {
            db.setproperty_value(all[i], "Name", names[i]);
            db.setproperty_value(all[i], "N", static_cast<odb_long>(i));
            // R runs 0, 0.5, 1, 1.5, 2, 2.5.
            db.setproperty_value(all[i], "R", static_cast<float>(i) / 2);
        }
        // Only all[4] refers to another object, all[0].
        db.setproperty_value(all[4], "Ref", all[0]);
    }
};

}  // namespace

TEST_F(SelectFixture, KeepsTheInputOrderAndLeavesFailingObjectsOut)
{
    ASSERT_EQ(all.size(), 6u);
    char text[] = "x";
    // The name x sits at indices 0, 2, 3 and 5.
    EXPECT_THAT(drain(db, db.select(db.open_stream("T"), "Name", text)), ElementsAre(all[0], all[2], all[3], all[5]));
    EXPECT_THAT(drain(db, db.select(db.open_stream("T"), "N", ">=", 4)), ElementsAre(all[4], all[5]));
    // all[2] holds exactly 1.0, so the strict < stops after index 1.
    EXPECT_THAT(drain(db, db.select(db.open_stream("T"), "R", "<", 1.0f)), ElementsAre(all[0], all[1]));
    EXPECT_THAT(drain(db, db.select(db.open_stream("T"), "Ref", all[0])), ElementsAre(all[4]));
    // Over a filtered stream, and over another select.
    query_stream* low = db.open_stream("T", "N", "<", 4);
    // low keeps indices 0 to 3, so all[4], the other y, never reaches the select.
    EXPECT_THAT(drain(db, db.select(low, "Name", "y")), ElementsAre(all[1]));
    query_stream* xs = db.select(db.open_stream("T"), "Name", "x");
    // The x objects are 0, 2, 3 and 5; dropping N 3 leaves 0, 2 and 5.
    EXPECT_THAT(drain(db, db.select(xs, "N", "!=", 3)), ElementsAre(all[0], all[2], all[5]));
}

TEST_F(SelectFixture, RefusedWithoutInputTypeOrProperty)
{
    EXPECT_EQ(db.select(nullptr, "N", "=", 1), nullptr);
    // Each value overload (long, float, string and object) is tried against the missing property.
    EXPECT_EQ(db.select(db.open_stream("T"), "Missing", "=", 1), nullptr);
    EXPECT_EQ(db.select(db.open_stream("T"), "Missing", "=", 1.0f), nullptr);
    EXPECT_EQ(db.select(db.open_stream("T"), "Missing", "x"), nullptr);
    EXPECT_EQ(db.select(db.open_stream("T"), "Missing", all[0]), nullptr);
    // A default-constructed stream has no type to check the property against.
    query_stream unopened;  // no type
    EXPECT_EQ(db.select(&unopened, "N", "=", 1), nullptr);
}

TEST_F(SelectFixture, ResetAndSetsAndMissingCells)
{
    query_stream* s = db.select(db.open_stream("T"), "Name", "x");
    std::vector<object*> first = drain(db, s);
    // Reset answers 1 and rewinds the select, so a second drain repeats the first.
    EXPECT_EQ(db.reset_stream(s), 1);
    EXPECT_EQ(drain(db, s), first);

    // A select on a set property with a long value: membership.
    db.add_property("T", "Tags", ODB_SET);
    collection* tags = db.create_collection(ODB_LONG);
    db.collection_insert(tags, 7);
    db.setproperty_value(all[3], "Tags", tags);
    query_stream* in = db.open_stream("T");
    // On a set property, equality with a long tests membership, and only all[3] holds 7.
    EXPECT_THAT(drain(db, in->open_select_stream("Tags", "=", 7)), ElementsAre(all[3]));

    // An object that lost its cell is no match.
    ASSERT_EQ(all[0]->delete_instanceproperty(db.getstring("Name")), 1);
    // all[0] still exists but has no Name cell, so it drops out of the x matches.
    EXPECT_THAT(drain(db, db.select(db.open_stream("T"), "Name", "x")), ElementsAre(all[2], all[3], all[5]));
}
