// Constraint records made in memory for tests.
#pragma once
#include <cstring>
#include <deque>
#include <utility>
#include <string>
#include <vector>

#include "constraint_data/constraint_data.h"

namespace csttest {

struct Cond {
  // Conditions that name no comparison get code 1005; the custom length rule in the run tests
  // passes 1010 instead.
  Cond(std::u16string k, std::u16string o, DWORD compare = 1005)
      : keyword(std::move(k)), option(std::move(o)), op(compare) {}
  std::u16string keyword, option;
  DWORD op;
};

// The first keyword and option pair becomes the record's target, the second its alternative.
struct Rule {
  Rule(DWORD t, std::u16string k, std::u16string o, std::u16string k2, std::u16string o2, std::vector<Cond> c = {},
       std::vector<LONG> tok = {}, std::vector<ConstraintAction> act = {})
      : type(t), keyword(std::move(k)), option(std::move(o)), keyword2(std::move(k2)), option2(std::move(o2)),
        conds(std::move(c)), tokens(std::move(tok)), actions(std::move(act)) {}
  DWORD type;
  std::u16string keyword, option, keyword2, option2;
  std::vector<Cond> conds;
  std::vector<LONG> tokens;
  std::vector<ConstraintAction> actions;
};

// Clears the whole field first, so a short string ends in zeros. Text past 32 units is cut, and
// one of 32 or more leaves no terminator.
inline void Put(WCHAR (&to)[32], const std::u16string& s) {
  memset(to, 0, sizeof to);
  for (size_t i = 0; i < s.size() && i < 32; ++i) to[i] = s[i];
}

// Owns the arrays the records point at.
class RuleSet {
 public:
  explicit RuleSet(const std::vector<Rule>& rules) {
    for (const Rule& r : rules) {
      // Value-initialised, so fields not set below stay zero.
      ConstraintRecord rec{};
      rec.recordType = r.type;
      auto& conds = conds_.emplace_back();
      for (const Cond& c : r.conds) {
        ConstraintCondition cc{};
        Put(cc.keyword, c.keyword);
        Put(cc.option, c.option);
        cc.compareCode = c.op;
        conds.push_back(cc);
      }
      // The count narrows to a BYTE, so a rule can carry at most 255 conditions; the same holds
      // for its actions.
      rec.conditionCount = static_cast<BYTE>(conds.size());
      // Taken only after the loop, because push_back may move the array while it grows.
      rec.conditions = conds.empty() ? nullptr : conds.data();
      auto& tokens = tokens_.emplace_back(r.tokens);
      rec.tokenCount = static_cast<LONG>(tokens.size());
      rec.tokens = tokens.empty() ? nullptr : tokens.data();
      Put(rec.target.keyword, r.keyword);
      Put(rec.target.option, r.option);
      Put(rec.alternative.keyword, r.keyword2);
      Put(rec.alternative.option, r.option2);
      auto& actions = actions_.emplace_back(r.actions);
      rec.actionCount = static_cast<BYTE>(actions.size());
      rec.actions = actions.empty() ? nullptr : actions.data();
      records_.push_back(rec);
    }
  }
  // The records point into this set's own arrays, so the set must outlive every use of them.
  ConstraintRecord* data() { return records_.data(); }
  LONG size() const { return static_cast<LONG>(records_.size()); }

 private:
  std::vector<ConstraintRecord> records_;
  // A deque keeps its existing vectors in place as rules are added, so the pointers stored in
  // earlier records stay valid.
  std::deque<std::vector<ConstraintCondition>> conds_;
  std::deque<std::vector<LONG>> tokens_;
  std::deque<std::vector<ConstraintAction>> actions_;
};

}  // namespace csttest
