/*
 * Recomputes the figures of a weighing in the edit buffer. WEIGHCALC derives net weight, quantity
 * and amount from the two weights. TRPROCSAY runs the settings' formulas for the fields after the
 * one just accepted, then the price rule, then WEIGHCALC again and the payment split. The formulas
 * read and write the buffer variables, so each step sees the results of the steps before it. Both
 * functions end with the weighing table selected.
 */
#include "weigh_calc.h"

#include <cmath>

#include "formula_eval.h"
#include "ledger/balance_rows.h"
#include "ledger/record_view.h"
#include "payment.h"
#include "screen_settings.h"
#include "shell/core/number_helpers.h"
#include "shell/core/settings.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "weighing_kinds.h"

namespace wb {

namespace {

double num(const char* name) { return vars().number(name); }

WorkArea* openArea(const char* alias) {
  WorkArea* a = areas().find(alias);
  return a && a->used() ? a : nullptr;
}

// A field of the current weighing record as stored; blank when no
// weighing table is open.
std::string stored(const char* field) {
  // Also blank when the table lacks the field, so a comparison with the buffer sees a difference.
  WorkArea* a = openArea(kWdata);
  if (!a || a->fieldIndex(field) < 0) return std::string();
  return a->field(field).text();
}

void selectWdata() {
  if (areas().areaNumber(kWdata) != 0) areas().select(kWdata);
}

// Target := formula, when the formula exists; redrawn.
void applyFormula(const char* formulaVar, const char* target, ValueType want) {
  // An empty formula leaves the target as it is; otherwise the target's current value is handed to
  // the evaluator along with the wanted type.
  std::string f = formulaText(formulaVar);
  if (f.empty()) return;
  vars().set(target, evalFormula(f, vars().get(target), want));
  recordView().refreshField(target);
}

// The rate of the buffer's own unit, 0 when it has none.
double unitRate() {
  WorkArea* u = openArea("unit");
  // A blank or unknown unit code, or no open unit table, yields 0, which TRPROCSAY takes as no
  // rate.
  if (!u || !seekCode(*u, vars().text("CUNIT"))) return 0;
  return u->field("RATE").number();
}

// The price rule of the chain.
void applyPrice() {
  // The rules are tried in order: a purchase-order price is kept, then the Price formula applies,
  // then the product's price for the unit. A price the operator typed stays while product and unit
  // match the stored record. After the unit changes, the product's price for the new unit replaces
  // it.
  if (settingIs("CORCTRL", "1") && num("CPRICE") != 0) return;  // the purchase order's price
  if (!formulaText("SPRICE").empty()) {
    applyFormula("SPRICE", "CPRICE", ValueType::Number);
    return;
  }
  const std::string unit = trimRight(vars().text("CUNIT"));
  if (trim(unit).empty()) return;
  const bool changed =
      trimRight(vars().text("CPRODUCT")) != trimRight(stored("PRODUCT")) || unit != trimRight(stored("UNIT"));
  if (num("CPRICE") != 0 && !changed) return;  // the operator's own price stays
  // The product of the buffer, not wherever the product table stands.
  WorkArea* p = openArea("product");
  if (!p || !seekCode(*p, vars().text("CPRODUCT"))) return;
  // The product offers up to three units; the first whose code equals the buffer's unit gives the
  // price, and no match leaves CPRICE untouched.
  for (const char* i : {"1", "2", "3"}) {
    if (trimRight(p->field(std::string("UNIT") + i).text()) == unit) {
      vars().set("CPRICE", p->field(std::string("PRICE") + i));
      recordView().refreshField("CPRICE");
      return;
    }
  }
}

}  // namespace

bool figuresLive() {
  // In the second weighing the record is not yet stored as finished, so the taken weigh-out
  // decides; elsewhere the record's stored state does.
  if (num("CSTEP") == 2) return num("CWOUT") != 0;
  return trim(stored("STAT")) == "2";
}

void WEIGHCALC(int kind, bool refresh, int /*position*/) {
  const WeighingKind& k = weighingKind(kind);
  VarStore& v = vars();
  selectWdata();
  if (!figuresLive()) {
    v.set("CNET", Value(0.0));
    if (k.goods) {
      v.set("CQTY", Value(0.0));
      v.set("CAMOUNT", Value(0.0));
    }
  } else {
    // Example: CWIN 12000 and CWOUT 4000 give CNET 8000 either way round. Weight deductions
    // totalling 100 make CQTY 7900. CRATE 1000 and CPRICE 5000 then make CAMOUNT 7.9 * 5000 =
    // 39500, less money deductions, rounded to 2 places.
    v.set("CNET", Value(std::fabs(num("CWIN") - num("CWOUT"))));
    if (k.goods) {
      if (std::string f = formulaText("SQTY"); !f.empty())
        v.set("CQTY", evalFormula(f, v.get("CQTY"), ValueType::Number));
      else
        v.set("CQTY", Value(num("CNET") - num("CADJ_W1") - num("CADJ_W2") - num("CADJ_W3")));
      if (std::string f = formulaText("SAMOUNT"); !f.empty()) {
        v.set("CAMOUNT", evalFormula(f, v.get("CAMOUNT"), ValueType::Number));
      } else {
        const double rate = num("CRATE");
        const double units = rate == 0 ? 0 : num("CQTY") / rate;  // division by zero yields 0
        v.set("CAMOUNT", Value(XROUND(units * num("CPRICE") - num("CADJ_M1") - num("CADJ_M2") - num("CADJ_M3"), 2)));
      }
    }
  }
  if (refresh) {
    recordView().refreshField("CNET");
    if (k.goods) {
      recordView().refreshField("CQTY");
      recordView().refreshField("CAMOUNT");
    }
  }
  selectWdata();
}

bool TRPROCSAY(int kind, int position) {
  const WeighingKind& k = weighingKind(kind);
  WEIGHCALC(kind, true, position);
  for (int i = 1; i <= 3; ++i) {
    const std::string f = formulaText("SVAR" + std::to_string(i));
    const std::string target = "CVAR" + std::to_string(i);
    if (!f.empty()) vars().set(target, evalFormula(f, vars().get(target), ValueType::Nil));
  }
  // Runs only after a header field: the first remark formula, the unit rate when the unit table
  // gives a positive one, and remark 4 for kinds with quality.
  if (position == kPosHeader) {
    applyFormula("SREM1", "CREMARK1", ValueType::Text);
    if (k.goods) {
      if (double rate = unitRate(); rate > 0) vars().set("CRATE", Value(rate));
    }
    if (k.quality) applyFormula("SREM4", "CREMARK4", ValueType::Text);
  }
  if (k.goods) {
    struct Hook {
      const char* formula;
      const char* target;
      ValueType type;
      int before;
    };
    static const Hook kBeforePrice[] = {{"SREM2", "CREMARK2", ValueType::Text, kPosRemark2},
                                        {"SREM3", "CREMARK3", ValueType::Text, kPosRemark3},
                                        {"SADJ1", "CADJ_W1", ValueType::Number, kPosAdjustW1},
                                        {"SADJ2", "CADJ_W2", ValueType::Number, kPosAdjustW2},
                                        {"SADJ3", "CADJ_W3", ValueType::Number, kPosAdjustW3}};
    static const Hook kAfterPrice[] = {{"SADJ4", "CADJ_M1", ValueType::Number, kPosAdjustM1},
                                       {"SADJ5", "CADJ_M2", ValueType::Number, kPosAdjustM2},
                                       {"SADJ6", "CADJ_M3", ValueType::Number, kPosAdjustM3}};
    // Each hook runs only when its field comes after the accepted one. After kPosAdjustW2 (7),
    // only SADJ3 (8) of this table runs, followed by the price rule (9) and all three money
    // deductions (10-12). The price rule sits between the two tables, so money deduction formulas
    // see the new price.
    for (const Hook& h : kBeforePrice)
      if (position < h.before) applyFormula(h.formula, h.target, h.type);
    if (position < kPosPrice) applyPrice();
    for (const Hook& h : kAfterPrice)
      if (position < h.before) applyFormula(h.formula, h.target, h.type);
  }
  // Recomputed because the formulas above may have changed deductions, rate or price.
  WEIGHCALC(kind, true, position);
  if (figuresLive()) {
    // Only for a weighed-out or finished record: the Amount formula is applied once more with a
    // redraw, then the payment gets its default split.
    applyFormula("SAMOUNT", "CAMOUNT", ValueType::Number);
    defaultPaymentSplit(kind);
  }
  selectWdata();
  return true;
}

}  // namespace wb
