#pragma once
// The tree an expression text compiles to. Nodes are immutable after
// parsing except for their resolution caches (see expr.h on threads).
// Chains of one precedence level ("a+b-c", ".AND." runs) are one node with
// many operands, so long texts make wide trees, not deep ones.

#include <memory>
#include <string>
#include <vector>

#include "expr.h"

namespace wb::expr {

class Node {
 public:
  explicit Node(int pos) : pos_(pos) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  int pos() const { return pos_; }  // 1-based position in the text
  virtual Value eval(EvalContext& ctx) const = 0;
  // Appends the value to `out` when it is text and returns true; otherwise
  // leaves it in `other` and returns false. Text fields append their stored
  // bytes without an intermediate copy.
  virtual bool appendText(EvalContext& ctx, std::string& out, Value& other) const;
  // Variables, fields and array elements can be assigned with ":=".
  virtual bool assignable() const { return false; }
  virtual Value assign(EvalContext& ctx, Value v) const;

 protected:
  int pos_;
};
using NodePtr = std::unique_ptr<Node>;

enum class Op { Add, Sub, Mul, Div, Mod, Pow, Eq, Exact, Ne, Lt, Le, Gt, Ge, Contains };

const char* opSymbol(Op op);

NodePtr makeLiteral(int pos, Value v);
NodePtr makeName(int pos, std::string name);
// `alias` empty: the current area (FIELD->name).
NodePtr makeField(int pos, std::string alias, std::string name);
NodePtr makeMemvar(int pos, std::string name);
NodePtr makeIndex(int pos, NodePtr base, NodePtr index);
NodePtr makeNegate(int pos, NodePtr operand, bool minus);
NodePtr makeNot(int pos, NodePtr operand);
// opPos[i] is the position of the operator before operand i + 1.
NodePtr makeLogical(bool isAnd, std::vector<NodePtr> operands, std::vector<int> opPos);
NodePtr makeChain(std::vector<NodePtr> operands, std::vector<Op> ops, std::vector<int> opPos);
NodePtr makeCall(int pos, std::string name, std::vector<NodePtr> args);
NodePtr makeIif(int pos, NodePtr cond, NodePtr then, NodePtr otherwise);
NodePtr makeAssign(int pos, NodePtr target, NodePtr value);
NodePtr makeList(std::vector<NodePtr> items);

// The binary operators on values (operators.cpp).
Value binary(Op op, Value a, const Value& b, int pos);
[[noreturn]] void operandError(Op op, const Value& a, const Value& b, int pos);

// Compiles a text to its tree; throws RuntimeError(Syntax) with exprPos.
NodePtr parse(std::string_view text);

}  // namespace wb::expr
