// Counts every operator new in the process, for the benchmarks that report allocations per
// frame. Linked only into the programs that ask for the count (it replaces the global operators).
#include <atomic>
#include <cstdlib>
#include <new>

namespace quembly::bench {
namespace {
std::atomic<long long> g_allocations{0};
}
long long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace quembly::bench

void* operator new(std::size_t size) {
  quembly::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
