/*
 * tourReports registers robot steps, each matched by window title. From the main window it adds
 * sample data, opens the report command and pictures the list. It runs TRK01 through form 6 into
 * the preview, pictures the preview, then sends every later report to printed. Each entry of
 * kReports then goes main window, list, form, and the last step restores the preview.
 */
#include "report_tour.h"

#include <QDate>
#include <set>
#include <string>
#include <vector>

#include "codes/screens/code_browser.h"
#include "report_preview.h"
#include "report_screens.h"
#include "reports/report_run.h"
#include "storage/core/text.h"
#include "ui/qt_text.h"
#include "ui/tour_camera.h"

namespace wb {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }
// Titles are trimmed because the constants begin with blanks, as kPreviewTitle does.
QString title(const char* cp874Utf8) { return ui::qs(th(cp874Utf8)).trimmed(); }

struct TourReport {
  const char* code;
  int form;
  bool hasData;  // the tour has made loans, borrowings and a production run by then
};

constexpr TourReport kReports[] = {
    {"COD01", 1, true}, {"COD02", 1, true}, {"COD03", 1, true}, {"COD05", 1, true}, {"COD06", 1, true},
    {"COD07", 1, true}, {"COD08", 1, true}, {"COD09", 1, true}, {"COD10", 1, true}, {"TRK01", 6, true},
    {"TRK02", 6, true}, {"TRK03", 6, true}, {"TRK04", 6, true}, {"TRK05", 7, true}, {"MON01", 2, true},
    {"MON02", 2, true}, {"MON03", 2, true}, {"MON04", 2, true}, {"STK01", 2, true}, {"STA01", 3, true},
    {"STA02", 3, true}, {"STA03", 3, true}, {"STA04", 3, true},
};

// Find moves the list to the typed code; Return on the list then chooses it and ends the list
// dialog.
void choose(ui::Screen& s, const char* code) {
  s.type(kVarReportSearch, u8(code));
  s.press(u8("ค้นหา"));
  s.key(kReportBrowseName, Qt::Key_Return);
}

// The dates of a form: the sample's month up to today.
void monthToToday(ui::Screen& s) {
  // A form without the date range is left as prepared; otherwise it runs from 40 days before today
  // to today.
  if (!s.has(u8("CDAYBEG"))) return;
  s.type(u8("CDAYBEG"), QDate::currentDate().addDays(-40).toString(QStringLiteral("dd/MM/yyyy")));
  s.type(u8("CDAYEND"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

}  // namespace

void tourReports(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle, std::function<void()> addSampleData,
                 DocumentOutput& printed) {
  const QString list = title(kReportListTitle);
  const QString form = title(kReportFormTitle);
  r.step(mainTitle, [addSampleData](ui::Screen& s) {
    addSampleData();
    s.press(QStringLiteral("REPORT"));  // the toolbar's button
  });
  r.step(list, [&camera](ui::Screen& s) {
    camera.take(s, "report-list");
    choose(s, "TRK01");
  });
  r.step(form, [&camera](ui::Screen& s) {
    monthToToday(s);
    camera.take(s, "report-form6");
    s.press(u8("ตกลง"));
  });
  r.step(title(kPreviewTitle) + " - TRK01", [&camera, &printed](ui::Screen& s) {
    camera.take(s, "report-preview");
    s.press(u8("ปิด"));
    // This is set after the preview closes, so only the first report is previewed.
    setReportOutput(&printed);
  });
  std::set<int> shown = {6};
  for (const TourReport& t : kReports) {
    r.step(mainTitle, [](ui::Screen& s) { s.press(QStringLiteral("REPORT")); });
    r.step(list, [t](ui::Screen& s) { choose(s, t.code); });
    // shown starts with 6, which was pictured above, and insert succeeds only the first time a
    // form number comes. So COD01 pictures form 1, COD02 pictures nothing and TRK05 pictures form
    // 7.
    const bool picture = shown.insert(t.form).second;
    r.step(form, [t, picture, &camera](ui::Screen& s) {
      monthToToday(s);
      if (picture) camera.take(s, ("report-form" + std::to_string(t.form)).c_str());
      s.press(u8("ตกลง"));
    });
    if (!t.hasData) r.answer(u8("ตกลง"));
  }
  r.step(mainTitle, [](ui::Screen&) { setReportOutput(nullptr); });
}

}  // namespace wb
