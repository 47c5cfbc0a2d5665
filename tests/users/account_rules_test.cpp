// What the rights dialog makes of a stored rights string.

#include "users/account_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace wb {
namespace {

TEST(AccountRules, RightsStringsAreReadDigitByDigit) {
  EXPECT_EQ(normalizedRights(""), std::string(42, '0'));
  EXPECT_EQ(normalizedRights("12a7 6"), "120006" + std::string(36, '0'));
  EXPECT_EQ(normalizedRights(std::string(50, '5')), std::string(42, '5'));
  for (const char* ok : {"0", "3", "6"}) EXPECT_TRUE(isRightsDigit(ok));
  for (const char* bad : {"7", "9", "a", " ", "", "12"}) EXPECT_FALSE(isRightsDigit(bad)) << bad;
}

}  // namespace
}  // namespace wb
