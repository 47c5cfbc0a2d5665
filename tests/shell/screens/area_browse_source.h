#pragma once
// For the browse helpers' tests: the rows of a browse from a work area (its
// records in the controlling order), the cells from expression texts, the
// row colours of SELCOLOR. Moving the browse's cursor moves the record
// pointer. (The screens use the code tables' WorkAreaBrowse.)

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/browse.h"

namespace wb {

class WorkAreaBrowseSource : public ui::BrowseSource {
 public:
  // `area`: the work area's number (WorkAreas::areaNumber).
  explicit WorkAreaBrowseSource(int area);

  // Re-reads the records (new ones of other workstations included).
  int rowCount() override;
  int currentRow() override;
  void goToRow(int row) override;
  std::string cellText(int row, const ui::BrowseColumn& column, int columnIndex) override;
  ui::RowColours rowColours(int row) override;

  int area() const { return area_; }

 private:
  void reload();
  // Runs `fn` with the area current and positioned on `recno`, then puts
  // the current area and its record back.
  template <class F>
  auto onRecord(std::uint32_t recno, F&& fn);

  int area_;
  std::vector<std::uint32_t> recnos_;
  std::unordered_map<std::uint32_t, int> rowOf_;
};

}  // namespace wb
