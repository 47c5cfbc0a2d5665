#include "shell/core/password_transform.h"

#include <gtest/gtest.h>

#include <random>

namespace wb {
namespace {

TEST(PasswordTransform, KnownBytes) {
  EXPECT_EQ(ENCRYPT("abc"), "\x62\xC2\x81");
  EXPECT_EQ(DECRYPT("\x62\xC2\x81"), "abc");
  // With a key every byte is further XORed with the key byte (6Bh).
  EXPECT_EQ(ENCRYPT("abc", "k"), "\x09\xA9\xEA");
  EXPECT_EQ(ENCRYPT(""), "");
  EXPECT_EQ(DECRYPT(""), "");
  // A stored six-character password (n' = 6).
  EXPECT_EQ(ENCRYPT("ADMIN "), "\x47\x84\x2D\x7A\x84\xC4");
  // Position 7 rotates by 7, position 8 by 0 again (n' = 9).
  EXPECT_EQ(ENCRYPT("abcdefghi").substr(7), "\xB0\x60");
}

TEST(PasswordTransform, DecryptUndoesEncryptForAnyText) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> byte(0, 255), len(0, 600), keyLen(0, 9);
  for (int i = 0; i < 3000; ++i) {
    std::string t(static_cast<std::size_t>(len(rng)), '\0');
    for (char& c : t) c = static_cast<char>(byte(rng));
    std::string key(static_cast<std::size_t>(keyLen(rng)), '\0');
    for (char& c : key) c = static_cast<char>(byte(rng));
    std::string e = ENCRYPT(t, key);
    ASSERT_EQ(e.size(), t.size());
    ASSERT_EQ(DECRYPT(e, key), t) << "length " << t.size();
  }
}

}  // namespace
}  // namespace wb
