#pragma once
// Number helpers shared by the screens, documents and formulas.

#include <string>
#include <string_view>

namespace wb {

// The integer part of n as digits, padded on the left with "0" and cut to
// its last w characters: ZERO(7, 6) is "000007", ZERO(1234567, 6) "234567".
std::string ZERO(double n, int w);

// Rounds n to d decimals by the rule of the "Decimal" setting (CDECCOR):
// with "Y" a fraction of 0.499999 or more rounds up (so 2.345, held in
// binary just below the half, gives 2.35); otherwise only a fraction above
// 0.5 rounds up. Rounding is symmetric about zero.
double XROUND(double n, int d);
// The same with the rule given: decimalY is CDECCOR beginning with "Y".
double XROUND(double n, int d, bool decimalY);

// Rounds the fraction of a non-negative amount to quarters; a fraction of
// exactly .125, .375, .625, .875 rounds down. Negative n is unchanged.
double STANG(double n);

// Total discount of a chain such as "10%+5%" or "10%+50" on amount a:
// percentages apply to what is left, fixed amounts ("+" or "-") subtract.
// With the global CDISCFIX beginning with "Y", each percentage discount is
// rounded to 3 decimals first.
double DISC(double a, std::string_view t);

// True when a and b agree to 2 decimals (XROUND) or quiet is set; otherwise
// shows `message` through the prompter and returns false.
bool EQCHECK(const std::string& message, double a, double b, bool quiet = false);

// The last 8 characters of a "0"/"1" text (padded on the left with "0"),
// most significant bit first; any character other than "1" is a 0 bit.
int BIN2DEC(std::string_view bits);
// 8 characters "0"/"1"; 256 and more give "11111111", below 0 "00000000".
std::string DEC2BIN(double n);

}  // namespace wb
