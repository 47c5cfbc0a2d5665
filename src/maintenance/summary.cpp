/*
 * Builds the summary text for a purge or a restore, one line per StepOutcome. Each line has the
 * table name padded to eight columns, followed by either the two counts or the reason the step was
 * skipped. Lines are joined by newlines, with none at the end.
 */
#include "summary.h"

#include "storage/core/text.h"

namespace wb {

namespace {

// Refused passes on the step's own Windows-874 reason; every other outcome uses a fixed phrase.
std::string why(const StepOutcome& s) {
  switch (s.result) {
    case StepResult::Done: return {};
    case StepResult::Declined: return th("ไม่ได้ดำเนินการ");
    case StepResult::Missing: return th("ไม่พบแฟ้ม");
    case StepResult::CannotOpen: return th("ไม่สามารถเปิดแฟ้มได้");
    case StepResult::Refused: return s.why;
    case StepResult::Failed: return th("เกิดข้อผิดพลาด");
  }
  return {};
}

}  // namespace

std::string summaryText(const std::vector<StepOutcome>& steps, SummaryKind kind) {
  const bool purge = kind == SummaryKind::Purge;
  std::string out;
  for (const StepOutcome& s : steps) {
    std::string line = s.table;
    // "WDATA1" is padded to "WDATA1  ", while "EMPLOYEE" stays as it is; longer names are never
    // cut.
    line.resize(std::max<std::size_t>(line.size(), 8), ' ');
    if (s.result == StepResult::Done) {
      // A purge line shows the count removed, then the count kept. A restore line shows the count
      // added, then the count skipped.
      line += th(purge ? "  ลบ " : "  เพิ่ม ") + std::to_string(s.count) + th(purge ? "  คงไว้ " : "  ข้าม ") +
              std::to_string(s.kept);
    } else {
      line += "  " + why(s);
    }
    if (!out.empty()) out += "\n";
    out += line;
  }
  return out;
}

}  // namespace wb
