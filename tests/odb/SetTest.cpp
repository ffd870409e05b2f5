#include <gtest/gtest.h>

#include <initializer_list>
#include <memory_resource>
#include <vector>

#include "odb/DATABASE.hpp"
#include "odb/OBJECT.hpp"
#include "odb/ODBSET.hpp"
#include "odb/OUTBUF.hpp"
#include "odb/TABLE.hpp"

namespace {

struct Set : ::testing::Test {
    std::pmr::monotonic_buffer_resource mem;

    collection* longs(std::initializer_list<odb_long> vs)
    {
        collection* s = odb_make<collection>(&mem, ODB_LONG, &mem);
        for (odb_long v : vs)
            EXPECT_EQ(s->insert(v), 1);
        return s;
    }
    // Elements in node order, up to the node that ends the set.
    static std::vector<odb_long> elems(const collection* s)
    {
        std::vector<odb_long> out;
        for (; s && s->is_empty() != 1; s = s->getnext())
            out.push_back(s->getintval());
        return out;
    }
};

using Longs = std::vector<odb_long>;

TEST_F(Set, FirstStaysFirstThenNewestFirst)
{
    EXPECT_EQ(elems(longs({1, 2, 3, 4})), (Longs{1, 4, 3, 2}));
    EXPECT_EQ(elems(longs({1, 2, 3})), (Longs{1, 3, 2}));
    EXPECT_EQ(elems(longs({5, 5})), (Longs{5, 5}));  // no duplicate check
}

TEST_F(Set, InsertRefusesAnotherKind)
{
    collection objs(ODB_OBJECT, &mem);
    EXPECT_EQ(objs.insert("text"), -1);
    EXPECT_EQ(objs.insert(odb_long{1}), -1);
    EXPECT_EQ(objs.insert(1.0f), -1);
    EXPECT_EQ(objs.insert(&objs), -1);
    EXPECT_EQ(objs.is_empty(), 1);
    EXPECT_EQ(objs.getnext(), nullptr);

    collection odd(7, &mem);  // any code makes a set; nothing fits kind 7
    EXPECT_EQ(odd.insert(odb_long{1}), -1);
}

TEST_F(Set, EmptySetIsOneNodeWithoutAnElement)
{
    collection s(ODB_OBJECT, &mem);
    int nodes = 0;
    for (collection* n = &s; n; n = n->getnext()) {
        ++nodes;
        EXPECT_EQ(n->getobj(), nullptr);
        EXPECT_EQ(n->is_empty(), 1);
    }
    EXPECT_EQ(nodes, 1);
    EXPECT_EQ(s.member(static_cast<object*>(nullptr)), -1);
}

TEST_F(Set, StringsAndObjectsCompareByAddress)
{
    char a[] = "abc";
    char b[] = "abc";
    collection strs(ODB_STRING, &mem);
    strs.insert(a);
    EXPECT_EQ(strs.member(a), 1);
    EXPECT_EQ(strs.member(b), -1);
    a[0] = 'x';  // the element is the caller's pointer itself
    EXPECT_STREQ(strs.getcharstringval(), "xbc");

    object o1, o2;
    collection objs(ODB_OBJECT, &mem);
    objs.insert(&o1);
    objs.insert(static_cast<object*>(nullptr));
    EXPECT_EQ(objs.member(&o1), 1);
    EXPECT_EQ(objs.member(&o2), -1);
    EXPECT_EQ(objs.member(static_cast<object*>(nullptr)), 1);

    collection floats(ODB_FLOAT, &mem);
    floats.insert(0.1f);
    EXPECT_EQ(floats.member(0.1f), 1);
    EXPECT_EQ(floats.member(0.2f), -1);
    // Asked with a value of another kind, nothing matches.
    EXPECT_EQ(floats.member(odb_long{0}), -1);
}

TEST_F(Set, EqualIsASubsetTest)
{
    collection emptyFloats(ODB_FLOAT, &mem);
    collection oneFloat(ODB_FLOAT, &mem);
    oneFloat.insert(1.0f);
    struct Case {
        collection* a;
        collection* b;
        int result;
        const char* what;
    } cases[] = {
        {longs({1, 2}), longs({1, 2, 3}), 1, "subset"},
        {longs({1, 2, 3}), longs({1, 2}), -1, "superset"},
        {longs({2, 1}), longs({1, 2}), 1, "order does not matter"},
        {longs({1, 1}), longs({1}), 1, "duplicates"},
        {longs({}), longs({}), 1, "both empty"},
        {longs({}), longs({1}), -1, "empty against non-empty"},
        {longs({1}), longs({}), -1, "non-empty against empty"},
        {longs({1}), nullptr, -1, "null other"},
        {longs({}), nullptr, -1, "empty against null"},
        {longs({}), &emptyFloats, 1, "empty sets of two kinds"},
        {longs({1}), &oneFloat, -1, "elements of two kinds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a->equal(c.b), c.result) << c.what;
}

TEST_F(Set, EqualOnNestedSetsComparesTheSetsThemselves)
{
    collection* inner = longs({1});
    collection* twin = longs({1});
    collection a(ODB_SET, &mem), b(ODB_SET, &mem), c(ODB_SET, &mem);
    a.insert(inner);
    b.insert(twin);
    b.insert(inner);
    c.insert(twin);
    EXPECT_EQ(a.equal(&b), 1);
    EXPECT_EQ(a.equal(&c), -1);
}

TEST_F(Set, DeleteKeepsTheOrderOfTheOthers)
{
    struct Case {
        std::initializer_list<odb_long> in;  // insertion order
        odb_long gone;
        int result;
        Longs after;
    } cases[] = {
        {{1, 2, 3, 4}, 3, 1, {1, 4, 2}},
        {{1, 3, 4}, 3, 1, {1, 4}},      // the last element
        {{1, 3, 4}, 1, 1, {4, 3}},      // the first element
        {{1, 3, 4}, 9, -1, {1, 4, 3}},  // not there
        {{}, 1, -1, {}},
        {{7}, 7, 1, {}},
        {{5, 5}, 5, 1, {5}},  // only the first match
    };
    for (const Case& c : cases) {
        collection* s = longs(c.in);
        EXPECT_EQ(s->delete_element(c.gone), c.result) << c.gone;
        EXPECT_EQ(elems(s), c.after) << c.gone;
    }
}

TEST_F(Set, AfterRemovalsTheSetStillComparesAndRefills)
{
    collection* s = longs({1, 3, 4});  // 1, 4, 3
    s->delete_element(3);              // last node is now marked empty
    EXPECT_EQ(s->equal(longs({4, 1, 9})), 1);
    EXPECT_EQ(longs({1, 4})->equal(s), 1);
    EXPECT_EQ(longs({1, 3})->equal(s), -1);
    EXPECT_EQ(s->member(odb_long{0}), -1);  // the emptied node holds nothing

    collection* only = longs({7});
    only->delete_element(7);
    EXPECT_EQ(only->is_empty(), 1);
    EXPECT_EQ(only->equal(longs({})), 1);
    EXPECT_EQ(only->equal(longs({7})), -1);
    only->insert(8);
    EXPECT_EQ(elems(only), (Longs{8}));

    // Deleting through every kind of element.
    object o1, o2;
    collection objs(ODB_OBJECT, &mem);
    objs.insert(&o1);
    objs.insert(&o2);
    EXPECT_EQ(objs.delete_element(&o1), 1);
    EXPECT_EQ(objs.getobj(), &o2);
    EXPECT_EQ(objs.delete_element(&o1), -1);
    const char* t = "t";
    collection strs(ODB_STRING, &mem);
    strs.insert(t);
    EXPECT_EQ(strs.delete_element(t), 1);
    EXPECT_EQ(strs.is_empty(), 1);
    EXPECT_EQ(strs.getcharstringval(), nullptr);
    collection floats(ODB_FLOAT, &mem);
    floats.insert(1.5f);
    floats.insert(2.5f);
    EXPECT_EQ(floats.delete_element(2.5f), 1);
    EXPECT_EQ(floats.member(2.5f), -1);
    EXPECT_EQ(floats.member(1.5f), 1);
}

// A node answers each getter for its own element kind only; empty nodes,
// fresh or emptied by a delete, answer unset for all.
TEST_F(Set, EachGetterAnswersOnlyForItsOwnKind)
{
    object o;
    collection inner(ODB_LONG, &mem);
    const char* text = "t";
    struct Seen {
        odb_long l;
        float f;
        const char* s;
        object* obj;
        collection* set;
        bool operator==(const Seen&) const = default;
    };
    auto seen = [](const collection* n) {
        return Seen{n->getintval(), n->getrealval(), n->getcharstringval(), n->getobj(), n->getsetval()};
    };
    const Seen none{0, 0.0f, nullptr, nullptr, nullptr};
    struct Case {
        int kind;
        void (*put)(collection*, const void*);
        const void* arg;
        Seen held;
    } cases[] = {
        {ODB_LONG, [](collection* c, const void*) { c->insert(odb_long{-7}); }, nullptr, {-7, 0.0f, nullptr, nullptr, nullptr}},
        {ODB_FLOAT, [](collection* c, const void*) { c->insert(-2.5f); }, nullptr, {0, -2.5f, nullptr, nullptr, nullptr}},
        {ODB_STRING, [](collection* c, const void* a) { c->insert(static_cast<const char*>(a)); }, text, {0, 0.0f, text, nullptr, nullptr}},
        {ODB_OBJECT, [](collection* c, const void* a) { c->insert(static_cast<object*>(const_cast<void*>(a))); }, &o, {0, 0.0f, nullptr, &o, nullptr}},
        {ODB_SET, [](collection* c, const void* a) { c->insert(static_cast<collection*>(const_cast<void*>(a))); }, &inner, {0, 0.0f, nullptr, nullptr, &inner}},
    };
    for (const Case& c : cases) {
        collection* s = odb_make<collection>(&mem, c.kind, &mem);
        EXPECT_EQ(seen(s), none) << c.kind;
        c.put(s, c.arg);
        c.put(s, c.arg);  // the second one in a node of its own
        for (const collection* n : {s, s->getnext()}) {
            EXPECT_EQ(n->gettype(), c.kind);
            EXPECT_EQ(n->is_empty(), -1);
            EXPECT_EQ(seen(n), c.held) << c.kind;
        }
        s->getnext()->set_next_to(odb_make<collection>(&mem, c.kind, &mem));
        EXPECT_EQ(seen(s->getnext()->getnext()), none) << c.kind;
    }

    // A chain linked on from a set of another kind: a delete moves the next
    // element into the node it empties, and the node answers for that
    // element's kind while it stays a node of its own set's kind.
    collection* ls = longs({4});
    collection* os = odb_make<collection>(&mem, ODB_OBJECT, &mem);
    os->insert(&o);
    ASSERT_EQ(ls->set_next_to(os), 1);
    EXPECT_EQ(ls->delete_element(odb_long{4}), 1);
    EXPECT_EQ(ls->gettype(), ODB_LONG);
    EXPECT_EQ(seen(ls), (Seen{0, 0.0f, nullptr, &o, nullptr}));
    EXPECT_EQ(ls->member(odb_long{0}), 1);
    EXPECT_EQ(ls->null_reference_to(&o), ls);  // only an object set's nodes are searched
    EXPECT_EQ(ls->getobj(), &o);
    EXPECT_EQ(ls->delete_element(odb_long{0}), 1);
    EXPECT_EQ(ls->is_empty(), 1);
    EXPECT_EQ(seen(ls), none);
}

TEST_F(Set, NullReferenceClearsOnlyTheFirstElement)
{
    object o, other;
    collection s(ODB_OBJECT, &mem);
    s.insert(&other);
    s.insert(&o);
    s.insert(&o);  // other, o, o
    collection* hit = s.null_reference_to(&o);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, s.getnext());
    EXPECT_EQ(hit->getobj(), nullptr);
    EXPECT_EQ(hit->is_empty(), -1);  // still an element, one that refers to nothing
    EXPECT_EQ(s.getnext()->getnext()->getobj(), &o);
    EXPECT_EQ(s.getobj(), &other);

    // None refers to it: the last node comes back, nothing changes.
    object stranger;
    EXPECT_EQ(s.null_reference_to(&stranger), s.getnext()->getnext());
    EXPECT_EQ(s.member(&other), 1);
}

TEST_F(Set, DeleteSetAnswersTheLastNodeAndKeepsTheSet)
{
    collection* s = longs({1, 2, 3});
    collection* last = s->delete_set();
    EXPECT_EQ(last->getnext(), nullptr);
    EXPECT_EQ(last->getintval(), 2);
    EXPECT_EQ(elems(s), (Longs{1, 3, 2}));

    collection n(ODB_LONG, &mem);
    collection tail(ODB_LONG, &mem);
    EXPECT_EQ(n.set_next_to(&tail), 1);
    EXPECT_EQ(n.set_next_to(s), -1);
    EXPECT_EQ(n.getnext(), &tail);
}

TEST_F(Set, ASetNeverContainsItself)
{
    collection a(ODB_SET, &mem), b(ODB_SET, &mem), c(ODB_SET, &mem);
    EXPECT_EQ(a.insert(&a), -1);
    EXPECT_EQ(a.is_empty(), 1);
    EXPECT_EQ(b.insert(&a), 1);  // b holds a
    EXPECT_EQ(c.insert(&b), 1);  // c holds b holds a
    EXPECT_EQ(a.insert(&c), -1);  // would close the circle
    EXPECT_EQ(a.insert(&b), -1);
    EXPECT_EQ(a.is_empty(), 1);
    EXPECT_TRUE(c.reaches(&a));
    EXPECT_FALSE(a.reaches(&c));

    // Sharing without a circle is fine.
    collection d(ODB_SET, &mem);
    EXPECT_EQ(d.insert(&b), 1);
    EXPECT_EQ(d.insert(&c), 1);
    EXPECT_EQ(d.insert(static_cast<collection*>(nullptr)), 1);
    EXPECT_EQ(d.insert(&a), 1);

    // Nor through an insert into a node behind the first one, which a walk
    // with getnext hands out: the set would then hold itself.
    database db;
    collection* x = db.create_collection(ODB_SET);
    collection* y = db.create_collection(ODB_SET);
    ASSERT_EQ(db.collection_insert(x, db.create_collection(ODB_LONG)), 1);
    ASSERT_EQ(db.collection_insert(x, db.create_collection(ODB_LONG)), 1);
    collection* second = x->getnext();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(db.collection_insert(second, x), -1);
    ASSERT_EQ(db.collection_insert(y, x), 1);  // y holds x
    EXPECT_EQ(db.collection_insert(second, y), -1);
    EXPECT_EQ(second->getnext(), nullptr);  // nothing was stored
    EXPECT_GE(db.new_table(10)->hashfn(x), 0);  // and hashing x ends
}

// Sets nest at most 64 deep, whatever the order in which they are built: no
// insert (nor a link with set_next_to) may build what the file cannot hold.
TEST_F(Set, NoInsertNestsDeeperThanTheFileHolds)
{
    // levels[0] holds levels[1] holds ... ; the last one is empty.
    auto nest = [&](int depth, bool bottomUp) {
        std::vector<collection*> levels;
        for (int i = 0; i < depth; ++i)
            levels.push_back(odb_make<collection>(&mem, ODB_SET, &mem));
        for (int i = 0; i < depth - 1; ++i) {
            int at = bottomUp ? depth - 2 - i : i;
            EXPECT_EQ(levels[at]->insert(levels[at + 1]), 1) << "level " << at;
        }
        return levels;
    };
    for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(bottomUp ? "built from the inside out" : "built from the outside in");
        std::vector<collection*> levels = nest(64, bottomUp);
        collection* deepest = levels.back();
        EXPECT_EQ(deepest->getlevel(), 64);
        EXPECT_EQ(deepest->insert(odb_make<collection>(&mem, ODB_LONG, &mem)), -1);
        EXPECT_EQ(deepest->is_empty(), 1);

        collection* above = odb_make<collection>(&mem, ODB_SET, &mem);
        EXPECT_EQ(above->insert(levels.front()), -1);
        EXPECT_EQ(above->is_empty(), 1);
        EXPECT_EQ(levels.front()->getlevel(), 1) << "a refused insert lifts nothing";
    }

    // Through a node behind the first one: it stands as deep as its set.
    std::vector<collection*> levels = nest(63, true);
    collection* deepest = levels.back();
    ASSERT_EQ(deepest->insert(odb_make<collection>(&mem, ODB_LONG, &mem)), 1);
    ASSERT_EQ(deepest->insert(odb_make<collection>(&mem, ODB_LONG, &mem)), 1);
    collection* second = deepest->getnext();
    EXPECT_EQ(second->getlevel(), 63);
    EXPECT_EQ(second->insert(nest(2, true).front()), -1);
    EXPECT_EQ(second->insert(odb_make<collection>(&mem, ODB_LONG, &mem)), 1);

    // A refused insert undoes what it lifted on its way down: a chain of 63
    // inside a set that is itself held by another would reach 65.
    levels = nest(63, true);
    collection* outer = odb_make<collection>(&mem, ODB_SET, &mem);
    collection* middle = odb_make<collection>(&mem, ODB_SET, &mem);
    ASSERT_EQ(outer->insert(middle), 1);
    EXPECT_EQ(middle->insert(levels.front()), -1);
    EXPECT_EQ(levels.front()->getlevel(), 1);
    EXPECT_EQ(levels.back()->getlevel(), 63);
    EXPECT_EQ(outer->insert(levels.front()), 1);  // 64 deep: fits

    // Links: nodes linked on stand as deep as the set they join, and a link
    // that would lead back is refused.
    levels = nest(63, true);
    collection* tooDeep = odb_make<collection>(&mem, ODB_SET, &mem);
    ASSERT_EQ(tooDeep->insert(nest(2, true).front()), 1);
    EXPECT_EQ(levels.back()->set_next_to(tooDeep), -1);
    EXPECT_EQ(levels.back()->getnext(), nullptr);
    collection* fits = odb_make<collection>(&mem, ODB_SET, &mem);
    ASSERT_EQ(fits->insert(longs({1})), 1);
    EXPECT_EQ(levels.back()->set_next_to(fits), 1);
    EXPECT_EQ(fits->getlevel(), 63);
    collection* loop = odb_make<collection>(&mem, ODB_LONG, &mem);
    EXPECT_EQ(loop->set_next_to(loop), -1);
    EXPECT_EQ(loop->getnext(), nullptr);
}

// The same inner set held twice at each of 40 levels has 2^40 paths; the
// set hash and the display visit each distinct set once, or stop once the
// buffer is full, instead of walking every path.
TEST_F(Set, ASetHeldTwiceAtEveryLevelIsWalkedOncePerSet)
{
    collection* inner = longs({1, 2});
    table tbl(10, &mem);
    int want = tbl.hashfn(inner);
    for (int level = 0; level < 40; ++level) {
        collection* outer = odb_make<collection>(&mem, ODB_SET, &mem);
        ASSERT_EQ(outer->insert(inner), 1);
        ASSERT_EQ(outer->insert(inner), 1);
        inner = outer;
        want = odb_bucket(2 * want, 10);
    }
    EXPECT_EQ(tbl.hashfn(inner), want);

    auto b = std::make_unique<outputbuffer>();
    inner->display(*b);
    const std::string shown = b->get_buffer();
    EXPECT_EQ(shown.size(), 1023u);
    EXPECT_EQ(shown.rfind(std::string(40, '{') + "{1,2},{1,2}},{", 0), 0u) << shown.substr(0, 80);
}

}  // namespace
