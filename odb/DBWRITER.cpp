// Writing the database file: the header, the type section and the two
// object sections, into a dbfile_writer; the file is written only once the
// whole text is made and accepted.
#include "odb/DBWRITER.hpp"

#include <fcntl.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <string>
#include <vector>

#include "odb/CPUS.hpp"
#include "odb/DATABASE.hpp"
#include "odb/DBFORMAT.hpp"
#include "odb/SAFEFILE.hpp"

using namespace dbfile;

namespace {

// Where the text goes: straight into a text buffer (a dbfile_writer's own,
// or a run's), or through any other stream. With a writer it also keeps a
// run's notes and counts.
class text_out {
public:
    explicit text_out(std::ostream* f) : f_(f), w_(dynamic_cast<dbfile_writer*>(f))
    {
        if (w_) {
            text_ = &w_->buffer();
            st_ = &w_->own;
        }
    }
    // Into a run's own text.
    text_out(text_buffer* text, dbfile_writer* w, dbfile_writer::record_state* st)
        : f_(w), w_(w), text_(text), st_(st), run_(true)
    {
    }

    dbfile_writer* writer() const { return w_; }
    dbfile_writer::record_state* state() const { return st_; }
    // A run's refusal is its own until the run is handed on.
    void refuse()
    {
        refused_ = true;
        if (!run_) f_->setstate(std::ios::failbit);
    }
    bool refused() const { return refused_; }
    // Whether the text is a run's own, not the writer's.
    bool in_run() const { return run_; }

    void put(const char* s, std::size_t n)
    {
        if (text_)
            text_->append(s, n);
        else
            f_->write(s, static_cast<std::streamsize>(n));
    }
    void put(std::string_view s) { put(s.data(), s.size()); }

    void put_long(odb_long v)
    {
        char b[16];
        auto r = std::to_chars(b, b + sizeof b, v);
        put(b, static_cast<std::size_t>(r.ptr - b));
    }

    // General notation with six significant digits, as printf's "%g" in the
    // "C" locale.
    void put_float(float v)
    {
        char b[64];
        auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 6);
        put(b, static_cast<std::size_t>(r.ptr - b));
    }

    // A number followed by a blank, as a value or an element.
    void put_word(odb_long v)
    {
        char b[16];
        auto r = std::to_chars(b, b + sizeof b - 1, v);
        *r.ptr++ = ' ';
        put(b, static_cast<std::size_t>(r.ptr - b));
    }
    void put_word(float v)
    {
        put_float(v);
        put(" ");
    }

    // A line break, the text and a line break.
    void put_line(const char* s, std::size_t n)
    {
        if (!text_) {
            put("\n");
            put(s, n);
            put("\n");
            return;
        }
        char* to = text_->room(n + 2);
        to[0] = '\n';
        std::memcpy(to + 1, s, n);
        to[n + 1] = '\n';
        text_->commit(n + 2);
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
            put(esc, 2);
            run = i + 1;
        }
        put(s.substr(run));
    }

private:
    std::ostream* f_;
    dbfile_writer* w_;
    text_buffer* text_ = nullptr;
    dbfile_writer::record_state* st_ = nullptr;
    bool run_ = false;
    bool refused_ = false;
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
bool ref_written(object* o, const dbfile_writer* w)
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
    dbfile_writer::record_state* st = f.state();
    const char* name = p->getname();
    if (st && name) {
        dbfile_writer::name_note& n = st->note_of(name);
        if (n.name == name) {
            if (n.skip) return cell_fate::passed_over;
            char b[24];
            b[0] = ' ';
            auto r = std::to_chars(b + 1, b + sizeof b - 1, p->gettype());
            *r.ptr++ = ' ';
            f.put(name, n.length);
            f.put(b, static_cast<std::size_t>(r.ptr - b));
            return cell_fate::written;
        }
    }
    if (same(name, "OID")) {
        if (st) st->note_of(name) = {name, 3, true};
        return cell_fate::passed_over;
    }
    if (!write_prop(f, p)) return cell_fate::refused;
    if (st && name) st->note_of(name) = {name, std::strlen(name), false};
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

long long set_form_size(collection* s, const dbfile_writer* w, dbfile_writer::record_state* st);

// The text of the elements of the set from node `from` on, as save_set
// writes them. The size is kept for the node a walk starts from (a set
// held again, or held inside another, is measured once) and for every 16th
// node on the way, so that a walk that starts inside a chain already
// measured stops within 16 nodes.
long long elements_size(collection* from, const dbfile_writer* w, dbfile_writer::record_state* st)
{
    std::vector<collection*> chain;
    long long rest = 0;
    for (collection* n = from; n && n->is_empty() != 1; n = n->getnext()) {
        if (const long long* known = st->set_elements.find(n)) {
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
        case ODB_SET: size = n->getsetval() ? set_form_size(n->getsetval(), w, st) : 6; break;
        default: break;
        }
        rest = sum_capped(rest, size);
        if (n == from || (it - chain.rbegin() + 1) % 16 == 0) st->set_elements.emplace(n, rest);
    }
    return rest;
}

// The set form: kind, " { ", the elements, "}" and a line break. Nesting is
// at most collection::MAX_LEVEL deep, so this ends.
long long set_form_size(collection* s, const dbfile_writer* w, dbfile_writer::record_state* st)
{
    return sum_capped(digits(s->gettype()) + (s->gettype() == ODB_STRING ? 6 : 5), elements_size(s, w, st));
}

// Whether the set value s still fits into the file's set text. Runs made at
// once add their sets in any order; the save is refused when the sum passes
// the limit, which it does (and before more than the limit is written)
// exactly when the sum taken in the file's order does.
bool set_text_fits(collection* s, dbfile_writer* w, dbfile_writer::record_state* st)
{
    const long long size = set_form_size(s, w, st);
    return w->set_text.fetch_add(size, std::memory_order_relaxed) + size <= MAX_SET_TEXT;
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
    {
        char b[32] = "Instance ";
        auto r = std::to_chars(b + 9, b + sizeof b - 1, o->oid());
        *r.ptr++ = ' ';
        f.put(b, static_cast<std::size_t>(r.ptr - b));
    }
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
                if (!v) v = "";  // never set: an empty line
                const std::size_t plain = std::strcspn(v, "\n\r");
                if (v[plain]) {
                    f.put("\\\n");
                    f.put_escaped(v);
                    f.put("\n");
                } else {
                    f.put_line(v, plain);
                }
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
                } else if (w && !set_text_fits(p->getsetval(), w, f.state())) {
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
    if (w) f.state()->cost.object_record(o, values, cells);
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

// The objects of the file in its order (types in the type tree's order, each
// extent in bucket and chain order), and where each extent's objects begin.
struct object_order {
    struct extent_start {
        std::size_t first;
        const char* name;
    };
    std::vector<object*> objects;
    std::vector<extent_start> extents;
};

// The chains of a few buckets at a time are followed side by side, one node
// of each in turn, so that the memory of their next nodes is fetched at
// once rather than one after the other.
void gather_extent(object_order& order, const table& x)
{
    constexpr int SIDE = 16;
    std::vector<object*> found[SIDE];
    for (int first = 0; first < x.getsize(); first += SIDE) {
        const int count = std::min(SIDE, x.getsize() - first);
        linked_list* at[SIDE];
        for (int b = 0; b < count; ++b) at[b] = x.bucket(first + b);
        for (bool more = true; more;) {
            more = false;
            for (int b = 0; b < count; ++b)
                if (linked_list* n = at[b]) {
                    if (object* o = n->elem()) found[b].push_back(o);
                    at[b] = n->next();
                    more = more || at[b];
                }
        }
        for (int b = 0; b < count; ++b) {
            order.objects.insert(order.objects.end(), found[b].begin(), found[b].end());
            found[b].clear();
        }
    }
}

// The objects of the subtree of root; with a writer, noted as the ones its
// file lists.
object_order gather(type* root, dbfile_writer* w)
{
    object_order order;
    each_type(root, [&](type* t) {
        if (table* x = t->getextent()) {
            order.extents.push_back({order.objects.size(), t->getname()});
            gather_extent(order, *x);
        }
        return true;
    });
    if (w) {
        w->expect_saved(order.objects.size());
        const std::vector<object*>& all = order.objects;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i + 16 < all.size()) w->prefetch_saved(all[i + 16]);
            w->note_saved(all[i]);
        }
    }
    return order;
}

// Asks for the memory of the records a few objects ahead of i: the object,
// its first cell and, closer, its string values.
void prefetch_ahead(const std::vector<object*>& objects, std::size_t i, std::size_t to, int values)
{
    if (i + 16 < to) __builtin_prefetch(objects[i + 16]);
    if (values == 0) return;
    if (i + 8 < to) __builtin_prefetch(objects[i + 8]->getprops());
    if (i + 4 < to)
        for (property_value* p = objects[i + 4]->getprops(); p; p = p->nextproperty())
            if (const char* v = p->getcharstringval()) __builtin_prefetch(v);
}

// The records of objects from to to - 1 of a section (values 0 or 1), each
// extent's header before its first object, and after the last object the
// headers of extents that hold none; false when refused.
bool write_records(text_out& f, const object_order& order, std::size_t from, std::size_t to, int values)
{
    const std::vector<object*>& objects = order.objects;
    auto e = std::lower_bound(order.extents.begin(), order.extents.end(), from,
                              [](const object_order::extent_start& x, std::size_t i) { return x.first < i; });
    auto header = [&] {
        f.put("Type ");
        f.put(e->name);
        f.put(" ");
        ++e;
    };
    dbfile_writer* w = f.in_run() ? nullptr : f.writer();
    for (std::size_t i = from; i < to; ++i) {
        prefetch_ahead(objects, i, to, values);
        while (e != order.extents.end() && e->first == i) header();
        if (!write_object(f, objects[i], values)) return false;
        if (w) w->spill_block();
    }
    if (to == objects.size())
        while (e != order.extents.end()) header();
    return true;
}

// An object section made by several threads at once, in runs of
// objects that each thread formats into a text of its own; the texts are
// handed on in the file's order, and at most two per thread wait for that.
// The result is that of the first run (in the file's order) that failed:
// a refusal, or running out of memory (std::bad_alloc is thrown once every
// thread has ended).
class record_runs {
public:
    record_runs(dbfile_writer& w, const object_order& order, int values, unsigned threads)
        : w_(w), order_(order), values_(values), run_(std::max<std::size_t>(1, dbfile_writer::run_objects)),
          runs_((order.objects.size() + run_ - 1) / run_), slots_(2 * threads), threads_wanted_(threads)
    {
        for (slot& s : slots_) s.state = std::make_unique<dbfile_writer::record_state>(w.cost);
    }
    ~record_runs() { finish(); }
    record_runs(const record_runs&) = delete;
    record_runs& operator=(const record_runs&) = delete;

    // True when every run was made and handed on.
    bool run()
    {
        for (unsigned t = 1; t < threads_wanted_; ++t) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the others do the work
            }
        }
        std::unique_lock lk(m_);
        while (out_ < runs_ && !failed_) {
            slot& s = slots_[out_ % slots_.size()];
            if (s.result == pending) {
                if (claimable()) {
                    const std::size_t k = next_++;
                    lk.unlock();
                    make(k);
                    lk.lock();
                } else {
                    cv_.wait(lk);
                }
                continue;
            }
            if (s.result != made) break;
            s.result = pending;
            lk.unlock();
            w_.pass_on(s.text.view());
            lk.lock();
            ++out_;
            cv_.notify_all();
        }
        lk.unlock();
        finish();
        for (std::size_t k = out_; k < next_; ++k) {
            const outcome r = slots_[k % slots_.size()].result;
            if (r == refused) return false;
            if (r == no_memory) throw std::bad_alloc();
        }
        for (const slot& s : slots_) w_.cost.add(s.state->cost);
        return true;
    }

private:
    enum outcome { pending, made, refused, no_memory };
    struct slot {
        text_buffer text;
        std::unique_ptr<dbfile_writer::record_state> state;
        outcome result = pending;
    };

    // The next run, when there is one and its slot is free (under the lock).
    bool claimable() const { return next_ < runs_ && next_ < out_ + slots_.size(); }

    void work()
    {
        std::unique_lock lk(m_);
        for (;;) {
            cv_.wait(lk, [&] { return stop_ || failed_ || next_ >= runs_ || claimable(); });
            if (stop_ || failed_ || next_ >= runs_) return;
            const std::size_t k = next_++;
            lk.unlock();
            make(k);
            lk.lock();
        }
    }

    void make(std::size_t k)
    {
        slot& s = slots_[k % slots_.size()];
        outcome r = made;
        try {
            s.text.clear();
            text_out f(&s.text, &w_, s.state.get());
            const std::size_t from = k * run_;
            if (!write_records(f, order_, from, std::min(order_.objects.size(), from + run_), values_)) r = refused;
        } catch (...) {
            r = no_memory;
        }
        {
            std::lock_guard g(m_);
            s.result = r;
            if (r != made) failed_ = true;
        }
        cv_.notify_all();
    }

    void finish()
    {
        {
            std::lock_guard g(m_);
            stop_ = true;
        }
        cv_.notify_all();
        for (std::thread& t : workers_) t.join();
        workers_.clear();
    }

    dbfile_writer& w_;
    const object_order& order_;
    const int values_;
    const std::size_t run_;
    const std::size_t runs_;
    std::vector<slot> slots_;
    const unsigned threads_wanted_;
    std::vector<std::thread> workers_;
    std::mutex m_;
    std::condition_variable cv_;
    std::size_t next_ = 0;  // the next run to make
    std::size_t out_ = 0;   // the next run to hand on
    bool failed_ = false;
    bool stop_ = false;
};

}  // namespace

unsigned dbfile_writer::threads_for(std::size_t objects)
{
    if (objects == 0 || objects < parallel_from) return 1;
    return std::max(1u, std::min(max_threads, cpus::usable()));
}

dbfile_writer::dbfile_writer() : std::ostream(nullptr) { rdbuf(&buf_); }

void address_set::reserve(std::size_t n)
{
    std::size_t size = 16;
    while (size < 2 * n) size *= 2;
    if (size <= slots_.size()) return;
    std::vector<const void*> old(size, nullptr);
    old.swap(slots_);
    for (const void* p : old)
        if (p) slots_[place(p)] = p;
}

void text_buffer::grow(std::size_t n)
{
    const std::size_t cap = std::max({cap_ * 2, size_ + n, std::size_t{4096}});
    std::unique_ptr<char[]> p(new char[cap]);
    if (size_) std::memcpy(p.get(), p_.get(), size_);
    p_ = std::move(p);
    cap_ = cap;
}

void dbfile_writer::pass_on(std::string_view block)
{
    spill();
    if (!sink_) {
        text_.append(block);
        return;
    }
    sink_(block);
    spilled_ += static_cast<long long>(block.size());
}

void dbfile_writer::spill()
{
    if (!sink_) return;
    sink_(text_.view());
    spilled_ += static_cast<long long>(text_.size());
    text_.clear();
}

std::streambuf::int_type dbfile_writer::appender::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        const char ch = traits_type::to_char_type(c);
        s_->append(&ch, 1);
    }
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
    off_t sent = 0;
    w.set_sink([&](std::string_view block) {
        if (!opened && !error) {
            error = file.open();
            opened = error == 0;
        }
        if (opened && !error) error = file.write(block);
        // The system starts putting each block on the disk at once, so that
        // little is left for the commit's sync to wait for. Only a hint:
        // the sync is what makes the file durable.
        if (opened && !error) ::sync_file_range(file.fd(), sent, static_cast<off_t>(block.size()), SYNC_FILE_RANGE_WRITE);
        sent += static_cast<off_t>(block.size());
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
    if (w) {
        out.put("/Database Objects ");
        const object_order order = gather(&usertypes_, &w);
        const std::size_t n = order.objects.size();
        const unsigned threads = dbfile_writer::threads_for(n);
        auto section = [&](int values) {
            if (threads == 1) return write_records(out, order, 0, n, values);
            if (record_runs(w, order, values, threads).run()) return true;
            w.refuse();
            return false;
        };
        if (section(0)) {
            out.put("/Objects Objects ");
            section(1);
            out.put("/Objects ");
        }
        w.cost.add(w.own.cost);
    }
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

// In a dbfile_writer the first section (values 0) notes the objects it
// lists.
int type::saveobjects(std::ostream* stream, int values)
{
    text_out f(stream);
    const object_order order = gather(this, values == 0 ? f.writer() : nullptr);
    return write_records(f, order, 0, order.objects.size(), values) ? 1 : 0;
}

int table::saveobjects(std::ostream* stream, int values)
{
    text_out f(stream);
    object_order order;
    gather_extent(order, *this);
    if (dbfile_writer* w = f.writer(); w && values == 0)
        for (const object* o : order.objects) w->note_saved(o);
    return write_records(f, order, 0, order.objects.size(), values) ? 1 : 0;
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
