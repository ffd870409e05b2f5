/*
 * Display routines of the database's classes append text to one outputbuffer through the helpers
 * piece and put_at. A piece first asks write_request for room, which moves the cursor over the
 * text already there and grants the end of the text only when count + n < size. The formatted text
 * is then bounded by room(), so it is cut at the end of the buffer. A refused request skips its
 * piece silently. Nested walks from an object to its cells and on to sets all write into the same
 * buffer.
 */
#include "odb/OUTBUF.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "odb/DATABASE.hpp"

// The whole buffer starts zeroed because write_request finds the end of the text by scanning to
// the first zero byte.
outputbuffer::outputbuffer() : cursor(text), count(0), size(SIZE)
{
    std::memset(text, 0, sizeof text);
}

char* outputbuffer::write_request(int n)
{
    // Writing never moves the cursor, so each request catches up here. For example, after "abc" is
    // written at offset 0 the scan moves cursor and count to 3, and a request of 10 is granted
    // because 13 < 1024.
    while (*cursor && count != size) {
        ++cursor;
        ++count;
    }
    return count + n < size ? cursor : nullptr;
}

bool outputbuffer::full()
{
    write_request(0);  // moves the cursor to the end of the text
    // Only the terminating zero still fits at this point.
    return count + 1 >= size;
}

void outputbuffer::reset_buffer()
{
    // Every byte is cleared, not only the first, because the scan in write_request stops at the
    // first zero after the text.
    std::memset(text, 0, sizeof text);
    cursor = text;
    count = 0;
}

namespace {

// Writes one piece at a position the buffer granted, never past the end of
// the buffer: a piece longer than the room left is cut there, and the text
// stays zero-terminated.
__attribute__((format(printf, 3, 4)))
void put_at(outputbuffer& b, char* at, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // The position was granted earlier, and count still describes it because nothing has asked for
    // room since then.
    std::vsnprintf(at, static_cast<std::size_t>(b.room()), fmt, ap);
    va_end(ap);
}

// Requests room for a piece of n characters and, when it is granted,
// writes the piece there. False when the request is refused.
__attribute__((format(printf, 3, 4)))
bool piece(outputbuffer& b, int n, const char* fmt, ...)
{
    char* at = b.write_request(n);
    if (!at)
        return false;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(at, static_cast<std::size_t>(b.room()), fmt, ap);
    va_end(ap);
    return true;
}

int length(const char* s)
{
    std::size_t n = std::strlen(s);
    // The length is capped at SIZE so the int conversion cannot overflow. A string longer than the
    // room left is then refused as a whole rather than cut.
    return n > static_cast<std::size_t>(outputbuffer::SIZE) ? outputbuffer::SIZE : static_cast<int>(n);
}

// A set, or a missing one, which reads as an empty set.
void display_set(collection* s, outputbuffer& b)
{
    if (s) {
        s->display(b);
    } else {
        piece(b, 1, "{");
        piece(b, 1, "}");
    }
}

}  // namespace

int database::display(outputbuffer& b)
{
    // The 40 is only the room requested; a longer database name is still written, bounded by
    // room().
    piece(b, 40, "\n\nDATABASE: %s\nDefault table size: %i\n", dbname_ ? dbname_ : "NoName", tablesize_);
    return 1;
}

void type::display(outputbuffer& b)
{
    piece(b, 100, "\n\nType: %s\nOID:%i Name: %s\n", name_, oid(), name_);
    if (property_value* p = getprops()) {
        piece(b, 20, "\nProperties: ");
        p->display(b);
    } else {
        piece(b, 20, "\nNo properties ");
    }
    piece(b, 10, "\nIndexes: ");
    for (indextp* i = indexes_; i; i = i->next)
        piece(b, 30, " %s ", i->name);
    piece(b, 10, "\nSupertype: ");
    if (type* super = getsupertype())
        super->displayname(b);
    piece(b, 10, "\nSubtypes: ");
    for (typestp* n = subtypes_; n; n = n->next) {
        if (n->ptype)
            n->ptype->displayname(b);
        piece(b, 1, " ");
    }
}

void type::displayname(outputbuffer& b)
{
    piece(b, 20, " %s ", name_);
}

void type::displayextent(outputbuffer& b)
{
    piece(b, 40, "Extent of type %s\n", name_);
    if (extent_)
        extent_->display(b);
}

void table::display(outputbuffer& b)
{
    for (int i = 0; i < size_; ++i) {
        piece(b, 10, "\n[%i]:", i);
        if (buckets_[i].empty())
            piece(b, 4, "NULL");
        else
            buckets_[i].display(b);
    }
}

void linked_list::display(outputbuffer& b)
{
    for (linked_list* n = this; n && n->elem_; n = n->next_)
        n->elem_->display(b);
}

void object::display(outputbuffer& b)
{
    // When even the header is refused, nothing of the object is written, so there is no unmatched
    // ")]".
    if (!piece(b, 10, "[OID:%i(", oid_))
        return;
    if (properties_)
        properties_->display(b);
    piece(b, 2, ")]");
}

void object::displayoid(outputbuffer& b)
{
    piece(b, 10, " [OID:%i]", oid_);
}

void property_value::display(outputbuffer& b)
{
    for (property_value* c = this; c; c = c->nextproperty()) {
        const char* name = c->getname() ? c->getname() : "";
        // The "OID" cell is left out of the list.
        if (std::strcmp(name, "OID") == 0)
            continue;
        piece(b, 21, "<%s:", name);
        // Room for the value is reserved after "<name:". When the request is refused, the value
        // and its ">" are skipped, but the name may already have been written.
        char* at = b.write_request(10);
        if (!at)
            continue;
        switch (c->gettype()) {
        case ODB_LONG:
            put_at(b, at, "%i>", c->getintval());
            break;
        case ODB_FLOAT:
            put_at(b, at, "%f>", static_cast<double>(c->getrealval()));
            break;
        case ODB_STRING:
            if (c->getcharstringval())
                piece(b, length(c->getcharstringval()), "%s>", c->getcharstringval());
            else
                piece(b, 1, ">");
            break;
        case ODB_OBJECT:
            if (c->getelem())
                c->getelem()->displayoid(b);
            else
                put_at(b, at, "NULL");
            piece(b, 1, ">");
            break;
        default:
            // Kinds 5 to 8 show their set. Any other unknown kind writes nothing after "<name:",
            // not even ">".
            if (odb_is_setkind(c->gettype())) {
                if (c->getsetval())
                    c->getsetval()->display(b);
                else
                    put_at(b, at, "{}");
                piece(b, 1, ">");
            }
            break;
        }
    }
}

void collection::display(outputbuffer& b)
{
    piece(b, 1, "{");
    // An empty set shows as "{}".
    if (is_empty() != 1)
        displayelements(b);
    piece(b, 1, "}");
}

// A set held many times over (the same inner set at every level) has far
// more paths than the buffer has room: the walk ends once the buffer is full.
void collection::displayelements(outputbuffer& b)
{
    for (collection* n = this; n && n->is_empty() != 1 && !b.full(); n = n->getnext()) {
        // The switch uses the first node's kind for every node. A node holding a value of another
        // kind reads as 0 or null through its getters.
        switch (kind_) {
        case ODB_LONG:
            piece(b, 10, "%i", n->getintval());
            break;
        case ODB_FLOAT:
            piece(b, 10, "%f", static_cast<double>(n->getrealval()));
            break;
        case ODB_STRING: {
            const char* s = n->getcharstringval() ? n->getcharstringval() : "";
            piece(b, length(s), "\"%s\"", s);
            break;
        }
        case ODB_OBJECT:
            if (n->getobj())
                n->getobj()->displayoid(b);
            break;
        case ODB_SET:
            display_set(n->getsetval(), b);
            break;
        default:
            break;
        }
        // A comma is written only before a further non-empty node, so the empty node that ends a
        // chain leaves no trailing comma.
        if (n->getnext() && n->getnext()->is_empty() != 1)
            piece(b, 1, ",");
    }
}

void query_stream::display(outputbuffer& b)
{
    piece(b, 100, "\nQuery_stream status\nBucket  :%i\nScantype: %i\nList pos: %s", currbuck_, scantype_,
          currlst_ ? "not NULL\n" : "NULL\n");
}
