#include "platform/system/MemoryStatus.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include <sys/sysinfo.h>

namespace {

// The value in kB of the line "name: value kB", or nothing.
std::optional<std::uint64_t> meminfoKilobytes(std::string_view text, std::string_view name)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
            std::istringstream in{std::string(line.substr(name.size() + 1))};
            std::uint64_t value = 0;
            if (in >> value)
                return value;
            return std::nullopt;
        }
        at = end + 1;
    }
    return std::nullopt;
}

int loadOf(std::uint64_t total, std::uint64_t available)
{
    if (total == 0)
        return 0;
    if (available > total)
        available = total;
    return static_cast<int>(((total - available) * 100 + total / 2) / total);
}

}  // namespace

bool parseMeminfo(std::string_view text, MemoryStatus& status)
{
    const auto total = meminfoKilobytes(text, "MemTotal");
    if (!total)
        return false;
    auto available = meminfoKilobytes(text, "MemAvailable");
    if (!available)
        available = meminfoKilobytes(text, "MemFree");
    status.totalPhysicalBytes = *total * 1024;
    status.loadPercent = loadOf(*total, available.value_or(0));
    return true;
}

MemoryStatus readMemoryStatus()
{
    MemoryStatus status;
    std::ifstream file("/proc/meminfo");
    if (file) {
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (parseMeminfo(text, status))
            return status;
    }
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        const std::uint64_t total = static_cast<std::uint64_t>(info.totalram) * unit;
        const std::uint64_t available = (static_cast<std::uint64_t>(info.freeram) + info.bufferram) * unit;
        status.totalPhysicalBytes = total;
        status.loadPercent = loadOf(total, available);
    }
    return status;
}
