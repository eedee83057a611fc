#include "heap.h"

void KeepFreedMemory() {}
