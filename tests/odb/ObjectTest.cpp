// Objects and their property cells at the level below the facade.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "odb/DATABASE.hpp"
#include "tests/odb/OdbHelpers.hpp"

namespace {

using Names = std::vector<std::string>;


// Each test gets a fresh database with one type T, a long property A and a string property B, and
// a single instance o of T.
struct ObjectCells : ::testing::Test {
    database db;
    object* o = nullptr;
    void SetUp() override
    {
        db.create_type("T");
        db.add_property("T", "A", ODB_LONG);
        db.add_property("T", "B", ODB_STRING);
        o = db.create_instance("T");  // cells B, A, OID
    }
};

}  // namespace

TEST_F(ObjectCells, CellSettersStoreOnlyIntoTheirOwnKind)
{
    // Each row gives a kind code and, in l, f, s, e and c, what the int, real, string, object and
    // collection setters must answer for it. Kind 0 takes only ints, 1 only reals, 3 only strings
    // and 4 only objects. Kinds 5 to 8 take only collections, and kinds 2 and 9 take nothing.
    struct Row {
        int kind;
        int l, f, s, e, c;
    };
    const Row rows[] = {
        {0, 1, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {3, 0, 0, 1, 0, 0},
        {4, 0, 0, 0, 1, 0}, {5, 0, 0, 0, 0, 1}, {6, 0, 0, 0, 0, 1}, {7, 0, 0, 0, 0, 1},
        {8, 0, 0, 0, 0, 1}, {9, 0, 0, 0, 0, 0},
    };
    // One collection serves every set kind: the rows expect kinds 5 to 8 to accept it, so its own
    // kind of 0 does not block them.
    collection* set = db.create_collection(0);
    for (const Row& r : rows) {
        property_value cell(r.kind, "X", &db);
        EXPECT_EQ(cell.getname(), db.getstring("X"));
        EXPECT_EQ(cell.setintval(5), r.l) << r.kind;
        EXPECT_EQ(cell.setrealval(1.5f), r.f) << r.kind;
        EXPECT_EQ(cell.setcharstringval("s", &db), r.s) << r.kind;
        EXPECT_EQ(cell.setelem(o), r.e) << r.kind;
        EXPECT_EQ(cell.setsetval(set), r.c) << r.kind;
        // The getters read zero or null wherever the row says the setter refused, so a refused
        // store leaves nothing behind.
        EXPECT_EQ(cell.getintval(), r.l ? 5 : 0);
        EXPECT_EQ(cell.getrealval(), r.f ? 1.5f : 0.0f);
        EXPECT_EQ(cell.getcharstringval(), r.s ? db.getstring("s") : nullptr);
        EXPECT_EQ(cell.getelem(), r.e ? o : nullptr);
        EXPECT_EQ(cell.getsetval(), r.c ? set : nullptr);
    }
}

// Whatever the kind (a file may name any number), a cell keeps it beside
// its value and its next cell, through every change of either.
TEST_F(ObjectCells, KindValueAndNextAreKeptApart)
{
    property_value next(ODB_STRING, "N", &db);
    collection* set = db.create_collection(ODB_LONG);
    // The list includes codes outside any known kind, such as -1, INT_MIN and INT_MAX, to show
    // that gettype hands back whatever code the cell was built with.
    for (int kind : {int{ODB_LONG}, int{ODB_FLOAT}, int{ODB_NOVALUE}, int{ODB_STRING}, int{ODB_OBJECT}, 5, 8, 9, -1, 1 << 30, INT_MIN, INT_MAX}) {
        property_value cell(kind, "X", &db);
        EXPECT_EQ(cell.changenextto(&next), 1);
        cell.setintval(-1);
        cell.setrealval(-0.5f);
        cell.setcharstringval("s", &db);
        cell.setelem(o);
        cell.setsetval(set);
        EXPECT_EQ(cell.gettype(), kind);
        EXPECT_EQ(cell.nextproperty(), &next) << kind;
        EXPECT_EQ(cell.getintval(), kind == ODB_LONG ? -1 : 0);
        EXPECT_EQ(cell.getrealval(), kind == ODB_FLOAT ? -0.5f : 0.0f);
        // Only the kinds odb_is_setkind accepts keep the collection; the other set codes stay
        // null.
        EXPECT_EQ(cell.getsetval(), odb_is_setkind(kind) ? set : nullptr);
        // setnextto links only into an empty next and answers 0 here because one is already set.
        // changenextto replaces it unconditionally and answers 1.
        EXPECT_EQ(cell.setnextto(nullptr), 0);
        EXPECT_EQ(cell.changenextto(nullptr), 1);
        EXPECT_EQ(cell.gettype(), kind);
        EXPECT_EQ(cell.getelem(), kind == ODB_OBJECT ? o : nullptr);
        EXPECT_EQ(cell.getcharstringval(), kind == ODB_STRING ? db.getstring("s") : nullptr);
        cell.changenextto(&next);
        // The copy follows the chain from this cell: each copied cell keeps its kind and name but
        // starts with default values, including the copied next cell.
        property_value* copy = cell.copy_prop(&db);
        EXPECT_EQ(copy->gettype(), kind);
        EXPECT_EQ(copy->getintval(), 0);
        EXPECT_EQ(copy->getrealval(), 0.0f);
        EXPECT_EQ(copy->nextproperty()->gettype(), ODB_STRING);
        EXPECT_EQ(copy->nextproperty()->getname(), next.getname());
    }
}

TEST_F(ObjectCells, ChainEditing)
{
    EXPECT_EQ(cells(o), (Names{"B", "A", "OID"}));

    // putprop keeps a next the cell already has.
    property_value* lone = db.make<property_value>(ODB_LONG, "C", &db);
    // putprop returns the cell it takes and places it at the head of o's chain, in front of B.
    EXPECT_EQ(o->putprop(lone), lone);
    EXPECT_EQ(cells(o), (Names{"C", "B", "A", "OID"}));
    property_value* rest = lone->nextproperty();
    // setnextto refuses while lone still points at B. After changenextto clears the link, the same
    // setnextto succeeds.
    EXPECT_EQ(lone->setnextto(nullptr), 0);
    EXPECT_EQ(lone->nextproperty(), rest);
    EXPECT_EQ(lone->changenextto(nullptr), 1);
    EXPECT_EQ(lone->setnextto(rest), 1);
    property_value* head = db.make<property_value>(ODB_LONG, "H", &db);
    head->changenextto(rest);
    object other;
    EXPECT_EQ(other.putprop(head), head);  // an empty chain takes a whole chain
    EXPECT_EQ(other.getprops(), head);

    // delete_instanceproperty answers 0 for a name no cell has and 1 after unlinking a cell,
    // whether at the head (C) or in the middle (A).
    EXPECT_EQ(o->delete_instanceproperty(db.getstring("Missing")), 0);
    EXPECT_EQ(o->delete_instanceproperty(db.getstring("C")), 1);
    EXPECT_EQ(cells(o), (Names{"B", "A", "OID"}));
    EXPECT_EQ(o->delete_instanceproperty(db.getstring("A")), 1);
    EXPECT_EQ(cells(o), (Names{"B", "OID"}));
    // Names compare by pointer: an equal text that is not interned misses.
    std::string copy = "B";
    EXPECT_EQ(o->delete_instanceproperty(copy.c_str()), 0);

    // add_newproperty returns the object itself and places the new cell at the head of the chain.
    EXPECT_EQ(o->add_newproperty(ODB_FLOAT, "D"), o);
    EXPECT_EQ(cells(o), (Names{"D", "B", "OID"}));
    EXPECT_EQ(o->getpropertynamed("D")->gettype(), ODB_FLOAT);
    // Unlike deletion, lookup by name finds B through the non-interned copy, so getpropertynamed
    // matches by text.
    EXPECT_EQ(o->getpropertynamed(copy.c_str()), o->getprops()->nextproperty());

    object empty;
    // An object with no cells has nothing to delete and answers 0.
    EXPECT_EQ(empty.delete_instanceproperty(db.getstring("B")), 0);
}

TEST_F(ObjectCells, CopyPropCopiesKindsAndNamesWithDefaults)
{
    db.setproperty_value(o, "A", 5);
    db.setproperty_value(o, "B", "text");
    property_value* copy = o->getprops()->copy_prop(&db);
    // Both chains are walked in step. Because the loop runs while either pointer is non-null,
    // chains of unequal length fail the ASSERT.
    for (property_value* p = copy, *q = o->getprops(); p || q; p = p->nextproperty(), q = q->nextproperty()) {
        ASSERT_TRUE(p && q);
        EXPECT_NE(p, q);
        EXPECT_EQ(p->gettype(), q->gettype());
        EXPECT_EQ(p->getname(), q->getname());
        EXPECT_EQ(p->getintval(), 0);
        EXPECT_EQ(p->getcharstringval(), nullptr);
    }
}

TEST_F(ObjectCells, SetpropertyReturnsTheCellOrNull)
{
    EXPECT_EQ(o->setproperty_value("A", 3), o->getpropertynamed("A"));
    // A value of the wrong kind still returns the named cell, but the cell keeps its value of 3.
    EXPECT_EQ(o->setproperty_value("A", "wrong kind"), o->getpropertynamed("A"));
    EXPECT_EQ(o->getpropertynamed("A")->getintval(), 3);
    // A name the object has no cell for gives null.
    EXPECT_EQ(o->setproperty_value("Nope", 3), nullptr);
    // deleteobject answers 1 the first time and 0 when repeated on the same object.
    EXPECT_EQ(o->deleteobject(), 1);
    EXPECT_EQ(o->deleteobject(), 0);
}
