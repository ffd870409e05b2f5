/*
 * Tests how the odb types print themselves into an outputbuffer, and how that buffer grants room.
 * Each display call asks the buffer for room for one piece at a time and writes only the pieces it
 * is granted, so text stays whole and terminated when the buffer runs short. The Display fixture
 * gives each test a database named "abc" and an empty buffer. Output from successive calls
 * accumulates until reset_buffer clears it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "odb/DATABASE.hpp"
#include "odb/OUTBUF.hpp"

namespace {

// Copies the buffer's text up to its first null character.
std::string text(outputbuffer& b)
{
    return b.get_buffer();
}

// Fills the buffer up to `used` characters, as earlier pieces would.
void fill(outputbuffer& b, int used)
{
    // A grant of used - 1 characters leaves room for a terminator, so it covers exactly `used`
    // bytes, which the memset fills.
    char* at = b.write_request(used - 1);
    ASSERT_NE(at, nullptr);
    std::memset(at, 'x', static_cast<std::size_t>(used));
}

TEST(DisplayBuffer, GrantsWhileThePieceAndItsEndFit)
{
    auto b = std::make_unique<outputbuffer>();
    // A request is granted only if the piece and its terminating null both fit. On an empty buffer
    // 1023 is granted and 1024 is not.
    EXPECT_NE(b->write_request(1024), b->get_buffer());
    EXPECT_EQ(b->write_request(1024), nullptr);
    EXPECT_EQ(b->write_request(1023), b->get_buffer());
    EXPECT_EQ(text(*b), "");

    std::memcpy(b->write_request(5), "hello", 5);
    char* at = b->write_request(1018);
    // No commit call is made: the next grant starts after the five characters already written.
    EXPECT_EQ(at, b->get_buffer() + 5);  // the cursor moved over what was written
    // 5 written + 1018 + terminator fills the buffer exactly, so 1019 is one too many.
    EXPECT_EQ(b->write_request(1019), nullptr);

    b->reset_buffer();
    EXPECT_EQ(text(*b), "");
    EXPECT_EQ(b->write_request(1023), b->get_buffer());
    // Reset zeroes every byte, not only the first.
    for (int i = 0; i < outputbuffer::SIZE; ++i)
        ASSERT_EQ(b->get_buffer()[i], '\0') << i;
}

struct Display : ::testing::Test {
    database db{"abc"};
    std::unique_ptr<outputbuffer> buf = std::make_unique<outputbuffer>();
    outputbuffer& b = *buf;
};

TEST_F(Display, TheExampleObject)
{
    ASSERT_NE(db.create_type("T"), nullptr);
    // Own properties stand newest first: Name, Count, Ref, Tags, then "OID".
    for (auto [name, kind] : {std::pair{"Tags", 5}, {"Ref", 4}, {"Count", 0}, {"Name", 3}})
        ASSERT_EQ(db.add_property("T", name, kind), 1);
    object* o = db.create_instance("T");
    // The identifier is set by hand so the expected text is fixed.
    o->set_oid(12);
    collection* tags = db.create_collection(ODB_LONG);
    db.collection_insert(tags, 1);
    db.collection_insert(tags, 2);
    db.setproperty_value(o, "Name", "abc");
    db.setproperty_value(o, "Count", 3);
    db.setproperty_value(o, "Tags", tags);
    o->display(b);
    // Each property shows as <name:value> inside "[OID:n(...)]". An unset reference shows NULL and
    // a set shows its elements in braces.
    EXPECT_EQ(text(b), "[OID:12(<Name:abc><Count:3><Ref:NULL><Tags:{1,2}>)]");

    b.reset_buffer();
    object* other = db.create_instance("T");
    db.setproperty_value(o, "Ref", other);
    db.setproperty_value(o, "Name", "");
    o->displayoid(b);
    o->display(b);
    // displayoid writes a leading space and the identifier only. A referenced object is shown the
    // same way, not expanded. An empty string shows as nothing.
    EXPECT_EQ(text(b), " [OID:12][OID:12(<Name:><Count:3><Ref: [OID:" + std::to_string(other->oid()) +
                           "]><Tags:{1,2}>)]");
}

TEST_F(Display, ValuesOfEveryKind)
{
    ASSERT_NE(db.create_type("K"), nullptr);
    for (auto [name, kind] : {std::pair{"V", 2}, {"Bag", 8}, {"Objs", 6}, {"Text", 3}, {"Real", 1}})
        ASSERT_EQ(db.add_property("K", name, kind), 1);
    object* o = db.create_instance("K");
    db.setproperty_value(o, "Real", 2.5f);

    collection* strs = db.create_collection(ODB_STRING);
    db.collection_insert(strs, db.getstring("p"));
    // The null element is shown last, as "", in the display of strs further on.
    db.collection_insert(strs, static_cast<const char*>(nullptr));
    db.collection_insert(strs, db.getstring("q"));
    collection* objs = db.create_collection(ODB_OBJECT);
    db.collection_insert(objs, o);
    db.collection_insert(objs, static_cast<object*>(nullptr));
    db.setproperty_value(o, "Objs", objs);
    o->display(b);
    // Unset string and set: nothing and "{}"; kind 2 shows only its name.
    const std::string id = std::to_string(o->oid());
    // Floats print with six decimals. Each object element is followed by a comma, and the null
    // object adds nothing after it.
    EXPECT_EQ(text(b), "[OID:" + id + "(<Real:2.500000><Text:><Objs:{ [OID:" + id + "],}><Bag:{}><V:)]");

    b.reset_buffer();
    strs->display(b);
    EXPECT_EQ(text(b), "{\"p\",\"q\",\"\"}");

    b.reset_buffer();
    collection* floats = db.create_collection(ODB_FLOAT);
    db.collection_insert(floats, -0.5f);
    collection* empty = db.create_collection(ODB_LONG);
    collection* sets = db.create_collection(ODB_SET);
    db.collection_insert(sets, floats);
    db.collection_insert(sets, static_cast<collection*>(nullptr));
    db.collection_insert(sets, empty);
    sets->display(b);
    // A null or empty member set each prints as "{}".
    EXPECT_EQ(text(b), "{{-0.500000},{},{}}");

    // A set whose last element was removed shows what it still holds.
    b.reset_buffer();
    collection* longs = db.create_collection(ODB_LONG);
    for (int v : {1, 2, 3})
        db.collection_insert(longs, v);
    // Removing a middle element leaves the survivors in their order.
    longs->delete_element(odb_long{2});
    longs->display(b);
    EXPECT_EQ(text(b), "{1,3}");
}

TEST_F(Display, DatabaseHeading)
{
    db.display(b);
    database unnamed;
    unnamed.set_tablesize(20);
    unnamed.display(b);
    // The second display appends to the first. A database without a name shows as NoName.
    EXPECT_EQ(text(b), "\n\nDATABASE: abc\nDefault table size: 10\n\n\nDATABASE: NoName\nDefault table size: 20\n");
}

TEST_F(Display, RootAndUserTypes)
{
    type* root = db.get_usertypes();
    root->display(b);
    // The root type has identifier 0 and neither supertype nor subtypes.
    EXPECT_EQ(text(b), "\n\nType: Usertypes\nOID:0 Name: Usertypes\n\nProperties: \nIndexes: \nSupertype: \nSubtypes: ");

    type* t1 = db.create_type("T1");
    db.create_type("T2");
    db.create_type("T11", "T1");
    db.add_property("T1", "Size", 0);
    db.create_index("T1", "Size");
    b.reset_buffer();
    root->display(b);
    // Subtypes are listed newest first. T11 is absent because its supertype is T1.
    EXPECT_EQ(text(b), "\n\nType: Usertypes\nOID:0 Name: Usertypes\n\nProperties: \nIndexes: \nSupertype: "
                       "\nSubtypes:  T2   T1  ");
    b.reset_buffer();
    t1->display(b);
    EXPECT_EQ(text(b), "\n\nType: T1\nOID:1 Name: T1\n\nProperties: <Size:0>\nIndexes:  Size \nSupertype:  "
                       "Usertypes \nSubtypes:  T11  ");

    // Made directly rather than through create_type, so it prints "No properties" in place of a
    // list.
    type* bare = db.make<type>("Bare", &db);  // a type without any cell
    b.reset_buffer();
    bare->display(b);
    EXPECT_NE(text(b).find("\nNo properties \nIndexes: "), std::string::npos) << text(b);
}

TEST_F(Display, TenBucketExtentWithOneObject)
{
    type* t = db.create_type("T");  // identifier 1
    db.create_type("U");            // 2
    object* o = db.create_instance("T");
    // The two types took identifiers 1 and 2, so the instance gets 3 and lands in bucket 3 of the
    // ten.
    ASSERT_EQ(o->oid(), 3);
    t->displayextent(b);
    std::string want = "Extent of type T\n";
    for (int i = 0; i < 10; ++i)
        want += "\n[" + std::to_string(i) + "]:" + (i == 3 ? "[OID:3()]" : "NULL");
    EXPECT_EQ(text(b), want);

    b.reset_buffer();
    // Only the heading is written when a type has no extent.
    db.get_usertypes()->displayextent(b);  // the root has no extent
    EXPECT_EQ(text(b), "Extent of type Usertypes\n");
}

TEST_F(Display, AChainIsShownUpToItsFirstEmptyNode)
{
    std::pmr::monotonic_buffer_resource mem;
    table t(10, &mem);
    object objs[3];
    for (int i = 0; i < 3; ++i) {
        objs[i].set_oid(1 + 10 * i);
        // Identifiers 1, 11 and 21 all fall in bucket 1 of a ten-bucket table.
        t.put(&objs[i]);  // bucket 1: 1, 21, 11
    }
    t.display(b);
    EXPECT_NE(text(b).find("\n[1]:[OID:1()][OID:21()][OID:11()]\n[2]:"), std::string::npos) << text(b);
    t.remove(&objs[0]);
    b.reset_buffer();
    t.display(b);
    // After the head object is removed, the display stops at the emptied first node, so 21 and 11
    // are not shown.
    EXPECT_NE(text(b).find("\n[1]:NULL\n[2]:"), std::string::npos) << text(b);
}

TEST_F(Display, StreamStatus)
{
    query_stream s;
    s.display(b);
    EXPECT_EQ(text(b), "\nQuery_stream status\nBucket  :0\nScantype: 0\nList pos: NULL\n");

    std::pmr::monotonic_buffer_resource mem;
    table t(10, &mem);
    b.reset_buffer();
    s.set_currbuck(4);
    s.set_scantype(query_stream::ONE_BUCKET);
    s.set_currlst(t.bucket(4));
    s.display(b);
    // The scan type ONE_BUCKET prints as -4. A set list position prints only as "not NULL".
    EXPECT_EQ(text(b), "\nQuery_stream status\nBucket  :4\nScantype: -4\nList pos: not NULL\n");
}

TEST_F(Display, RefusedPiecesAreLeftOut)
{
    ASSERT_NE(db.create_type("T"), nullptr);
    db.add_property("T", "N", 0);
    object* o = db.create_instance("T");

    // Each piece stands alone: the name (a request of 21) is refused, the
    // value (10) still fits.
    fill(b, outputbuffer::SIZE - 20);
    o->display(b);
    // Twenty bytes leave room for 19 characters. "[OID:2(" takes 7, the name piece is refused, and
    // the value and closing pieces still fit.
    EXPECT_EQ(text(b).substr(outputbuffer::SIZE - 20), "[OID:2(0>)]");

    // Room for "[OID:2(" and the closing piece only.
    b.reset_buffer();
    fill(b, outputbuffer::SIZE - 14);
    o->display(b);
    EXPECT_EQ(text(b).substr(outputbuffer::SIZE - 14), "[OID:2()]");

    // No room for the first piece: nothing at all of the object.
    b.reset_buffer();
    fill(b, outputbuffer::SIZE - 10);
    o->display(b);
    // Nine characters of room are too few for the opening piece, so the object adds nothing.
    EXPECT_EQ(text(b).size(), static_cast<std::size_t>(outputbuffer::SIZE - 10));
}

TEST_F(Display, LongPiecesNeverRunPastTheEnd)
{
    const std::string long_name(19, 'N');
    const std::string long_value(600, 'v');
    ASSERT_NE(db.create_type(long_name.c_str()), nullptr);
    ASSERT_EQ(db.add_property(long_name.c_str(), "Prop_with_a_rather_long_name", 3), 1);
    db.create_index(long_name.c_str(), "Prop_with_a_rather_long_name");
    object* o = db.create_instance(long_name.c_str());
    // The most negative identifier that keeps a leading minus, giving the longest number text the
    // pieces must allow for.
    o->set_oid(-2147483647);
    db.setproperty_value(o, "Prop_with_a_rather_long_name", long_value.c_str());
    type* t = db.gettypenamed(long_name.c_str());

    // Steps of 7 from 900 vary where the end falls within each piece.
    for (int used = 900; used < outputbuffer::SIZE; used += 7) {
        // A new buffer for each pass, so every pass starts from exactly `used` characters.
        buf = std::make_unique<outputbuffer>();
        outputbuffer& fresh = *buf;
        fill(fresh, used);
        t->display(fresh);
        o->display(fresh);
        t->displayextent(fresh);
        db.display(fresh);
        query_stream s;
        s.set_currbuck(-2147483647);
        s.display(fresh);
        const char* all = fresh.get_buffer();
        // However much was refused, the text ends before the last byte and that byte stays null.
        ASSERT_LE(std::strlen(all), static_cast<std::size_t>(outputbuffer::SIZE - 1)) << used;
        ASSERT_EQ(all[outputbuffer::SIZE - 1], '\0') << used;
        // No piece writes over the characters already in the buffer.
        EXPECT_EQ(std::string(all, static_cast<std::size_t>(used)), std::string(static_cast<std::size_t>(used), 'x'));
        EXPECT_GE(fresh.room(), 1) << used;
    }

    // Once full, the buffer refuses every piece and stays terminated.
    buf = std::make_unique<outputbuffer>();
    // Only the terminator's byte is left, so every piece, even one of a single character, is
    // refused.
    fill(*buf, outputbuffer::SIZE - 1);
    o->display(*buf);
    db.display(*buf);
    EXPECT_EQ(std::strlen(buf->get_buffer()), static_cast<std::size_t>(outputbuffer::SIZE - 1));
    EXPECT_EQ(buf->write_request(1), nullptr);
}

}  // namespace
