#pragma once
// What a weighing screen reads from the settings file each time it opens:
// the labels of section [Name] and the calculation formulas of section
// [Variable]. Keys carry the kind's digit ("Remark11", "Qty1", "Adjust34").
// Both sections are only read; the settings dialogs never write them.
//
// Labels go to CREMNAME1 ... CREMNAME4 and CADJNAME1 ... CADJNAME6; the
// formula texts to SQTY, SPRICE, SAMOUNT, SREM1 ... SREM4, SADJ1 ... SADJ6
// and SVAR1 ... SVAR3, where the calculation reads them. A formula a kind
// does not have is set to "": no formula, the built-in rule applies.

#include <string>
#include <string_view>
#include <vector>

namespace wb {

struct ScreenKey {
  std::string section;      // "Name" or "Variable"
  std::string key;          // "Remark11"
  std::string variable;     // "CREMNAME1", "SREM1"
  std::string defaultText;  // Windows-874
};

// The keys kind 1-5 reads, in the order read.
std::vector<ScreenKey> screenKeys(int kind);

// Reads every key of screenKeys(kind) into its variable (the default when
// the file or the key is absent) and clears the formulas the kind lacks.
void loadScreenSettings(int kind);

// The formula held in a variable of the list above; "" for none (blank
// text counts as none).
std::string formulaText(std::string_view variable);

}  // namespace wb
