#pragma once
// The reversible transform of stored passwords (employee table, PASS_W).
// Existing tables hold passwords in exactly this form, so it cannot change;
// it hides a password from a casual look, nothing more.
//
// Byte i of a text of n bytes: rotate-left-8(c XOR (n mod 256), i mod 8),
// then XOR with key byte i mod m when a key of m bytes is given.
// ENCRYPT("abc") is 62h C2h 81h.

#include <string>
#include <string_view>

namespace wb {

std::string ENCRYPT(std::string_view text, std::string_view key = {});
std::string DECRYPT(std::string_view text, std::string_view key = {});

}  // namespace wb
