// Recursive descent over the tokens, one function per precedence level,
// lowest first:
//   :=  (right to left)
//   .OR.
//   .AND.
//   .NOT. !
//   = == != <> # < <= > >= $
//   + -
//   * / %
//   ** ^
//   unary - +
//   name[...]  and primaries
// The depth of nesting is counted and limited (kMaxExprNesting), so the
// recursion is bounded whatever the text; a deeper text is a syntax error.

#include "ast.h"
#include "expr_error.h"
#include "lexer.h"
#include "storage/core/text.h"

namespace wb::expr {

namespace {

// Walks a token vector built once from the whole text. i_ only moves forward and every level reads
// through cur(), so no function backs up.
class Parser {
 public:
  explicit Parser(std::string_view src) : toks_(tokenize(src)) {}

  // One full expression must use every token. In "a b" the parse stops before 'b', which is then
  // reported as unexpected instead of being dropped.
  NodePtr parseAll() {
    NodePtr n = expression();
    if (cur().kind != Tok::End) unexpected();
    return n;
  }

 private:
  // Counts one level of nesting for the lifetime of the guard.
  class Nest {
   public:
    // Only expression(), notExpr() and unary() open a level. Parentheses, brackets and call
    // arguments all return through expression(), so "((1))" reaches depth 3 while "1+2+3" stays at
    // 1.
    Nest(Parser& p, int pos) : p_(p) {
      if (++p_.depth_ > kMaxExprNesting) syntaxError("expression nested too deeply", pos);
    }
    ~Nest() { --p_.depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    Parser& p_;
  };

  const Token& cur() const { return toks_[i_]; }
  const Token& next() const { return toks_[i_ + 1 < toks_.size() ? i_ + 1 : i_]; }
  bool at(Tok k) const { return cur().kind == k; }
  bool accept(Tok k) {
    if (!at(k)) return false;
    ++i_;
    return true;
  }
  // Consumes the token on a match; otherwise the message reads like "')' expected, found 'x'".
  void expect(Tok k, const char* what) {
    if (!accept(k)) syntaxError(std::string(what) + " expected" + found(), cur().pos);
  }
  std::string found() const {
    if (at(Tok::End)) return " at the end of the text";
    return ", found '" + std::string(cur().kind == Tok::String ? "text" : cur().text) + "'";
  }
  [[noreturn]] void unexpected() const {
    if (at(Tok::End)) syntaxError("unexpected end of the text", cur().pos);
    if (at(Tok::String)) syntaxError("unexpected text literal", cur().pos);
    syntaxError("unexpected '" + std::string(cur().text) + "'", cur().pos);
  }

  NodePtr expression() {
    Nest n(*this, cur().pos);
    return assignment();
  }

  // Works right to left: the right side goes back through expression(), so "a := b := 1" is a :=
  // (b := 1), and each further ':=' adds a nesting level. The left side is checked before ':=' is
  // consumed, so the error points at ':='.
  NodePtr assignment() {
    NodePtr lhs = orExpr();
    if (at(Tok::Assign)) {
      int pos = cur().pos;
      if (!lhs->assignable()) syntaxError("':=' needs a variable or a field on its left", pos);
      ++i_;
      NodePtr rhs = expression();
      return makeAssign(pos, std::move(lhs), std::move(rhs));
    }
    return lhs;
  }

  NodePtr orExpr() { return logical(false); }
  NodePtr andExpr() { return logical(true); }

  // OR takes its operands from the AND level, and AND from the NOT level. Operands stay flat with
  // one position per operator, so "a .OR. b .OR. c" gives three kids and two positions; a lone
  // operand comes back without a node.
  NodePtr logical(bool isAnd) {
    Tok op = isAnd ? Tok::And : Tok::Or;
    std::vector<NodePtr> kids;
    std::vector<int> pos;
    kids.push_back(isAnd ? notExpr() : andExpr());
    while (at(op)) {
      pos.push_back(cur().pos);
      ++i_;
      kids.push_back(isAnd ? notExpr() : andExpr());
    }
    if (kids.size() == 1) return std::move(kids[0]);
    return makeLogical(isAnd, std::move(kids), std::move(pos));
  }

  // Recurses for "!!a", one nesting level per '!', and takes a whole relation as its operand, so
  // ".NOT. a = b" negates the comparison.
  NodePtr notExpr() {
    if (at(Tok::Not)) {
      int pos = cur().pos;
      ++i_;
      Nest n(*this, pos);
      return makeNot(pos, notExpr());
    }
    return relation();
  }

  // Each of these maps a token to its operator; on false, op is left as it was.
  static bool relOp(Tok k, Op& op) {
    switch (k) {
      case Tok::Eq: op = Op::Eq; return true;
      case Tok::Exact: op = Op::Exact; return true;
      case Tok::Ne: op = Op::Ne; return true;
      case Tok::Lt: op = Op::Lt; return true;
      case Tok::Le: op = Op::Le; return true;
      case Tok::Gt: op = Op::Gt; return true;
      case Tok::Ge: op = Op::Ge; return true;
      case Tok::Dollar: op = Op::Contains; return true;
      default: return false;
    }
  }
  static bool addOp(Tok k, Op& op) {
    if (k == Tok::Plus)
      op = Op::Add;
    else if (k == Tok::Minus)
      op = Op::Sub;
    else
      return false;
    return true;
  }
  static bool mulOp(Tok k, Op& op) {
    if (k == Tok::Star)
      op = Op::Mul;
    else if (k == Tok::Slash)
      op = Op::Div;
    else if (k == Tok::Percent)
      op = Op::Mod;
    else
      return false;
    return true;
  }
  static bool powOp(Tok k, Op& op) {
    if (k != Tok::Power) return false;
    op = Op::Pow;
    return true;
  }

  // One left-to-right level: operands from `sub`, operators accepted by `is`.
  template <class Sub, class Is>
  NodePtr chain(Sub sub, Is is) {
    // Kids and operators stay flat and left to right: "a - b + c" gives kids a, b, c and ops Sub,
    // Add. Power uses this too, so "2 ** 3 ** 2" is one chain with two Pow.
    std::vector<NodePtr> kids;
    std::vector<Op> ops;
    std::vector<int> pos;
    kids.push_back((this->*sub)());
    // The predicate writes op only when it returns true, and op is read only then.
    Op op;
    while (is(cur().kind, op)) {
      ops.push_back(op);
      pos.push_back(cur().pos);
      ++i_;
      kids.push_back((this->*sub)());
    }
    if (kids.size() == 1) return std::move(kids[0]);
    return makeChain(std::move(kids), std::move(ops), std::move(pos));
  }

  NodePtr relation() { return chain(&Parser::additive, relOp); }
  NodePtr additive() { return chain(&Parser::multiplicative, addOp); }
  NodePtr multiplicative() { return chain(&Parser::power, mulOp); }
  NodePtr power() { return chain(&Parser::unary, powOp); }

  // Signs bind tighter than '**', since power() takes its operands from here: "-2 ** 2" is (-2) **
  // 2. A '+' also makes a node, with minus false.
  NodePtr unary() {
    if (at(Tok::Minus) || at(Tok::Plus)) {
      int pos = cur().pos;
      bool minus = at(Tok::Minus);
      ++i_;
      Nest n(*this, pos);
      return makeNegate(pos, unary(), minus);
    }
    return postfix();
  }

  // Each comma-separated index wraps the node so far, all with the '[' position, so "a[1, 2]"
  // builds the same tree as "a[1][2]".
  NodePtr postfix() {
    NodePtr n = primary();
    while (at(Tok::LBracket)) {
      int pos = cur().pos;
      ++i_;
      do {
        n = makeIndex(pos, std::move(n), expression());
      } while (accept(Tok::Comma));
      expect(Tok::RBracket, "']'");
    }
    return n;
  }

  NodePtr primary() {
    const Token t = cur();
    switch (t.kind) {
      case Tok::Number: ++i_; return makeLiteral(t.pos, Value(t.number));
      case Tok::String: ++i_; return makeLiteral(t.pos, Value(std::string(t.text)));
      case Tok::Logical: ++i_; return makeLiteral(t.pos, Value(t.logical));
      // Parentheses hold one or more comma-separated expressions: "(a)" gives a itself, "(a, b)"
      // gives a list, and "()" is a syntax error.
      case Tok::LParen: {
        ++i_;
        std::vector<NodePtr> items;
        do {
          items.push_back(expression());
        } while (accept(Tok::Comma));
        expect(Tok::RParen, "')'");
        if (items.size() == 1) return std::move(items[0]);
        return makeList(std::move(items));
      }
      case Tok::Not:
        // "a = !b": a negation as an operand of a comparison.
        return notExpr();
      case Tok::Name: return name();
      default: unexpected();
    }
  }

  // Handles three forms: alias->field, name(arguments) and a bare name. Aliases are compared
  // uppercased, but a plain alias and the field keep the case they were written in.
  NodePtr name() {
    const Token t = cur();
    ++i_;
    if (at(Tok::Arrow)) {
      ++i_;
      if (at(Tok::LParen)) syntaxError("'alias->(expression)' is not supported", cur().pos);
      if (!at(Tok::Name)) syntaxError("a field name must follow '->'" + found(), cur().pos);
      std::string alias = upper(t.text);
      std::string field(cur().text);
      ++i_;
      if (alias == "FIELD" || alias == "_FIELD") return makeField(t.pos, "", std::move(field));
      if (alias == "M" || alias == "MEMVAR") return makeMemvar(t.pos, std::move(field));
      return makeField(t.pos, std::string(t.text), std::move(field));
    }
    if (!at(Tok::LParen)) return makeName(t.pos, std::string(t.text));
    ++i_;
    std::vector<NodePtr> args;
    if (!at(Tok::RParen)) {
      do {
        args.push_back(expression());
      } while (accept(Tok::Comma));
    }
    expect(Tok::RParen, "')'");
    // Function names are uppercased, so "iif" and "If" both become the conditional node, which
    // needs exactly three arguments; "f()" is a call with no arguments.
    std::string fn = upper(t.text);
    if (fn == "IIF" || fn == "IF") {
      if (args.size() != 3) syntaxError(fn + " needs 3 arguments", t.pos);
      return makeIif(t.pos, std::move(args[0]), std::move(args[1]), std::move(args[2]));
    }
    return makeCall(t.pos, std::move(fn), std::move(args));
  }

  std::vector<Token> toks_;
  std::size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

// A fresh Parser per call, so depth and position never carry over between texts.
NodePtr parse(std::string_view text) { return Parser(text).parseAll(); }

}  // namespace wb::expr
