#include "memory.h"

void KeepFreedMemory() {}

void PrefaultForWriting(void*, std::size_t) {}
