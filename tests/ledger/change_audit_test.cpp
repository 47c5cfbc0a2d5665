// The field-change rows an edit's audit is written from, and the kind
// codes that select them.

#include "ledger/change_audit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/kind_codes.h"

namespace wb {
namespace {

// The test collects, in the order changeRows() returns them, every row whose kinds text holds
// TRK01, joined as stored expression, " | ", new expression; the vector compare checks both which
// rows are chosen and their order.
TEST(ChangeAudit, ChangeRowsNameTheirFieldsAndFormats) {
  // The descriptions and expressions entries are written with; a rename
  // here changes what old audit lists and reports compare against.
  std::vector<std::string> seen;
  // find matches a substring, so a row whose kinds text lists several codes is chosen as long as
  // TRK01 is among them.
  for (const ChangeRow& r : changeRows())
    if (std::string(r.kinds).find("TRK01") != std::string::npos)
      seen.push_back(storedExpression(r) + " | " + newExpression(r));
  // Numbers are formatted by STR at width 10 with two decimals, except PRICE and RATE with three;
  // dates go through DTOC; the other fields compare as they stand. The stored side reads wdata,
  // the new side the matching C-prefixed name, and COMPANY pairs with CFARMER.
  const std::vector<std::string> trk01 = {"wdata->TICKET | CTICKET",
                                          "wdata->TRUCK | CTRUCK",
                                          "wdata->COMPANY | CFARMER",
                                          "wdata->PRODUCT | CPRODUCT",
                                          "wdata->WHOUSE | CWHOUSE",
                                          "wdata->UNIT | CUNIT",
                                          "wdata->MOISTURE | CMOISTURE",
                                          "wdata->MIXTURE | CMIXTURE",
                                          "wdata->REMARK1 | CREMARK1",
                                          "wdata->REMARK2 | CREMARK2",
                                          "wdata->REMARK3 | CREMARK3",
                                          "STR(wdata->ADJ_W1,10,2) | STR(CADJ_W1,10,2)",
                                          "STR(wdata->ADJ_W2,10,2) | STR(CADJ_W2,10,2)",
                                          "STR(wdata->ADJ_W3,10,2) | STR(CADJ_W3,10,2)",
                                          "STR(wdata->ADJ_M1,10,2) | STR(CADJ_M1,10,2)",
                                          "STR(wdata->ADJ_M2,10,2) | STR(CADJ_M2,10,2)",
                                          "STR(wdata->ADJ_M3,10,2) | STR(CADJ_M3,10,2)",
                                          "DTOC(wdata->DAYIN) | DTOC(CDAYIN)",
                                          "wdata->TMIN | CTMIN",
                                          "STR(wdata->WIN,10,2) | STR(CWIN,10,2)",
                                          "DTOC(wdata->DAYOUT) | DTOC(CDAYOUT)",
                                          "wdata->TMOUT | CTMOUT",
                                          "STR(wdata->WOUT,10,2) | STR(CWOUT,10,2)",
                                          "STR(wdata->PRICE,10,3) | STR(CPRICE,10,3)",
                                          "STR(wdata->CASH,10,2) | STR(CCASH,10,2)",
                                          "STR(wdata->DRCR,10,2) | STR(CDRCR,10,2)",
                                          "STR(wdata->CHEQUE,10,2) | STR(CCHEQUE,10,2)",
                                          "wdata->CHQ_NO | CCHQ_NO",
                                          "wdata->CHQ_BANK | CCHQ_BANK",
                                          "STR(wdata->RATE,10,3) | STR(CRATE,10,3)",
                                          "STR(wdata->AMOUNT,10,2) | STR(CAMOUNT,10,2)"};
  EXPECT_EQ(seen, trk01);
}

// The cases show weighingKindOf giving the code's last digit for TRK01, TRK03 and TRK05, whatever
// the case of the letters and with trailing blanks allowed. It gives 0 for TRK06, a code one
// character short or long, a leading blank, other prefixes and the empty string.
TEST(ChangeAudit, OnlyTheFiveWeighingCodesAreWeighings) {
  const struct {
    const char* code;
    int kind;
  } cases[] = {{"TRK01", 1},  {"trk03", 3},  {"TRK05  ", 5}, {"TRK06", 0}, {"TRK0", 0},
               {"TRK011", 0}, {" TRK01", 0}, {"MON01", 0},   {"STK01", 0}, {"", 0}};
  // The code is quoted in the failure message so that leading or trailing blanks in it can be
  // seen.
  for (const auto& c : cases) EXPECT_EQ(weighingKindOf(c.code), c.kind) << '"' << c.code << '"';
}

}  // namespace
}  // namespace wb
