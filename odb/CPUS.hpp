// How many CPUs this process may keep busy at once, for the helper threads
// of a save or a load: the CPUs its affinity lets it run on, fewer when the
// CPU quota of its control group grants less time than that. A machine's
// core count says nothing of either: a process started under `taskset -c 3`,
// or in a container limited to one CPU, runs every thread it starts on that
// one CPU, where helper threads only slow the work down.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace cpus {

// The CPUs this process may use now (at least 1): its affinity, and the
// quota of its control group (cgroup v2 "cpu.max", or v1
// "cpu.cfs_quota_us" over "cpu.cfs_period_us"), rounded up. Asked anew
// each time, as both can change while the process runs.
unsigned usable();

// When not 0, what usable() answers instead (tests and benchmarks).
extern std::atomic<unsigned> assumed;

// The quota in CPUs of the control group that `self_cgroup` (the text of
// /proc/self/cgroup) names, with the control group file system mounted at
// `root`: the smallest quota of the group and of each group above it; 0
// when none sets a quota.
double quota(std::string_view self_cgroup, const std::string& root);

}  // namespace cpus
