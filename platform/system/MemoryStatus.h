#pragma once
// The machine's memory, as the about box shows it: 64-bit counts.

#include <cstdint>
#include <string_view>

struct MemoryStatus {
    std::uint64_t totalPhysicalBytes = 0;
    int loadPercent = 0;  // share of physical memory in use, 0 to 100
};

// From /proc/meminfo (MemTotal and MemAvailable), else from sysinfo().
MemoryStatus readMemoryStatus();

// The figures in the text of a /proc/meminfo file; false when MemTotal is missing.
// Without MemAvailable, free memory counts as available.
bool parseMeminfo(std::string_view text, MemoryStatus& status);
