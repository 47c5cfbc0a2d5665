/*
 * Scans an expression once, left to right, into tokens whose text views point into the source, so
 * the source must outlive the tokens. Each character is tried in turn as whitespace, then a
 * number, then a name, then quoted text, then a dotted keyword, then a one- or two-character
 * operator. Anything else throws a syntax error at its 1-based position. The list always ends with
 * an End token.
 */
#include "lexer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "expr_error.h"

namespace wb::expr {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The underscore counts as a letter. Digits can follow inside a name but cannot start one, because
// the number branch is tested first.
bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
char up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Matches a dotted keyword (".AND." ...) at i, case-insensitively.
bool dotWord(std::string_view s, std::size_t i, std::string_view word) {
  // Callers pass i < s.size(), so the subtraction cannot wrap. The keyword must be written in
  // upper case because only the source side is upper-cased.
  if (s.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (up(s[i + k]) != word[k]) return false;
  return true;
}

std::string describe(char c) {
  auto b = static_cast<unsigned char>(c);
  // Printable ASCII other than space is shown quoted, for example "'@'". Other bytes are shown in
  // hex, so 0x7F becomes "byte 7Fh".
  if (b >= 0x21 && b < 0x7F) return std::string("'") + c + "'";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02Xh", b);
  return std::string("byte ") + buf;
}

}  // namespace

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  // add also moves i to the end of the token. The number and quoted-text branches push their own
  // tokens, so they set i themselves.
  auto add = [&](Tok k, std::size_t start, std::size_t len) {
    Token t;
    t.kind = k;
    t.pos = static_cast<int>(start) + 1;
    t.text = s.substr(start, len);
    out.push_back(t);
    i = start + len;
  };
  while (i < s.size()) {
    char c = s[i];
    // n is one character of lookahead. It is '\0' past the end, so no two-character operator can
    // match at the last byte.
    char n = i + 1 < s.size() ? s[i + 1] : '\0';
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    std::size_t start = i;
    // A dot starts a number only when a digit follows, so ".5" is a number. ".T." and ".AND." go
    // on to the dotted-word branch.
    if (isDigit(c) || (c == '.' && isDigit(n))) {
      while (i < s.size() && isDigit(s[i])) ++i;
      // "1.AND." is the number 1 and a keyword; "1.5" and "1." are numbers.
      if (i < s.size() && s[i] == '.' && !(i + 1 < s.size() && isAlpha(s[i + 1]))) {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i;
      }
      Token t;
      t.kind = Tok::Number;
      t.pos = static_cast<int>(start) + 1;
      t.text = s.substr(start, i - start);
      // std::chars_format::fixed accepts no exponent. The text holds only digits and at most one
      // dot.
      auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.number, std::chars_format::fixed);
      // from_chars leaves the value untouched on overflow, so a number with hundreds of digits is
      // set to infinity explicitly.
      if (r.ec == std::errc::result_out_of_range) t.number = HUGE_VAL;
      out.push_back(t);
      continue;
    }
    if (isAlpha(c)) {
      while (i < s.size() && (isAlpha(s[i]) || isDigit(s[i]))) ++i;
      add(Tok::Name, start, i - start);
      continue;
    }
    if (c == '"' || c == '\'') {
      // There are no escapes. The text ends at the next quote of the same kind, so 'say "hi"'
      // holds double quotes and "it's" holds an apostrophe.
      std::size_t end = s.find(c, i + 1);
      if (end == std::string_view::npos) syntaxError("text without its closing quote", static_cast<int>(start) + 1);
      Token t;
      t.kind = Tok::String;
      t.pos = static_cast<int>(start) + 1;
      // The token keeps only the contents, but its position is that of the opening quote.
      t.text = s.substr(start + 1, end - start - 1);
      out.push_back(t);
      i = end + 1;
      continue;
    }
    if (c == '.') {
      struct Word {
        std::string_view w;
        Tok k;
        bool value;
      };
      // Every word ends with a dot and no two agree up to one's closing dot, so the order of the
      // table does not matter. ".N." and ".NOT." part at their third character.
      static const Word kWords[] = {
          {".T.", Tok::Logical, true},  {".F.", Tok::Logical, false}, {".Y.", Tok::Logical, true},
          {".N.", Tok::Logical, false}, {".AND.", Tok::And, false},   {".OR.", Tok::Or, false},
          {".NOT.", Tok::Not, false},
      };
      bool matched = false;
      for (const auto& w : kWords) {
        if (dotWord(s, i, w.w)) {
          add(w.k, start, w.w.size());
          // For And, Or and Not the flag is false and has no meaning.
          out.back().logical = w.value;
          matched = true;
          break;
        }
      }
      if (matched) continue;
      // This is a dot that starts no number and no known word, as in "A.B".
      syntaxError("unexpected '.'", static_cast<int>(start) + 1);
    }
    switch (c) {
      case '(': add(Tok::LParen, start, 1); continue;
      case ')': add(Tok::RParen, start, 1); continue;
      case '[': add(Tok::LBracket, start, 1); continue;
      case ']': add(Tok::RBracket, start, 1); continue;
      case ',': add(Tok::Comma, start, 1); continue;
      case '+': add(Tok::Plus, start, 1); continue;
      case '-':
        // "->" becomes one Arrow token, so "A->B" never reads as minus followed by greater-than.
        if (n == '>')
          add(Tok::Arrow, start, 2);
        else
          add(Tok::Minus, start, 1);
        continue;
      case '*':
        if (n == '*')
          add(Tok::Power, start, 2);
        else
          add(Tok::Star, start, 1);
        continue;
      case '^': add(Tok::Power, start, 1); continue;
      case '/': add(Tok::Slash, start, 1); continue;
      case '%': add(Tok::Percent, start, 1); continue;
      case '$': add(Tok::Dollar, start, 1); continue;
      case '#': add(Tok::Ne, start, 1); continue;
      case ':':
        if (n == '=') {
          add(Tok::Assign, start, 2);
          continue;
        }
        // A lone ':' leaves the switch and falls to the unexpected-character error below.
        break;
      case '=':
        if (n == '=')
          add(Tok::Exact, start, 2);
        else
          add(Tok::Eq, start, 1);
        continue;
      case '!':
        if (n == '=')
          add(Tok::Ne, start, 2);
        else
          add(Tok::Not, start, 1);
        continue;
      case '<':
        // Both "<>" and "#" give Ne, like "!=".
        if (n == '=')
          add(Tok::Le, start, 2);
        else if (n == '>')
          add(Tok::Ne, start, 2);
        else
          add(Tok::Lt, start, 1);
        continue;
      case '>':
        if (n == '=')
          add(Tok::Ge, start, 2);
        else
          add(Tok::Gt, start, 1);
        continue;
      default: break;
    }
    if (c == '&') syntaxError("the macro operator '&' is not supported", static_cast<int>(start) + 1);
    syntaxError("unexpected " + describe(c), static_cast<int>(start) + 1);
  }
  Token end;
  end.kind = Tok::End;
  // End sits just past the last byte, so an error at the end of the text points one beyond it. An
  // empty text yields only End at position 1.
  end.pos = static_cast<int>(s.size()) + 1;
  out.push_back(end);
  return out;
}

}  // namespace wb::expr
