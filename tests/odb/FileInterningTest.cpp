// A load interns the file's texts in the order they stand in the file: the
// string table's chains after a load are those of interning them one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FileHelpers.hpp"

namespace {

using Chains = std::vector<std::vector<std::string>>;

Chains chains_of(database& db)
{
    stringtable& st = db.strings();
    Chains out(static_cast<std::size_t>(st.getsize()));
    for (int b = 0; b < st.getsize(); ++b)
        for (linked_stringlist* n = st.bucket(b); n && n->getstring(); n = n->next())
            out[static_cast<std::size_t>(b)].push_back(n->getstring());
    return out;
}

// The chains after interning `texts` one by one into a table holding `start`:
// a new text goes into an empty bucket's head, else directly behind it.
Chains after_interning(Chains chains, const std::vector<std::string>& texts, database& db)
{
    for (const std::string& t : texts) {
        auto& c = chains[static_cast<std::size_t>(db.strings().hashfn(t.c_str()))];
        if (std::find(c.begin(), c.end(), t) != c.end()) continue;
        c.insert(c.empty() ? c.end() : c.begin() + 1, t);
    }
    return chains;
}

}  // namespace

TEST(FileInterning, TextsEnterTheTableInFileOrder)
{
    // Thirty objects with two string values each (one of them indexed), a
    // marked value, a value under a name the type does not have (the name is
    // interned, the value is not), and a set of strings with a marked element;
    // texts that share a bucket stand next to each other.
    std::string file =
        "Odb_Version_0.1_Database_file Interning 10 40\n"
        "Type Usertypes Props /Props Index /Index\n"
        "Type T Subtype_of Usertypes Props a 3 b 3 s 5 /Props Index b /Index\n"
        "/Database Objects Type T";
    for (int i = 3; i < 33; ++i) file += " Instance " + std::to_string(i) + " /Instance";
    file += "\n/Objects Objects Type T\n";
    std::vector<std::string> entering = {"Interning", "a", "b", "s"};
    for (int i = 3; i < 33; ++i) {
        // Object 20's "a" shares its bucket with the set element after it.
        const std::string a = i == 7 ? "x\ny" : i == 20 ? "1e" : "va" + std::to_string(i % 11);
        const std::string b = "vb" + std::to_string(i);
        file += "Instance " + std::to_string(i) + " a 3 " + (i == 7 ? "\\\nx\\ny\n" : "\n" + a + "\n");
        entering.push_back(a);
        if (i == 12) {
            file += "zz 3 \nnot kept\n";
            entering.push_back("zz");
        }
        if (i == 20) {
            file += "s 5 3 { \ne1\n}\\e\\n2\ne3\n}\n";
            for (const char* e : {"e1", "e\n2", "e3"}) entering.push_back(e);
        }
        file += "b 3 \n" + b + "\n";
        entering.push_back(b);
        file += "/Instance\n";
    }
    file += "/Objects ";

    FileTestDir dir;
    write_text(dir.path("f.odb"), file);
    database db("Interning");
    const Chains before = chains_of(db);
    ASSERT_EQ(db.load_database(dir.path("f.odb").c_str()), 1);
    EXPECT_EQ(chains_of(db), after_interning(before, entering, db));

    // Every value is in its cell, the indexed one filed by it.
    query_stream* s = db.open_stream("T");
    int seen = 0;
    while (object* o = db.get(s)) {
        const int id = o->get_loadedoid();
        const char* a = nullptr;
        const char* b = nullptr;
        ASSERT_EQ(db.getproperty_value(o, "a", &a), 1);
        ASSERT_EQ(db.getproperty_value(o, "b", &b), 1);
        EXPECT_STREQ(a, id == 7 ? "x\ny" : id == 20 ? "1e" : ("va" + std::to_string(id % 11)).c_str());
        EXPECT_STREQ(b, ("vb" + std::to_string(id)).c_str());
        EXPECT_EQ(a, db.getstring(a));
        ++seen;
    }
    EXPECT_EQ(seen, 30);
    table* idx = db.gettypenamed("T")->getindexnamed("b");
    ASSERT_NE(idx, nullptr);
    int filed = 0;
    for (int b = 0; b < idx->getsize(); ++b)
        for (linked_list* n = idx->bucket(b); n; n = n->next())
            if (object* o = n->elem()) {
                const char* v = nullptr;
                db.getproperty_value(o, "b", &v);
                EXPECT_EQ(idx->hashfn(v), b);
                ++filed;
            }
    EXPECT_EQ(filed, 30);
}
