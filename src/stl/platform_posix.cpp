#include "platform.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>

bool IsDirectory(const char* fileName) {
  struct stat info;
  return stat(fileName, &info) == 0 && S_ISDIR(info.st_mode);
}

void AdviseHugePages(void* block, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

std::int64_t RegularFileSize(const char* fileName) {
  struct stat info;
  if (stat(fileName, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}
