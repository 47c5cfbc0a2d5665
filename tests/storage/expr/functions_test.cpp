// The standard functions, their abbreviations, and the registry.

#include <ctime>

#include "expr_test_util.h"
#include "support/scopes.h"

namespace wb::testing {
namespace {

// One table row: an expression text and the show() string its result must give.
struct Case {
  const char* text;
  const char* want;  // type letter ":" display form; UTF-8, compared as Windows-874
};

class Functions : public ExprTest {
 protected:
  void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      try {
        // Both the text and the expected string go through th, and a RuntimeError is caught for
        // each case, so one failing row is reported with its text and the remaining rows still
        // run.
        EXPECT_EQ(show(th(c.text)), th(c.want)) << c.text;
      } catch (const RuntimeError& e) {
        ADD_FAILURE() << c.text << ": " << e.what();
      }
    }
  }
};

// Without a width the integer part fills ten columns and the decimals follow, so STR(1.5) is nine
// blanks and "1.5" and STR(-12.25) is seven blanks and "-12.25"; an explicit width too small fills
// with '*'.
TEST_F(Functions, StrPadsOnTheLeftWithWidthAndDecimals) {
  // STRZERO turns the leading blanks into zeros and keeps the sign in front: STRZERO(-5,4) gives
  // "-005".
  check({
      {"STR(123.456,8,2)", "C:  123.46"},
      {"STR(2.345,6,2)", "C:  2.35"},  // rounds on the decimal value, not the binary one
      {"STR(-5,4)", "C:  -5"},
      {"STR(3.7,5)", "C:    4"},
      {"STR(1234567,5)", "C:*****"},
      {"STR(-0.001,6,2)", "C:  0.00"},
      {"STR(5)", "C:         5"},
      {"STR(0)", "C:         0"},
      {"STR(1.5)", "C:         1.5"},
      {"STR(1/3)", "C:         0.33"},
      {"STR(-12.25)", "C:       -12.25"},
      {"STR(1234567890123)", "C:1234567890123"},
      {"STRZERO(5,3)", "C:005"},
      {"STRZERO(-5,4)", "C:-005"},
      {"STRZERO(12.5,6,2)", "C:012.50"},
  });
}

// A comma in a numeric mask prints only between digits and is a blank elsewhere: 999 under
// '999,999' is four blanks and "999"; a number too wide fills the whole mask with '*'.
TEST_F(Functions, TransformTakesEveryMaskInUse) {
  // Rows cover '!' upper-casing each position, '@!' upper-casing all, '@S30' cutting to thirty
  // bytes, literal ':' and '/' kept between digit places, and an empty mask giving the ten-column
  // number form.
  check({
      {"TRANSFORM(1234567.891,'999,999,999.99')", "C:  1,234,567.89"},
      {"TRANSFORM(1234567.891,'999,999,999.999')", "C:  1,234,567.891"},
      {"TRANSFORM(12345,'999,999,999')", "C:     12,345"},
      {"TRANSFORM(1234567890,'999,999,999,999')", "C:  1,234,567,890"},
      {"TRANSFORM(12345.675,'99,999.99')", "C:12,345.68"},
      {"TRANSFORM(-1234.5,'99,999.999')", "C:-1,234.500"},
      {"TRANSFORM(99999,'99,999')", "C:99,999"},
      {"TRANSFORM(123456,'99,999')", "C:******"},
      {"TRANSFORM(999,'999,999')", "C:    999"},
      {"TRANSFORM(-234,'999,999')", "C:   -234"},
      {"TRANSFORM(1000.5,'999,999.99')", "C:  1,000.50"},
      {"TRANSFORM(1234567,'9999999')", "C:1234567"},
      {"TRANSFORM(12345678,'9999999')", "C:*******"},
      {"TRANSFORM(42,'99999')", "C:   42"},
      {"TRANSFORM(7,'9')", "C:7"},
      {"TRANSFORM(10,'9')", "C:*"},
      {"TRANSFORM('abc','!')", "C:A"},
      {"TRANSFORM('abcdefg','!!!!!!')", "C:ABCDEF"},
      {"TRANSFORM('abc def','@!')", "C:ABC DEF"},
      {"TRANSFORM(REPLICATE('x',40),'@!S30')", "C:XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
      {"TRANSFORM('00123','@9')", "C:00123"},
      {"TRANSFORM('12:30','99:99')", "C:12:30"},
      {"TRANSFORM(1230,'99:99')", "C:12:30"},
      {"TRANSFORM('10:15:00','99:99:99')", "C:10:15:00"},
      {"TRANSFORM(d,'99/99/9999')", "C:05/03/2024"},
      {"TRANSFORM('09600,e,7,1,002,005,005','99999,!,9,9,999,999,999')", "C:09600,E,7,1,002,005,005"},
      {"TRANSFORM(12,'')", "C:        12"},
      {"TRANSFORM('กข','@!')", "C:กข"},
  });
}

// CTOD reads day/month/year; two-digit years 24 and 70 become 2024 and 1970, and DOW counts from
// Sunday as 1, so a Tuesday is 3.
TEST_F(Functions, DatesAndTheirTexts) {
  check({
      {"DTOC(d)", "C:05/03/2024"},
      {"DTOS(d)", "C:20240305"},
      {"DTOC(e)", "C:  /  /    "},
      {"DTOS(e)", "C:        "},
      {"DTOS(CTOD('31/12/1999'))", "C:19991231"},
      {"CTOD('05/03/24')", "D:05/03/2024"},
      {"CTOD('05/03/70')", "D:05/03/1970"},
      {"CTOD('1/2/2024')", "D:01/02/2024"},
      {"CTOD('29/02/2024')", "D:29/02/2024"},
      {"STOD('20240305')", "D:05/03/2024"},
      {"DAY(d)", "N:5"},
      {"MONTH(d)", "N:3"},
      {"YEAR(d)", "N:2024"},
      {"DAY(e)", "N:0"},
      {"DOW(d)", "N:3"},
      {"CDOW(d)", "C:Tuesday"},
      {"CMONTH(d)", "C:March"},
      {"CMONTH(e)", "C:"},
  });
  // Texts that are no date give the empty date.
  for (const char* bad : {"", "abc", "31/02/2024", "13/13/2024", "32/01/2024", "00/01/2024", "05-03-2024",
                          "05/03/2024x", "//", "๐๕/๐๓/๒๕๖๗"}) {
    // The text goes in as a variable so that the empty string and the non-ASCII digits reach CTOD
    // unchanged; each listed text, whether an impossible day, a wrong separator or trailing
    // characters, must give the empty date.
    store.set("s", th(bad));
    EXPECT_EQ(eval("CTOD(s)"), Value::date(kEmptyDate)) << bad;
    EXPECT_EQ(eval("EMPTY(CTOD(s))"), Value(true)) << bad;
  }
}

// Texts are bytes, one per letter of t, so positions and lengths count its five letters; ASC reads
// the first byte unsigned, above 127.
TEST_F(Functions, TextFunctionsCountBytesOfThaiText) {
  store.set("u", th("น้ำ"));  // a consonant, a tone mark and a vowel: three bytes
  // SUBSTR with a negative start counts from the end, treats start 0 as 1, and gives an empty text
  // for a start past the end or a length of zero or less.
  check({
      {"SUBSTR(t,2,3)", "C:ขคง"},   {"SUBSTR(t,2)", "C:ขคงจ"}, {"SUBSTR(t,-2)", "C:งจ"}, {"SUBSTR(t,0,1)", "C:ก"},
      {"SUBSTR(t,6)", "C:"},        {"SUBSTR(t,2,0)", "C:"},   {"SUBSTR(t,2,-1)", "C:"}, {"LEFT(t,2)", "C:กข"},
      {"LEFT(t,-1)", "C:"},         {"LEFT(t,99)", "C:กขคงจ"}, {"RIGHT(t,2)", "C:งจ"},   {"RIGHT(t,0)", "C:"},
      {"RIGHT(t,99)", "C:กขคงจ"},   {"LEN(t)", "N:5"},         {"LEN(u)", "N:3"},        {"LEFT(u,1)", "C:น"},
      {"UPPER(t+'a')", "C:กขคงจA"}, {"AT('ค',t)", "N:3"},      {"ASC(t)", "N:161"},      {"PADL(t,7)", "C:  กขคงจ"},
      {"PADR(t,3)", "C:กขค"},
  });
}

// PADC puts the odd blank on the right: 'ab' in 5 gives one blank before and two after; PADL and
// PADR both cut a longer text from its right end.
TEST_F(Functions, Padding) {
  check({
      {"PADL('ab',5)", "C:   ab"},
      {"PADR('ab',5)", "C:ab   "},
      {"PADC('ab',6)", "C:  ab  "},
      {"PADC('ab',5)", "C: ab  "},
      {"PADL('abcdef',3)", "C:abc"},
      {"PADR('abcdef',3)", "C:abc"},
      {"PADL('7',3,'0')", "C:007"},
      {"PADL(7,3,'0')", "C:007"},
      {"PADR(1.5,5,'*')", "C:1.5**"},
      {"PADR(d,12)", "C:05/03/2024  "},
      {"PADR('ab',0)", "C:"},
      {"PADL('ab',-3)", "C:"},
  });
}

// VAL takes an optional sign, digits and one decimal point and stops at the first other byte, so
// '1,234' gives 1 and '1e3' gives 1; a blank after the sign ends the number at 0.
TEST_F(Functions, ValReadsTheLeadingNumber) {
  check({
      {"VAL('  12.5abc')", "N:12.5"},
      {"VAL('-3')", "N:-3"},
      {"VAL('+7')", "N:7"},
      {"VAL('.5')", "N:0.5"},
      {"VAL('abc')", "N:0"},
      {"VAL('')", "N:0"},
      {"VAL('1.2.3')", "N:1.2"},
      {"VAL('- 5')", "N:0"},
      {"VAL('1,234')", "N:1"},
      {"VAL('1e3')", "N:1"},
      {"VAL('๑๒')", "N:0"},  // Thai digits are no digits
      {"VAL('09600')", "N:9600"},
  });
}

// INT cuts toward zero, ROUND takes halves away from zero (-2.5 gives -3) and rounds to hundreds
// at -2 places (1250 gives 1300); CHR(321) is 'A' because 321 - 256 = 65.
TEST_F(Functions, NumbersAndMisc) {
  // STRTRAN's fourth and fifth arguments pick the occurrence to start at and how many to replace:
  // 2 and 1 change only the second '-'.
  check({
      {"ABS(-2.5)", "N:2.5"},
      {"INT(-2.7)", "N:-2"},
      {"INT(2.7)", "N:2"},
      {"ROUND(2.345,2)", "N:2.35"},
      {"ROUND(-2.5,0)", "N:-3"},
      {"ROUND(2.4999,0)", "N:2"},
      {"ROUND(1234.5,-2)", "N:1200"},
      {"ROUND(1250,-2)", "N:1300"},
      {"MAX(1,2)", "N:2"},
      {"MIN(1,2)", "N:1"},
      {"MIN(d,d0)", "D:01/03/2024"},
      {"MAX(d,d0)", "D:05/03/2024"},
      {"ALLTRIM('  a b  ')", "C:a b"},
      {"LTRIM('  a ')", "C:a "},
      {"RTRIM('  a ')", "C:  a"},
      {"TRIM(' a ')", "C: a"},
      {"ASC('A')", "N:65"},
      {"ASC('')", "N:0"},
      {"CHR(65)", "C:A"},
      {"CHR(321)", "C:A"},
      {"AT('b','abc')", "N:2"},
      {"AT('x','abc')", "N:0"},
      {"AT('','abc')", "N:0"},
      {"REPLICATE('ab',3)", "C:ababab"},
      {"REPLICATE('ab',0)", "C:"},
      {"SPACE(3)", "C:   "},
      {"SPACE(-1)", "C:"},
      {"UPPER('aBc')", "C:ABC"},
      {"LOWER('AbC')", "C:abc"},
      {"EMPTY('  ')", "L:.T."},
      {"EMPTY(0)", "L:.T."},
      {"EMPTY(e)", "L:.T."},
      {"EMPTY(.F.)", "L:.T."},
      {"EMPTY('a')", "L:.F."},
      {"EMPTY(1)", "L:.F."},
      {"EMPTY(d)", "L:.F."},
      {"IIF(1>2,'a','b')", "C:b"},
      {"IF(.T.,1,2)", "N:1"},
      {"STUFF('abcdef',2,3,'XY')", "C:aXYef"},
      {"STUFF('abc',9,0,'Z')", "C:abcZ"},
      {"STRTRAN('a-b-c','-','+')", "C:a+b+c"},
      {"STRTRAN('a-b-c','-')", "C:abc"},
      {"STRTRAN('a-b-c-d','-','+',2,1)", "C:a-b+c-d"},
      {"ISDIGIT('5a')", "L:.T."},
      {"ISALPHA('5a')", "L:.F."},
      {"ISUPPER('Ab')", "L:.T."},
      {"ISLOWER('Ab')", "L:.F."},
      {"VALTYPE(d)", "C:D"},
      {"LEN(arr)", "N:3"},
  });
}

// The fixture leaves wdata current with one record, so every area function reads wdata.
TEST_F(Functions, AreaStateComesFromTheCurrentArea) {
  check({{"RECNO()", "N:1"},
         {"RECCOUNT()", "N:1"},
         {"LASTREC()", "N:1"},
         {"EOF()", "L:.F."},
         {"DELETED()", "L:.F."},
         {"FOUND()", "L:.F."}});
  // Both flags belong to the current record and area and change only what DELETED() and FOUND()
  // report.
  scope.setDeleted(true);
  scope.setFound(true);
  check({{"DELETED()", "L:.T."}, {"FOUND()", "L:.T."}});
  scope.go(2);  // past the last record: the phantom record
  // Each field of the phantom record reads as the blank of its type: blanks, the empty date, 0 and
  // .F.; code='' is true because an empty right side compares equal.
  check({{"EOF()", "L:.T."},
         {"RECNO()", "N:2"},
         {"code", "C:      "},
         {"code=''", "L:.T."},
         {"DTOS(dayin)", "C:        "},
         {"win", "N:0"},
         {"paid", "L:.F."}});
  // With no data scope at all the area functions still answer: EOF() is .T. and RECNO() is 0.
  EvalContext bare{nullptr, &store};
  EXPECT_EQ(compile("EOF()")->eval(bare), Value(true));
  EXPECT_EQ(compile("RECNO()")->eval(bare), Value(0.0));
}

TEST_F(Functions, ClockFunctionsReadTheEvalClock) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 7;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  // mktime reads the fields as local time, so SECONDS() counts from local midnight: 14*3600 + 7*60
  // + 9 = 50829, plus 250 ms gives 50829.25.
  auto at = std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(250);
  {
    // The fixed clock holds only inside this block; after it DATE() must still return a real,
    // non-empty date.
    wb::test::ScopedClock clock(at);
    check({{"DATE()", "D:05/03/2024"}, {"TIME()", "C:14:07:09"}, {"SECONDS()", "N:50829.25"}});
  }
  EXPECT_NE(eval("DATE()"), Value::date(kEmptyDate));
}

// A name of at least four letters that begins a standard function's name calls it: 'tran' and
// 'transf' reach TRANSFORM, 'subs' and 'SUBST' reach SUBSTR.
TEST_F(Functions, StandardNamesTakeFourLetterAbbreviations) {
  check({
      {"tran(1234,'9,999')", "C:1,234"},
      {"subs('abcdef',2,2)", "C:bc"},
      {"SUBST('abcdef',2,2)", "C:bc"},
      {"dele()", "L:.F."},
      {"Repl('x',2)", "C:xx"},
      {"UPPE('a')", "C:A"},
      {"alltr(' a ')", "C:a"},
      {"RECN()", "N:1"},
      {"TRANSFORM(1,'9')", "C:1"},
      {"transf(1,'9')", "C:1"},
  });
  // Three letters, or a longer name that is no prefix (SUBSTRI), is unknown; the position is 1,
  // where the name starts.
  for (const char* unknown : {"SUB('abc',1)", "SUBSTRI('abc',1)", "TRA(1,'9')", "XYZZY(1)"}) {
    ErrorInfo e = errorOf(unknown);
    EXPECT_EQ(e.kind, ErrorKind::UnknownFunction) << unknown;
    EXPECT_EQ(e.exprPos, 1) << unknown;
  }
  // hasFunction accepts the same abbreviations that a call does.
  EXPECT_TRUE(hasFunction("tran"));
  EXPECT_TRUE(hasFunction("SUBSTR"));
  EXPECT_FALSE(hasFunction("tra"));
}

TEST_F(Functions, WrongArgumentsNameTheFunction) {
  // The position is where the function name starts: in "1 + LEFT(5, 2)" the L is the fifth byte.
  ErrorInfo e = errorOf("1 + LEFT(5, 2)");
  EXPECT_EQ(e.kind, ErrorKind::TypeMismatch);
  EXPECT_EQ(e.exprPos, 5);
  EXPECT_EQ(e.description, "Argument error in LEFT: text expected, got N");
  // The count of arguments is checked first, and the message gives the allowed range.
  e = errorOf("SUBSTR('a')");
  EXPECT_EQ(e.kind, ErrorKind::TypeMismatch);
  EXPECT_EQ(e.description, "Argument error in SUBSTR: takes 2 to 3 arguments, got 1");
  EXPECT_EQ(errorOf("MAX('a',1)").kind, ErrorKind::TypeMismatch);
  EXPECT_EQ(errorOf("LEN(5)").kind, ErrorKind::TypeMismatch);
  EXPECT_EQ(errorOf("DTOS('20240101')").kind, ErrorKind::TypeMismatch);
}

// Each text here needs far more bytes than the limit; the error must come with a position instead
// of the text being built.
TEST_F(Functions, HugeTextsAreRefusedNotBuilt) {
  for (const char* text :
       {"SPACE(1000000000000)", "REPLICATE('ab', 1000000000)", "PADL('a', 1000000000)", "STR(1, 1000000000)",
        "REPLICATE(REPLICATE('x', 1000000), 2)", "SPACE(1000000) + SPACE(1000000)"}) {
    ErrorInfo e = errorOf(text);
    EXPECT_EQ(e.description, "String overflow") << text;
    EXPECT_GT(e.exprPos, 0) << text;
  }
}

TEST_F(Functions, RegisteringIsOneCallAndReplacesEarlierOnes) {
  // Registration takes the name, the least and most argument counts and the body; the name matches
  // in any letter case.
  registerFunction("MYTWICE", 1, 1, [](EvalContext&, std::span<const Value> a) { return Value(a[0].number() * 2); });
  auto e = compile("mytwice(21)");
  EXPECT_EQ(e->eval(ctx), Value(42.0));
  // The system's own functions are called by their full name only.
  EXPECT_EQ(errorOf("MYTW(21)").kind, ErrorKind::UnknownFunction);
  // A compiled call picks up a replacement.
  registerFunction("MyTwice", 1, 1, [](EvalContext&, std::span<const Value> a) { return Value(a[0].number() * 3); });
  // The compiled call finds the function at evaluation time, so the replacement's 21 * 3 = 63
  // comes out of the old compiled expression.
  EXPECT_EQ(e->eval(ctx), Value(63.0));
  // Arguments are counted before the function runs; a wrong type inside it
  // names it.
  ErrorInfo err = errorOf("mytwice(1, 2)");
  EXPECT_EQ(err.kind, ErrorKind::TypeMismatch);
  err = errorOf("2 * mytwice('x')");
  EXPECT_EQ(err.kind, ErrorKind::TypeMismatch);
  // Position 5 is where "mytwice" begins in "2 * mytwice('x')".
  EXPECT_EQ(err.exprPos, 5);
  EXPECT_EQ(err.description, "Argument error in MYTWICE: number expected, got C");

  // An abbreviable registration takes abbreviations unless they are ambiguous.
  registerFunction(
      "MYHALF", 1, 1, [](EvalContext&, std::span<const Value> a) { return Value(a[0].number() / 2); }, true);
  EXPECT_EQ(eval("myha(8)"), Value(4.0));
  registerFunction(
      "ZZTESTONE", 0, 0, [](EvalContext&, std::span<const Value>) { return Value(1); }, true);
  registerFunction(
      "ZZTESTTWO", 0, 0, [](EvalContext&, std::span<const Value>) { return Value(2); }, true);
  // 'zztestt' begins only ZZTESTTWO, while 'zzte' begins both names, so it is refused as ambiguous
  // and hasFunction also says no.
  EXPECT_EQ(eval("zztestt()"), Value(2.0));
  err = errorOf("zzte()");
  EXPECT_EQ(err.kind, ErrorKind::UnknownFunction);
  EXPECT_NE(err.description.find("Ambiguous"), std::string::npos);
  EXPECT_FALSE(hasFunction("zzte"));
}

}  // namespace
}  // namespace wb::testing
