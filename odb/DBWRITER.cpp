// Writing the database file: the header, the type section and the two
// object sections, into a dbfile_writer; the file is written only once the
// whole text is made and accepted.
#include "odb/DBWRITER.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "odb/DATABASE.hpp"
#include "odb/DBFORMAT.hpp"
#include "odb/SAFEFILE.hpp"

using namespace dbfile;

namespace {

// Where the text goes: straight into a dbfile_writer's text, or through any
// other stream.
class text_out {
public:
    explicit text_out(std::ostream* f)
        : f_(f), w_(dynamic_cast<dbfile_writer*>(f)), text_(w_ ? &w_->buffer() : nullptr)
    {
    }

    dbfile_writer* writer() const { return w_; }
    void refuse() { f_->setstate(std::ios::failbit); }

    void put(std::string_view s)
    {
        if (text_)
            text_->append(s);
        else
            f_->write(s.data(), static_cast<std::streamsize>(s.size()));
    }

    void put_long(odb_long v)
    {
        char b[16];
        auto r = std::to_chars(b, b + sizeof b, v);
        put(std::string_view(b, static_cast<std::size_t>(r.ptr - b)));
    }

    // General notation with six significant digits, as printf's "%g" in the
    // "C" locale.
    void put_float(float v)
    {
        char b[64];
        auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 6);
        put(std::string_view(b, static_cast<std::size_t>(r.ptr - b)));
    }

    // A number followed by a blank, as a value or an element.
    void put_word(odb_long v)
    {
        put_long(v);
        put(" ");
    }
    void put_word(float v)
    {
        put_float(v);
        put(" ");
    }

    void put_escaped(std::string_view s)
    {
        std::size_t run = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char* esc = nullptr;
            if (s[i] == '\\') esc = "\\\\";
            else if (s[i] == '\n') esc = "\\n";
            else if (s[i] == '\r') esc = "\\r";
            if (!esc) continue;
            put(s.substr(run, i - run));
            put(esc);
            run = i + 1;
        }
        put(s.substr(run));
    }

private:
    std::ostream* f_;
    dbfile_writer* w_;
    std::string* text_;
};

// A name the file can carry as one token.
bool carriable(const char* s)
{
    if (!s || !*s) return false;
    for (; *s; ++s)
        if (is_ws(static_cast<unsigned char>(*s))) return false;
    return true;
}

bool has_linebreak(std::string_view s)
{
    return std::memchr(s.data(), '\n', s.size()) || std::memchr(s.data(), '\r', s.size());
}

// A reference is written by identifier only when its object is one the file
// lists; otherwise (no object, a discarded one, a type, an object of another
// database) it is written as a reference to no object, "0".
bool ref_written(object* o, dbfile_writer* w)
{
    if (!o || o->is_discarded()) return false;
    return w ? w->is_saved(o) : true;
}

// A cell's name and kind; the reader takes the first "/Props" or "/Instance"
// as the end of a list, so those names are refused.
bool write_prop(text_out& f, const property_value* p)
{
    const char* name = p->getname();
    if (!carriable(name) || same(name, "/Props") || same(name, "/Instance")) {
        f.refuse();
        return false;
    }
    f.put(name);
    f.put(" ");
    f.put_long(p->gettype());
    f.put(" ");
    return true;
}

// Whether a cell is written (the identifier cell is not), checking its name
// once for all cells that share it.
enum class cell_fate { written, passed_over, refused };
cell_fate write_cell_name(text_out& f, const property_value* p)
{
    dbfile_writer* w = f.writer();
    const char* name = p->getname();
    if (w && name) {
        dbfile_writer::name_note& n = w->note_of(name);
        if (n.name == name) {
            if (n.skip) return cell_fate::passed_over;
            f.put(name);
            f.put(" ");
            f.put_long(p->gettype());
            f.put(" ");
            return cell_fate::written;
        }
    }
    if (same(name, "OID")) {
        if (w) w->note_of(name) = {name, true};
        return cell_fate::passed_over;
    }
    if (!write_prop(f, p)) return cell_fate::refused;
    if (w && name) w->note_of(name) = {name, false};
    return cell_fate::written;
}

// The set form: element kind, " {", the elements, "}" and a line break.
// Nesting deeper than the reader takes is refused.
int save_set(text_out& f, collection* s, int depth)
{
    if (depth > MAX_SET_DEPTH) {
        f.refuse();
        return 0;
    }
    const int k = s->gettype();
    f.put_long(k);
    f.put(k == ODB_STRING ? " { \n" : " { ");
    for (collection* n = s; n && n->is_empty() != 1; n = n->getnext()) {
        switch (k) {
        case ODB_LONG:
            f.put_word(n->getintval());
            break;
        case ODB_FLOAT:
            f.put_word(n->getrealval());
            break;
        case ODB_STRING: {
            const char* e = n->getcharstringval();
            if (!e) e = "";  // a null element is written as the empty one
            const std::string_view text(e);
            if (!*e || is_ws(static_cast<unsigned char>(*e)) || *e == '}' || has_linebreak(text)) {
                f.put("}\\");
                f.put_escaped(text);
            } else {
                f.put(e);
            }
            f.put("\n");
            break;
        }
        case ODB_OBJECT:
            if (ref_written(n->getobj(), f.writer())) {
                f.put_long(n->getobj()->oid());
                f.put(" ");
            } else {
                f.put("0 ");
            }
            break;
        case ODB_SET:
            if (!n->getsetval()) {
                f.put("5 { }\n");  // a null element is written as an empty set
            } else if (!save_set(f, n->getsetval(), depth + 1)) {
                return 0;
            }
            break;
        default:
            break;  // no element form (such a set never holds an element)
        }
    }
    f.put("}\n");
    return 1;
}

// The most text the set values of one file may take. A set may hold the same
// inner set many times, at every level, and is written out in full each
// time: 28 levels that each hold the next one twice would take gigabytes.
// Their size is counted before anything is written, once per distinct set
// node, so such a database is refused at once.
constexpr long long MAX_SET_TEXT = 1LL << 30;

long long sum_capped(long long a, long long b) { return a > MAX_SET_TEXT - b ? MAX_SET_TEXT + 1 : a + b; }

long long digits(long long v)
{
    long long n = v < 0 ? 2 : 1;
    for (v = v < 0 ? -v : v; v >= 10; v /= 10) ++n;
    return n;
}

long long set_form_size(collection* s, dbfile_writer* w);

// The text of the elements of the set from node `from` on, as save_set
// writes them. The size is kept for the node a walk starts from (a set
// held again, or held inside another, is measured once) and for every 16th
// node on the way, so that a walk that starts inside a chain already
// measured stops within 16 nodes.
long long elements_size(collection* from, dbfile_writer* w)
{
    std::vector<collection*> chain;
    long long rest = 0;
    for (collection* n = from; n && n->is_empty() != 1; n = n->getnext()) {
        if (const long long* known = w->set_elements.find(n)) {
            rest = *known;
            break;
        }
        chain.push_back(n);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        collection* n = *it;
        long long size = 0;
        switch (n->gettype()) {
        case ODB_LONG: size = digits(n->getintval()) + 1; break;
        case ODB_FLOAT: {
            char b[64];
            size = std::to_chars(b, b + sizeof b, n->getrealval(), std::chars_format::general, 6).ptr - b + 1;
            break;
        }
        case ODB_STRING: {
            const char* e = n->getcharstringval();
            const std::string_view text(e ? e : "");
            size = static_cast<long long>(text.size()) + 3;  // a marked line, at most
            for (char c : text) size += c == '\\' || c == '\n' || c == '\r';
            break;
        }
        case ODB_OBJECT: size = ref_written(n->getobj(), w) ? digits(n->getobj()->oid()) + 1 : 2; break;
        case ODB_SET: size = n->getsetval() ? set_form_size(n->getsetval(), w) : 6; break;
        default: break;
        }
        rest = sum_capped(rest, size);
        if (n == from || (it - chain.rbegin() + 1) % 16 == 0) w->set_elements.emplace(n, rest);
    }
    return rest;
}

// The set form: kind, " { ", the elements, "}" and a line break. Nesting is
// at most collection::MAX_LEVEL deep, so this ends.
long long set_form_size(collection* s, dbfile_writer* w)
{
    return sum_capped(digits(s->gettype()) + (s->gettype() == ODB_STRING ? 6 : 5), elements_size(s, w));
}

// Whether the set value s still fits into the file's set text.
bool set_text_fits(collection* s, dbfile_writer* w)
{
    w->set_text = sum_capped(w->set_text, set_form_size(s, w));
    return w->set_text <= MAX_SET_TEXT;
}

// An object's record: its identifier, and in the second section (values 1)
// every cell but the identifier cell with its value.
int write_object(text_out& f, object* o, int values)
{
    dbfile_writer* w = f.writer();
    if (w && !w->in_limit(o->oid())) {  // an identifier the header does not cover
        f.refuse();
        return 0;
    }
    f.put("Instance ");
    f.put_long(o->oid());
    f.put(" ");
    if (values == 0 && w) w->note_saved(o);
    long long cells = 0;
    if (values == 1) {
        for (property_value* p = o->getprops(); p; p = p->nextproperty()) {
            const cell_fate fate = write_cell_name(f, p);
            if (fate == cell_fate::refused) return 0;
            if (fate == cell_fate::passed_over) continue;
            ++cells;
            const int k = p->gettype();
            switch (k) {
            case ODB_LONG:
                f.put_word(p->getintval());
                break;
            case ODB_FLOAT:
                f.put_word(p->getrealval());
                break;
            case ODB_STRING: {
                const char* v = p->getcharstringval();
                const std::string_view s(v ? v : "");  // never set: an empty line
                if (has_linebreak(s)) {
                    f.put("\\\n");
                    f.put_escaped(s);
                } else {
                    f.put("\n");
                    f.put(s);
                }
                f.put("\n");
                break;
            }
            case ODB_OBJECT:
                if (ref_written(p->getelem(), w)) {
                    f.put(" ");
                    f.put_long(p->getelem()->oid());
                    f.put(" ");
                } else {
                    f.put("0 ");
                }
                break;
            case ODB_SET:
            case 6:
            case 7:
            case 8:
                if (!p->getsetval()) {
                    f.put_long(k);  // holds no set: its own kind, then " { }"
                    f.put(" { }\n");
                } else if (w && !set_text_fits(p->getsetval(), w)) {
                    f.refuse();
                    return 0;
                } else if (!save_set(f, p->getsetval(), 1)) {
                    return 0;
                }
                break;
            default:
                break;  // no value form: name and kind only
            }
        }
    }
    f.put("/Instance\n");
    if (w) w->cost.object_record(o, values, cells);
    return 1;
}

// Visits the type tree from t in the file's order: a type before its
// subtypes, subtypes in the order of their list; stops at the first visit
// that answers false, and answers whether none did.
template <class Visit>
bool each_type(type* root, Visit visit)
{
    std::vector<type*> todo{root};
    std::vector<type*> children;
    while (!todo.empty()) {
        type* t = todo.back();
        todo.pop_back();
        if (!visit(t)) return false;
        children.clear();
        for (typestp* n = t->getsubtypelist(); n; n = n->next) children.push_back(n->ptype);
        todo.insert(todo.end(), children.rbegin(), children.rend());
    }
    return true;
}

}  // namespace

dbfile_writer::dbfile_writer() : std::ostream(nullptr) { rdbuf(&buf_); }

void dbfile_writer::spill()
{
    if (!sink_) return;
    sink_(text_);
    spilled_ += static_cast<long long>(text_.size());
    text_.clear();
}

std::streambuf::int_type dbfile_writer::appender::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof())) s_->push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize dbfile_writer::appender::xsputn(const char* p, std::streamsize n)
{
    s_->append(p, static_cast<std::size_t>(n));
    return n;
}


int database::save_database(const char* path)
try {
    errno = 0;
    if (!path) return 0;
    const char* name = dbname_ && *dbname_ ? dbname_ : "NoName";
    if (!carriable(name) || tablesize_ < 1 || tablesize_ > MAX_TABLESIZE) return 0;

    // Written beside the file as it is made, in blocks, and put in its place
    // only once complete; a save refused part-way leaves no file behind.
    replacement_file file(path);
    int error = 0;
    bool opened = false;
    dbfile_writer w;
    w.set_limit(nextoid_);
    w.set_sink([&](std::string_view block) {
        if (!opened && !error) {
            error = file.open();
            opened = error == 0;
        }
        if (opened && !error) error = file.write(block);
    });
    text_out out(&w);
    out.put(MAGIC);
    out.put(" ");
    out.put(name);
    out.put(" ");
    out.put_long(tablesize_);
    out.put(" ");
    out.put_long(nextoid_);
    out.put("\n");
    usertypes_.savetypes(&w);
    out.put("/Database Objects ");
    usertypes_.saveobjects(&w, 0);
    out.put("/Objects Objects ");
    usertypes_.saveobjects(&w, 1);
    out.put("/Objects ");
    // Refused (a name, a set too deep), or a file its reader would reject
    // as too costly: no file is made.
    if (!w || !w.cost.within(w.written())) {
        errno = 0;
        return 0;
    }
    w.spill();
    if (!error) error = file.commit();
    errno = error;
    return error ? 0 : 1;
} catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return 0;
}

int type::savetypes(std::ostream* stream)
{
    text_out f(stream);
    dbfile_writer* w = f.writer();
    return each_type(this, [&](type* t) {
        // Names the file cannot carry, or a name written twice, are refused.
        if (!carriable(t->name_) || (w && !w->add_typename(t->name_))) {
            f.refuse();
            return false;
        }
        f.put("Type ");
        f.put(t->name_);
        f.put(" ");
        if (type* s = t->getsupertype()) {
            f.put("Subtype_of ");
            f.put(s->getname());
            f.put(" ");
        }
        f.put("Props ");
        long long own = 0;
        for (property_value* p = t->properties_; p && p != t->firstinherited_; p = p->nextproperty()) {
            if (same(p->getname(), "OID")) continue;
            if (!write_prop(f, p)) return false;
            ++own;
        }
        f.put("/Props Index ");
        long long written = 0;
        for (indextp* i = t->indexes_; i; i = i->next) {
            if (!carriable(i->name) || same(i->name, "/Index")) {
                f.refuse();
                return false;
            }
            f.put(i->name);
            f.put(" ");
            ++written;
        }
        f.put("/Index\n");
        if (w) w->cost.type_record(t, own, written);
        return true;
    }) ? 1 : 0;
}

int type::saveobjects(std::ostream* stream, int values)
{
    text_out f(stream);
    return each_type(this, [&](type* t) {
        if (!t->extent_) return true;
        f.put("Type ");
        f.put(t->name_);
        f.put(" ");
        return t->extent_->saveobjects(stream, values) != 0;
    }) ? 1 : 0;
}

int table::saveobjects(std::ostream* stream, int values)
{
    text_out f(stream);
    for (int i = 0; i < size_; ++i)
        for (linked_list* n = &buckets_[i]; n; n = n->next())
            if (object* o = n->elem()) {
                if (!write_object(f, o, values)) return 0;
                if (f.writer()) f.writer()->spill_block();
            }
    return 1;
}

int object::saveobject(std::ostream* stream, int values)
{
    text_out f(stream);
    return write_object(f, this, values);
}

int property_value::saveprop(std::ostream* stream)
{
    text_out f(stream);
    return write_prop(f, this) ? 1 : 0;
}

int collection::saveset(std::ostream* stream)
{
    text_out f(stream);
    return save_set(f, this, 1);
}
