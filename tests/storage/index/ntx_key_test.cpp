/*
 * Checks how values become index key bytes: numbers become fixed-width text whose byte order
 * follows numeric order, negatives included, and too-wide numbers throw a WidthOverflow
 * RuntimeError. Text is padded or cut to the key size, while seek keys stay unpadded prefixes.
 * Dates and logicals have fixed forms, and strNumber formats numbers right-aligned with rounding.
 */
#include <gtest/gtest.h>

#include "storage/core/error.h"
#include "storage/index/ntx_key.h"

namespace wb {
namespace {

// One encoding case: the value, the key width and decimals, and the exact key text expected.
struct NumberCase {
  double value;
  int size, decimals;
  const char* key;
};

TEST(NtxKey, NumbersKeepTheirOrderAsBytes) {
  const NumberCase cases[] = {
      {0.0, 12, 2, "000000000.00"},
      {-0.0, 12, 2, "000000000.00"},  // negative zero is zero
      {-0.01, 12, 2, ",,,,,,,,,.,+"},
      {-1.0, 12, 2, ",,,,,,,,+.,,"},
      {0.01, 12, 2, "000000000.01"},
      {999999999.99, 12, 2, "999999999.99"},
      {-99999999.99, 12, 2, ",########.##"},
      {123.456, 12, 2, "000000123.46"},   // rounds half away from zero
      {-123.455, 12, 2, ",,,,,,+*).(&"},  // -123.46
      {1.005, 6, 2, "001.01"},            // as the decimal text reads, not 1.00499...
      {2.5, 4, 0, "0003"},
      {-2.5, 4, 0, ",,,)"},      // -3
      {-0.004, 6, 2, "000.00"},  // rounds to zero: no sign
      {-350, 6, 0, ",,,)',"},
      {-5, 6, 0, ",,,,,'"},
      {1, 6, 0, "000001"},
      {12345678.9, 12, 2, "012345678.90"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ntxKey(Value(c.value), c.size, c.decimals), c.key) << c.value << " in " << c.size << "." << c.decimals;

  // Byte order follows numeric order over a spread of values.
  const double sorted[] = {-99999999.99, -1000.5, -100, -99.99, -1.01, -1,    -0.5, -0.1,   -0.01,       0,
                           0.01,         0.1,     0.5,  1,      1.01,  99.99, 100,  1000.5, 999999999.99};
  // Each neighbouring pair must keep its order as strings; std::string's < compares char by char
  // as unsigned bytes, which is how the index orders keys.
  for (std::size_t i = 1; i < std::size(sorted); ++i)
    EXPECT_LT(ntxKey(Value(sorted[i - 1]), 12, 2), ntxKey(Value(sorted[i]), 12, 2))
        << sorted[i - 1] << " vs " << sorted[i];
}

TEST(NtxKey, NumberTooWideForTheKey) {
  try {
    // A 12.2 key leaves 9 integer digits (12 minus the point and two decimals), and 1e10 needs 11,
    // so it must throw rather than be cut. -999999999.99 fails the same way once the sign takes
    // one of the 12 bytes.
    ntxKey(Value(1e10), 12, 2);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.info().kind, ErrorKind::WidthOverflow);
  }
  EXPECT_THROW(ntxKey(Value(-999999999.99), 12, 2), RuntimeError);  // the sign needs a byte
  // A seek value that cannot match sorts past every key of its sign.
  std::string big = ntxSeekKey(Value(1e10), 12, 2), small = ntxSeekKey(Value(-1e10), 12, 2);
  EXPECT_GT(big, ntxKey(Value(999999999.99), 12, 2));
  EXPECT_LT(small, ntxKey(Value(-99999999.99), 12, 2));
}

TEST(NtxKey, TextDatesAndLogicals) {
  EXPECT_EQ(ntxKey(Value("AB"), 5, 0), "AB   ");
  EXPECT_EQ(ntxKey(Value("ABCDEFG"), 5, 0), "ABCDE");
  // Seek keys are left unpadded so a shorter value matches as a prefix, but longer text is still
  // cut to the key size.
  EXPECT_EQ(ntxSeekKey(Value("AB"), 5, 0), "AB");  // a prefix, not padded
  EXPECT_EQ(ntxSeekKey(Value("ABCDEFG"), 5, 0), "ABCDE");
  EXPECT_EQ(ntxKey(Value::date(makeDate(2024, 2, 29)), 8, 0), "20240229");
  EXPECT_EQ(ntxKey(Value::date(kEmptyDate), 8, 0), "        ");
  EXPECT_EQ(ntxSeekKey(Value::date(makeDate(1753, 1, 1)), 8, 0), "17530101");
  EXPECT_EQ(ntxKey(Value(true), 1, 0), "T");
  EXPECT_EQ(ntxKey(Value(false), 1, 0), "F");
  // An empty Value and an array have no key form, so both must throw.
  EXPECT_THROW(ntxKey(Value(), 4, 0), RuntimeError);
  EXPECT_THROW(ntxKey(Value::array(1), 4, 0), RuntimeError);
}

// 99.995 rounds to "100.00", six characters: width 6 fits it and width 5 gives nullopt instead of
// a cut string. A tiny value still prints as zero with the requested decimals.
TEST(NtxKey, StrNumber) {
  EXPECT_EQ(strNumber(-0.01, 12, 2), "       -0.01");
  EXPECT_EQ(strNumber(0.5, 1, 0), "1");
  EXPECT_EQ(strNumber(99.995, 6, 2), "100.00");
  EXPECT_EQ(strNumber(99.995, 5, 2), std::nullopt);
  EXPECT_EQ(strNumber(1e20, 21, 0), "100000000000000000000");
  EXPECT_EQ(strNumber(0.0000001, 5, 2), " 0.00");
}

}  // namespace
}  // namespace wb
