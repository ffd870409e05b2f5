// Loading the database file: the header, the type section and the two
// object sections, each record checked against the format and charged to the
// load's budget before it is carried out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <unordered_map>

#include "odb/DATABASE.hpp"
#include "odb/DBBUDGET.hpp"
#include "odb/DBFORMAT.hpp"
#include "odb/DBREADER.hpp"
#include "odb/LOADTBL.hpp"

using namespace dbfile;

namespace {

// One load. Besides the format, it keeps the load's cost within the budget
// that the file's size allows (load_budget).
class file_loader {
public:
    file_loader(database* db, std::istream* in, long long filesize) : db_(db), in_(in), rd_(in)
    {
        budget_.filesize = filesize;
    }

    int run();

private:
    int read();
    bool types();
    bool record(type*& cur);
    bool first_section(load_table& lt);
    int second_section(load_table& lt);
    bool value(object* o, std::string_view name, int kind, load_table& lt);

    type* lookup(std::string_view name);
    type* make_type(const std::string& name, type* super);
    bool add_property(type* t, const std::string& name, int kind);
    bool build_index(type* t, const std::string& name);

    bool charge(long long steps, long long mem) { return budget_.charge(steps, mem); }

    database* db_;
    std::istream* in_;
    reader rd_;
    std::string_view tok_;
    std::string text_;  // a marked value, unescaped

    // Property names met in the object sections, already interned: found
    // again by their text without a lookup in the string table.
    const char* known_name(std::string_view name);
    struct name_seen {
        std::string_view text;
        const char* interned = nullptr;
    };
    static constexpr std::size_t NAMES = 32;
    name_seen names_seen_[NAMES];

    // String values wait here in file order, their lookups under way, and
    // are interned and stored in that same order: before anything else can
    // enter the string table, and at the end of the section.
    struct waiting {
        property_value* cell;
        std::string_view text;
        std::uint32_t hash;
    };
    static constexpr std::size_t WAITING = 16;
    waiting waiting_[WAITING];
    std::size_t first_waiting_ = 0;
    std::size_t nwaiting_ = 0;
    void wait(property_value* cell, std::string_view text);
    void settle();
    load_budget budget_;
    long long ntypes_ = 0;       // user types made
    long long schema_cells_ = 0; // cells of every type's list
    bool schema_read_ = false;   // "/Database" reached: no more types
    // Stored type name -> type; null marks a name held by two types, until
    // the schema is read and the tree walk has answered for it once.
    std::unordered_map<std::string, type*> names_;
    // Types in each type's subtree, itself included.
    std::unordered_map<type*, long long> subtree_;
};

type* file_loader::lookup(std::string_view view)
{
    if (view.size() > static_cast<std::size_t>(type::NAMELEN)) return nullptr;  // never stored
    const std::string name(view);
    auto it = names_.find(name);
    if (it == names_.end()) return nullptr;
    if (it->second) return it->second;
    // A stored name that two types hold: the type the tree walk meets first.
    if (!charge(ntypes_ + 1, 0)) return nullptr;
    type* t = db_->gettypenamed(name.c_str());
    // Once the schema is read no type is made any more, so the answer stays:
    // the object sections, which may name the type again and again, walk
    // the tree once.
    if (schema_read_) it->second = t;
    return t;
}

type* file_loader::make_type(const std::string& name, type* super)
{
    long long plen = chain_length(super->getprops());
    long long idx = index_count(super);
    long long depth = 0;
    for (type* a = super; a; a = a->getsupertype()) ++depth;
    long long ts = db_->get_tablesize();
    if (!charge(load_budget::type_steps(ntypes_, plen, idx, depth, ts), load_budget::type_mem(plen, idx, ts)))
        return nullptr;

    type* t = super == db_->get_usertypes() ? db_->create_type(name.c_str())
                                            : db_->create_type(name.c_str(), super->getname());
    if (!t) return nullptr;
    ++ntypes_;
    schema_cells_ += plen;
    subtree_[t] = 1;
    for (type* a = super; a; a = a->getsupertype()) ++subtree_[a];
    auto [it, fresh] = names_.emplace(t->getname(), t);
    if (!fresh) it->second = nullptr;
    return t;
}

bool file_loader::add_property(type* t, const std::string& name, int kind)
{
    type* root = db_->get_usertypes();
    long long len = chain_length(t->getprops());
    long long sub = std::max(subtree_[t], 1LL);
    if (t == root) {
        // The root keeps its properties through the reset that began the
        // load; one it holds already is not added a second time.
        if (!charge(load_budget::property_steps(len, 1), 0)) return false;
        if (t->getpropertynamed(name.c_str())) return true;
        if (!charge(schema_cells_ + sub, sub)) return false;
    } else if (!charge(load_budget::property_steps(len, sub), sub)) {
        return false;
    }
    t->add_property(kind, name.c_str());
    schema_cells_ += sub;
    return true;
}

bool file_loader::build_index(type* t, const std::string& name)
{
    if (t == db_->get_usertypes()) return true;  // the root has no extent: nothing is built
    if (!charge(load_budget::lookup_steps(chain_length(t->getprops()), index_count(t)), 0)) return false;
    if (t->getindexnamed(name.c_str()) || !t->getpropertynamed(name.c_str())) return true;  // builds nothing
    long long ts = load_budget::index_build(db_->get_tablesize(), subtree_[t]);
    if (!charge(ts, ts)) return false;
    t->build_index(name.c_str());
    return true;
}

// One type record, from the token after "Type".
bool file_loader::record(type*& cur)
{
    std::string_view name;
    if (!rd_.token(name)) return false;
    if (!rd_.token(tok_)) return false;
    if (name == "Usertypes") {
        cur = db_->get_usertypes();
    } else {
        type* super = db_->get_usertypes();
        if (tok_ == "Subtype_of") {
            std::string_view supername;
            if (!rd_.token(supername)) return false;
            super = lookup(supername);
            if (!super) return false;
            if (!rd_.token(tok_)) return false;
        }
        cur = make_type(std::string(name), super);
        if (!cur) return false;
    }
    for (;;) {
        if (tok_ == "Props") {
            for (;;) {
                std::string_view prop;
                if (!rd_.token(prop)) return false;
                if (prop == "/Props") break;
                int kind;
                if (!rd_.token(tok_) || !parse_int(tok_, kind)) return false;
                if (!add_property(cur, std::string(prop), kind)) return false;
            }
        } else if (tok_ == "Index") {
            for (;;) {
                std::string_view idx;
                if (!rd_.token(idx)) return false;
                if (idx == "/Index") break;
                if (!build_index(cur, std::string(idx))) return false;
            }
        } else {
            return tok_ == "Type" || tok_ == "/Database";
        }
        if (!rd_.token(tok_)) return false;
    }
}

bool file_loader::types()
{
    if (!rd_.token(tok_)) return false;
    type* cur = nullptr;
    while (tok_ != "/Database") {
        if (tok_ != "Type") return false;
        if (!record(cur)) return false;
    }
    return true;
}

bool file_loader::first_section(load_table& lt)
{
    type* cur = nullptr;
    std::unordered_map<type*, long long> plen;
    for (;;) {
        if (!rd_.token(tok_)) return false;
        if (tok_ == "/Objects") return true;
        if (tok_ == "Type") {
            if (!rd_.token(tok_)) return false;
            cur = lookup(tok_);
            if (!cur) return false;
        } else if (tok_ == "Instance") {
            if (!cur || cur == db_->get_usertypes()) return false;
            odb_long id;
            if (!rd_.token(tok_) || !parse_long(tok_, id) || !lt.in_range(id)) return false;
            auto [it, fresh] = plen.emplace(cur, 0);
            if (fresh) it->second = chain_length(cur->getprops());
            if (!charge(load_budget::instance_steps(it->second), load_budget::instance_mem(it->second))) return false;
            object* o = cur->create_instance();
            if (!o) return false;
            o->set_loadedoid(id);
            lt.record(id, o);
            if (!rd_.token(tok_) || tok_ != "/Instance") return false;
        } else {
            return false;
        }
    }
}

const char* file_loader::known_name(std::string_view name)
{
    const std::size_t at = name.empty() ? 0
                                        : (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
                                           static_cast<unsigned char>(name.back())) %
                                              NAMES;
    name_seen& n = names_seen_[at];
    if (n.interned && n.text == name) return n.interned;
    settle();  // the name may be new to the table: the values read before it go first
    n = {name, db_->getstring(up_to_nul(name))};
    return n.interned;
}

void file_loader::wait(property_value* cell, std::string_view text)
{
    if (nwaiting_ == WAITING) {
        waiting& w = waiting_[first_waiting_];
        w.cell->setcharstringval(db_->strings().intern(w.text, w.hash), nullptr);
        first_waiting_ = (first_waiting_ + 1) % WAITING;
        --nwaiting_;
    }
    waiting_[(first_waiting_ + nwaiting_) % WAITING] = {cell, text, db_->strings().prepare(text)};
    ++nwaiting_;
}

void file_loader::settle()
{
    for (; nwaiting_ > 0; --nwaiting_) {
        waiting& w = waiting_[first_waiting_];
        w.cell->setcharstringval(db_->strings().intern(w.text, w.hash), nullptr);
        first_waiting_ = (first_waiting_ + 1) % WAITING;
    }
}

// Reads the value of o's cell `name` of that kind and stores it as
// object::setproperty_value does: the name is interned, then the value is
// stored (and a string value interned) only into a cell of its own kind.
// Every text enters the string table in the order of the file.
bool file_loader::value(object* o, std::string_view name, int kind, load_table& lt)
{
    auto cell = [&] { return o->cellnamed(known_name(name)); };
    switch (kind) {
    case ODB_LONG: {
        odb_long v;
        if (!rd_.token(tok_) || !parse_long(tok_, v)) return false;
        o->set_cell(cell(), v);
        return true;
    }
    case ODB_FLOAT: {
        float v;
        if (!rd_.token(tok_) || !parse_float(db_, tok_, v)) return false;
        o->set_cell(cell(), v);
        return true;
    }
    case ODB_STRING: {
        // The rest of the line of name and kind: nothing, or the mark.
        if (!rd_.line(tok_)) return false;
        std::size_t b = 0, e = tok_.size();
        while (b < e && is_ws(static_cast<unsigned char>(tok_[b]))) ++b;
        while (e > b && is_ws(static_cast<unsigned char>(tok_[e - 1]))) --e;
        bool marked = e - b == 1 && tok_[b] == '\\';
        std::string_view text;
        if (!rd_.line(text)) return false;
        if (marked) {
            text_ = unescape(text);
            text = text_;
        }
        property_value* p = cell();
        // A value that files its object in an index, or that is not kept in
        // the file's text, is stored at once.
        if (!marked && p && p->gettype() == ODB_STRING && !o->is_discarded() &&
            !(o->gettype() && o->gettype()->getindexnamed(p->getname()))) {
            wait(p, up_to_nul(text));
        } else {
            settle();
            o->set_cell(p, up_to_nul(text));
        }
        return true;
    }
    case ODB_OBJECT: {
        odb_long id;
        if (!rd_.token(tok_) || !parse_long(tok_, id) || !lt.in_range(id)) return false;
        o->set_cell(cell(), id == 0 ? nullptr : lt.lookup(id));
        return true;
    }
    case ODB_SET:
    case 6:
    case 7:
    case 8: {
        int ek;
        if (!rd_.token(tok_) || !parse_int(tok_, ek)) return false;
        rd_.skip_ws();
        if (rd_.peek() != '{') return false;
        rd_.get();
        settle();  // a set's strings enter the table as it is read
        collection* s = db_->create_collection(ek);
        if (!s || s->populatefromfile(in_, ek, &lt, db_, 1) != 1) return false;
        o->set_cell(cell(), s);
        return true;
    }
    default:
        return true;  // a kind without a value form: the cell has no value
    }
}

int file_loader::second_section(load_table& lt)
{
    for (;;) {
        if (!rd_.token(tok_)) return -1;
        if (tok_ == "/Objects") return 1;
        if (tok_ == "Type") {
            if (!rd_.token(tok_)) return -1;
            lookup(tok_);  // read and looked up, not otherwise used
            continue;
        }
        if (tok_ != "Instance") continue;  // passed over
        odb_long id;
        if (!rd_.token(tok_) || !parse_long(tok_, id) || !lt.in_range(id)) return -1;
        object* o = lt.lookup(id);
        if (!o) return -1;
        // Every value stored looks its cell up along the object's chain.
        long long cost = load_budget::lookup_steps(chain_length(o->getprops()), o->gettype() ? index_count(o->gettype()) : 0);
        if (!charge(cost, 0)) return -1;
        std::string_view name;
        for (;;) {
            if (!rd_.token(name)) return -1;
            if (name == "/Instance") break;
            int kind;
            if (!rd_.token(tok_) || !parse_int(tok_, kind)) return -1;
            if (!charge(cost, 0)) return -1;
            if (!value(o, name, kind, lt)) return -1;
        }
    }
}

// Memory running out leaves the load as a format error does: the values
// read so far are stored.
int file_loader::run()
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        try {
            settle();
        } catch (const std::bad_alloc&) {
        }
        throw;
    }
}

int file_loader::read()
{
    // The magic word: 29 characters, whitespace passed over before each.
    for (int i = 0; i < MAGIC_LEN; ++i) {
        rd_.skip_ws();
        if (rd_.get() != static_cast<unsigned char>(MAGIC[i])) return -1;
    }
    db_->initialize();
    names_.emplace("Usertypes", db_->get_usertypes());
    subtree_[db_->get_usertypes()] = 1;

    std::string_view name;
    int size;
    odb_long next;
    if (!rd_.token(name)) return -1;
    db_->set_name(std::string(name).c_str());
    if (!rd_.token(tok_) || !parse_int(tok_, size) || size < 1 || size > MAX_TABLESIZE) return -1;
    db_->set_tablesize(size);
    if (!rd_.token(tok_) || !parse_long(tok_, next) || next < 0) return -1;

    if (!types()) return -1;
    schema_read_ = true;

    load_table lt(next, budget_.filesize);
    if (!rd_.token(tok_)) return 1;  // the schema alone
    if (tok_ == "Objects") {
        if (!first_section(lt)) return -1;
        db_->set_sectionsread(1);
    }
    if (!rd_.token(tok_) || tok_ != "Objects") return 1;  // no values: cells at their defaults
    const int r = second_section(lt);
    settle();  // also after a format error: what was read is kept
    if (r != 1) return -1;
    db_->set_sectionsread(db_->get_sectionsread() + 1);
    return 1;
}

}  // namespace

int database::load_database(const char* path)
try {
    sectionsread_ = 0;
    if (!path) return -1;
    // Opened without waiting for a writer (a FIFO), then read as usual.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat st {};
    long long size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
    file_image image;
    image.read_all(fd, size);
    ::close(fd);
    std::istream in(&image);
    // A macro file holds a string value in every 40 to 60 bytes or so: room
    // for the most, so that the lookup is not rebuilt halfway.
    strtbl_->reserve(static_cast<std::size_t>(size / 40));
    return file_loader(this, &in, size).run();
} catch (const std::bad_alloc&) {
    // As after a format error: what the load made so far stays.
    errno = ENOMEM;
    return -1;
}

int collection::populatefromfile(std::istream* f, int kind, load_table* lt, database* db, int depth)
{
    if (depth > MAX_SET_DEPTH || !f || !db) return -1;
    reader rd(f);
    std::string_view t;
    if (kind == ODB_STRING) {
        // The rest of the line of "{" is blank; a "}" on it closes an empty set.
        int c;
        while ((c = rd.peek()) != reader::END && c != '\n' && is_ws(c)) rd.get();
        if (c == '}') {
            rd.get();
            return 1;
        }
        if (c != '\n') return -1;
        rd.get();
        for (;;) {
            if (!rd.line(t)) return -1;
            if (!t.empty() && t[0] == '}') {
                if (t.size() < 2 || t[1] != '\\') return 1;  // the closing line
                insert(db->getstring(up_to_nul(unescape(t.substr(2)))));
            } else {
                insert(db->getstring(up_to_nul(t)));
            }
        }
    }
    for (;;) {
        rd.skip_ws();
        int c = rd.peek();
        if (c == reader::END) return -1;
        if (c == '}') {
            rd.get();
            return 1;
        }
        rd.token(t);
        switch (kind) {
        case ODB_LONG: {
            odb_long v;
            if (!parse_long(t, v)) return -1;
            insert(v);
            break;
        }
        case ODB_FLOAT: {
            float v;
            if (!parse_float(db, t, v)) return -1;
            insert(v);
            break;
        }
        case ODB_OBJECT: {
            odb_long id;
            if (!lt || !parse_long(t, id) || !lt->in_range(id)) return -1;
            object* o = nullptr;
            if (id != 0 && !(o = lt->lookup(id))) return -1;  // "0": an element that refers to no object
            insert(o);
            break;
        }
        case ODB_SET: {
            int ek;
            if (!parse_int(t, ek)) return -1;
            rd.skip_ws();
            if (rd.peek() != '{') return -1;
            rd.get();
            collection* s = db->create_collection(ek);
            if (!s || s->populatefromfile(f, ek, lt, db, depth + 1) != 1) return -1;
            insert(s);
            break;
        }
        default:
            return -1;  // this kind has no element form
        }
    }
}
