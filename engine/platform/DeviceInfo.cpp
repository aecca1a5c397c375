// DeviceInfo.cpp
#include "engine/platform/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Reading the machine
// ---------------------------------------------------------------------------------------------

namespace {

std::string Trim(std::string s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    size_t e = s.find_last_not_of(" \t\r\n");
    // For " a b " b is 1 and e is 3, giving the 3 characters "a b". Text of blanks alone has no
    // first character, so it returns empty.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    // A file that cannot be opened gives "", just like a blank first line, so callers need one
    // test before trying another source.
    if (in) std::getline(in, line);
    return Trim(line);
}

// The value of `key` in a "key=value" or "key : value" file, quotes removed.
std::string FileValue(const char* path, const std::string& key, char sep) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto at = line.find(sep);
        // Splits at the first separator, so the value may contain more of them. The whole trimmed
        // key must match, and the first matching line wins, which suits /proc/cpuinfo, where the
        // same keys repeat for each processor.
        if (at == std::string::npos || Trim(line.substr(0, at)) != key) continue;
        std::string v = Trim(line.substr(at + 1));
        // Only a pair of quotes is removed; the size test keeps a lone quote from counting as both
        // ends.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return v;
    }
    return "";
}

// FNV-1a, 64 bits: a stable digest, so the raw machine id never leaves the machine.
uint64_t Fnv1a(const std::string& s, uint64_t seed) {
    uint64_t h = seed;
    // Unsigned bytes keep values above 127 from being sign-extended into the high bits of the
    // hash.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex64(uint64_t v) {
    // Sixteen zero-padded digits and the terminator; the fixed width keeps joined digests the same
    // length.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

} // namespace

// Touches neither g_facts nor g_mu, so Get and SetScreen can call it with the lock held. A source
// that fails leaves its field at a default or fallback, and the rest are still read.
DeviceFacts DeviceInfo::ReadFromMachine() {
    DeviceFacts f;
    utsname u{};
    std::string machine;
    if (uname(&u) == 0) {
        machine = u.machine;
        f.operatingSystem = std::string(u.sysname) + " " + u.release;
        std::string pretty = FileValue("/etc/os-release", "PRETTY_NAME", '=');
        if (!pretty.empty()) f.operatingSystem += " " + pretty;
        f.operatingSystem += " " + machine;
    }
    f.deviceModel = FirstLine("/sys/class/dmi/id/product_name");
    if (f.deviceModel.empty()) f.deviceModel = machine.empty() ? "Unknown" : machine;

    std::string id = FirstLine("/etc/machine-id");
    if (id.empty()) id = FirstLine("/var/lib/dbus/machine-id");
    // Two seeds turn one id into two digests, 32 hex digits in all. Changing either seed would
    // change the identifier of every machine.
    f.deviceUniqueIdentifier =
        id.empty() ? "n/a" : Hex64(Fnv1a(id, 14695981039346656037ull)) + Hex64(Fnv1a(id, 0x9e3779b97f4a7c15ull));

    f.processorType = FileValue("/proc/cpuinfo", "model name", ':');
    f.processorCount = static_cast<int32_t>(std::thread::hardware_concurrency());
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for an unknown figure, which leaves the memory at 0. The product is formed
    // in 64 bits: 4194304 pages of 4096 bytes give 16384 MB.
    if (pages > 0 && pageSize > 0)
        f.systemMemoryMB = static_cast<int32_t>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    // A desktop has no installer package; a run can say which store installed it.
    if (const char* installer = std::getenv("SOLVANE_INSTALLER")) f.installerName = installer;
    return f;
}

// ---------------------------------------------------------------------------------------------
// The facts in use
// ---------------------------------------------------------------------------------------------

namespace {
std::mutex g_mu;
std::optional<DeviceFacts> g_facts;
} // namespace

DeviceFacts DeviceInfo::Get() {
    std::lock_guard lock(g_mu);
    // Reading under the lock keeps concurrent first callers from reading the machine twice; the
    // caller gets a copy, so nothing shared is used outside the lock.
    if (!g_facts) g_facts = ReadFromMachine();
    return *g_facts;
}

void DeviceInfo::Set(const DeviceFacts& facts) {
    std::lock_guard lock(g_mu);
    g_facts = facts;
}

void DeviceInfo::SetScreen(int32_t width, int32_t height) {
    std::lock_guard lock(g_mu);
    // The record is filled first, since Get would otherwise take one holding just a screen size as
    // complete.
    if (!g_facts) g_facts = ReadFromMachine();
    g_facts->screenWidth = width;
    g_facts->screenHeight = height;
    // Overwrites a safe area given earlier through Set.
    g_facts->safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void DeviceInfo::Reset() {
    std::lock_guard lock(g_mu);
    // Also drops the screen size; the next Get reads the machine again and starts from the default
    // 540 by 960.
    g_facts.reset();
}

} // namespace engine
