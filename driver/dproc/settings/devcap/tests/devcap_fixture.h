// Model database fixtures for the capability tests: a block of nodes written
// in the model compiler's source form, opened as an image.
#pragma once
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "builtin_tables/builtin_tables.h"
#include "devcap/devcap.h"
#include "qmdc/qmdc.h"

namespace devcap_test {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A text for a quoted source field, every byte outside plain letters escaped.
inline std::string Esc(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ' ') {
      out.push_back(static_cast<char>(c));
    } else {
      char b[8];
      std::snprintf(b, sizeof(b), "\\x%02x", c);
      out += b;
    }
  }
  return out;
}

inline std::string Field32(const std::string& s) {
  std::string f = s.substr(0, 32);
  f.resize(32, '\0');
  return f;
}

// A key/value node: slot 0 points at {count, 0, first}, the 64-byte pairs
// follow from `first` (here the text the record points at).
inline std::string PairsNode(const std::string& name, const Pairs& pairs, long count = -1) {
  std::string blob;
  for (const auto& [k, v] : pairs) blob += Field32(k) + Field32(v);
  const unsigned long n = count < 0 ? pairs.size() : static_cast<unsigned long>(count);
  return "node \"" + name + "\"\n item @0:u32=" + std::to_string(n) + " @8:atext=\"" + Esc(blob) + "\"\nend\n";
}

inline std::string FeatureNode(const Pairs& pairs) { return PairsNode("FeatureSetting", pairs); }

// The trays of the model context as a fresh copy.
inline std::vector<TrayRecord> Trays() {
  std::vector<TrayRecord> rows(Builtin_TrayRecords(nullptr) / sizeof(TrayRecord));
  Builtin_TrayRecords(rows.data());
  return rows;
}

// The build configuration and country the tests choose.
inline std::set<std::string>& UiTypes() {
  static std::set<std::string> on;
  return on;
}
inline int& Country() {
  static int country = 1;
  return country;
}
inline int TestUi(const char* keyword) { return UiTypes().count(keyword) ? 1 : 0; }
inline int TestCountry() { return Country(); }
// The eleven UI types this build turns on.
inline void DefaultUi() {
  UiTypes() = {"_PRP_QUALTY_MFP_C", "_DLG_USRSET_TYPE2",  "_DLG_IMGSHIFT_TYPE3", "_PRP_FINISHER_TYPE2",
               "_PRP_COVER_TYPE2",  "_DLG_HDRFTR_TYPE3",  "_DLG_CLRADJ_TYPE2",   "_PRP_CONFIG_TYPE2",
               "_DLG_PERPAGE_TYPE1", "_PRP_SYNCMP_TYPE1", "OTHERTAB_ENABLE"};
  Country() = 1;
}

struct Model {
  qmdc::Bytes bytes;
  QmdFile* file = nullptr;
  std::vector<TrayRecord> trays = Trays();
  ~Model() { Qmd_Close(file); }
  DevCapEnv Env() {
    DevCapEnv env;
    env.isUITypeEnabled = TestUi;
    env.userCountryCode = TestCountry;
    env.inTrayTable = trays.data();
    return env;
  }
};

// A single-block file of the given nodes.
inline std::unique_ptr<Model> Build(const std::string& nodes) {
  auto m = std::make_unique<Model>();
  m->bytes = qmdc::CompileText("layout nodes\nleading\n" + nodes + "end\n");
  m->file = Qmd_OpenImage(m->bytes.data(), m->bytes.size(), u"");
  return m;
}

}  // namespace devcap_test
