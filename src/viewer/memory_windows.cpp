#include "memory.h"

#include <windows.h>

#include <cstdint>

void KeepFreedMemory() {}

void GiveBackPages(void* block, std::size_t bytes) {
  // MEM_RESET marks the whole pages as unneeded, so that they are never
  // written to the paging file; unlocking pages that are not locked takes
  // them out of the working set at once (and reports failure, as they were
  // not locked). Windows pages are 4 KiB.
  constexpr std::uintptr_t kPage = 4096;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (start + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kPage - 1);
  if (end <= begin) return;
  void* pages = reinterpret_cast<void*>(begin);
  if (VirtualAlloc(pages, end - begin, MEM_RESET, PAGE_READWRITE)) VirtualUnlock(pages, end - begin);
}
