// The node kinds of the tree and their evaluation.

#include <algorithm>
#include <array>
#include <cmath>

#include "ast.h"
#include "expr_error.h"
#include "functions.h"
#include "storage/core/text.h"

namespace wb::expr {

namespace {

// A store set in the context takes the place of the global vars() store.
VarStore& storeOf(EvalContext& ctx) { return ctx.vars ? *ctx.vars : vars(); }

// Errors from the data layer carry no position, so they are re-thrown at this node. rethrowAt
// never returns, which is why no return follows the catch.
Value readField(DataScope& ds, FieldRef f, int pos) {
  try {
    return ds.readField(f);
  } catch (const RuntimeError& e) {
    rethrowAt(e, pos);
  }
}

void writeField(DataScope& ds, FieldRef f, const Value& v, int pos) {
  try {
    ds.writeField(f, v);
  } catch (const RuntimeError& e) {
    rethrowAt(e, pos);
  }
}

// Copies a character field's bytes straight onto out without building a Value. It returns true
// whenever nothing was thrown.
bool appendFieldBytes(DataScope& ds, FieldRef f, std::string& out, int pos) {
  try {
    out.append(ds.fieldBytes(f));
  } catch (const RuntimeError& e) {
    rethrowAt(e, pos);
  }
  return true;
}

// A field's resolution, valid while the scope's generation stays.
struct FieldCache {
  const DataScope* scope = nullptr;
  std::uint64_t gen = 0;
  FieldRef ref;
  char type = 0;
  bool valid = false;

  // Fresh only for the same scope object at the same generation. Any generation change forces a
  // new findField.
  bool fresh(const DataScope* ds) const { return valid && scope == ds && gen == ds->generation(); }
  void set(const DataScope* ds, FieldRef f) {
    scope = ds;
    gen = ds->generation();
    ref = f;
    // The type letter is kept so that appendText can take the raw-byte path for 'C' fields without
    // asking again.
    type = ds->fieldInfo(f).type;
    valid = true;
  }
};

class Literal final : public Node {
 public:
  Literal(int pos, Value v) : Node(pos), v_(std::move(v)) {}
  Value eval(EvalContext&) const override { return v_; }
  // A literal that is not text is handed back in other with false, so the caller can fall back to
  // binary or report the types.
  bool appendText(EvalContext&, std::string& out, Value& other) const override {
    if (!v_.isText()) {
      other = v_;
      return false;
    }
    out += v_.text();
    return true;
  }

 private:
  Value v_;
};

// A bare name: a field of the current area when it has one, else a variable.
class Name final : public Node {
 public:
  Name(int pos, std::string name) : Node(pos), name_(std::move(name)) {}

  Value eval(EvalContext& ctx) const override {
    resolve(ctx);
    // Only the resolution is cached; the field's value is read again on every eval.
    if (c_.isField) return readField(*ctx.data, c_.field.ref, pos_);
    // slot points into the variable store. resolve has already checked that the store's generation
    // is unchanged since the pointer was taken.
    return *c_.slot;
  }

  bool appendText(EvalContext& ctx, std::string& out, Value& other) const override {
    resolve(ctx);
    if (c_.isField) {
      if (c_.field.type == 'C') return appendFieldBytes(*ctx.data, c_.field.ref, out, pos_);
      other = readField(*ctx.data, c_.field.ref, pos_);
      return false;
    }
    if (!c_.slot->isText()) {
      other = *c_.slot;
      return false;
    }
    out += c_.slot->text();
    return true;
  }

  bool assignable() const override { return true; }
  // Assignment bypasses the cache. A field of the current area is written; otherwise the variable
  // is set. Assigning to an unknown name creates a variable, while reading one throws NoVariable.
  Value assign(EvalContext& ctx, Value v) const override {
    if (ctx.data) {
      if (auto f = ctx.data->findField("", name_)) {
        writeField(*ctx.data, *f, v, pos_);
        return v;
      }
    }
    storeOf(ctx).set(name_, v);
    return v;
  }

 private:
  void resolve(EvalContext& ctx) const {
    DataScope* ds = ctx.data;
    VarStore& vs = storeOf(ctx);
    // A cached field needs the same scope at the same generation. A cached variable also needs the
    // same store at the same generation. With no scope, only the store is checked.
    if (c_.valid && c_.scope == ds && (!ds || c_.scopeGen == ds->generation())) {
      if (c_.isField) return;
      if (c_.store == &vs && c_.storeGen == vs.generation()) return;
    }
    // The cache is cleared first, so a NoVariable throw below leaves nothing half valid.
    c_.valid = false;
    c_.scope = ds;
    c_.scopeGen = ds ? ds->generation() : 0;
    if (ds) {
      // An empty alias means the current area. A field there wins over a variable of the same
      // name.
      if (auto f = ds->findField("", name_)) {
        c_.field.set(ds, *f);
        c_.isField = true;
        c_.valid = true;
        return;
      }
    }
    if (Value* v = vs.find(name_)) {
      c_.isField = false;
      c_.slot = v;
      c_.store = &vs;
      c_.storeGen = vs.generation();
      c_.valid = true;
      return;
    }
    fail(ErrorId::NoVariable, pos_, {upper(name_)});
  }

  std::string name_;
  // Mutable so that the const eval methods can fill the cache on first use and after any
  // generation change.
  mutable struct {
    const DataScope* scope = nullptr;
    std::uint64_t scopeGen = 0;
    const VarStore* store = nullptr;
    std::uint64_t storeGen = 0;
    bool valid = false;
    bool isField = false;
    FieldCache field;
    Value* slot = nullptr;
  } c_;
};

// alias->name, or FIELD->name with an empty alias.
class Field final : public Node {
 public:
  Field(int pos, std::string alias, std::string name) : Node(pos), alias_(std::move(alias)), name_(std::move(name)) {}

  Value eval(EvalContext& ctx) const override {
    resolve(ctx);
    return readField(*ctx.data, c_.ref, pos_);
  }

  bool appendText(EvalContext& ctx, std::string& out, Value& other) const override {
    resolve(ctx);
    if (c_.type == 'C') return appendFieldBytes(*ctx.data, c_.ref, out, pos_);
    other = readField(*ctx.data, c_.ref, pos_);
    return false;
  }

  bool assignable() const override { return true; }
  Value assign(EvalContext& ctx, Value v) const override {
    resolve(ctx);
    writeField(*ctx.data, c_.ref, v, pos_);
    return v;
  }

 private:
  void resolve(EvalContext& ctx) const {
    DataScope* ds = ctx.data;
    // With no scope the check fails, and the NoAlias error below follows.
    if (ds && c_.fresh(ds)) return;
    // Used only in messages. Alias "cust" with name "id" gives "CUST->ID"; an empty alias gives
    // "FIELD->ID".
    std::string shown = (alias_.empty() ? std::string("FIELD") : upper(alias_)) + "->" + upper(name_);
    if (!ds) fail(ErrorId::NoAlias, pos_, {shown});
    auto f = ds->findField(alias_, name_);
    if (!f) fail(ErrorId::NoField, pos_, {shown});
    c_.set(ds, *f);
  }

  std::string alias_, name_;
  mutable FieldCache c_;
};

// M->name: always a variable.
class Memvar final : public Node {
 public:
  Memvar(int pos, std::string name) : Node(pos), name_(std::move(name)) {}
  // No cache and no field lookup. The store is searched on every eval.
  Value eval(EvalContext& ctx) const override {
    const Value* v = storeOf(ctx).find(name_);
    if (!v) fail(ErrorId::NoVariable, pos_, {upper(name_)});
    return *v;
  }
  bool assignable() const override { return true; }
  Value assign(EvalContext& ctx, Value v) const override {
    storeOf(ctx).set(name_, v);
    return v;
  }

 private:
  std::string name_;
};

class Index final : public Node {
 public:
  Index(int pos, NodePtr base, NodePtr index) : Node(pos), base_(std::move(base)), index_(std::move(index)) {}

  Value eval(EvalContext& ctx) const override {
    ArrayPtr a;
    std::size_t i = locate(ctx, a);
    // locate copies the array pointer into a, so the array stays reachable after the base Value it
    // came from is gone.
    return (*a)[i];
  }
  bool assignable() const override { return true; }
  // Writes through the pointer into the array the base evaluated to, after checking the bounds.
  Value assign(EvalContext& ctx, Value v) const override {
    ArrayPtr a;
    std::size_t i = locate(ctx, a);
    (*a)[i] = v;
    return v;
  }

 private:
  std::size_t locate(EvalContext& ctx, ArrayPtr& a) const {
    Value base = base_->eval(ctx);
    if (!base.isArray()) fail(ErrorId::NotAnArray, pos_, {std::string(1, base.typeLetter())});
    Value idx = index_->eval(ctx);
    // A wrong index type is reported at the index expression, not at the bracket.
    if (!idx.isNumber()) fail(ErrorId::ArrayIndexType, index_->pos(), {std::string(1, idx.typeLetter())});
    a = base.arrayPtr();
    // Indexes are 1-based and truncated. 2.9 becomes 2 and gives element [1]; 0.5 becomes 0 and is
    // out of bounds.
    double n = std::trunc(idx.number());
    // Written as a negation so that NaN, which fails both comparisons, is also out of bounds.
    if (!(n >= 1 && n <= static_cast<double>(a->size()))) fail(ErrorId::ArrayBound, index_->pos());
    return static_cast<std::size_t>(n) - 1;
  }

  NodePtr base_, index_;
};

class Negate final : public Node {
 public:
  Negate(int pos, NodePtr operand, bool minus) : Node(pos), operand_(std::move(operand)), minus_(minus) {}
  Value eval(EvalContext& ctx) const override {
    Value v = operand_->eval(ctx);
    if (!v.isNumber()) fail(ErrorId::UnaryOperand, pos_, {minus_ ? "-" : "+", std::string(1, v.typeLetter())});
    return minus_ ? -v.number() : v.number();
  }

 private:
  NodePtr operand_;
  bool minus_;
};

class Not final : public Node {
 public:
  Not(int pos, NodePtr operand) : Node(pos), operand_(std::move(operand)) {}
  Value eval(EvalContext& ctx) const override {
    Value v = operand_->eval(ctx);
    if (!v.isLogical()) fail(ErrorId::NotOperand, pos_, {std::string(1, v.typeLetter())});
    return !v.logical();
  }

 private:
  NodePtr operand_;
};

// .AND. / .OR. over several operands, stopping as soon as the result is known.
class Logical final : public Node {
 public:
  // opPos holds one position per operator, one fewer than kids. The node's own position is its
  // first operand's.
  Logical(bool isAnd, std::vector<NodePtr> kids, std::vector<int> opPos)
      : Node(kids.front()->pos()), isAnd_(isAnd), kids_(std::move(kids)), opPos_(std::move(opPos)) {}
  Value eval(EvalContext& ctx) const override {
    for (std::size_t i = 0; i < kids_.size(); ++i) {
      Value v = kids_[i]->eval(ctx);
      if (!v.isLogical()) {
        // A bad first operand is reported at the first operator, a later one at the operator
        // before it. In "A .AND. 5" the 5 is reported at ".AND.".
        int at = opPos_[i == 0 ? 0 : i - 1];
        fail(isAnd_ ? ErrorId::AndOperand : ErrorId::OrOperand, at, {std::string(1, v.typeLetter())});
      }
      // For .AND., the first false ends evaluation with false; for .OR., the first true ends it
      // with true. Operands after that are not evaluated, so their type errors never occur.
      if (v.logical() != isAnd_) return !isAnd_;
    }
    return isAnd_;
  }

 private:
  bool isAnd_;
  std::vector<NodePtr> kids_;
  std::vector<int> opPos_;
};

// Operands of one precedence level, folded from the left. A run of "+" over
// texts appends into one string reserved at the size the last evaluation
// needed, so a key such as "DTOS(DAYIN)+TMIN+TICKET" allocates only its
// result.
class Chain final : public Node {
 public:
  Chain(std::vector<NodePtr> kids, std::vector<Op> ops, std::vector<int> opPos)
      : Node(kids.front()->pos()), kids_(std::move(kids)), ops_(std::move(ops)), opPos_(std::move(opPos)) {}

  Value eval(EvalContext& ctx) const override {
    Value acc;
    // ops_[0] is read, so a Chain needs at least one operator. Only a chain that starts with "+"
    // tries the in-place text path.
    if (ops_[0] == Op::Add) {
      std::string s;
      if (hint_) s.reserve(hint_);
      Value other;
      // The first operand appends itself into s. If it is not text, its value becomes acc and the
      // loop falls back to binary.
      if (kids_[0]->appendText(ctx, s, other))
        acc = Value(std::move(s));
      else
        acc = std::move(other);
    } else {
      acc = kids_[0]->eval(ctx);
    }
    for (std::size_t i = 1; i < kids_.size(); ++i) {
      Op op = ops_[i - 1];
      int at = opPos_[i - 1];
      // While acc stays text, each "+" operand appends in place. Text plus a non-text operand
      // throws OperandTypes at once, so no continue is needed after operandError.
      if (op == Op::Add && acc.isText()) {
        Value other;
        if (kids_[i]->appendText(ctx, acc.text(), other)) {
          // The length is checked after appending here, whereas binary checks before it joins.
          checkLength(acc.text().size(), at);
          continue;
        }
        operandError(op, acc, other, at);
      }
      // For other operators, or once acc is not text, the result is folded through binary.
      acc = binary(op, std::move(acc), kids_[i]->eval(ctx), at);
    }
    // The hint grows to the largest text result seen, capped at 4096 bytes. After a 30-byte key
    // the next eval reserves 30; a 10000-byte result reserves only 4096.
    if (ops_[0] == Op::Add && acc.isText()) hint_ = std::min<std::size_t>(std::max(hint_, acc.text().size()), 4096);
    return acc;
  }

  // A nested chain builds its own result first and then copies it onto out.
  bool appendText(EvalContext& ctx, std::string& out, Value& other) const override {
    Value v = eval(ctx);
    if (!v.isText()) {
      other = std::move(v);
      return false;
    }
    out += v.text();
    return true;
  }

 private:
  std::vector<NodePtr> kids_;
  std::vector<Op> ops_;
  std::vector<int> opPos_;
  mutable std::size_t hint_ = 0;
};

class Call final : public Node {
 public:
  Call(int pos, std::string name, std::vector<NodePtr> args)
      : Node(pos), name_(std::move(name)), args_(std::move(args)) {}

  Value eval(EvalContext& ctx) const override {
    std::uint64_t g = registryGeneration();
    // A new registration can change what a name or abbreviation resolves to, or make it ambiguous,
    // so the cached entry is dropped whenever the registry generation moves.
    if (!fn_ || gen_ != g) {
      fn_ = &findFunction(name_, pos_);
      gen_ = g;
    }
    const FunctionEntry& f = *fn_;
    int n = static_cast<int>(args_.size());
    if (n < f.minArgs || n > f.maxArgs) {
      // Minimum 1 and maximum 3 give "1 to 3 arguments"; 1 and 1 give "1 argument"; 2 and 2 give
      // "2 arguments".
      std::string want = f.minArgs == f.maxArgs ? std::to_string(f.minArgs)
                                                : std::to_string(f.minArgs) + " to " + std::to_string(f.maxArgs);
      want += f.maxArgs == 1 && f.minArgs == 1 ? " argument" : " arguments";
      fail(ErrorId::ArgumentCount, pos_, {f.name, want, std::to_string(n)});
    }
    // Up to four arguments stay in the stack array; more go into big.
    std::array<Value, 4> small;
    std::vector<Value> big;
    Value* a = small.data();
    if (n > static_cast<int>(small.size())) {
      big.resize(n);
      a = big.data();
    }
    // Every argument is evaluated left to right before the call, unlike Iif's branches.
    for (int i = 0; i < n; ++i) a[i] = args_[i]->eval(ctx);
    try {
      return f.fn(ctx, std::span<const Value>(a, n));
    } catch (const RuntimeError& e) {
      // A type mismatch from the function gets a message that names it. An error that already
      // carries a position from a nested expression passes through unchanged.
      rethrowAt(e, pos_, f.name);
    }
  }

 private:
  std::string name_;
  std::vector<NodePtr> args_;
  mutable const FunctionEntry* fn_ = nullptr;
  mutable std::uint64_t gen_ = 0;
};

// IIF evaluates only the branch it returns.
class Iif final : public Node {
 public:
  Iif(int pos, NodePtr cond, NodePtr a, NodePtr b)
      : Node(pos), cond_(std::move(cond)), a_(std::move(a)), b_(std::move(b)) {}
  Value eval(EvalContext& ctx) const override {
    Value c = cond_->eval(ctx);
    if (!c.isLogical()) fail(ErrorId::IifCondition, pos_, {std::string(1, c.typeLetter())});
    return c.logical() ? a_->eval(ctx) : b_->eval(ctx);
  }

 private:
  NodePtr cond_, a_, b_;
};

class Assign final : public Node {
 public:
  Assign(int pos, NodePtr target, NodePtr value) : Node(pos), target_(std::move(target)), value_(std::move(value)) {}
  // The value is evaluated before the target. For an Index target, the base and index are
  // evaluated only inside assign, after the value.
  Value eval(EvalContext& ctx) const override { return target_->assign(ctx, value_->eval(ctx)); }

 private:
  NodePtr target_, value_;
};

// (a, b, c): every item in turn, the value of the last.
class List final : public Node {
 public:
  explicit List(std::vector<NodePtr> items) : Node(items.front()->pos()), items_(std::move(items)) {}
  Value eval(EvalContext& ctx) const override {
    // The values of the earlier items are discarded; only their side effects, such as assignments,
    // remain.
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) items_[i]->eval(ctx);
    return items_.back()->eval(ctx);
  }

 private:
  std::vector<NodePtr> items_;
};

}  // namespace

// This is the default for nodes without a faster text path. It evaluates the node, then either
// appends the text or hands the value back through other.
bool Node::appendText(EvalContext& ctx, std::string& out, Value& other) const {
  Value v = eval(ctx);
  if (!v.isText()) {
    other = std::move(v);
    return false;
  }
  out += v.text();
  return true;
}

// Every node other than Name, Field, Memvar and Index refuses assignment with a Syntax error at
// its own position.
Value Node::assign(EvalContext&, Value) const { fail(ErrorId::Syntax, pos_, {"not assignable"}); }

// The node classes sit in an unnamed namespace, so the other files build trees only through these
// factories.
NodePtr makeLiteral(int pos, Value v) { return std::make_unique<Literal>(pos, std::move(v)); }
NodePtr makeName(int pos, std::string name) { return std::make_unique<Name>(pos, std::move(name)); }
NodePtr makeField(int pos, std::string alias, std::string name) {
  return std::make_unique<Field>(pos, std::move(alias), std::move(name));
}
NodePtr makeMemvar(int pos, std::string name) { return std::make_unique<Memvar>(pos, std::move(name)); }
NodePtr makeIndex(int pos, NodePtr base, NodePtr index) {
  return std::make_unique<Index>(pos, std::move(base), std::move(index));
}
NodePtr makeNegate(int pos, NodePtr operand, bool minus) {
  return std::make_unique<Negate>(pos, std::move(operand), minus);
}
NodePtr makeNot(int pos, NodePtr operand) { return std::make_unique<Not>(pos, std::move(operand)); }
NodePtr makeLogical(bool isAnd, std::vector<NodePtr> operands, std::vector<int> opPos) {
  return std::make_unique<Logical>(isAnd, std::move(operands), std::move(opPos));
}
NodePtr makeChain(std::vector<NodePtr> operands, std::vector<Op> ops, std::vector<int> opPos) {
  return std::make_unique<Chain>(std::move(operands), std::move(ops), std::move(opPos));
}
NodePtr makeCall(int pos, std::string name, std::vector<NodePtr> args) {
  return std::make_unique<Call>(pos, std::move(name), std::move(args));
}
NodePtr makeIif(int pos, NodePtr cond, NodePtr then, NodePtr otherwise) {
  return std::make_unique<Iif>(pos, std::move(cond), std::move(then), std::move(otherwise));
}
NodePtr makeAssign(int pos, NodePtr target, NodePtr value) {
  return std::make_unique<Assign>(pos, std::move(target), std::move(value));
}
NodePtr makeList(std::vector<NodePtr> items) { return std::make_unique<List>(std::move(items)); }

}  // namespace wb::expr
