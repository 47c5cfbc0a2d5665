#pragma once
// Cuts an expression text into tokens. Keywords with dots (.T., .AND. ...)
// and names are case-insensitive; positions are 1-based byte offsets.

#include <string_view>
#include <vector>

namespace wb::expr {

enum class Tok {
  End,
  Number,
  String,
  Logical,
  Name,
  LParen,
  RParen,
  LBracket,
  RBracket,
  Comma,
  Arrow,   // ->
  Assign,  // :=
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Power,  // ** or ^
  Eq,     // =
  Exact,  // ==
  Ne,     // != <> #
  Lt,
  Le,
  Gt,
  Ge,
  Dollar,
  Not,  // ! .NOT.
  And,  // .AND.
  Or,   // .OR.
};

struct Token {
  Tok kind = Tok::End;
  int pos = 0;            // 1-based
  std::string_view text;  // as written; for String the contents without quotes
  double number = 0;
  bool logical = false;
};

// Throws RuntimeError(Syntax) for a character that starts no token or an
// unterminated text. The last token is End, at the position after the text.
std::vector<Token> tokenize(std::string_view src);

}  // namespace wb::expr
