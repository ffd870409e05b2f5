#include "odb/DBREADER.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <thread>

#include "odb/CPUS.hpp"
#include "odb/DATABASE.hpp"

namespace dbfile {

bool file_image::read_all(int fd, long long size_hint)
{
    // One byte more than the file is expected to hold, so that its end is
    // seen without a second pass; a file that grows meanwhile still reads.
    big_array_allocator<char> mem;
    release();
    const std::size_t cap = static_cast<std::size_t>(std::max(size_hint, 0LL)) + 1;
    text_ = mem.allocate(cap);
    cap_ = cap;
    std::size_t len = 0;
    for (;;) {
        if (len == cap_) {
            char* more = mem.allocate(cap_ * 2);
            std::memcpy(more, text_, len);
            const std::size_t grown = cap_ * 2;
            release();
            text_ = more;
            cap_ = grown;
        }
        ssize_t n = ::read(fd, text_ + len, cap_ - len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the end, or a file that cannot be read further
        len += static_cast<std::size_t>(n);
    }
    setg(text_, text_, text_ + len);
    return true;
}

void file_image::release()
{
    if (text_) big_array_allocator<char>{}.deallocate(text_, cap_);
    text_ = nullptr;
    cap_ = 0;
}

long long scan_ahead_from = 16LL << 20;

bool scans_ahead(long long filesize) { return filesize >= scan_ahead_from && cpus::usable() > 1; }

std::size_t section_scanner::fill(scan_item* out, std::size_t n)
{
    std::size_t i = 0;
    while (i < n && next(out[i])) ++i;
    return i;
}

bool section_scanner::number(odb_long& out)
{
    std::string_view t;
    return scan_token(p_, e_, t) && parse_long(t, out);
}

// The reading of the sections, as the loader did it token by token: after
// the type section a token; "Objects" begins the first section, and a
// second "Objects" after it (or in the place of the first) the second.
bool section_scanner::next(scan_item& it)
{
    std::string_view t;
    for (;;) {
        switch (state_) {
        case START:
            if (!scan_token(p_, e_, t)) {
                it.what = scan_item::END;
                state_ = OVER;
                return true;
            }
            if (t != "Objects") {
                state_ = BETWEEN;
                continue;
            }
            it.what = scan_item::FIRST_SECTION;
            state_ = FIRST;
            return true;
        case FIRST:
            // Records of types and instances up to "/Objects"; nothing else.
            if (!scan_token(p_, e_, t)) return fault(it);
            if (t == "/Objects") {
                it.what = scan_item::SECTION_END;
                state_ = BETWEEN;
                return true;
            }
            if (t == "Type") {
                if (!scan_token(p_, e_, it.name)) return fault(it);
                it.what = scan_item::TYPE;
                return true;
            }
            if (t != "Instance" || !number(it.number) || it.number < 0 || it.number >= ids_) return fault(it);
            it.what = scan_item::INSTANCE;
            state_ = FIRST_CLOSE;
            return true;
        case FIRST_CLOSE:
            if (!scan_token(p_, e_, t) || t != "/Instance") return fault(it);
            state_ = FIRST;
            continue;
        case BETWEEN:
            if (!scan_token(p_, e_, t) || t != "Objects") {
                it.what = scan_item::END;
                state_ = OVER;
                return true;
            }
            it.what = scan_item::SECOND_SECTION;
            state_ = SECOND;
            return true;
        case SECOND:
            // Records of types and of instances with their values; other
            // tokens are passed over.
            if (!scan_token(p_, e_, t)) return fault(it);
            if (t == "/Objects") {
                it.what = scan_item::SECTION_END;
                state_ = OVER;
                return true;
            }
            if (t == "Type") {
                if (!scan_token(p_, e_, it.name)) return fault(it);
                it.what = scan_item::TYPE;
                return true;
            }
            if (t != "Instance") {
                it.what = scan_item::PASSED_OVER;
                return true;
            }
            if (!number(it.number) || it.number < 0 || it.number >= ids_) return fault(it);
            it.what = scan_item::INSTANCE;
            state_ = VALUES;
            return true;
        case VALUES:
            if (!scan_token(p_, e_, it.name)) return fault(it);
            if (it.name == "/Instance") {
                it.what = scan_item::INSTANCE_END;
                state_ = SECOND;
                return true;
            }
            {
                odb_long kind;
                if (!number(kind)) return fault(it);
                it.kind = kind;
            }
            return value(it);
        case WAIT:
        case OVER:
            return false;
        }
    }
}

// The value of a cell whose name and kind were read.
bool section_scanner::value(scan_item& it)
{
    it.what = scan_item::VALUE;
    switch (it.kind) {
    case ODB_LONG:
        return number(it.number) || fault(it);
    case ODB_FLOAT:
        return scan_token(p_, e_, it.text) || fault(it);
    case ODB_STRING: {
        // The rest of the line of name and kind: nothing, or the mark.
        std::string_view rest;
        if (!scan_line(p_, e_, rest)) return fault(it);
        std::size_t b = 0, e = rest.size();
        while (b < e && is_ws(static_cast<unsigned char>(rest[b]))) ++b;
        while (e > b && is_ws(static_cast<unsigned char>(rest[e - 1]))) --e;
        it.marked = e - b == 1 && rest[b] == '\\';
        it.crowded = !it.marked && e != b;
        if (!scan_line(p_, e_, it.text)) return fault(it);
        if (!it.marked) {
            it.text = up_to_nul(it.text);
            it.key = stringtable::key(it.text);
        }
        return true;
    }
    case ODB_OBJECT:
        return (number(it.number) && it.number >= 0 && it.number < ids_) || fault(it);
    case ODB_SET:
    case 6:
    case 7:
    case 8:
        if (!number(it.number)) return fault(it);
        p_ = skip_ws(p_, e_);
        if (p_ == e_ || *p_ != '{') return fault(it);
        ++p_;
        it.text = std::string_view(p_, 0);
        it.set_end = skip_sets_ ? skip_set(p_, it.number, 1) : nullptr;
        if (it.set_end)
            p_ = it.set_end;
        else
            state_ = WAIT;  // the loader reads the set, then says where it ended
        return true;
    default:
        return true;  // a kind without a value form
    }
}

// The structure collection::populatefromfile reads: where it succeeds, the
// skip ends where it does; where the skip fails, so does the read.
const char* section_scanner::skip_set(const char* p, int kind, int depth) const
{
    if (depth > MAX_SET_DEPTH) return nullptr;
    std::string_view t;
    if (kind == ODB_STRING) {
        // The rest of the line of "{" is blank, or "}" closes an empty set;
        // then an element a line up to the line that closes the set.
        while (p < e_ && *p != '\n' && is_ws(static_cast<unsigned char>(*p))) ++p;
        if (p < e_ && *p == '}') return p + 1;
        if (p == e_ || *p != '\n') return nullptr;
        ++p;
        for (;;) {
            if (!scan_line(p, e_, t)) return nullptr;
            if (!t.empty() && t[0] == '}' && (t.size() < 2 || t[1] != '\\')) return p;
        }
    }
    if (kind != ODB_LONG && kind != ODB_FLOAT && kind != ODB_OBJECT && kind != ODB_SET) {
        p = skip_ws(p, e_);
        return p < e_ && *p == '}' ? p + 1 : nullptr;  // only an empty set reads
    }
    for (;;) {
        p = skip_ws(p, e_);
        if (p == e_) return nullptr;
        if (*p == '}') return p + 1;
        scan_token(p, e_, t);
        if (kind != ODB_SET) continue;
        int ek;
        if (!parse_int(t, ek)) return nullptr;
        p = skip_ws(p, e_);
        if (p == e_ || *p != '{') return nullptr;
        p = skip_set(p + 1, ek, depth + 1);
        if (!p) return nullptr;
    }
}

struct item_source::ahead {
    explicit ahead(const section_scanner& s) : scan(s) {}
    section_scanner scan;
    block blocks[BLOCKS];
    std::atomic<std::uint64_t> filled{0};
    std::atomic<std::uint64_t> returned{0};
    std::atomic<bool> stopping{false};
    bool holding = false;  // the loader holds block `returned`
    std::thread thread;
};

item_source::item_source(const char* p, const char* e, odb_long ids, bool ahead_of_loader)
    : in_turn_(p, e, ids, false)
{
    if (!ahead_of_loader) return;
    ahead_ = std::make_unique<ahead>(section_scanner(p, e, ids, true));
    const int error = errno;  // the load's errno is the load's alone
    try {
        ahead_->thread = std::thread(&item_source::run_ahead, this);
    } catch (const std::system_error&) {
        ahead_.reset();  // no thread to be had: the scan goes in turn
    }
    errno = error;
}

item_source::~item_source() { stop(); }

void item_source::stop()
{
    if (!ahead_) return;
    const int error = errno;
    ahead_->stopping.store(true);
    ahead_->returned.fetch_add(1);  // wakes a thread that waits for room
    ahead_->returned.notify_all();
    ahead_->thread.join();
    ahead_.reset();
    errno = error;
}

// The thread's work: fill each block in turn, while there is room, up to the
// end of the scan. It makes nothing but items, so nothing there can fail.
void item_source::run_ahead()
{
    ahead& a = *ahead_;
    for (std::uint64_t f = 0;; ++f) {
        for (std::uint64_t r; f - (r = a.returned.load(std::memory_order_acquire)) >= BLOCKS;) {
            if (a.stopping.load()) return;
            a.returned.wait(r, std::memory_order_acquire);
        }
        if (a.stopping.load()) return;
        block& b = a.blocks[f % BLOCKS];
        b.n = a.scan.fill(b.items, ITEMS);
        a.filled.store(f + 1, std::memory_order_release);
        a.filled.notify_one();
        if (b.n < ITEMS) return;  // the scan has ended
    }
}

std::pair<const scan_item*, std::size_t> item_source::next()
{
    if (!ahead_) {
        own_.n = in_turn_.fill(own_.items, ITEMS);
        return {own_.items, own_.n};
    }
    ahead& a = *ahead_;
    const int error = errno;  // waiting may set it; the load's errno is the load's alone
    if (a.holding) {
        a.returned.fetch_add(1, std::memory_order_release);
        a.returned.notify_one();
    }
    const std::uint64_t r = a.returned.load(std::memory_order_relaxed);
    for (std::uint64_t f; (f = a.filled.load(std::memory_order_acquire)) == r;)
        a.filled.wait(f, std::memory_order_acquire);
    errno = error;
    a.holding = true;
    const block& b = a.blocks[r % BLOCKS];
    return {b.items, b.n};
}

bool item_source::resume(const scan_item& set, const char* p)
{
    if (ahead_ && set.set_end == p) return false;  // the scan ahead goes on there
    stop();
    in_turn_.resume(p);
    return true;
}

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

bool parse_long(std::string_view t, odb_long& out)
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

bool parse_int(std::string_view t, int& out)
{
    odb_long v;
    if (!parse_long(t, v)) return false;
    out = v;
    return true;
}

// A float token: the database's real-literal validation first; what it
// rejects (the exponent form, "inf", "nan") by the "C"-locale conversion.
bool parse_float(database* db, std::string_view t, float& out)
{
    if (t.find('\0') == std::string_view::npos && db->validate(std::string(t).c_str(), out) == 1) return true;
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+' && e - b > 1 && b[1] != '-') ++b;
    float v = 0.0f;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != e) return false;
    out = v;
    return true;
}

}  // namespace dbfile
