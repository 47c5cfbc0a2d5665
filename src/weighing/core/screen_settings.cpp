/*
 * Builds, for each weighing kind, the list of settings-file keys: labels from [Name] and formulas
 * from [Variable]. It then loads those keys into screen variables. loadScreenSettings first blanks
 * every formula variable and then reads each key in screenKeys order, so any formula the kind has
 * no key for stays "". formulaText is how readers fetch a formula, and it treats blank text as no
 * formula.
 */
#include "screen_settings.h"

#include "shell/core/settings.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {

namespace {

// Every formula variable of any kind, so that a kind's opening leaves none
// of another kind's formulas behind.
const char* const kFormulaVars[] = {"SQTY",  "SPRICE", "SAMOUNT", "SREM1", "SREM2", "SREM3", "SREM4", "SADJ1",
                                    "SADJ2", "SADJ3",  "SADJ4",   "SADJ5", "SADJ6", "SVAR1", "SVAR2", "SVAR3"};

// Default label texts for each remark slot and each adjustment slot.
struct LabelDefaults {
  const char* remark[4];
  const char* adjust[6];
};

// Kinds 1 and 2 share their defaults; kinds 3 and 4 likewise.
const LabelDefaults kGoodsIn = {{"หมายเหตุ", "", "", nullptr},
                                {"หักความชื้น", "หักสิ่งเจือปน", "หักน้ำหนัก", "หักค่าชั่ง", "หักเบิกล่วงหน้า", "หักอื่นๆ"}};
// Kinds 3 and 4 read all four remark labels. The nullptr in kGoodsIn's fourth slot is never read,
// because kinds 1 and 2 stop at three remarks.
const LabelDefaults kGoodsOut = {{"หมายเหตุ 1", "หมายเหตุ 2", "หมายเหตุ 3", "หมายเหตุ 4"},
                                 {"หักน้ำหนัก 1", "หักน้ำหนัก 2", "หักน้ำหนัก 3", "หักเงิน 1", "หักเงิน 2", "หักเงิน 3"}};

}  // namespace

// Example for kind 1: the labels are Remark11-Remark13 into CREMNAME1-3 and Adjust11-Adjust16 into
// CADJNAME1-6. The formulas are Qty1, Price1, Amount1, then Remark11-13, Adjust11-16 and Var11-13.
// The same key name appears in both sections, told apart by the section.
std::vector<ScreenKey> screenKeys(int kind) {
  const std::string k = std::to_string(kind);
  std::vector<ScreenKey> keys;
  auto name = [&](const std::string& key, const char* var, const char* def) {
    keys.push_back({"Name", key, var, th(def)});
  };
  auto formula = [&](const std::string& key, const char* var) { keys.push_back({"Variable", key, var, ""}); };

  // Kind 5 reads one label and five formulas, and it sets no adjustment labels.
  if (kind == 5) {
    name("Remark51", "CREMNAME1", "หมายเหตุ");
    formula("Amount5", "SAMOUNT");
    formula("Remark51", "SREM1");
    for (int i = 1; i <= 3; ++i) formula("Var5" + std::to_string(i), ("SVAR" + std::to_string(i)).c_str());
    return keys;
  }
  // Every kind other than 3, 4 and 5 takes the goods-in defaults and three remarks.
  const bool out = kind == 3 || kind == 4;
  const LabelDefaults& d = out ? kGoodsOut : kGoodsIn;
  const int remarks = out ? 4 : 3;
  for (int i = 1; i <= remarks; ++i)
    name("Remark" + k + std::to_string(i), ("CREMNAME" + std::to_string(i)).c_str(), d.remark[i - 1]);
  for (int i = 1; i <= 6; ++i)
    name("Adjust" + k + std::to_string(i), ("CADJNAME" + std::to_string(i)).c_str(), d.adjust[i - 1]);
  formula("Qty" + k, "SQTY");
  formula("Price" + k, "SPRICE");
  formula("Amount" + k, "SAMOUNT");
  for (int i = 1; i <= remarks; ++i) formula("Remark" + k + std::to_string(i), ("SREM" + std::to_string(i)).c_str());
  for (int i = 1; i <= 6; ++i) formula("Adjust" + k + std::to_string(i), ("SADJ" + std::to_string(i)).c_str());
  for (int i = 1; i <= 3; ++i) formula("Var" + k + std::to_string(i), ("SVAR" + std::to_string(i)).c_str());
  return keys;
}

void loadScreenSettings(int kind) {
  // All sixteen formula variables are cleared, but label variables are not, so a label the kind
  // does not read keeps its earlier value.
  for (const char* v : kFormulaVars) vars().set(v, std::string());
  for (const ScreenKey& k : screenKeys(kind)) vars().set(k.variable, ReadScreenKey(k.section, k.key, k.defaultText));
}

std::string formulaText(std::string_view variable) {
  std::string t = vars().text(variable);
  // Non-blank text is returned untrimmed, exactly as stored.
  return trim(t).empty() ? std::string() : t;
}

}  // namespace wb
