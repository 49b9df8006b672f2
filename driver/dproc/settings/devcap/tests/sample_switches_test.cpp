// Every variant of a feature switch that the driver's code branches on is
// turned on by at least one model of the sample series, so each dialog and
// page variant can be opened from a real sheet.  The switches and their
// values are read from the loader's own rows, the type numbers from the
// code's comparisons; a variant is the switch fields the loader gives for
// one value, and a model reaches it when its own "FeatureSetting" gives the
// same fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "devcap/feature_switches.h"
#include "devcap_fixture.h"

namespace {

using namespace devcap_test;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path kLoader = fs::path(VX_SOURCE_DIR) / "driver/dproc/settings/devcap/feature_switches.cpp";

// One row of the loader's switch passes: its keyword, the fields it sets and
// the values it names.
struct Row {
  std::string keyword, body;
  std::set<std::string> fields;
};

std::vector<Row> LoaderRows() {
  const std::string code = ReadFile(kLoader);
  std::vector<Row> rows;
  static const std::regex start(R"re(\n    \{"([A-Za-z0-9_&]+)",)re");
  std::vector<std::pair<size_t, std::string>> at;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), start); it != std::sregex_iterator(); ++it)
    at.emplace_back(static_cast<size_t>(it->position(0)), (*it)[1].str());
  for (size_t i = 0; i < at.size(); ++i) {
    const size_t from = at[i].first + 1;
    size_t end = i + 1 < at.size() ? at[i + 1].first : code.size();
    end = std::min(end, code.find("\n};", from));
    Row r{at[i].second, code.substr(from, end - from), {}};
    static const std::regex field(R"(\b((?:b|n|w|sz)Cap\w+))");
    for (auto it = std::sregex_iterator(r.body.begin(), r.body.end(), field); it != std::sregex_iterator(); ++it)
      r.fields.insert((*it)[1].str());
    rows.push_back(r);
  }
  return rows;
}

// The driver's code outside the loader, by file.
std::vector<std::string> DriverCode() {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(VX_SOURCE_DIR) / "driver")) {
    const fs::path& p = e.path();
    if (!e.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
    if (p.string().find("/tests/") != std::string::npos || p == kLoader || p.filename() == "devcap_record.h") continue;
    files.push_back(ReadFile(p));
  }
  return files;
}

long Number(const std::string& s) { return std::stol(s, nullptr, 0); }

bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where `word` stands as a whole word in `text`.
std::vector<size_t> WordsAt(const std::string& text, const std::string& word) {
  std::vector<size_t> at;
  for (size_t i = text.find(word); i != std::string::npos; i = text.find(word, i + 1))
    if ((i == 0 || !WordChar(text[i - 1])) && (i + word.size() >= text.size() || !WordChar(text[i + word.size()])))
      at.push_back(i);
  return at;
}

// The numbers the code compares a field with: directly, through a local
// that holds it, and as the cases of a switch over such a local.
std::set<long> ComparedNumbers(const std::string& field, const std::vector<std::string>& code) {
  std::set<long> out;
  static const std::regex compared(R"(^\s*(?:==|!=)\s*(0x[0-9a-fA-F]+|\d+)\b)");
  static const std::regex local(R"(^\s*(?:const\s+)?(?:int|auto|int32_t|LONG|DWORD)\s+(\w+)\s*=[^=])");
  static const std::regex label(R"(\bcase\s+(\d+)\s*:)");
  auto comparisons = [&](const std::string& f, const std::string& word) {
    for (size_t at : WordsAt(f, word)) {
      const std::string after = f.substr(at + word.size(), 24);
      std::smatch m;
      if (std::regex_search(after, m, compared)) out.insert(Number(m[1].str()));
    }
  };
  for (const std::string& f : code) {
    const std::vector<size_t> uses = WordsAt(f, field);
    if (uses.empty()) continue;
    comparisons(f, field);
    for (size_t at : uses) {
      // The statement the field is read in, and the rest of its function.
      const size_t from = f.find_last_of(";{}", at);
      const std::string statement = f.substr(from == std::string::npos ? 0 : from + 1, at - (from + 1));
      // A function without parameters that gives the field back: the
      // numbers its callers compare its answer with.
      static const std::regex returned(R"(^\s*return\b)");
      static const std::regex getter(R"re(\n[\w:\*& ]*?\b(\w+)\(\)\s*(?:const\s*)?\{)re");
      if (std::regex_search(statement, returned)) {
        const std::string before = f.substr(0, at);
        std::string name;
        for (auto it = std::sregex_iterator(before.begin(), before.end(), getter); it != std::sregex_iterator(); ++it)
          name = (*it)[1].str();
        if (!name.empty() && before.find("\n}", before.rfind(name + "()")) == std::string::npos)
          comparisons(f, name + "()");
      }
      std::smatch m;
      if (!std::regex_search(statement, m, local)) continue;
      const std::string name = m[1].str();
      const size_t end = f.find("\n}", at);
      const std::string rest = f.substr(at, end == std::string::npos ? std::string::npos : end - at);
      comparisons(rest, name);
      // A switch over it here, or in a function of this file it is handed to.
      std::vector<std::pair<std::string, std::string>> scopes = {{rest, name}};
      static const std::regex handed(R"re(\b(\w+)\(\s*(\w+)\s*[,)])re");
      for (auto it = std::sregex_iterator(rest.begin(), rest.end(), handed); it != std::sregex_iterator(); ++it) {
        if ((*it)[2].str() != name) continue;
        const std::regex definition("\n[\\w \\*]*\\b" + (*it)[1].str() + R"re(\(\s*(?:const\s+)?int\s+(\w+))re");
        std::smatch d;
        if (!std::regex_search(f, d, definition)) continue;
        const size_t open = static_cast<size_t>(d.position(0)), close = f.find("\n}", open);
        scopes.emplace_back(f.substr(open, close == std::string::npos ? std::string::npos : close - open), d[1].str());
      }
      for (const auto& [scope, var] : scopes)
        for (size_t sw = scope.find("switch (" + var + ")"); sw != std::string::npos;
             sw = scope.find("switch (" + var + ")", sw + 1)) {
          const size_t close = scope.find("\n  }", sw);
          const std::string body = scope.substr(sw, close == std::string::npos ? std::string::npos : close - sw);
          for (auto it = std::sregex_iterator(body.begin(), body.end(), label); it != std::sregex_iterator(); ++it)
            out.insert(Number((*it)[1].str()));
        }
    }
  }
  return out;
}

// The values a row tells apart, the plainest first: the words it names or
// its rule implies, and for a type it reads, each type number the code
// compares the fields with.
std::vector<std::string> Candidates(const Row& r, const std::vector<std::string>& code) {
  std::vector<std::string> out = {"Enable"};
  auto add = [&](const std::string& v) {
    if (v != r.keyword && v != "Disable" && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  };
  static const std::regex word(R"re("([A-Za-z0-9_&]+)")re");
  auto words = [&](const std::string& text) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
      add((*it)[1].str());
  };
  words(r.body);
  // The words of a helper of the loader that the row hands the value to.
  static const std::string loader = ReadFile(kLoader);
  static const std::regex helper(R"re(\b([A-Z]\w+)\(v\))re");
  for (auto it = std::sregex_iterator(r.body.begin(), r.body.end(), helper); it != std::sregex_iterator(); ++it) {
    const size_t at = loader.find(" " + (*it)[1].str() + "(const char*");
    if (at != std::string::npos) words(loader.substr(at, loader.find("\n}", at) - at));
  }
  if (r.body.find("Type") != std::string::npos) {
    std::set<long> numbers;
    for (const std::string& f : r.fields)
      for (long n : ComparedNumbers(f, code)) numbers.insert(n);
    const bool driver = r.body.find("\"DriverTYPE\"") != std::string::npos;
    const bool mono = r.body.find("\"Mono\"") != std::string::npos;
    for (long n : numbers) {
      if (n < 1 || n > 255) continue;
      const std::string t = std::to_string(n);
      add("TYPE" + t);
      if (driver) add("DriverTYPE" + t);
      if (mono) add("TYPE" + t + "Mono");
    }
  }
  for (const char* v : {"Driver", "TypeColor", "TypeMono"}) add(v);
  return out;
}

using Bytes = std::vector<unsigned char>;

// The switch fields the loader gives for one "FeatureSetting" node.
Bytes Switches(QmdFile* file) {
  CmnDevCap cap{};
  Model m;
  Qmd_LoadFeatureSetting(file, &cap, m.Env());
  const auto* p = reinterpret_cast<const unsigned char*>(&cap);
  return Bytes(p, p + sizeof(cap));
}

Bytes SwitchesOf(const Pairs& pairs) {
  auto m = Build(FeatureNode(pairs));
  return Switches(m->file);
}

std::map<std::string, Bytes> SampleModels() {
  const std::string source = ReadFile(fs::path(VX_SOURCE_DIR) / "models/series-c/VORDEX_D.qmds");
  const qmdc::Bytes bytes = qmdc::CompileText(source, "VORDEX_D.qmds");
  std::map<std::string, Bytes> out;
  static const std::regex model(R"re(\nmodel "([^"]+)")re");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), model); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str();
    const std::u16string key(name.begin(), name.end());
    QmdFile* f = Qmd_OpenImage(bytes.data(), bytes.size(), key.c_str());
    if (!f) continue;
    out[name] = Switches(f);
    Qmd_Close(f);
  }
  return out;
}

// A variant no sample model reaches yet, with what holds it back.  The list
// only shrinks: a variant a model reaches leaves it.
const std::map<std::string, const char*> kNotYetReached = {
    {"CopyProtect_DlgType=DriverTYPE2",
     "the reduced second page of type 2 belongs to the device's tabbed editor, which the VX-M3020 opens as plain "
     "type 2; nothing but the editor's type reads the driver's mark"},
    {"OHPPrint=Driver",
     "the driver does not insert interleave sheets itself: on a model that leaves them to it, a ticked "
     "transparency interleave would reach no job"},
};

TEST(SampleSwitches, EveryVariantTheCodeBranchesOnIsOnInSomeModel) {
  DefaultUi();
  const std::vector<Row> rows = LoaderRows();
  ASSERT_GT(rows.size(), 100u) << "the loader's rows were not found in " << kLoader;
  const std::vector<std::string> code = DriverCode();
  const std::map<std::string, Bytes> models = SampleModels();
  ASSERT_GE(models.size(), 3u);
  const Bytes none = SwitchesOf({});

  std::set<std::string> missing, variants;
  for (const Row& r : rows) {
    bool read = false;
    for (const std::string& f : r.fields) {
      if (f.compare(0, 5, "szCap") == 0) continue;
      for (const std::string& file : code) read = read || !WordsAt(file, f).empty();
    }
    // Nothing branches on what it sets, or it sets a text (a control's id)
    // rather than choosing a variant.
    if (!read) continue;
    // The bytes the row sets for any of its values: a variant is told by
    // all of them (a type beside its switch).
    std::vector<std::pair<std::string, Bytes>> results;
    std::set<size_t> fields;
    for (const std::string& value : Candidates(r, code)) {
      results.emplace_back(value, SwitchesOf({{r.keyword, value}}));
      for (size_t i = 0; i < none.size(); ++i)
        if (results.back().second[i] != none[i]) fields.insert(i);
    }
    // Each value the loader sets apart and turns something on, once.
    std::set<Bytes> seen;
    for (const auto& [value, got] : results) {
      bool on = false, changed = false;
      for (size_t i : fields) changed = changed || got[i] != none[i], on = on || (got[i] != none[i] && got[i] != 0);
      if (!changed || !on || !seen.insert(got).second) continue;
      const std::string name = r.keyword + "=" + value;
      variants.insert(name);
      // A row that gathers bits is reached by a model that has them all.
      const bool bits = r.body.find("|=") != std::string::npos;
      bool reached = false;
      for (const auto& [model, switches] : models) {
        bool same = true;
        for (size_t i : fields) same = same && (bits ? (switches[i] & got[i]) == got[i] : switches[i] == got[i]);
        reached = reached || same;
      }
      if (!reached) missing.insert(name);
    }
  }
  EXPECT_GT(variants.size(), 100u);
  std::string unlisted, stale;
  for (const std::string& v : missing)
    if (!kNotYetReached.count(v)) unlisted += " " + v;
  for (const auto& [v, why] : kNotYetReached)
    if (!missing.count(v)) stale += " " + v;
  EXPECT_EQ(unlisted, "") << "variants no sample model turns on (" << missing.size() << " of " << variants.size()
                          << ")";
  EXPECT_EQ(stale, "") << "listed as not reached, but a model reaches them (or the code no longer has them)";
}

}  // namespace
