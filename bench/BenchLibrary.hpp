#pragma once
// What the benchmarks of the window's Save and Load share: a clock, a way
// out, and a library of macros of 10 events with texts of 10 to 40
// characters, made through the window's state as the dialogs would.

#include <errno.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/tVBMcrMgCore.hpp"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

[[noreturn]] inline void fail(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::exit(1);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A text of 10 to 40 characters, unique by its prefix.
class TextMaker {
public:
    std::string next(const char* prefix, long n)
    {
        std::string s(prefix);
        s += std::to_string(n);
        s += ' ';
        const std::size_t len = 10 + static_cast<std::size_t>(rand() % 31);
        while (s.size() < len) s.push_back(static_cast<char>(s.size() % 7 == 0 ? ' ' : 'a' + rand() % 26));
        s.resize(len);
        return s;
    }

private:
    std::uint32_t rand()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    std::uint32_t state_ = 12345;
};

class FirstSelected : public tVBListView {
public:
    unsigned long selectedCollectionPosition() const override { return 1; }
    void refresh(bool) override {}
};

class FailOnReport : public tVBMacroFileReport {
public:
    void macroFileFailed(const IString& path, const IString& reason) override
    {
        fail(std::string(path.c_str()) + ": " + reason.c_str());
    }
};

// The state of a window with the first macro selected, failing on any report.
template <class Mgr = tVBMacroMgrCore>
struct Window {
    template <class... A>
    explicit Window(A&&... args) : mgr(std::forward<A>(args)...)
    {
        mgr.setViews(&macros, &events, nullptr);
        mgr.setMacroFileReport(&report);
    }
    FirstSelected macros, events;
    FailOnReport report;
    Mgr mgr;
};

inline const char* const kKinds[] = {"tRexx", "tIndependExe", "tSequenceExe"};

// Appends `macros` macros of 10 events to the macro list.
inline void fill(tVBMacroMgrCore& mgr, long macros)
{
    TextMaker text;
    for (long m = 0; m < macros; ++m) {
        auto* macro = mgr.adopt(new tCompositeEvent(text.next("M", m), text.next("D", m)));
        macro->onlyInstance = m % 2 == 0;
        for (int e = 0; e < 10; ++e) {
            const long id = m * 10 + e;
            macro->registerEvent(*mgr.adopt(
                new tEvent(text.next("x", id), text.next("e", id), kKinds[id % 3], text.next("d", id))));
        }
        mgr.macroList().addAsLast(macro);
    }
}

}  // namespace bench
