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

}  // namespace

dbfile_writer::dbfile_writer() : std::ostream(nullptr) { rdbuf(&buf_); }

int database::save_database(const char* path)
try {
    errno = 0;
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
    if (!w || !w.cost.within(static_cast<long long>(w.text().size()))) {
        errno = 0;
        return 0;
    }

    // Written beside the file and put in its place only once complete.
    const int error = replacement_file::replace(path, w.text());
    errno = error;
    return error ? 0 : 1;
} catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return 0;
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
        if (w) w->cost.type_record(t, own, written);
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
    if (w) w->cost.object_record(this, values, cells);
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
