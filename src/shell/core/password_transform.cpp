/*
 * A byte-wise reversible transform. ENCRYPT XORs each byte with the text length, rotates it left
 * by its position mod 8, then XORs it with the key. DECRYPT applies the same steps in reverse
 * order and can recover the same mask, because the output has the same length as the input.
 */
#include "password_transform.h"

#include <cstdint>

namespace wb {
namespace {

std::uint8_t rotl(std::uint8_t b, unsigned r) {
  // Rotation counts are taken mod 8, so a count of 0 or 8 leaves the byte as it is.
  r &= 7;
  return r == 0 ? b : static_cast<std::uint8_t>((b << r) | (b >> (8 - r)));
}

std::uint8_t rotr(std::uint8_t b, unsigned r) {
  r &= 7;
  return r == 0 ? b : static_cast<std::uint8_t>((b >> r) | (b << (8 - r)));
}

}  // namespace

std::string ENCRYPT(std::string_view text, std::string_view key) {
  std::string out(text.size(), '\0');
  // Only the low 8 bits of the length are used, so texts of 3 and 259 bytes share the same mask.
  const auto n = static_cast<std::uint8_t>(text.size() & 0xFF);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint8_t b = rotl(static_cast<std::uint8_t>(text[i]) ^ n, static_cast<unsigned>(i % 8));
    if (!key.empty()) b ^= static_cast<std::uint8_t>(key[i % key.size()]);
    out[i] = static_cast<char>(b);
  }
  return out;
}

std::string DECRYPT(std::string_view text, std::string_view key) {
  std::string out(text.size(), '\0');
  const auto n = static_cast<std::uint8_t>(text.size() & 0xFF);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<std::uint8_t>(text[i]);
    if (!key.empty()) b ^= static_cast<std::uint8_t>(key[i % key.size()]);
    // The rotation is undone before the length XOR, the reverse of ENCRYPT's order.
    out[i] = static_cast<char>(rotr(b, static_cast<unsigned>(i % 8)) ^ n);
  }
  return out;
}

}  // namespace wb
