// The calling process's peak resident set, from /proc/self/status (VmHWM).
// A spawned child reports its own: the rusage a parent gets from wait4 counts
// the parent's memory too, since the child's accounting starts in the
// parent's address space before exec.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qmx::bench {

// In kilobytes; 0 when the file cannot be read.
inline long PeakResidentKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kb = std::strtol(line + 6, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb;
}

}  // namespace qmx::bench
