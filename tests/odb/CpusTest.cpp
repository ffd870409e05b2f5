// The helper threads of a save and a load go by the CPUs this process may
// use (its affinity and its control group's CPU quota), not by the cores of
// the machine.
#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FileHelpers.hpp"
#include "odb/CPUS.hpp"
#include "odb/DBREADER.hpp"
#include "odb/DBWRITER.hpp"

namespace {

namespace fs = std::filesystem;

void put(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(Cpus, QuotaIsTheSmallestOfTheGroupAndTheGroupsAboveIt)
{
    FileTestDir dir;
    const fs::path root = dir.path("cgroup");
    // Version 2: a group of 1.5 CPUs holds one without a limit.
    put(root / "user/app/cpu.max", "max 100000\n");
    put(root / "user/cpu.max", "150000 100000\n");
    put(root / "cpu.max", "max 100000\n");
    // Version 1, the cpu controller mounted with cpuacct: 2 CPUs; -1 is none.
    put(root / "cpu,cpuacct/batch/cpu.cfs_quota_us", "200000\n");
    put(root / "cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n");
    put(root / "cpu,cpuacct/free/cpu.cfs_quota_us", "-1\n");
    put(root / "cpu,cpuacct/free/cpu.cfs_period_us", "100000\n");
    // A container's own group at the root of its mount, which names it by
    // the host's path: 0.5 CPUs.
    put(root / "box/cpu.max", "50000 100000\n");

    const struct {
        const char* self;
        const char* mount;
        double quota;
    } cases[] = {
        {"0::/user/app\n", "", 1.5},
        {"0::/user/app/\n", "", 1.5},
        {"0::/\n", "", 0},
        {"0::/elsewhere\n", "", 0},
        {"0::/host/path/of/the/box\n", "box", 0.5},
        {"4:cpu,cpuacct:/batch\n0::/\n", "", 2},
        {"4:cpu,cpuacct:/free\n1:memory:/user\n", "", 0},
        {"4:cpu,cpuacct:/batch\n0::/user/app\n", "", 1.5},
        {"4:memory:/batch\n", "", 0},
        {"garbage\n\n", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.self);
        EXPECT_DOUBLE_EQ(cpus::quota(c.self, (root / c.mount).string()), c.quota);
    }
    put(root / "user/cpu.max", "garbage 100000\n");
    EXPECT_DOUBLE_EQ(cpus::quota("0::/user/app\n", root.string()), 0);
}

// Runs the calling thread on the first n CPUs it may use now, while it
// lives; false when there are not that many.
class OnCpus {
public:
    explicit OnCpus(int n)
    {
        ok_ = sched_getaffinity(0, sizeof before_, &before_) == 0 && CPU_COUNT(&before_) >= n;
        if (!ok_) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &set);
                ++taken;
            }
        ok_ = sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~OnCpus()
    {
        if (ok_) sched_setaffinity(0, sizeof before_, &before_);
    }
    OnCpus(const OnCpus&) = delete;
    OnCpus& operator=(const OnCpus&) = delete;
    bool ok() const { return ok_; }

private:
    cpu_set_t before_;
    bool ok_ = false;
};

std::string self_cgroup()
{
    std::ifstream in("/proc/self/cgroup");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Cpus, OneUsableCpuStartsNoHelperThreadWhateverTheSize)
{
    const std::size_t objects = std::size_t{1} << 24;
    const long long bytes = 1LL << 40;
    {
        OnCpus one(1);
        ASSERT_TRUE(one.ok());
        EXPECT_EQ(cpus::usable(), 1u);
        EXPECT_EQ(dbfile_writer::threads_for(objects), 1u);
        EXPECT_FALSE(dbfile::scans_ahead(bytes));
    }
    OnCpus two(2);
    const double quota = cpus::quota(self_cgroup(), "/sys/fs/cgroup");
    if (!two.ok() || (quota > 0 && quota <= 1)) GTEST_SKIP() << "this process may not use two CPUs";
    EXPECT_EQ(cpus::usable(), 2u);
    EXPECT_EQ(dbfile_writer::threads_for(objects), 2u);
    EXPECT_TRUE(dbfile::scans_ahead(bytes));
    // Small files stay on one thread however many CPUs there are.
    EXPECT_EQ(dbfile_writer::threads_for(dbfile_writer::parallel_from - 1), 1u);
    EXPECT_FALSE(dbfile::scans_ahead(dbfile::scan_ahead_from - 1));
}

}  // namespace
