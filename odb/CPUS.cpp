#include "odb/CPUS.hpp"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace cpus {

namespace {

// The CPUs of this process's affinity mask; 0 when it cannot be read.
unsigned affinity()
{
    for (int n = CPU_SETSIZE; n <= (1 << 16); n *= 2) {
        cpu_set_t* set = CPU_ALLOC(n);
        if (!set) return 0;
        const std::size_t size = CPU_ALLOC_SIZE(n);
        CPU_ZERO_S(size, set);
        const int r = ::sched_getaffinity(0, size, set);
        const int error = errno;
        const int count = r == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (r == 0) return static_cast<unsigned>(count);
        if (error != EINVAL) return 0;  // EINVAL: more CPUs than the mask holds
    }
    return 0;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "max 100000" or "150000 100000": the quota in CPUs, 0 for none.
double v2_quota(const std::string& text)
{
    std::istringstream in(text);
    std::string quota;
    double period = 0;
    if (!(in >> quota >> period) || quota == "max" || period <= 0) return 0;
    try {
        const double q = std::stod(quota);
        return q > 0 ? q / period : 0;
    } catch (...) {
        return 0;
    }
}

// cpu.cfs_quota_us over cpu.cfs_period_us; -1 is none.
double v1_quota(const std::string& dir)
{
    double quota = 0, period = 0;
    std::istringstream q(read_file(dir + "/cpu.cfs_quota_us")), p(read_file(dir + "/cpu.cfs_period_us"));
    if (!(q >> quota) || !(p >> period) || quota <= 0 || period <= 0) return 0;
    return quota / period;
}

// Keeps in `least` the smaller of it and quota q, where 0 is none.
void keep_least(double& least, double q)
{
    if (q > 0 && (least == 0 || q < least)) least = q;
}

// The smallest quota of the group at base + path and each group above it up
// to base itself; 0 when none has one.
template <class Quota>
double smallest_up_from(const std::string& base, std::string path, Quota quota_of)
{
    double least = 0;
    for (;;) {
        while (!path.empty() && path.back() == '/') path.pop_back();
        keep_least(least, quota_of(base + path));
        if (path.empty()) return least;
        path.erase(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    }
}

}  // namespace

double quota(std::string_view self_cgroup, const std::string& root)
{
    double least = 0;
    std::istringstream lines{std::string(self_cgroup)};
    std::string line;
    while (std::getline(lines, line)) {
        // "<id>:<controllers>:<path>"; the path may hold colons of its own.
        const std::size_t a = line.find(':');
        const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1);
        const std::string path = line.substr(b + 1);
        if (controllers.empty()) {  // the unified hierarchy (v2)
            keep_least(least, smallest_up_from(root, path, [](const std::string& dir) {
                return v2_quota(read_file(dir + "/cpu.max"));
            }));
            continue;
        }
        std::istringstream names(controllers);
        bool cpu = false;
        for (std::string name; std::getline(names, name, ',');) cpu = cpu || name == "cpu";
        if (!cpu) continue;
        // The v1 hierarchy of the cpu controller, under its own name or the
        // names it is mounted together with.
        for (const std::string& mount : {controllers, std::string("cpu")})
            keep_least(least, smallest_up_from(root + "/" + mount, path, v1_quota));
    }
    return least;
}

std::atomic<unsigned> assumed{0};

unsigned usable()
{
    if (const unsigned n = assumed.load()) return n;
    unsigned n = affinity();
    if (n == 0) n = std::max(1u, std::thread::hardware_concurrency());
    const double q = quota(read_file("/proc/self/cgroup"), "/sys/fs/cgroup");
    if (q > 0) n = std::min(n, static_cast<unsigned>(std::max(1.0, std::ceil(q))));
    return std::max(1u, n);
}

}  // namespace cpus
