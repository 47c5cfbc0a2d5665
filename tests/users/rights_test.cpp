// AUTHCHK and the level digits of the rights string.

#include <gtest/gtest.h>

#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "support/scopes.h"
#include "users/rights.h"

namespace wb {
namespace {

TEST(Rights, LevelOfAPosition) {
  struct Case {
    const char* trustee;
    int position;
    int level;
  };
  const Case cases[] = {
      {"0123456", 1, 0}, {"0123456", 2, 1}, {"0123456", 7, 6}, {"0123456", 8, 0},  // beyond the end
      {"12A4", 3, 0},                                                              // a letter
      {"12 4", 3, 0},                                                              // a blank
      {"9", 1, 9},  // a digit above 6 still reads as its value
      {"6", 0, 0},  // no position 0
      {"", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(rightsLevel(c.trustee, c.position), c.level) << c.trustee << " @" << c.position;
}

TEST(Rights, AuthchkRefusesWithItsMessage) {
  RecordingPrompter said;
  test::ScopedPrompter scoped(&said);
  test::ScopedProcessState clean;
  vars().set("CTRUSTEE", std::string("666666666666660"));  // 15 positions, the 15th is 0

  EXPECT_TRUE(AUTHCHK(1, 1));
  EXPECT_TRUE(AUTHCHK(14, 6));
  EXPECT_TRUE(said.messages.empty());

  EXPECT_FALSE(AUTHCHK(15, 1));
  EXPECT_FALSE(AUTHCHK(16, 1));  // shorter than 16 characters
  EXPECT_FALSE(AUTHCHK(1, 7));
  ASSERT_EQ(said.messages.size(), 3u);
  for (const auto& m : said.messages) {
    EXPECT_EQ(m.text, th("คุณไม่มีอำนาจที่จะใช้คำสั่งนี้"));
    EXPECT_EQ(m.title, th("  ส่วนการกำหนดอำนาจ"));
  }
}

}  // namespace
}  // namespace wb
