// The database file: writing and reading a whole database as text.
//
// The text is made of tokens separated by whitespace, and of string values
// that stand on lines of their own. Numbers are written and read without the
// user's locale (to_chars / from_chars), so the file is the same everywhere.
//
// Marked strings. A string property value normally stands alone on its line,
// and a string set element is one line of its own. Two kinds of text cannot
// be carried that way, and for them alone the writer uses a marked form:
//
//  - a property value that holds a line feed or a carriage return: the line
//    of its name and kind ends in a backslash ("Description 3 \"), and the
//    next line holds the value escaped;
//  - a set element that holds a line feed or a carriage return, or that is
//    empty, or begins with whitespace or with "}": its line begins with "}\"
//    and the escaped element follows on the same line (a plain element never
//    begins with "}", and the line that closes the set is a lone "}").
//
// Escaping writes a backslash as "\\", a line feed as "\n" and a carriage
// return as "\r"; every other byte stands as it is. Every other string keeps
// the plain form, so a file without such texts reads as before. Any string
// but one holding NUL comes back exactly.
//
// The reader takes lines of any length, and accepts a carriage return before
// every line feed (a file that went through another system's editor).
#include "odb/DBFILE.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

#include "odb/DATABASE.hpp"

namespace {

constexpr char MAGIC[] = "Odb_Version_0.1_Database_file";
constexpr int MAGIC_LEN = sizeof(MAGIC) - 1;  // 29
constexpr int MAX_TABLESIZE = 65536;
constexpr int MAX_SET_DEPTH = 64;

bool is_ws(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool same(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// ---------------------------------------------------------------- writing

void put(std::ostream* f, std::string_view s) { f->write(s.data(), static_cast<std::streamsize>(s.size())); }

void put_long(std::ostream* f, odb_long v)
{
    char b[16];
    auto r = std::to_chars(b, b + sizeof b, v);
    f->write(b, r.ptr - b);
}

// General notation with six significant digits, as printf's "%g" in the "C"
// locale.
void put_float(std::ostream* f, float v)
{
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 6);
    f->write(b, r.ptr - b);
}

void refuse(std::ostream* f) { f->setstate(std::ios::failbit); }

// A name the file can carry as one token.
bool carriable(const char* s)
{
    if (!s || !*s) return false;
    for (; *s; ++s)
        if (is_ws(static_cast<unsigned char>(*s))) return false;
    return true;
}

bool has_linebreak(const char* s) { return std::strpbrk(s, "\r\n") != nullptr; }

void put_escaped(std::ostream* f, const char* s)
{
    const char* run = s;
    for (; *s; ++s) {
        const char* esc = nullptr;
        if (*s == '\\') esc = "\\\\";
        else if (*s == '\n') esc = "\\n";
        else if (*s == '\r') esc = "\\r";
        if (!esc) continue;
        f->write(run, s - run);
        put(f, esc);
        run = s + 1;
    }
    f->write(run, s - run);
}

dbfile_writer* writer_of(std::ostream* f) { return dynamic_cast<dbfile_writer*>(f); }

// A reference is written by identifier only when its object is one the file
// lists; otherwise (no object, a discarded one, a type, an object of another
// database) it is written as a reference to no object, "0".
bool ref_written(object* o, dbfile_writer* w)
{
    if (!o || o->is_discarded()) return false;
    return w ? w->is_saved(o) : true;
}

// The set form: element kind, " {", the elements, "}" and a line break.
// Nesting deeper than the reader takes is refused.
int save_set(std::ostream* f, collection* s, int depth, dbfile_writer* w)
{
    if (depth > MAX_SET_DEPTH) {
        refuse(f);
        return 0;
    }
    const int k = s->gettype();
    put_long(f, k);
    put(f, k == ODB_STRING ? " { \n" : " { ");
    for (collection* n = s; n && n->is_empty() != 1; n = n->getnext()) {
        switch (k) {
        case ODB_LONG:
            put_long(f, n->getintval());
            put(f, " ");
            break;
        case ODB_FLOAT:
            put_float(f, n->getrealval());
            put(f, " ");
            break;
        case ODB_STRING: {
            const char* e = n->getcharstringval();
            if (!e) e = "";  // a null element is written as the empty one
            if (!*e || is_ws(static_cast<unsigned char>(*e)) || *e == '}' || has_linebreak(e)) {
                put(f, "}\\");
                put_escaped(f, e);
            } else {
                put(f, e);
            }
            put(f, "\n");
            break;
        }
        case ODB_OBJECT:
            if (ref_written(n->getobj(), w)) {
                put_long(f, n->getobj()->oid());
                put(f, " ");
            } else {
                put(f, "0 ");
            }
            break;
        case ODB_SET:
            if (!n->getsetval()) {
                put(f, "5 { }\n");  // a null element is written as an empty set
            } else if (!save_set(f, n->getsetval(), depth + 1, w)) {
                return 0;
            }
            break;
        default:
            break;  // no element form (such a set never holds an element)
        }
    }
    put(f, "}\n");
    return 1;
}

// ---------------------------------------------------------------- reading

// The stream buffer of a file being loaded: a plain read buffer whose
// unread part the reader may scan directly.
class scan_buf : public std::streambuf {
public:
    explicit scan_buf(int fd) : fd_(fd) {}
    ~scan_buf() override
    {
        if (fd_ >= 0) ::close(fd_);
    }
    scan_buf(const scan_buf&) = delete;
    scan_buf& operator=(const scan_buf&) = delete;

    const char* cur() const { return gptr(); }
    const char* end() const { return egptr(); }
    void advance(const char* to) { gbump(static_cast<int>(to - gptr())); }
    // Refills an exhausted buffer; false at the end of the file.
    bool more() { return underflow() != traits_type::eof(); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        ssize_t n;
        do n = ::read(fd_, buf_, sizeof buf_);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return traits_type::eof();  // end, or a file that cannot be read
        setg(buf_, buf_, buf_ + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd_;
    char buf_[1 << 16];
};

// Reads the file through its stream buffer; everything a reader knows is in
// the buffer's position, so set reading can pick up where the load stands.
struct reader {
    explicit reader(std::istream* in) : sb(in->rdbuf()), scan(dynamic_cast<scan_buf*>(sb)) {}

    static constexpr int END = std::char_traits<char>::eof();

    int peek() { return sb ? sb->sgetc() : END; }
    int get() { return sb ? sb->sbumpc() : END; }

    void skip_ws()
    {
        if (scan) {
            do {
                const char* p = scan->cur();
                while (p < scan->end() && is_ws(static_cast<unsigned char>(*p))) ++p;
                scan->advance(p);
                if (p < scan->end()) return;
            } while (scan->more());
            return;
        }
        int c;
        while ((c = peek()) != END && is_ws(c)) get();
    }

    // The next whitespace-separated token; false at the end of the file.
    bool token(std::string& out)
    {
        out.clear();
        skip_ws();
        if (scan) {
            do {
                const char* b = scan->cur();
                const char* p = b;
                while (p < scan->end() && !is_ws(static_cast<unsigned char>(*p))) ++p;
                out.append(b, p);
                scan->advance(p);
                if (p < scan->end()) break;
            } while (scan->more());
            return !out.empty();
        }
        int c;
        while ((c = peek()) != END && !is_ws(c)) {
            out.push_back(static_cast<char>(c));
            get();
        }
        return !out.empty();
    }

    // The rest of the current line; its line feed is consumed and a carriage
    // return before it dropped. False only at the end of the file.
    bool line(std::string& out)
    {
        out.clear();
        int c = peek();
        if (c == END) return false;
        if (scan) {
            do {
                const char* b = scan->cur();
                const char* nl = static_cast<const char*>(std::memchr(b, '\n', static_cast<std::size_t>(scan->end() - b)));
                out.append(b, nl ? nl : scan->end());
                scan->advance(nl ? nl + 1 : scan->end());
                if (nl) break;
            } while (scan->more());
        } else {
            while ((c = get()) != END && c != '\n') out.push_back(static_cast<char>(c));
        }
        if (!out.empty() && out.back() == '\r') out.pop_back();
        return true;
    }

    std::streambuf* sb;
    scan_buf* scan;
};

std::string unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[i + 1];
            if (n == '\\' || n == 'n' || n == 'r') {
                out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : '\\');
                ++i;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

bool parse_long(const std::string& t, odb_long& out)
{
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+' && e - b > 1 && b[1] != '-') ++b;
    odb_long v = 0;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e) return false;
    out = v;
    return true;
}

bool parse_int(const std::string& t, int& out)
{
    odb_long v;
    if (!parse_long(t, v)) return false;
    out = v;
    return true;
}

// A float token: the database's real-literal validation first; what it
// rejects (the exponent form, "inf", "nan") by the "C"-locale conversion.
bool parse_float(database* db, const std::string& t, float& out)
{
    if (t.find('\0') == std::string::npos && db->validate(t.c_str(), out) == 1) return true;
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+' && e - b > 1 && b[1] != '-') ++b;
    float v = 0.0f;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != e) return false;
    out = v;
    return true;
}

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
    bool first_section(load_table& lt);
    int second_section(load_table& lt);
    bool value(object* o, const std::string& name, int kind, load_table& lt);

    type* lookup(const std::string& name);
    type* make_type(const std::string& name, type* super);
    bool add_property(type* t, const std::string& name, int kind);
    bool build_index(type* t, const std::string& name);

    bool charge(long long steps, long long mem) { return budget_.charge(steps, mem); }

    database* db_;
    std::istream* in_;
    reader rd_;
    std::string tok_;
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

long long chain_length(property_value* p)
{
    long long n = 0;
    for (; p; p = p->nextproperty()) ++n;
    return n;
}

long long index_count(const type* t)
{
    long long n = 0;
    for (indextp* i = t->getindexes(); i; i = i->next) ++n;
    return n;
}

type* file_loader::lookup(const std::string& name)
{
    if (name.size() > static_cast<std::size_t>(type::NAMELEN)) return nullptr;  // never stored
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
        if (!charge(len + 1, 0)) return false;
        if (t->getpropertynamed(name.c_str())) return true;
        if (!charge(schema_cells_ + sub, sub)) return false;
    } else if (!charge(load_budget::mul(len + 1, sub), sub)) {
        return false;
    }
    t->add_property(kind, name.c_str());
    schema_cells_ += sub;
    return true;
}

bool file_loader::build_index(type* t, const std::string& name)
{
    if (t == db_->get_usertypes()) return true;  // the root has no extent: nothing is built
    if (!charge(chain_length(t->getprops()) + index_count(t) + 1, 0)) return false;
    if (t->getindexnamed(name.c_str()) || !t->getpropertynamed(name.c_str())) return true;  // builds nothing
    long long ts = load_budget::mul(db_->get_tablesize(), subtree_[t]);
    if (!charge(ts, ts)) return false;
    t->build_index(name.c_str());
    return true;
}

// One type record, from the token after "Type".
bool file_loader::record(type*& cur)
{
    std::string name;
    if (!rd_.token(name)) return false;
    if (!rd_.token(tok_)) return false;
    if (name == "Usertypes") {
        cur = db_->get_usertypes();
    } else {
        type* super = db_->get_usertypes();
        if (tok_ == "Subtype_of") {
            std::string supername;
            if (!rd_.token(supername)) return false;
            super = lookup(supername);
            if (!super) return false;
            if (!rd_.token(tok_)) return false;
        }
        cur = make_type(name, super);
        if (!cur) return false;
    }
    for (;;) {
        if (tok_ == "Props") {
            for (;;) {
                std::string prop;
                if (!rd_.token(prop)) return false;
                if (prop == "/Props") break;
                int kind;
                if (!rd_.token(tok_) || !parse_int(tok_, kind)) return false;
                if (!add_property(cur, prop, kind)) return false;
            }
        } else if (tok_ == "Index") {
            for (;;) {
                std::string idx;
                if (!rd_.token(idx)) return false;
                if (idx == "/Index") break;
                if (!build_index(cur, idx)) return false;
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
            if (!charge(2 * it->second + 1, it->second + 1)) return false;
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

bool file_loader::value(object* o, const std::string& name, int kind, load_table& lt)
{
    switch (kind) {
    case ODB_LONG: {
        odb_long v;
        if (!rd_.token(tok_) || !parse_long(tok_, v)) return false;
        o->setproperty_value(name.c_str(), v);
        return true;
    }
    case ODB_FLOAT: {
        float v;
        if (!rd_.token(tok_) || !parse_float(db_, tok_, v)) return false;
        o->setproperty_value(name.c_str(), v);
        return true;
    }
    case ODB_STRING: {
        // The rest of the line of name and kind: nothing, or the mark.
        if (!rd_.line(tok_)) return false;
        std::size_t b = 0, e = tok_.size();
        while (b < e && is_ws(static_cast<unsigned char>(tok_[b]))) ++b;
        while (e > b && is_ws(static_cast<unsigned char>(tok_[e - 1]))) --e;
        bool marked = e - b == 1 && tok_[b] == '\\';
        std::string text;
        if (!rd_.line(text)) return false;
        if (marked) text = unescape(text);
        o->setproperty_value(name.c_str(), text.c_str());
        return true;
    }
    case ODB_OBJECT: {
        odb_long id;
        if (!rd_.token(tok_) || !parse_long(tok_, id) || !lt.in_range(id)) return false;
        o->setproperty_value(name.c_str(), id == 0 ? nullptr : lt.lookup(id));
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
        collection* s = db_->create_collection(ek);
        if (!s || s->populatefromfile(in_, ek, &lt, db_, 1) != 1) return false;
        o->setproperty_value(name.c_str(), s);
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
        long long cost = chain_length(o->getprops()) + (o->gettype() ? index_count(o->gettype()) : 0) + 1;
        if (!charge(cost, 0)) return -1;
        std::string name;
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

    std::string name;
    int size;
    odb_long next;
    if (!rd_.token(name)) return -1;
    db_->set_name(name.c_str());
    if (!rd_.token(tok_) || !parse_int(tok_, size) || size < 1 || size > MAX_TABLESIZE) return -1;
    db_->set_tablesize(size);
    if (!rd_.token(tok_) || !parse_long(tok_, next) || next < 0) return -1;

    if (!types()) return -1;
    schema_read_ = true;

    load_table lt(next);
    if (!rd_.token(tok_)) return 1;  // the schema alone
    if (tok_ == "Objects" && !first_section(lt)) return -1;
    if (!rd_.token(tok_) || tok_ != "Objects") return 1;  // no values: cells at their defaults
    return second_section(lt);
}

}  // namespace

// ---------------------------------------------------------------- members

dbfile_writer::dbfile_writer() : std::ostream(nullptr) { rdbuf(&buf_); }

int database::save_database(const char* path)
{
    if (!path) return 0;
    const char* name = dbname_ && *dbname_ ? dbname_ : "NoName";
    if (!carriable(name) || tablesize_ < 1 || tablesize_ > MAX_TABLESIZE) return 0;

    dbfile_writer w;
    w.set_limit(nextoid_);
    put(&w, MAGIC);
    put(&w, " ");
    put(&w, name);
    put(&w, " ");
    put_long(&w, tablesize_);
    put(&w, " ");
    put_long(&w, nextoid_);
    put(&w, "\n");
    usertypes_.savetypes(&w);
    put(&w, "/Database Objects ");
    usertypes_.saveobjects(&w, 0);
    put(&w, "/Objects Objects ");
    usertypes_.saveobjects(&w, 1);
    put(&w, "/Objects ");
    // Refused (a name, a set too deep), or a file its reader would reject
    // as too costly: no file is made.
    if (!w || !w.cost.within(static_cast<long long>(w.text().size()))) return 0;

    // Created with 0600; an existing file is emptied and keeps its mode.
    bool created = true;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    if (fd < 0) return 0;
    std::string_view text = w.text();
    bool ok = true;
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) ok = false;
    if (!ok && created) ::unlink(path);  // leave no half-written file behind
    return ok ? 1 : 0;
}

int database::load_database(const char* path)
{
    if (!path) return -1;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    long long size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
    scan_buf buf(fd);
    std::istream in(&buf);
    return file_loader(this, &in, size).run();
}

// What reading a type's record back costs the reader (see load_budget):
// making the type, adding its own properties, building its indexes.
static void note_type_cost(dbfile_writer* w, type* t, long long own, long long written)
{
    using B = load_budget;
    dbfile_writer::type_cost c;
    type* s = t->getsupertype();
    if (!s) {
        c.cells = chain_length(t->getprops());
        w->cost.charge(B::mul(own, c.cells + 2), own);
    } else {
        const dbfile_writer::type_cost& sc = w->type_costs[s];
        long long ts = t->getdb() ? t->getdb()->get_tablesize() : 0;
        c.depth = sc.depth + 1;
        w->cost.charge(B::type_steps(w->types_written, sc.cells, sc.indexes, c.depth, ts),
                       B::type_mem(sc.cells, sc.indexes, ts));
        ++w->types_written;
        c.cells = sc.cells + own;
        c.indexes = std::min(sc.indexes + written, c.cells);
        w->cost.charge(B::mul(own, c.cells + 1), own);
        w->cost.charge(B::mul(written, B::sum({c.cells, c.indexes, 1, ts})), B::mul(written, ts));
    }
    w->type_costs[t] = c;
}

// What reading an object back costs: making it, then each of its values.
static void note_object_cost(dbfile_writer* w, object* o, int values, long long cells)
{
    using B = load_budget;
    if (o->gettype() != w->last_type) {
        w->last_type = o->gettype();
        auto it = w->type_costs.find(o->gettype());
        w->last_cost = it == w->type_costs.end() ? dbfile_writer::type_cost{} : it->second;
    }
    const dbfile_writer::type_cost& c = w->last_cost;
    if (values == 0)
        w->cost.charge(2 * c.cells + 1, c.cells + 1);
    else
        w->cost.charge(B::mul(B::sum({c.cells, c.indexes, 1}), cells + 1), 0);
}

int type::savetypes(std::ostream* f)
{
    dbfile_writer* w = writer_of(f);
    std::vector<type*> todo{this};
    std::vector<type*> children;
    while (!todo.empty()) {
        type* t = todo.back();
        todo.pop_back();
        // Names the file cannot carry, or a name written twice, are refused.
        if (!carriable(t->name_) || (w && !w->add_typename(t->name_))) {
            refuse(f);
            return 0;
        }
        put(f, "Type ");
        put(f, t->name_);
        put(f, " ");
        if (type* s = t->getsupertype()) {
            put(f, "Subtype_of ");
            put(f, s->getname());
            put(f, " ");
        }
        put(f, "Props ");
        long long own = 0;
        for (property_value* p = t->properties_; p && p != t->firstinherited_; p = p->nextproperty()) {
            if (same(p->getname(), "OID")) continue;
            if (!p->saveprop(f)) return 0;
            ++own;
        }
        put(f, "/Props Index ");
        long long written = 0;
        for (indextp* i = t->indexes_; i; i = i->next) {
            if (!carriable(i->name) || same(i->name, "/Index")) {
                refuse(f);
                return 0;
            }
            put(f, i->name);
            put(f, " ");
            ++written;
        }
        put(f, "/Index\n");
        if (w) note_type_cost(w, t, own, written);
        children.clear();
        for (typestp* n = t->subtypes_; n; n = n->next) children.push_back(n->ptype);
        todo.insert(todo.end(), children.rbegin(), children.rend());
    }
    return 1;
}

int type::saveobjects(std::ostream* f, int values)
{
    std::vector<type*> todo{this};
    std::vector<type*> children;
    while (!todo.empty()) {
        type* t = todo.back();
        todo.pop_back();
        if (t->extent_) {
            put(f, "Type ");
            put(f, t->name_);
            put(f, " ");
            if (!t->extent_->saveobjects(f, values)) return 0;
        }
        children.clear();
        for (typestp* n = t->subtypes_; n; n = n->next) children.push_back(n->ptype);
        todo.insert(todo.end(), children.rbegin(), children.rend());
    }
    return 1;
}

int table::saveobjects(std::ostream* f, int values)
{
    for (int i = 0; i < size_; ++i)
        for (linked_list* n = &buckets_[i]; n; n = n->next())
            if (object* o = n->elem())
                if (!o->saveobject(f, values)) return 0;
    return 1;
}

int object::saveobject(std::ostream* f, int values)
{
    dbfile_writer* w = writer_of(f);
    if (w && !w->in_limit(oid_)) {  // an identifier the header does not cover
        refuse(f);
        return 0;
    }
    put(f, "Instance ");
    put_long(f, oid_);
    put(f, " ");
    if (values == 0 && w) w->note_saved(this);
    long long cells = 0;
    if (values == 1) {
        for (property_value* p = properties_; p; p = p->nextproperty()) {
            if (same(p->getname(), "OID")) continue;
            if (!p->saveprop(f)) return 0;
            ++cells;
            const int k = p->gettype();
            switch (k) {
            case ODB_LONG:
                put_long(f, p->getintval());
                put(f, " ");
                break;
            case ODB_FLOAT:
                put_float(f, p->getrealval());
                put(f, " ");
                break;
            case ODB_STRING: {
                const char* s = p->getcharstringval();
                if (!s) s = "";  // never set: an empty line
                if (has_linebreak(s)) {
                    put(f, "\\\n");
                    put_escaped(f, s);
                } else {
                    put(f, "\n");
                    put(f, s);
                }
                put(f, "\n");
                break;
            }
            case ODB_OBJECT:
                if (ref_written(p->getelem(), w)) {
                    put(f, " ");
                    put_long(f, p->getelem()->oid());
                    put(f, " ");
                } else {
                    put(f, "0 ");
                }
                break;
            case ODB_SET:
            case 6:
            case 7:
            case 8:
                if (!p->getsetval()) {
                    put_long(f, k);  // holds no set: its own kind, then " { }"
                    put(f, " { }\n");
                } else if (!save_set(f, p->getsetval(), 1, w)) {
                    return 0;
                }
                break;
            default:
                break;  // no value form: name and kind only
            }
        }
    }
    put(f, "/Instance\n");
    if (w) note_object_cost(w, this, values, cells);
    return 1;
}

int property_value::saveprop(std::ostream* f)
{
    // The reader takes the first "/Props" or "/Instance" as the end of a list.
    if (!carriable(name_) || same(name_, "/Props") || same(name_, "/Instance")) {
        refuse(f);
        return 0;
    }
    put(f, name_);
    put(f, " ");
    put_long(f, kind_);
    put(f, " ");
    return 1;
}

int collection::saveset(std::ostream* f) { return save_set(f, this, 1, writer_of(f)); }

int collection::populatefromfile(std::istream* f, int kind, load_table* lt, database* db, int depth)
{
    if (depth > MAX_SET_DEPTH || !f || !db) return -1;
    reader rd(f);
    std::string t;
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
                insert(db->getstring(unescape(std::string_view(t).substr(2)).c_str()));
            } else {
                insert(db->getstring(t.c_str()));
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
