// A drawing pass allocates nothing: not the figure, not the canvas, not the
// drawing surface behind it. Counted by replacing the global allocation
// functions for this test binary; the count is read only around a pass.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/unit/figure/figure_fixture.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using PassAllocationTest = FigureTest;

TEST_F(PassAllocationTest, PassesOnTheDrawingSurfaceAllocateNothing) {
  BuildWindow({640, 480});
  for (int pass = 1; pass <= 2; ++pass) {
    const long before = allocations.load();
    Form1->Timer1Timer(nullptr);
    Host().Surface().Flush();
    EXPECT_EQ(allocations.load() - before, 0) << "pass " << pass;
  }
  // The counter does see allocations, so a zero above means something.
  const long before = allocations.load();
  void* probe = ::operator new(16);  // a call, which unlike a new-expression is never elided
  ::operator delete(probe);
  EXPECT_EQ(allocations.load() - before, 1);
}

}  // namespace
