#pragma once
// A hint to start loading an object's memory some iterations before a loop reaches it.
//
// The passes that visit every renderer, updater or body of a scene follow one pointer per object
// into memory spread over the heap, which the processor cannot guess ahead of time. While the
// scene fits in a core's cache that costs nothing; with thousands of obstacles falling at once it
// does not, and every object's first touch in every pass waits for memory, so the cost per object
// grows with their number. Asking for the object a few iterations early lets those waits overlap.
// A hint only: it changes no result, and costs a few instructions where the memory is at hand.
#include <cstddef>

namespace qb {

// How many iterations ahead a pass asks for the object it will reach, and half that for what the
// object points to (read from the object asked for earlier, by then loaded).
inline constexpr std::size_t kPrefetchAhead = 8;

// The first `bytes` of the object at `p` (rounded up to whole 64-byte lines); nothing for null.
inline void Prefetch(const void* p, std::size_t bytes = 64) {
  if (!p) return;
  const char* c = static_cast<const char*>(p);
  for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(c + offset);
}

}  // namespace qb
