// The model-data lookups that found nothing while a test ran: the readers
// of texts, commands and records append each miss to the file named by
// VX_LOOKUP_MISSES, from every module and every process the test starts.
// A miss is a fault of the sample models unless it is on the short list
// below, each entry with the reason the model may leave that key out.
// Header only.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace vx::test {

struct RecordedMiss {
  std::string node, key, place, model;
  bool operator<(const RecordedMiss& o) const {
    return std::tie(node, key, model, place) < std::tie(o.node, o.key, o.model, o.place);
  }
};

// Keys a sample model may lack, and why.
struct OptionalKey {
  const char* node;
  const char* key;
  const char* reason;
};
inline const std::vector<OptionalKey>& OptionalLookupKeys() {
  static const std::vector<OptionalKey> keys = {
      {"ChgMessageStr", "72", "only the sheet of another host program asks for it"},
      {"ChgMessageStr", "132", "only the sheet of another host program asks for it"},
  };
  return keys;
}

inline bool IsOptionalLookup(const RecordedMiss& m) {
  for (const OptionalKey& k : OptionalLookupKeys())
    if (m.node == k.node && m.key == k.key) return true;
  return false;
}

// Records the misses of everything run while it lives (the variable is
// inherited by the programs a test starts).
class LookupMissLog {
 public:
  LookupMissLog() {
    path_ = (std::filesystem::path(testing::TempDir()) /
             ("vx-lookup-misses-" + std::to_string(getpid()) + "-" + std::to_string(++Serial())))
                .string();
    std::filesystem::remove(path_);
    const char* before = std::getenv("VX_LOOKUP_MISSES");
    if (before) before_ = before, hadBefore_ = true;
    setenv("VX_LOOKUP_MISSES", path_.c_str(), 1);
  }
  ~LookupMissLog() {
    if (hadBefore_) setenv("VX_LOOKUP_MISSES", before_.c_str(), 1);
    else unsetenv("VX_LOOKUP_MISSES");
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  LookupMissLog(const LookupMissLog&) = delete;
  LookupMissLog& operator=(const LookupMissLog&) = delete;

  // Every miss so far, each once.
  std::vector<RecordedMiss> All() const {
    std::set<RecordedMiss> seen;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) {
      RecordedMiss m;
      std::istringstream fields(line);
      std::getline(fields, m.node, '\t');
      std::getline(fields, m.key, '\t');
      std::getline(fields, m.place, '\t');
      std::getline(fields, m.model, '\t');
      seen.insert(m);
    }
    return {seen.begin(), seen.end()};
  }

  // The misses not on the list of optional keys, one line each
  // ("node key (models) asked at places"); empty when there are none.
  std::string Unlisted() const {
    std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> byKey;
    for (const RecordedMiss& m : All())
      if (!IsOptionalLookup(m)) {
        auto& at = byKey[m.node + " " + (m.key.empty() ? "(the node)" : m.key)];
        at.first.insert(m.model.empty() ? "?" : m.model);
        at.second.insert(m.place);
      }
    std::string out;
    for (const auto& [key, at] : byKey) {
      out += key + " (";
      for (const std::string& model : at.first) out += (model == *at.first.begin() ? "" : " ") + model;
      out += ") asked at";
      for (const std::string& place : at.second) out += " " + place;
      out += "\n";
    }
    return out;
  }

 private:
  static int& Serial() {
    static int n = 0;
    return n;
  }
  std::string path_, before_;
  bool hadBefore_ = false;
};

// Fails the running test for each miss not on the list.
inline void ExpectNoLookupMisses(const LookupMissLog& log) {
  const std::string unlisted = log.Unlisted();
  if (!unlisted.empty()) ADD_FAILURE() << "model data the code asked for and the sample model lacks:\n" << unlisted;
}

}  // namespace vx::test
