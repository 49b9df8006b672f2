// Numbers of the private part that a page or dialog bounds by its own range,
// list or limit, whatever item of the model shows them: many are shown by
// no item, or by one only on some models, or are worked out by the sheet
// from another setting (the paper's size and margins from the paper).  Each
// rule gives, on the current model, the range or the list a field's value
// must lie in for the sheet to have set it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "features/option_records.h"
#include "records/by_feature/custom_paper.h"
#include "records/oemdev.h"

// The name of a setting: one for every model, or the one the current
// model's dialog gives it (a setting one dialog type calls otherwise).  It
// reads as the name itself, or null where the rule names none.
class SettingName {
 public:
  constexpr SettingName() = default;
  constexpr SettingName(const char* name) : name_(name) {}
  constexpr SettingName(const char* (*ofModel)()) : ofModel_(ofModel) {}
  operator const char*() const { return ofModel_ ? ofModel_() : name_; }

 private:
  const char* name_ = nullptr;
  const char* (*ofModel_)() = nullptr;
};

struct FieldRule {
  size_t offset, width;  // of the field in the private part
  // A number's range on the current model; false where the model gives
  // the field no range (it is not bounded there).
  bool (*range)(const OEMDEV& dev, size_t offset, int32_t* lo, int32_t* hi);
  // For a field chosen from a list instead: 1 when the model's list offers
  // `value`, 0 when not, -1 when the model has no such list.
  int (*offers)(const OEMDEV& dev, size_t offset, int32_t value);
  // The setting a list's field belongs to, as the Easy Set listing names it
  // (its label is "ES_" and this keyword): the fit's notices name the field
  // so where no item of the model is bound to it.
  SettingName setting = {};
  // The check box the sheet shows the field's control behind, where it has
  // one: while the box is off the sheet ignores the field, and so does the
  // fit's notice.
  size_t switchAt = kNoSwitch;
  // The rule holds where an item of the model shows the field too: the
  // sheet offers only part of the item's list there.
  bool narrowsItem = false;

  static constexpr size_t kNoSwitch = SIZE_MAX;
};

// Every rule, in the order of the fields.
const std::vector<FieldRule>& Import_FieldRules();

// The numbers of an entry of the printer's custom paper list, as the Custom
// Paper dialog sets them: the size within the dialog's range, the imageable
// area inside the paper, the paper id one the dialog gives, the unit one of
// its two.  A range may follow the entry's other numbers (the area follows
// the size), so it is given for the entry as it stands.
struct CustomPaperRule {
  const char* key;  // the settings file's key, with %u for the entry's number
  size_t offset, width;  // of the field in the entry
  void (*range)(const CustomPaperEntry& entry, int32_t* lo, int32_t* hi);
};
const std::vector<CustomPaperRule>& Import_CustomPaperRules();

// Whether the option list `list` (ended by an empty keyword) holds `value`.
bool Import_ListOffers(const OptionRecord* list, int32_t value);
