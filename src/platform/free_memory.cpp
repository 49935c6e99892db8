#include "platform/free_memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace plim {

std::uint64_t FreeHeapBytes() {
  // The memory the system can give new work without swapping: MemAvailable of the kernel,
  // else the free physical pages.
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[128];
    unsigned long long kb = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
      found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
    }
    std::fclose(f);
    if (found) return static_cast<std::uint64_t>(kb) * 1024u;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

std::string AvailableMemoryText(std::uint64_t bytes) {
  return "Available: " + std::to_string(bytes / (1024 * 1024)) + " MB";
}

}  // namespace plim
