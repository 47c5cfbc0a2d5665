// AUDITADD: which calls write an entry, and what the entry holds.

#include "weighing/core/audit.h"
#include "weighing/core/change_audit.h"
#include "weighing_fixture.h"

namespace wb {
namespace {

using namespace weighing_test;

// Tests AUDITADD against an AUDIT table that is opened under the alias Audit before each test. A
// table of cases checks which pairs of old and new expressions, with which kind lists, make it
// append a row. A second test checks every field of one written row. A third pins the stored and
// new expression pairs that change rows hold for kind TRK01. Each check reads the table back
// through records, so row counts add up across calls within a test.
class WeighAudit : public WeighingTest {
 protected:
  void SetUp() override {
    WeighingTest::SetUp();
    // Each test starts with AUDIT open and unshared under Audit, which the entry test also expects
    // to be the current area after AUDITADD returns.
    ASSERT_TRUE(openCatalogTable(*findTable("AUDIT"), false, "Audit"));
  }
};

TEST_F(WeighAudit, WhichCallsWriteAnEntry) {
  // The expectations spell out the rule: a row is written only when the key's prefix before the
  // hyphen is in kinds and the new text differs from the old, is not empty and is not a prefix of
  // the old. So "AB" to "ABC" is written, but "ABCDE" to "ABC" is not.
  const struct {
    const char* key;
    const char* oldExpr;
    const char* newExpr;
    const char* kinds;
    bool written;
  } cases[] = {
      {"TRK01-000123", "\"ABC\"", "\"ABD\"", "TRK01,TRK02", true},
      {"TRK01-000123", "\"AB\"", "\"ABC\"", "TRK01", true},        // longer is a change
      {"TRK01-000123", "\"ABCDE\"", "\"ABC\"", "TRK01", false},    // a prefix of the old is not
      {"TRK01-000123", "\"ABC\"", "\"\"", "TRK01", false},         // nor an empty new text
      {"TRK01-000123", "\"ABC\"", "\"ABC\"", "TRK01", false},
      {"TRK03-000001", "\"A\"", "\"B\"", "TRK01,TRK02", false},    // the kind has no such field
      {"MON_1-000045", "\"A\"", "\"B\"", "MON_1,MON_2", true},
      {"TRK01-000123", "STR(8.5,10,3)", "STR(9,10,3)", "TRK01", true},
      {"TRK01-000123", "STR(8.5,10,3)", "STR(8.5,10,3)", "TRK01", false},
  };
  // Adding each case's bool keeps a running total: 1, 2, then 2 through the three refused and the
  // TRK03 cases, then 3 and 4, and it ends at 4.
  std::size_t expected = 0;
  for (const auto& c : cases) {
    // The description "d" is the same in every case, so only the key, the two expressions and
    // kinds decide whether a row is appended.
    AUDITADD(c.key, c.oldExpr, c.newExpr, "d", c.kinds);
    expected += c.written;
    EXPECT_EQ(records("AUDIT").size(), expected) << c.key << " " << c.oldExpr << " -> " << c.newExpr;
  }
}

TEST_F(WeighAudit, TheEntryHoldsWhenWhoWhatAndBothValues) {
  // CPRICE makes the new expression evaluate to 9 while the old literal is 8.5. STR formats both
  // to width 10 with 3 decimals, which gives the padded values checked below.
  vars().set("CPRICE", Value(9.0));
  AUDITADD("TRK01-000123", "STR(8.5,10,3)", "STR(CPRICE,10,3)", th("ราคา"), "TRK01,TRK02");
  EXPECT_EQ(areas().cur().alias(), "Audit");
  auto rows = records("AUDIT");
  ASSERT_EQ(rows.size(), 1u);
  // Nothing in this test sets DATE, TIME or STAFF; AUDITADD fills them, and the values come from
  // the fixture.
  EXPECT_EQ(DTOC(rows[0]["DATE"].dateValue()), "05/03/2024");
  EXPECT_EQ(rows[0]["TIME"].text(), "10:20:30");
  EXPECT_EQ(trim(rows[0]["TICKET"].text()), "TRK01-000123");
  EXPECT_EQ(trim(rows[0]["STAFF"].text()), "CLERK");
  EXPECT_EQ(trim(rows[0]["DESCRIP"].text()), th("ราคา"));
  // trimRight keeps the leading spaces, so the stored text is STR's right-aligned 8.500 in ten
  // characters.
  EXPECT_EQ(trimRight(rows[0]["OLDDATA"].text()), "     8.500");
  EXPECT_EQ(trimRight(rows[0]["NEWDATA"].text()), "     9.000");
  // Only the entry's own lock was taken, and it is released.
  EXPECT_TRUE(areas().cur().table().lockedRecords().empty());
}

TEST_F(WeighAudit, ChangeRowsNameTheirFieldsAndFormats) {
  // The descriptions and expressions entries are written with; a rename
  // here changes what old audit lists and reports compare against.
  std::vector<std::string> seen;
  // Only rows whose kinds contain TRK01 are kept, in changeRows order, so the comparison pins
  // their order as well as their text.
  for (const ChangeRow& r : changeRows())
    if (std::string(r.kinds).find("TRK01") != std::string::npos)
      seen.push_back(storedExpression(r) + " | " + newExpression(r));
  // Text fields compare directly, numbers go through STR with 2 decimals (3 for PRICE and RATE),
  // and dates go through DTOC. The stored side reads wdata->FIELD and the new side the C-prefixed
  // buffer, except COMPANY, whose buffer is CFARMER.
  const std::vector<std::string> trk01 = {
      "wdata->TICKET | CTICKET", "wdata->TRUCK | CTRUCK", "wdata->COMPANY | CFARMER",
      "wdata->PRODUCT | CPRODUCT", "wdata->WHOUSE | CWHOUSE", "wdata->UNIT | CUNIT",
      "wdata->MOISTURE | CMOISTURE", "wdata->MIXTURE | CMIXTURE", "wdata->REMARK1 | CREMARK1",
      "wdata->REMARK2 | CREMARK2", "wdata->REMARK3 | CREMARK3",
      "STR(wdata->ADJ_W1,10,2) | STR(CADJ_W1,10,2)", "STR(wdata->ADJ_W2,10,2) | STR(CADJ_W2,10,2)",
      "STR(wdata->ADJ_W3,10,2) | STR(CADJ_W3,10,2)", "STR(wdata->ADJ_M1,10,2) | STR(CADJ_M1,10,2)",
      "STR(wdata->ADJ_M2,10,2) | STR(CADJ_M2,10,2)", "STR(wdata->ADJ_M3,10,2) | STR(CADJ_M3,10,2)",
      "DTOC(wdata->DAYIN) | DTOC(CDAYIN)", "wdata->TMIN | CTMIN", "STR(wdata->WIN,10,2) | STR(CWIN,10,2)",
      "DTOC(wdata->DAYOUT) | DTOC(CDAYOUT)", "wdata->TMOUT | CTMOUT", "STR(wdata->WOUT,10,2) | STR(CWOUT,10,2)",
      "STR(wdata->PRICE,10,3) | STR(CPRICE,10,3)", "STR(wdata->CASH,10,2) | STR(CCASH,10,2)",
      "STR(wdata->DRCR,10,2) | STR(CDRCR,10,2)", "STR(wdata->CHEQUE,10,2) | STR(CCHEQUE,10,2)",
      "wdata->CHQ_NO | CCHQ_NO", "wdata->CHQ_BANK | CCHQ_BANK", "STR(wdata->RATE,10,3) | STR(CRATE,10,3)",
      "STR(wdata->AMOUNT,10,2) | STR(CAMOUNT,10,2)"};
  EXPECT_EQ(seen, trk01);
}

}  // namespace
}  // namespace wb
