// The type tree and the extent chain, seen through the name iterators and
// through unfiltered streams; type deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odb/DATABASE.hpp"

namespace {

using Names = std::vector<std::string>;

// Walks the database's whole extent chain. getallsubtypes starts the walk and getnextsubtype
// continues until it returns null, so the loop depends on iteration state the database keeps
// between calls.
Names chain(database& db)
{
    Names out;
    for (const char* n = db.getallsubtypes(); n; n = db.getnextsubtype())
        out.emplace_back(n);
    return out;
}

// The same walk started from a type. It yields the type itself first, then its descendants in
// chain order, and a leaf gives only its own name.
Names below(type* t)
{
    Names out;
    for (const char* n = t->getallsubtypes(); n; n = t->getnextsubtype())
        out.emplace_back(n);
    return out;
}

// Only the direct children of the named type; the first test shows they come newest first.
Names children(database& db, const char* t)
{
    Names out;
    for (const char* n = db.getsubtypes(t); n; n = db.getsubtype(t))
        out.emplace_back(n);
    return out;
}

// Names of the types of the objects an unfiltered stream over t yields.
Names stream_types(database& db, const char* t)
{
    Names out;
    query_stream* s = db.open_stream(t);
    // The loop ends when get returns null. Each entry is the object's own type, so instances of
    // subtypes appear under their own names.
    while (object* o = db.get(s))
        out.emplace_back(o->gettype()->getname());
    return out;
}

}  // namespace

TEST(TypeChain, NewTypesEnterAtTheEndOfTheirParentsRange)
{
    database db;
    type* t1 = db.create_type("T1");
    type* t2 = db.create_type("T2");
    // T11 is created after T2 yet lands before it, because a new type enters at the end of its
    // parent's range, after T1, and not at the end of the chain.
    type* t11 = db.create_type("T11", "T1");
    EXPECT_EQ(chain(db), (Names{"Usertypes", "T1", "T11", "T2"}));
    // Children come newest first, T2 then T1, the opposite of the chain order.
    EXPECT_EQ(children(db, "Usertypes"), (Names{"T2", "T1"}));
    // A type's extent tail is the node of the last type in its range: the root's range ends at T2,
    // T1's at T11.
    EXPECT_EQ(db.get_usertypes()->getextenttail(), t2->getextentnode());
    EXPECT_EQ(t1->getextenttail(), t11->getextentnode());
    EXPECT_EQ(below(t1), (Names{"T1", "T11"}));
    EXPECT_EQ(below(t2), Names{"T2"});
    EXPECT_EQ(below(t11), Names{"T11"});
    // Once exhausted, the iterator keeps returning null rather than starting over.
    EXPECT_EQ(t11->getnextsubtype(), nullptr);  // stays ended

    // A grandchild under an older sibling extends every range ending there.
    db.create_type("T111", "T11");
    // T111 goes after T11, which ended both T11's and T1's ranges, so both now end at T111 while
    // the root's still ends at T2.
    EXPECT_EQ(chain(db), (Names{"Usertypes", "T1", "T11", "T111", "T2"}));
    EXPECT_EQ(below(t1), (Names{"T1", "T11", "T111"}));

    // Objects follow the chain: own objects first, then each subtype's.
    db.create_instance("T2");
    db.create_instance("T111");
    db.create_instance("T1");
    db.create_instance("T11");
    // Objects were created T2, T111, T1, T11, but the stream returns them in the chain order of
    // their types.
    EXPECT_EQ(stream_types(db, "Usertypes"), (Names{"T1", "T11", "T111", "T2"}));
    EXPECT_EQ(stream_types(db, "T1"), (Names{"T1", "T11", "T111"}));
}

TEST(TypeChain, DeletionRelinksSiblingsNewestFirst)
{
    database db;
    db.create_type("T1");
    db.create_type("T2");
    db.create_type("T11", "T1");
    // delete_type returns 1 when the type was removed.
    EXPECT_EQ(db.delete_type("T2"), 1);
    EXPECT_EQ(chain(db), (Names{"Usertypes", "T1", "T11"}));
    db.create_type("T3");
    // With T2 gone, T11 ends the root's range, so T3 enters after it.
    EXPECT_EQ(chain(db), (Names{"Usertypes", "T1", "T11", "T3"}));

    database d2;
    for (const char* n : {"T1", "T2", "T3", "T4"})
        d2.create_type(n);
    d2.delete_type("T4");
    // Deleting the newest of four siblings leaves the rest linked newest first: T3, T2, T1.
    EXPECT_EQ(chain(d2), (Names{"Usertypes", "T3", "T2", "T1"}));
    for (const char* n : {"T1", "T2", "T3"})
        d2.create_instance(n);
    // Streams follow the relinked order too.
    EXPECT_EQ(stream_types(d2, "Usertypes"), (Names{"T3", "T2", "T1"}));
}

TEST(TypeChain, AnEmptyTypeInTheMiddleDoesNotEndAStream)
{
    database db;
    db.create_type("A");
    db.create_type("B", "A");
    db.create_type("C", "A");
    db.create_type("D", "B");
    db.create_instance("A");
    db.create_instance("C");
    db.create_instance("D");
    // B has no objects, yet the stream goes on past it to B's child D and then C, so an empty
    // extent does not end the stream.
    EXPECT_EQ(stream_types(db, "A"), (Names{"A", "D", "C"}));  // B holds none
    // The type walk still lists B; only the stream passes over it.
    EXPECT_EQ(below(db.gettypenamed("A")), (Names{"A", "B", "D", "C"}));
    db.create_instance("C");
    // The two C objects come out in the order they were created, after the others.
    EXPECT_EQ(stream_types(db, "Usertypes"), (Names{"A", "D", "C", "C"}));
}

TEST(TypeDeletion, TakesSubtypesAndTheirInstancesAlong)
{
    database db;
    db.create_type("Keep");
    db.create_type("Gone");
    db.create_type("GoneChild", "Gone");
    db.create_type("GoneGrandchild", "GoneChild");
    object* k = db.create_instance("Keep");
    object* g = db.create_instance("Gone");
    object* gc = db.create_instance("GoneChild");
    object* ggc = db.create_instance("GoneGrandchild");
    // A stream that stands inside the subtree when it goes.
    query_stream* open = db.open_stream("Gone");
    // The stream has already returned Gone's own object, so it stands inside the subtree being
    // deleted.
    ASSERT_EQ(db.get(open), g);

    // Deleting Gone also removes GoneChild and GoneGrandchild and discards all three objects; Keep
    // and its object stay.
    EXPECT_EQ(db.delete_type("Gone"), 1);
    EXPECT_EQ(chain(db), (Names{"Usertypes", "Keep"}));
    EXPECT_TRUE(g->is_discarded());
    EXPECT_TRUE(gc->is_discarded());
    EXPECT_TRUE(ggc->is_discarded());
    EXPECT_FALSE(k->is_discarded());
    EXPECT_EQ(db.gettypenamed("GoneChild"), nullptr);
    EXPECT_EQ(stream_types(db, "Usertypes"), Names{"Keep"});
    // The open stream now returns null instead of walking into the removed subtree, and resetting
    // it (which returns 1) brings nothing back.
    EXPECT_EQ(db.get(open), nullptr);
    EXPECT_EQ(db.reset_stream(open), 1);
    EXPECT_EQ(db.get(open), nullptr);

    // The names are free again.
    ASSERT_NE(db.create_type("Gone"), nullptr);
    db.create_instance("Gone");
    // The new Gone enters after Keep, at the end of the root's range.
    EXPECT_EQ(stream_types(db, "Usertypes"), (Names{"Keep", "Gone"}));
}

TEST(TypeIterators, PropertyNamesInListOrderWithOwnBeforeInherited)
{
    database db;
    type* a = db.create_type("A");
    db.add_property("A", "P1", ODB_LONG);
    db.add_property("A", "P2", ODB_STRING);
    type* b = db.create_type("B", "A");
    db.add_property("B", "Q", ODB_FLOAT);

    Names type_level;
    for (const char* n = b->getfirstprop(); n; n = b->getnextprop())
        type_level.emplace_back(n);
    // At the type level, the type's own properties come newest first, then inherited ones, ending
    // with OID.
    EXPECT_EQ(type_level, (Names{"Q", "P2", "P1", "OID"}));

    Names facade;
    for (const char* n = db.getfirstprop("B"); n; n = db.getnextprop("B"))
        facade.emplace_back(n);
    // Through the database OID is left out, so a type with no declared properties gives null.
    EXPECT_EQ(facade, (Names{"Q", "P2", "P1"}));
    EXPECT_STREQ(db.create_type("Fresh")->getfirstprop(), "OID");
    EXPECT_EQ(db.getfirstprop("Fresh"), nullptr);
    // An unknown type name gives null from both calls.
    EXPECT_EQ(db.getfirstprop("Missing"), nullptr);
    EXPECT_EQ(db.getnextprop("Missing"), nullptr);
    // getfirstinherited is the first property after the type's own: P2 for B, and OID for A.
    EXPECT_EQ(b->getfirstinherited(), b->getpropertynamed("P2"));
    EXPECT_EQ(a->getfirstinherited(), a->getpropertynamed("OID"));
}

TEST(TypeConstructors, TypeWithoutSchemaStandsUnderTheRoot)
{
    database db;
    // A type built with no schema gets oid 1, no properties and the root as supertype, and it
    // joins the chain.
    type* bare = db.make<type>("Bare", &db);
    EXPECT_EQ(bare->getoid(), 1);
    EXPECT_EQ(bare->getprops(), nullptr);
    EXPECT_EQ(bare->getsupertype(), db.get_usertypes());
    EXPECT_EQ(db.gettypenamed("Bare"), bare);
    EXPECT_EQ(chain(db), (Names{"Usertypes", "Bare"}));
    // Its instances carry no properties either.
    object* o = bare->create_instance();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getprops(), nullptr);
    EXPECT_EQ(stream_types(db, "Usertypes"), Names{"Bare"});
}
