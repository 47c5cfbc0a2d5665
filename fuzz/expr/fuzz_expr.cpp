// Feeds arbitrary bytes to the evaluator as an expression text, and
// evaluates whatever compiles against a small record. Any outcome but a
// value or a RuntimeError (a crash, a sanitizer report, a hang, runaway
// memory) is a finding. The same bytes also serve as a picture mask.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fake_scope.h"
#include "storage/expr/expr.h"
#include "storage/picture/picture.h"

namespace {

using wb::Value;
using wb::testing::FakeScope;

FakeScope& record() {
  static FakeScope* s = [] {
    auto* f = new FakeScope;
    using F = FakeScope::FieldDef;
    f->addArea("detail", {F{"CODE", 'C', 6}, F{"AMOUNT", 'N', 12, 2}});
    f->append({Value("D1"), Value(1500.25)});
    f->addArea("wdata", {F{"TICKET", 'C', 8}, F{"DAYIN", 'D', 8}, F{"TMIN", 'C', 5}, F{"WIN", 'N', 8},
                         F{"PAID", 'L', 1}, F{"CODE", 'C', 6}});
    f->append({Value("00012345"), Value::date(wb::makeDate(2024, 3, 5)), Value("08:30"), Value(12345), Value(true),
               Value("K1")});
    return f;
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // A fresh store per input: assignments must not pile up across runs.
  wb::VarStore vars;
  vars.set("n", 5);
  vars.set("s", "abc");
  vars.set("d", Value::date(wb::makeDate(2024, 1, 31)));
  vars.set("arr", Value::array(3));
  wb::EvalContext ctx{&record(), &vars};
  try {
    auto e = wb::compileUncached(text);
    e->eval(ctx);
    e->eval(ctx);  // again, through the resolved caches
  } catch (const wb::RuntimeError&) {}

  wb::formatPicture(Value(-1234.567), text);
  wb::formatPicture(Value("09600,e,7,1"), text);
  wb::formatPicture(Value::date(wb::makeDate(2024, 3, 5)), text);
  wb::Picture p = wb::parsePicture(text);
  for (std::size_t i = 0; i < 4; ++i) wb::pictureAccept(p, i, 'x', wb::ValueType::Text);
  return 0;
}
