// Evaluating the catalog's key texts allocates nothing but the result: the
// resolved names are cached in the tree and text fields are joined from
// their stored bytes. Counted through a replaced global operator new, so
// this test has an executable of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "expr_test_util.h"

namespace {
std::size_t gAllocations = 0;
}

void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace wb::testing {
namespace {

class Allocations : public ExprTest {};

TEST_F(Allocations, KeyTextsAllocateOnlyTheirResult) {
  for (const char* text : {"code", "code+whouse", "company+product+code", "dtos(date)+ticket", "dtos(date)+time",
                           "DTOS(DAYIN)+TMIN+TICKET", "STAT+TRUCK", "COMPANY+ACCOUNT", "Indent+Record", "indent",
                           "wdata->company", "detail->product+detail->whouse"}) {
    auto e = compile(text);
    Value first = e->eval(ctx);  // resolves names, learns the result's size
    std::size_t before = gAllocations;
    Value v = e->eval(ctx);
    std::size_t used = gAllocations - before;
    // A result longer than the short-string buffer needs its one block.
    std::size_t allowed = v.text().size() > 15 ? 1 : 0;
    EXPECT_LE(used, allowed) << text;
    EXPECT_EQ(v, first) << text;
  }
}

}  // namespace
}  // namespace wb::testing
