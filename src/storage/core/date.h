#pragma once
// Dates are Julian day numbers; 0 is the empty date, as a blank date field.

#include <cstdint>
#include <string>
#include <string_view>

namespace wb {

using Date = std::int32_t;
inline constexpr Date kEmptyDate = 0;

struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
};

bool isValidYmd(int year, int month, int day);
// 0 for an invalid day.
Date makeDate(int year, int month, int day);
// {0,0,0} for the empty date.
Ymd splitDate(Date d);
bool isLeapYear(int year);
int daysInMonth(int year, int month);

// "dd/mm/yyyy"; the empty date is "  /  /    ".
std::string DTOC(Date d);
// "yyyymmdd"; the empty date is eight blanks.
std::string DTOS(Date d);
// Reads "dd/mm/yyyy" or "dd/mm/yy" (two-digit years on the 1970 epoch:
// 70-99 are 19xx, 00-69 are 20xx). Invalid text gives the empty date.
Date CTOD(std::string_view text);
// Reads "yyyymmdd"; blanks or invalid give the empty date.
Date STOD(std::string_view text);

// 1 = Sunday ... 7 = Saturday, 0 for the empty date.
int dayOfWeek(Date d);

}  // namespace wb
