/*
 * Converts between Gregorian dates and Julian day numbers, with 0 as the empty date, and formats
 * and parses the "dd/mm/yyyy" and "yyyymmdd" texts. makeDate validates the parts before
 * converting, so every text reader ends in it and an impossible day becomes the empty date.
 */
#include "date.h"

#include <cstdio>

namespace wb {

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

bool isValidYmd(int y, int m, int d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// Julian day number of a Gregorian date (Fliegel & Van Flandern).
Date makeDate(int y, int m, int d) {
  if (!isValidYmd(y, m, d)) return kEmptyDate;
  // For January and February a is 1, which counts them as months 10 and 11 of the year before. For
  // 2000-01-01 this gives yy 6799 and mm 10, and the sum is 2451545.
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

Ymd splitDate(Date jd) {
  // The inverse, also March-based: 2451545 gives e 306 and m 10, hence day 1, month 1 and year
  // 2000. m / 10 is 1 exactly for January and February.
  if (jd <= 0) return {};
  int a = jd + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  Ymd r;
  r.day = e - (153 * m + 2) / 5 + 1;
  r.month = m + 3 - 12 * (m / 10);
  r.year = 100 * b + d - 4800 + m / 10;
  return r;
}

std::string DTOC(Date d) {
  if (d == kEmptyDate) return "  /  /    ";
  Ymd t = splitDate(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", t.day, t.month, t.year);
  return buf;
}

std::string DTOS(Date d) {
  if (d == kEmptyDate) return "        ";
  Ymd t = splitDate(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
  return buf;
}

namespace {

// Reads an unsigned run of digits; -1 when there is none.
int readInt(std::string_view s, std::size_t& i, int* digits) {
  while (i < s.size() && s[i] == ' ') ++i;
  int v = 0, n = 0;
  // At most nine digits are read, which fits an int; a tenth digit stays unread and makes CTOD
  // reject the text.
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 9) {
    v = v * 10 + (s[i] - '0');
    ++i;
    ++n;
  }
  if (digits) *digits = n;
  return n ? v : -1;
}

}  // namespace

Date CTOD(std::string_view s) {
  std::size_t i = 0;
  int dd = readInt(s, i, nullptr);
  if (dd < 0 || i >= s.size() || s[i] != '/') return kEmptyDate;
  ++i;
  int mm = readInt(s, i, nullptr);
  if (mm < 0 || i >= s.size() || s[i] != '/') return kEmptyDate;
  ++i;
  int ydigits = 0;
  int yy = readInt(s, i, &ydigits);
  if (yy < 0) return kEmptyDate;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i != s.size()) return kEmptyDate;
  // Any year of one or two digits is widened: "05/03/85" becomes 1985 and "05/03/24" becomes 2024.
  // Impossible days such as "31/02/2020" still end as the empty date in makeDate.
  if (ydigits <= 2) yy += yy >= 70 ? 1900 : 2000;
  return makeDate(yy, mm, dd);
}

Date STOD(std::string_view s) {
  // Only the first eight characters are read and any after them are ignored; a blank among them
  // gives the empty date.
  if (s.size() < 8) return kEmptyDate;
  int v[3] = {0, 0, 0};
  const int lens[3] = {4, 2, 2};
  std::size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < lens[k]; ++j, ++pos) {
      char c = s[pos];
      if (c < '0' || c > '9') return kEmptyDate;
      v[k] = v[k] * 10 + (c - '0');
    }
  }
  return makeDate(v[0], v[1], v[2]);
}

int dayOfWeek(Date d) {
  if (d <= 0) return 0;
  // JD 0 was a Monday; 1 = Sunday.
  return static_cast<int>((d + 1) % 7) + 1;
}

}  // namespace wb
