#include "heap.h"

#include <malloc.h>

#include <climits>

void KeepFreedMemory() {
  // Blocks below 32 MiB, the most this setting takes, come from the heap and
  // go back to it when freed; the heap is never trimmed back to the system.
  // Larger ones (the flat arrays, the driver's buffers) are mapped as before.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
}
