// The standard functions with their usual dBASE meanings. Texts are bytes:
// LEN, SUBSTR, LEFT, RIGHT and the paddings count bytes, whatever the Thai
// letters look like on screen. None of them reads a file, starts a process
// or reaches the network.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "expr_error.h"
#include "functions.h"
#include "storage/core/file_system.h"
#include "storage/core/text.h"
#include "storage/picture/picture.h"

namespace wb::expr {

namespace {

using Args = std::span<const Value>;

// A count or position from a number: NaN is 0, huge values saturate so
// that the size checks below see them.
long long whole(double d) {
  // NaN counts as 0 and magnitudes past 1e15 saturate; the rest truncate toward zero, so 2.9 gives
  // 2 and -2.9 gives -2.
  if (std::isnan(d)) return 0;
  if (d > 1e15) return 1000000000000000LL;
  if (d < -1e15) return -1000000000000000LL;
  return static_cast<long long>(std::trunc(d));
}

// number() raises a TypeMismatch when argument i is not a number.
long long wholeArg(Args a, std::size_t i) { return whole(a[i].number()); }

// The limit is kMaxExprText (1048576 bytes); position 0 is passed because the failing call's
// position is not known here.
void checkSize(long long n) {
  if (n > static_cast<long long>(kMaxExprText)) fail(ErrorId::StringOverflow, 0);
}

// Reads evalNow, so a test clock set through setEvalClock also drives DATE, TIME and SECONDS.
std::tm localNow(double* hundredths = nullptr) {
  auto tp = evalNow();
  std::time_t t = std::chrono::system_clock::to_time_t(tp);
  std::tm r{};
  fileSystem().localTime(static_cast<std::int64_t>(t), r);
  if (hundredths) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count() % 1000;
    // Times before the epoch give a negative remainder, so it is moved into 0..999; 987 ms then
    // truncates to 98, giving 0.98.
    if (ms < 0) ms += 1000;
    *hundredths = static_cast<double>(ms / 10) / 100.0;
  }
  return r;
}

std::string dtos(Date d) {
  // An empty date becomes eight blanks, and years outside 0..9999 fall back to DTOS; the rest are
  // written as four year, two month and two day digits, zero-padded.
  if (d == kEmptyDate) return std::string(8, ' ');
  Ymd t = splitDate(d);
  if (t.year < 0 || t.year > 9999) return DTOS(d);
  char b[8];
  int y = t.year;
  for (int i = 3; i >= 0; --i, y /= 10) b[i] = static_cast<char>('0' + y % 10);
  b[4] = static_cast<char>('0' + t.month / 10);
  b[5] = static_cast<char>('0' + t.month % 10);
  b[6] = static_cast<char>('0' + t.day / 10);
  b[7] = static_cast<char>('0' + t.day % 10);
  return std::string(b, 8);
}

// Only space, tab, CR and LF count as blank; any other byte makes the text non-empty.
bool blankText(const std::string& s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// Blank text, zero, the empty date, false, an array with no elements, and nil all count as empty.
bool empty(const Value& v) {
  switch (v.type()) {
    case ValueType::Nil: return true;
    case ValueType::Text: return blankText(v.text());
    case ValueType::Number: return v.number() == 0;
    case ValueType::Date: return v.dateValue() == kEmptyDate;
    case ValueType::Logical: return !v.logical();
    case ValueType::Array: return v.arrayPtr()->empty();
  }
  return true;
}

// What PADL/PADR/PADC make of a value that is not text.
std::string padSource(const Value& v) {
  switch (v.type()) {
    case ValueType::Text: return v.text();
    case ValueType::Number: return trim(numberStrDefault(v.number()));
    case ValueType::Date: return DTOC(v.dateValue());
    // Calling text() on nil, a logical or an array raises the type mismatch for the argument.
    default: v.text(); return {};  // throws the argument error
  }
}

enum class Pad { Left, Right, Centre };

// A width of 0 or less yields "". A source longer than the width keeps its first bytes in all
// three modes, and only the first byte of the fill argument is used.
Value pad(Args a, Pad how) {
  std::string s = padSource(a[0]);
  long long n = wholeArg(a, 1);
  if (n <= 0) return std::string();
  checkSize(n);
  char fill = ' ';
  if (a.size() > 2 && !a[2].text().empty()) fill = a[2].text()[0];
  std::size_t w = static_cast<std::size_t>(n);
  if (s.size() >= w) return s.substr(0, w);
  std::size_t gap = w - s.size();
  switch (how) {
    case Pad::Left: return std::string(gap, fill) + s;
    case Pad::Right: return s + std::string(gap, fill);
    // The smaller half of an odd gap goes to the left: PADC("ab", 5) has a gap of 3 and gives " ab
    // ".
    case Pad::Centre: return std::string(gap / 2, fill) + s + std::string(gap - gap / 2, fill);
  }
  return s;
}

Value substr(Args a) {
  const std::string& s = a[0].text();
  long long len = static_cast<long long>(s.size());
  long long start = wholeArg(a, 1);
  // A positive start is 1-based, a negative one counts back from the end (length 5, start -2 gives
  // index 3, the last two bytes), and 0 acts like 1.
  long long from = start > 0 ? start - 1 : (start < 0 ? std::max(0LL, len + start) : 0);
  if (from >= len) return std::string();
  long long count = len - from;
  if (a.size() > 2) count = std::min(count, wholeArg(a, 2));
  if (count <= 0) return std::string();
  return s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
}

Value strFn(Args a) {
  double n = a[0].number();
  if (a.size() == 1) return numberStrDefault(n);
  long long w = wholeArg(a, 1);
  long long d = a.size() > 2 ? wholeArg(a, 2) : 0;
  checkSize(w);
  // A width below 1 becomes 10 after the size check, and the decimals are clamped to 0..30.
  if (w < 1) w = 10;
  return numberStr(n, static_cast<int>(w), static_cast<int>(std::clamp(d, 0LL, 30LL)));
}

// " -12" becomes " 012" when the minus is zeroed, then "0012" when the blanks are filled, then
// "-012" once the sign is put first; text containing '*' is returned unchanged.
Value strZero(Args a) {
  std::string s = strFn(a).text();
  if (s.find('*') != std::string::npos) return s;
  auto minus = s.find('-');
  if (minus != std::string::npos) s[minus] = '0';
  for (char& c : s)
    if (c == ' ') c = '0';
  if (minus != std::string::npos) s[0] = '-';
  return s;
}

// Matches are counted from 1 and do not overlap. Those before `first`, and those after `count`
// replacements, are copied unchanged; any negative count replaces all. STRTRAN("aaaa","a","b",2,2)
// gives "abba".
Value strTran(Args a) {
  const std::string& s = a[0].text();
  const std::string& find = a[1].text();
  std::string repl = a.size() > 2 ? a[2].text() : std::string();
  long long first = a.size() > 3 ? std::max(1LL, wholeArg(a, 3)) : 1;
  long long count = a.size() > 4 ? wholeArg(a, 4) : -1;
  if (find.empty() || count == 0) return s;
  std::string out;
  std::size_t at = 0;
  long long seen = 0, done = 0;
  for (;;) {
    std::size_t hit = s.find(find, at);
    if (hit == std::string::npos) break;
    ++seen;
    out.append(s, at, hit - at);
    if (seen >= first && (count < 0 || done < count)) {
      out += repl;
      ++done;
    } else {
      out += find;
    }
    // The check runs after each match so a growing result fails before it passes the limit.
    checkSize(static_cast<long long>(out.size()));
    at = hit + find.size();
  }
  out.append(s, at, std::string::npos);
  return out;
}

Value stuff(Args a) {
  const std::string& s = a[0].text();
  long long len = static_cast<long long>(s.size());
  // Start is clamped to 1..len+1 and the deletion to the bytes left; STUFF("abcdef",2,3,"XY")
  // keeps "a", inserts "XY" and keeps "ef", giving "aXYef".
  long long start = std::clamp(wholeArg(a, 1), 1LL, len + 1);
  long long del = std::clamp(wholeArg(a, 2), 0LL, len - start + 1);
  const std::string& ins = a[3].text();
  checkSize(len - del + static_cast<long long>(ins.size()));
  std::string r = s.substr(0, static_cast<std::size_t>(start - 1));
  r += ins;
  r += s.substr(static_cast<std::size_t>(start - 1 + del));
  return r;
}

Value maxMin(Args a, bool max) {
  // Only two numbers or two dates are accepted; on a tie the first argument is returned.
  if (a[0].isNumber() && a[1].isNumber()) {
    double x = a[0].number(), y = a[1].number();
    return max ? (x >= y ? x : y) : (x <= y ? x : y);
  }
  if (a[0].isDate() && a[1].isDate()) {
    Date x = a[0].dateValue(), y = a[1].dateValue();
    return Value::date(max ? std::max(x, y) : std::min(x, y));
  }
  fail(ErrorId::MinMaxArguments, 0, {std::string(1, a[0].typeLetter()), std::string(1, a[1].typeLetter())});
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// An empty text yields '\0', so ASC("") is 0 and the IS functions give false.
char firstByte(const Value& v) {
  const std::string& s = v.text();
  return s.empty() ? '\0' : s[0];
}

// May be null when the context has no tables; the record functions below then answer BOF and EOF
// true, DELETED and FOUND false, and counts 0.
DataScope* scope(EvalContext& ctx) { return ctx.data; }

}  // namespace

std::vector<FunctionEntry> standardFunctions() {
  using F = FunctionEntry;
  // Every entry built here gets true as its last field.
  auto fn = [](const char* name, int min, int max, Function f) { return F{name, min, max, std::move(f), true}; };
  std::vector<F> v;
  v.push_back(fn("ABS", 1, 1, [](EvalContext&, Args a) { return Value(std::fabs(a[0].number())); }));
  v.push_back(fn("ALLTRIM", 1, 1, [](EvalContext&, Args a) { return Value(trim(a[0].text())); }));
  v.push_back(fn("ASC", 1, 1, [](EvalContext&, Args a) {
    return Value(static_cast<int>(static_cast<unsigned char>(firstByte(a[0]))));
  }));
  v.push_back(fn("AT", 2, 2, [](EvalContext&, Args a) {
    const std::string& sub = a[0].text();
    const std::string& s = a[1].text();
    // An empty needle gives 0, as does a miss; a hit gives its 1-based byte position.
    if (sub.empty()) return Value(0);
    auto p = s.find(sub);
    return Value(p == std::string::npos ? 0.0 : static_cast<double>(p + 1));
  }));
  v.push_back(fn("BOF", 0, 0, [](EvalContext& c, Args) { return Value(scope(c) ? scope(c)->bof() : true); }));
  v.push_back(fn("CDOW", 1, 1, [](EvalContext&, Args a) {
    int d = dayOfWeek(a[0].dateValue());
    // A day number of 0 gives an empty name; otherwise 1 picks the first entry of kDays.
    return Value(d ? kDays[d - 1] : "");
  }));
  v.push_back(fn("CHR", 1, 1, [](EvalContext&, Args a) {
    // Wraps into a byte: 257 gives 1 and -1 gives 255.
    long long n = wholeArg(a, 0) % 256;
    if (n < 0) n += 256;
    return Value(std::string(1, static_cast<char>(n)));
  }));
  v.push_back(fn("CMONTH", 1, 1, [](EvalContext&, Args a) {
    int m = splitDate(a[0].dateValue()).month;
    return Value(m ? kMonths[m - 1] : "");
  }));
  v.push_back(fn("CTOD", 1, 1, [](EvalContext&, Args a) { return Value::date(CTOD(a[0].text())); }));
  v.push_back(fn("DATE", 0, 0, [](EvalContext&, Args) {
    std::tm t = localNow();
    // std::tm counts years from 1900 and months from 0.
    return Value::date(makeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday));
  }));
  v.push_back(fn("DAY", 1, 1, [](EvalContext&, Args a) { return Value(splitDate(a[0].dateValue()).day); }));
  v.push_back(fn("DELETED", 0, 0, [](EvalContext& c, Args) { return Value(scope(c) ? scope(c)->deleted() : false); }));
  v.push_back(fn("DOW", 1, 1, [](EvalContext&, Args a) { return Value(dayOfWeek(a[0].dateValue())); }));
  v.push_back(fn("DTOC", 1, 1, [](EvalContext&, Args a) { return Value(DTOC(a[0].dateValue())); }));
  v.push_back(fn("DTOS", 1, 1, [](EvalContext&, Args a) { return Value(dtos(a[0].dateValue())); }));
  v.push_back(fn("EMPTY", 1, 1, [](EvalContext&, Args a) { return Value(empty(a[0])); }));
  v.push_back(fn("EOF", 0, 0, [](EvalContext& c, Args) { return Value(scope(c) ? scope(c)->eof() : true); }));
  v.push_back(fn("FOUND", 0, 0, [](EvalContext& c, Args) { return Value(scope(c) ? scope(c)->found() : false); }));
  v.push_back(fn("INT", 1, 1, [](EvalContext&, Args a) { return Value(std::trunc(a[0].number())); }));
  v.push_back(fn("ISALPHA", 1, 1, [](EvalContext&, Args a) {
    char c = firstByte(a[0]);
    return Value((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  }));
  v.push_back(fn("ISDIGIT", 1, 1, [](EvalContext&, Args a) {
    char c = firstByte(a[0]);
    return Value(c >= '0' && c <= '9');
  }));
  v.push_back(fn("ISLOWER", 1, 1, [](EvalContext&, Args a) {
    char c = firstByte(a[0]);
    return Value(c >= 'a' && c <= 'z');
  }));
  v.push_back(fn("ISUPPER", 1, 1, [](EvalContext&, Args a) {
    char c = firstByte(a[0]);
    return Value(c >= 'A' && c <= 'Z');
  }));
  v.push_back(fn("LASTREC", 0, 0,
                 [](EvalContext& c, Args) { return Value(static_cast<double>(scope(c) ? scope(c)->reccount() : 0)); }));
  v.push_back(fn("LEFT", 2, 2, [](EvalContext&, Args a) {
    const std::string& s = a[0].text();
    // The count is clamped to 0..length, so LEFT never throws for a count that is too large or
    // negative.
    long long n = std::clamp(wholeArg(a, 1), 0LL, static_cast<long long>(s.size()));
    return Value(s.substr(0, static_cast<std::size_t>(n)));
  }));
  v.push_back(fn("LEN", 1, 1, [](EvalContext&, Args a) {
    // Arrays give their element count; any other non-text type raises through text().
    if (a[0].isArray()) return Value(static_cast<double>(a[0].arrayPtr()->size()));
    return Value(static_cast<double>(a[0].text().size()));
  }));
  v.push_back(fn("LOWER", 1, 1, [](EvalContext&, Args a) { return Value(lower(a[0].text())); }));
  v.push_back(fn("LTRIM", 1, 1, [](EvalContext&, Args a) { return Value(trimLeft(a[0].text())); }));
  v.push_back(fn("MAX", 2, 2, [](EvalContext&, Args a) { return maxMin(a, true); }));
  v.push_back(fn("MIN", 2, 2, [](EvalContext&, Args a) { return maxMin(a, false); }));
  v.push_back(fn("MONTH", 1, 1, [](EvalContext&, Args a) { return Value(splitDate(a[0].dateValue()).month); }));
  v.push_back(fn("PADC", 2, 3, [](EvalContext&, Args a) { return pad(a, Pad::Centre); }));
  v.push_back(fn("PADL", 2, 3, [](EvalContext&, Args a) { return pad(a, Pad::Left); }));
  v.push_back(fn("PADR", 2, 3, [](EvalContext&, Args a) { return pad(a, Pad::Right); }));
  v.push_back(fn("RECCOUNT", 0, 0,
                 [](EvalContext& c, Args) { return Value(static_cast<double>(scope(c) ? scope(c)->reccount() : 0)); }));
  v.push_back(fn("RECNO", 0, 0,
                 [](EvalContext& c, Args) { return Value(static_cast<double>(scope(c) ? scope(c)->recno() : 0)); }));
  v.push_back(fn("REPLICATE", 2, 2, [](EvalContext&, Args a) {
    const std::string& s = a[0].text();
    long long n = wholeArg(a, 1);
    if (n <= 0 || s.empty()) return Value(std::string());
    // Comparing n with limit / size avoids overflowing the product; with a 3-byte text, any n
    // above 349525 raises the overflow through checkSize(limit + 1).
    if (n > static_cast<long long>(kMaxExprText / s.size())) checkSize(static_cast<long long>(kMaxExprText) + 1);
    std::string r;
    r.reserve(s.size() * static_cast<std::size_t>(n));
    for (long long i = 0; i < n; ++i) r += s;
    return Value(std::move(r));
  }));
  v.push_back(fn("RIGHT", 2, 2, [](EvalContext&, Args a) {
    const std::string& s = a[0].text();
    long long n = std::clamp(wholeArg(a, 1), 0LL, static_cast<long long>(s.size()));
    // The last n bytes; a clamped n equal to the length returns the whole text.
    return Value(s.substr(s.size() - static_cast<std::size_t>(n)));
  }));
  v.push_back(fn("ROUND", 2, 2, [](EvalContext&, Args a) {
    // The decimal count is clamped to -400..400 before the narrowing cast.
    return Value(roundHalfAway(a[0].number(), static_cast<int>(std::clamp(wholeArg(a, 1), -400LL, 400LL))));
  }));
  v.push_back(fn("RTRIM", 1, 1, [](EvalContext&, Args a) { return Value(trimRight(a[0].text())); }));
  v.push_back(fn("SECONDS", 0, 0, [](EvalContext&, Args) {
    double h = 0;
    std::tm t = localNow(&h);
    // Seconds since local midnight, with hundredths from localNow.
    return Value(t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + h);
  }));
  v.push_back(fn("SPACE", 1, 1, [](EvalContext&, Args a) {
    long long n = wholeArg(a, 0);
    if (n <= 0) return Value(std::string());
    checkSize(n);
    return Value(std::string(static_cast<std::size_t>(n), ' '));
  }));
  v.push_back(fn("STOD", 1, 1, [](EvalContext&, Args a) { return Value::date(STOD(a[0].text())); }));
  v.push_back(fn("STR", 1, 3, [](EvalContext&, Args a) { return strFn(a); }));
  v.push_back(fn("STRTRAN", 2, 5, [](EvalContext&, Args a) { return strTran(a); }));
  v.push_back(fn("STRZERO", 1, 3, [](EvalContext&, Args a) { return strZero(a); }));
  v.push_back(fn("STUFF", 4, 4, [](EvalContext&, Args a) { return stuff(a); }));
  v.push_back(fn("SUBSTR", 2, 3, [](EvalContext&, Args a) { return substr(a); }));
  v.push_back(fn("TIME", 0, 0, [](EvalContext&, Args) {
    std::tm t = localNow();
    char b[16];
    // Local time as zero-padded 24-hour HH:MM:SS.
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return Value(std::string(b));
  }));
  v.push_back(fn("TRANSFORM", 2, 2, [](EvalContext&, Args a) { return Value(formatPicture(a[0], a[1].text())); }));
  v.push_back(fn("TRIM", 1, 1, [](EvalContext&, Args a) { return Value(trimRight(a[0].text())); }));
  v.push_back(fn("UPPER", 1, 1, [](EvalContext&, Args a) { return Value(upper(a[0].text())); }));
  // The same parse as VarStore::number, so VAL("  12abc") gives 12.
  v.push_back(fn("VAL", 1, 1, [](EvalContext&, Args a) { return Value(textToNumber(a[0].text())); }));
  v.push_back(fn("VALTYPE", 1, 1, [](EvalContext&, Args a) { return Value(std::string(1, a[0].typeLetter())); }));
  v.push_back(fn("YEAR", 1, 1, [](EvalContext&, Args a) { return Value(splitDate(a[0].dateValue()).year); }));
  return v;
}

}  // namespace wb::expr
