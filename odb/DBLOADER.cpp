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
#include <vector>

#include "odb/CPUS.hpp"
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
    bool types();
    bool record(type*& cur);
    int objects(load_table& lt);
    bool instance(type* cur, odb_long id, load_table& lt);

    type* lookup(std::string_view name);
    type* make_type(const std::string& name, type* super);
    bool add_property(type* t, const std::string& name, int kind);
    bool build_index(type* t, const std::string& name);

    bool charge(long long steps, long long mem) { return budget_.charge(steps, mem); }
    // Counts a value for o's cell p that a save would not have written
    // (see database::get_strayvalues).
    void check_cell(const property_value* p, const scan_item& it);

    database* db_;
    std::istream* in_;
    reader rd_;
    std::string_view tok_;

    // Property names met in the object sections, already interned: found
    // again by their text without a lookup in the string table. Beside each,
    // whether the type last met with a value of that name keeps an index of
    // it (such a value also files its object in the index).
    struct name_seen {
        std::string_view text;
        const char* interned = nullptr;
        const type* index_type = nullptr;
        bool indexed = false;
    };
    name_seen& known_name(std::string_view name);
    // Stores a value of the second section (see the definition).
    bool value(object* o, name_seen& name, property_value* cell, const scan_item& it, load_table& lt);
    bool indexed(const type* t, name_seen& n);
    static constexpr std::size_t NAMES = 32;
    name_seen names_seen_[NAMES];
    std::unordered_map<type*, long long> cells_of_;  // cells of a type's objects

    load_budget budget_;
    long long ntypes_ = 0;       // user types made
    long long schema_cells_ = 0; // cells of every type's list
    bool schema_read_ = false;   // "/Database" reached: no more types
    long long stray_ = 0;        // what a save never writes (check_cell)
    // The cells the current record of the second section has given values.
    std::vector<const property_value*> record_cells_;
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

// Makes the object of the first section's record of identifier id.
bool file_loader::instance(type* cur, odb_long id, load_table& lt)
{
    if (!cur || cur == db_->get_usertypes()) return false;
    auto [it, fresh] = cells_of_.emplace(cur, 0);
    if (fresh) it->second = chain_length(cur->getprops());
    if (!charge(load_budget::instance_steps(it->second), load_budget::instance_mem(it->second))) return false;
    object* o = cur->create_instance();
    if (!o) return false;
    if (lt.lookup(id)) ++stray_;  // a second record for one identifier
    o->set_loadedoid(id);
    lt.record(id, o);
    return true;
}

inline file_loader::name_seen& file_loader::known_name(std::string_view name)
{
    const std::size_t at = name.empty() ? 0
                                        : (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
                                           static_cast<unsigned char>(name.back())) %
                                              NAMES;
    name_seen& n = names_seen_[at];
    if (!n.interned || n.text != name) n = {name, db_->getstring(up_to_nul(name))};
    return n;
}

// A type's indexes stay as the type section made them while the objects are
// read.
bool file_loader::indexed(const type* t, name_seen& n)
{
    if (n.index_type != t || !t) {
        n.index_type = t;
        n.indexed = t && const_cast<type*>(t)->getindexnamed(n.interned);
    }
    return n.indexed;
}

inline void file_loader::check_cell(const property_value* p, const scan_item& it)
{
    if (!p || p->getname() == db_->oidname() || p->gettype() != it.kind ||
        (it.kind == ODB_STRING && it.crowded) ||
        std::find(record_cells_.begin(), record_cells_.end(), p) != record_cells_.end()) {
        ++stray_;
        return;
    }
    record_cells_.push_back(p);
}

// Stores the value of o's cell it.name (n, and cell: null when o has none) as
// object::setproperty_value does: the value is stored (and a string value
// interned) only into a cell of its own kind. Every text enters the string
// table in the order of the file.
bool file_loader::value(object* o, name_seen& n, property_value* cell, const scan_item& it, load_table& lt)
{
    switch (it.kind) {
    case ODB_LONG:
        o->set_cell(cell, it.number);
        return true;
    case ODB_FLOAT: {
        float v;
        if (!parse_float(db_, it.text, v)) return false;
        o->set_cell(cell, v);
        return true;
    }
    case ODB_STRING: {
        if (it.marked) {
            const std::string text = unescape(it.text);
            o->set_cell(cell, up_to_nul(text));
            return true;
        }
        property_value* p = cell;
        if (p && p->gettype() == ODB_STRING && !o->is_discarded() && !indexed(o->gettype(), n)) {
            p->setcharstringval(db_->strings().intern(it.text, it.key), nullptr);
        } else {
            o->set_cell(p, it.text);  // files the object in an index
        }
        return true;
    }
    case ODB_OBJECT:
        o->set_cell(cell, it.number == 0 ? nullptr : lt.lookup(it.number));
        return true;
    default:
        return true;  // a kind without a value form: the cell has no value
    }
}

// The object sections, from the items a scan of them makes (see
// section_scanner): the first makes the objects, the second stores their
// values.
int file_loader::objects(load_table& lt)
{
    file_image& image = *rd_.image;
    item_source items(image.cur(), image.end(), lt.size(), scans_ahead(budget_.filesize));
    bool second = false;
    type* cur = nullptr;
    object* o = nullptr;
    long long cost = 0;  // of storing one of o's values
    for (;;) {
        const auto [block, n] = items.next();
        if (n == 0) return -1;  // the scan ends on an item that ends the load
        for (std::size_t i = 0; i < n; ++i) {
            // The items a little further on are fetched (another thread
            // wrote them), and the lookup of a string a few items on.
            constexpr std::size_t AHEAD = 8;
            if (i + 4 * AHEAD < n) __builtin_prefetch(&block[i + 4 * AHEAD]);
            if (i + AHEAD < n) {
                const scan_item& later = block[i + AHEAD];
                if (later.what == scan_item::VALUE && later.kind == ODB_STRING && !later.marked)
                    db_->strings().prefetch(later.key.hash);
            }
            const scan_item& it = block[i];
            switch (it.what) {
            case scan_item::FIRST_SECTION:
            case scan_item::INSTANCE_END:
                break;
            case scan_item::PASSED_OVER:
                ++stray_;
                break;
            case scan_item::SECOND_SECTION:
                second = true;
                break;
            case scan_item::TYPE:
                cur = lookup(it.name);  // in the second section read and looked up, not otherwise used
                if (!second && !cur) return -1;
                break;
            case scan_item::INSTANCE:
                if (!second) {
                    if (!instance(cur, it.number, lt)) return -1;
                    break;
                }
                o = lt.lookup(it.number);
                if (!o) return -1;
                if (o->values_loaded() || o->gettype() != cur) ++stray_;
                o->set_values_loaded();
                record_cells_.clear();
                // Every value stored looks its cell up along the object's chain.
                cost = load_budget::lookup_steps(chain_length(o->getprops()), o->gettype() ? index_count(o->gettype()) : 0);
                if (!charge(cost, 0)) return -1;
                break;
            case scan_item::VALUE: {
                if (!charge(cost, 0)) return -1;
                if (odb_is_setkind(it.kind)) {
                    // A set's strings enter the table as it is read, and
                    // the cell's name after them.
                    collection* s = db_->create_collection(it.number);
                    image.advance(it.text.data());
                    if (!s || s->populatefromfile(in_, it.number, &lt, db_, 1) != 1) return -1;
                    property_value* const cell = o->cellnamed(known_name(it.name).interned);
                    check_cell(cell, it);
                    o->set_cell(cell, s);
                    if (items.resume(it, image.cur())) i = n;  // the items from there on come anew
                    break;
                }
                name_seen& name = known_name(it.name);
                property_value* const cell = o->cellnamed(name.interned);
                check_cell(cell, it);
                if (!value(o, name, cell, it, lt)) return -1;
                break;
            }
            case scan_item::SECTION_END:
                db_->set_sectionsread(second ? db_->get_sectionsread() + 1 : 1);
                if (second) return 1;
                break;
            case scan_item::END:
                return 1;
            case scan_item::FAULT:
                return -1;
            }
        }
    }
}

// Memory running out leaves the load as a format error does: the values
// read so far are stored.
int file_loader::run()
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
    const int answer = objects(lt);
    db_->set_strayvalues(stray_);
    return answer;
}

}  // namespace

int database::load_database(const char* path)
try {
    sectionsread_ = 0;
    strayvalues_ = 0;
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
