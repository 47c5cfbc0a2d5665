// The printer documents go to, and when they print without the preview.

#include "documents/printer_choice.h"

#include <gtest/gtest.h>

#include "storage/core/var_store.h"

namespace wb {
namespace {

TEST(PrinterChoice, TheTicketPrinterByNameThenByPart) {
  struct Case {
    std::vector<std::string> installed;
    std::optional<std::string> chosen;
  };
  const Case cases[] = {
      {{"HP LaserJet", "ticket"}, "ticket"},
      {{"EPSON Ticket LQ-300", "TICKET"}, "TICKET"},  // the exact name wins over an earlier part
      {{"Office", "Receipt-ticketprinter", "Ticket LQ"}, "Receipt-ticketprinter"},
      {{"Office", "Tick"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(findPrinter(c.installed, kTicketPrinterModel), c.chosen);
}

TEST(PrinterChoice, PrinterSettingNPrintsAtOnce) {
  const std::pair<const char*, bool> cases[] = {{"N", true},  {"n", true}, {"No", true},
                                                {"Y", false}, {"", false}, {" N", false}};
  for (auto [value, direct] : cases) {
    vars().set("CPRINTER", std::string(value));
    EXPECT_EQ(printsDirectly(), direct) << value;
  }
  vars().erase("CPRINTER");
  EXPECT_FALSE(printsDirectly());  // the default "Y" previews
}

}  // namespace
}  // namespace wb
