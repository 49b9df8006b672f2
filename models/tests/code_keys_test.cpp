// Every key the driver's code hands a model-data reader as a constant (a
// message, hint or tooltip number, a dialog-text node, a limit name, a job
// command or a BeginPage record) is in every sample model that has the
// feature.  The walk does not take every error path: this check reads the
// code instead, so a refusal on a rare path has its text too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "qmdc/qmdc.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------------------
// What the sample models give, per model.

struct ModelKeys {
  std::map<std::string, std::set<long>> numbered;                 // text node -> numbers with a text
  std::set<std::string> nodes;                                    // every node of the model data
  std::map<std::string, std::set<std::string>> commands;          // job-header entry -> its commands
  std::map<std::string, std::set<std::string>> beginPage;         // BeginPage list -> its records
};

const std::set<std::string> kNumberedNodes = {"MessageStr",  "ChgMessageStr", "CstMessageStr",
                                              "ToolChipStr", "ViewTipsStr",   "HintStr"};

const qmdc::Value* FieldOf(const qmdc::Record& r, const char* name) {
  for (const qmdc::Field& f : r.fields)
    if (f.spec.name == name) return &f.value;
  return nullptr;
}

std::string TextOf(const qmdc::Record& r, const char* name) {
  const qmdc::Value* v = FieldOf(r, name);
  return v ? v->text : std::string();
}

// The number a text loader files an item under: the first number of its key.
std::optional<long> FirstNumber(const std::string& key) {
  size_t i = key.find_first_of("0123456789");
  if (i == std::string::npos) return std::nullopt;
  long n = 0;
  for (; i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])); ++i) n = n * 10 + (key[i] - '0');
  return n;
}

std::map<std::string, ModelKeys> SampleModels() {
  std::map<std::string, ModelKeys> models;
  const std::string series = VX_SAMPLE_SERIES;
  const qmdc::Source data = qmdc::Parse(ReadFile(series + "/VORDEX_D.qmds"), "VORDEX_D.qmds");
  for (const qmdc::Block& b : data.models) {
    ModelKeys& m = models[b.model];
    for (const qmdc::Node& n : b.nodes) {
      m.nodes.insert(n.name);
      if (!kNumberedNodes.count(n.name)) continue;
      for (const qmdc::Record& r : n.entries) {
        const qmdc::Value* text = FieldOf(r, "text");
        const std::optional<long> number = FirstNumber(TextOf(r, "key"));
        if (number && text && !text->wtext.empty()) m.numbered[n.name].insert(*number);
      }
    }
  }
  const qmdc::Source commands = qmdc::Parse(ReadFile(series + "/VORDEX_M.qmds"), "VORDEX_M.qmds");
  for (const qmdc::Block& b : commands.models) {
    ModelKeys& m = models[b.model];
    for (const qmdc::Node& n : b.nodes)
      for (const qmdc::Record& entry : n.entries) {
        auto& into = n.name == "BeginPage" ? m.beginPage[TextOf(entry, "name")] : m.commands[TextOf(entry, "name")];
        for (const qmdc::Record& item : entry.children) into.insert(TextOf(item, "name"));
      }
  }
  return models;
}

// ---------------------------------------------------------------------------
// What the code asks for.

struct CodeKey {
  std::string kind;  // "text", "node", "command", "begin-page"
  std::string node;  // text node, BeginPage list; empty for nodes and commands
  std::string key;
  std::vector<std::string> entries;  // job-header entries the command belongs to (empty: any)
  std::string place;
};

// Comments out, strings and layout kept.
std::string WithoutComments(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '"' || s[i] == '\'') {
      const char q = s[i];
      out += s[i++];
      while (i < s.size() && s[i] != q) {
        if (s[i] == '\\' && i + 1 < s.size()) out += s[i++];
        out += s[i++];
      }
      if (i < s.size()) out += s[i++];
    } else if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t end = s.find("*/", i + 2);
      for (size_t j = i; j < (end == std::string::npos ? s.size() : end + 2); ++j)
        if (s[j] == '\n') out += '\n';
      i = end == std::string::npos ? s.size() : end + 2;
    } else {
      out += s[i++];
    }
  }
  return out;
}

// The top-level arguments of the call whose "(" is at `open`.
std::vector<std::string> Arguments(const std::string& s, size_t open) {
  std::vector<std::string> args;
  std::string cur;
  int depth = 0;
  for (size_t i = open; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      const size_t start = i;
      for (++i; i < s.size() && s[i] != c; ++i)
        if (s[i] == '\\') ++i;
      cur += s.substr(start, i - start + 1);
      continue;
    }
    if (c == '(' || c == '[' || c == '{') {
      if (depth++ == 0) continue;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) {
        args.push_back(cur);
        return args;
      }
    } else if (c == ',' && depth == 1) {
      args.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  return {};
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\n\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\n\r") - a + 1);
}

// Named integer constants of a file ("kName = 12").
std::map<std::string, long> Constants(const std::string& code) {
  std::map<std::string, long> out;
  static const std::regex def(R"(\b(k[A-Z]\w*)\s*(?:\{|=)\s*(\d+)\s*[;,}])");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), def); it != std::sregex_iterator(); ++it)
    out.emplace((*it)[1].str(), std::stol((*it)[2].str()));
  return out;
}

// The numbers an argument names: a literal, a named constant, or the
// branches of a choice between them.
std::vector<long> Numbers(const std::string& arg, const std::map<std::string, long>& constants) {
  std::vector<std::string> parts;
  const std::string a = Trim(arg);
  const size_t q = a.find('?');
  if (q == std::string::npos) {
    parts.push_back(a);
  } else {
    const std::string rest = a.substr(q + 1);
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return {};
    parts = {rest.substr(0, colon), rest.substr(colon + 1)};
  }
  std::vector<long> out;
  static const std::regex number(R"(^\(?\s*(\d+)\s*\)?$)"), name(R"(^(?:static_cast<\w+>\()?(k[A-Z]\w*)\)?$)");
  for (const std::string& p0 : parts) {
    const std::string p = Trim(p0);
    std::smatch m;
    if (std::regex_match(p, m, number)) out.push_back(std::stol(m[1].str()));
    else if (std::regex_match(p, m, name) && constants.count(m[1].str())) out.push_back(constants.at(m[1].str()));
  }
  return out;
}

// The text literals an argument names; none for a text put together.
std::vector<std::string> Strings(const std::string& arg) {
  std::vector<std::string> out;
  static const std::regex lit(R"re("((?:[^"\\]|\\.)*)")re");
  if (std::regex_replace(arg, lit, "").find('+') != std::string::npos) return out;
  for (auto it = std::sregex_iterator(arg.begin(), arg.end(), lit); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

// The names a text put together from pieces can give: each piece ("+"
// apart) a literal, a choice between literals, an entry of a table of
// literals ("kName[...]") or the answer of a function of the file that
// answers only literals; every piece's names are joined with every other's.
// None when a piece is anything else (a number written out, a variable).
std::vector<std::string> Joined(const std::string& code, size_t at, const std::string& arg) {
  static const std::regex lit(R"re("((?:[^"\\]|\\.)*)")re");
  static const std::regex table(R"(\b(k[A-Z]\w*)\[)"), call(R"(\b([A-Z]\w*)\()");
  // The pieces, split at "+" outside parentheses and literals.
  std::vector<std::string> pieces(1);
  int depth = 0;
  for (size_t i = 0; i < arg.size(); ++i) {
    const char c = arg[i];
    if (c == '"') {
      const size_t start = i;
      for (++i; i < arg.size() && arg[i] != '"'; ++i)
        if (arg[i] == '\\') ++i;
      pieces.back() += arg.substr(start, i - start + 1);
      continue;
    }
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == '+' && depth == 0) pieces.emplace_back();
    else pieces.back() += c;
  }
  std::vector<std::string> out = {""};
  for (const std::string& piece : pieces) {
    std::string rest = std::regex_replace(piece, lit, "");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(piece.begin(), piece.end(), lit); it != std::sregex_iterator(); ++it)
      names.push_back((*it)[1].str());
    // A table of literals defined before the call.
    for (auto it = std::sregex_iterator(piece.begin(), piece.end(), table); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1].str();
      const size_t def = code.rfind(" " + name + "[] = {", at);
      if (def == std::string::npos) return {};
      const std::string body = code.substr(def, code.find("};", def) - def);
      for (auto jt = std::sregex_iterator(body.begin(), body.end(), lit); jt != std::sregex_iterator(); ++jt)
        names.push_back((*jt)[1].str());
      rest = std::regex_replace(rest, std::regex("\\b" + name + "\\[[^\\]]*\\]"), "");
    }
    // A function of the file whose every answer is a literal.
    for (auto it = std::sregex_iterator(piece.begin(), piece.end(), call); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1].str();
      const size_t def = code.find("\nconst char* " + name + "(");
      if (def == std::string::npos) continue;
      const std::string body = code.substr(def, code.find("\n}\n", def) - def);
      for (auto jt = std::sregex_iterator(body.begin(), body.end(), lit); jt != std::sregex_iterator(); ++jt)
        names.push_back((*jt)[1].str());
      rest = std::regex_replace(rest, std::regex("\\b" + name + "\\([^()]*\\)"), "");
    }
    // What is left may only choose between the names.
    rest = std::regex_replace(rest, std::regex(R"(std::string\(\s*\)|\bstd::string\b)"), "");
    if (names.empty() || rest.find("to_string") != std::string::npos) return {};
    std::vector<std::string> joined;
    for (const std::string& head : out)
      for (const std::string& n : names) joined.push_back(head + n);
    out = std::move(joined);
  }
  return out;
}

size_t LineOf(const std::string& s, size_t at) { return 1 + std::count(s.begin(), s.begin() + at, '\n'); }

// Readers of numbered texts: call name, the arguments that are entry
// numbers, and the node (empty: the block named nearest before the call).
struct TextReader {
  const char* file;  // only in files ending so (empty: every file)
  const char* call;
  std::vector<int> args;
  const char* node;
};

const std::vector<TextReader>& TextReaders() {
  static const std::vector<TextReader> r = {
      {"", "MsgText_Load", {0}, "MessageStr"},
      {"", "MsgText_HasText", {0}, "MessageStr"},
      {"", "MsgText_HasNumberField", {0}, "MessageStr"},
      {"", "Msg_BoxInt", {1, 2, 3}, "MessageStr"},
      {"", "Msg_BoxStr", {1, 2, 3}, "MessageStr"},
      {"", "Msg_BoxRangeMm", {3}, "MessageStr"},
      {"", "Rlva_MessageTextByNumber", {1}, "MessageStr"},
      {"", "Ctx_ToolTipText", {1}, "ToolChipStr"},
      {"", "Ctx_TextEntry", {1}, ""},
      {"hint_panel.cpp", "Add", {0}, "HintStr"},
      {"hint_panel.cpp", "Entry", {0}, "HintStr"},
      {"cst_hints.cpp", "Append", {0}, "ToolChipStr"},
      {"cst_hints.cpp", "Heading", {0}, "ToolChipStr"},
      {"cst_hints.cpp", "HeadingAfterBlank", {0}, "ToolChipStr"},
      {"cst_hints.cpp", "AppendFormatted", {0}, "ToolChipStr"},
      {"cst_changes.cpp", "Append", {0}, "ChgMessageStr"},
  };
  return r;
}

const std::map<std::string, std::string>& BlockNodes() {
  static const std::map<std::string, std::string> m = {
      {"messageStrBlock", "MessageStr"},   {"chgMessageStrBlock", "ChgMessageStr"},
      {"cstMessageStrBlock", "CstMessageStr"}, {"toolTipStrBlock", "ToolChipStr"},
      {"viewTipsStrBlock", "ViewTipsStr"}, {"hintStrBlock", "HintStr"}};
  return m;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The function a place of the code lies in: the name before "(" on the last
// line before it that starts in the first column.
std::string EnclosingFunction(const std::string& code, size_t at) {
  static const std::regex head(R"(^[A-Za-z][^(\n]*?(\w+)\()");
  for (size_t end = at; end > 0;) {
    const size_t prev = code.rfind('\n', end - 1);
    const size_t from = prev == std::string::npos ? 0 : prev + 1;
    std::smatch m;
    const std::string line = code.substr(from, end - from);
    if (std::regex_search(line, m, head)) return m[1].str();
    if (from == 0) break;
    end = from - 1;
  }
  return "";
}

// Functions that read a block their caller hands them, by the block.
const std::map<std::string, std::string>& BlockOfFunction() {
  static const std::map<std::string, std::string> m = {{"Cst_AppendFinishingWarning", "CstMessageStr"}};
  return m;
}

// The text blocks a file reads at `at`: the nearest one named before it,
// else every one the file names.
std::vector<std::string> BlocksAt(const std::string& code, size_t at) {
  const auto given = BlockOfFunction().find(EnclosingFunction(code, at));
  if (given != BlockOfFunction().end()) return {given->second};
  static const std::regex block(R"(\b(\w+StrBlock)\b)");
  std::string nearest;
  std::set<std::string> all;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), block); it != std::sregex_iterator(); ++it) {
    const auto n = BlockNodes().find((*it)[1].str());
    if (n == BlockNodes().end()) continue;
    all.insert(n->second);
    if (static_cast<size_t>(it->position()) < at) nearest = n->second;
  }
  if (!nearest.empty()) return {nearest};
  return {all.begin(), all.end()};
}

// Every call of `call` (not a member access of another name) in `code`.
template <typename Visit>
void ForEachCall(const std::string& code, const std::string& call, Visit visit) {
  const std::regex re("(^|[^\\w])" + call + "\\s*\\(");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), re); it != std::sregex_iterator(); ++it) {
    const size_t open = static_cast<size_t>(it->position() + it->length()) - 1;
    visit(static_cast<size_t>(it->position() + (*it)[1].length()), Arguments(code, open));
  }
}

// The job-header entries of the condition the call at `at` is under: the
// names compared in the last "if" line before it.
std::vector<std::string> EntriesAt(const std::string& code, size_t at) {
  static const std::regex is(R"re(Is\(n, "(\w+)"\))re");
  // The call's own line up to the call, then the lines before it.
  size_t end = at;
  size_t start = code.rfind('\n', at == 0 ? 0 : at - 1);
  for (;;) {
    const size_t from = start == std::string::npos ? 0 : start + 1;
    const std::string line = code.substr(from, end - from);
    if (line.find("if (") != std::string::npos && line.find("Is(n, \"") != std::string::npos) {
      std::vector<std::string> out;
      for (auto it = std::sregex_iterator(line.begin(), line.end(), is); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
      return out;
    }
    if (line.rfind("void Walk::", 0) == 0 || line.rfind("}", 0) == 0 || from == 0) break;  // the function's ends
    end = from - 1;
    start = code.rfind('\n', end == 0 ? 0 : end - 1);
  }
  return {};
}

std::vector<CodeKey> KeysInCode() {
  std::vector<CodeKey> keys;
  const fs::path root = fs::path(VX_SOURCE_DIR) / "driver";
  for (const auto& f : fs::recursive_directory_iterator(root)) {
    const std::string path = f.path().generic_string();
    if (!f.is_regular_file() || path.find("/tests/") != std::string::npos) continue;
    if (!EndsWith(path, ".cpp") && !EndsWith(path, ".h")) continue;
    const std::string code = WithoutComments(ReadFile(f.path()));
    const std::map<std::string, long> constants = Constants(code);
    const std::string rel = fs::relative(f.path(), fs::path(VX_SOURCE_DIR)).generic_string();
    auto place = [&](size_t at) { return rel + ":" + std::to_string(LineOf(code, at)); };

    for (const TextReader& r : TextReaders()) {
      if (*r.file && !EndsWith(path, std::string("/") + r.file)) continue;
      ForEachCall(code, r.call, [&](size_t at, const std::vector<std::string>& args) {
        for (int i : r.args) {
          if (i >= static_cast<int>(args.size())) continue;
          for (long n : Numbers(args[i], constants)) {
            if (n <= 0 && i > 0 && std::string(r.call).rfind("Msg_Box", 0) == 0 && i == 3) continue;  // no text 2
            for (const std::string& node : *r.node ? std::vector<std::string>{r.node} : BlocksAt(code, at))
              keys.push_back({"text", node, std::to_string(n), {}, place(at)});
          }
        }
      });
    }

    // Dialog texts: the node of every control-text table.
    if (EndsWith(path, "/builtin_tables/control_text_data.cpp")) {
      static const std::regex table(R"re(\{"(\w+)", k\w+, std::size\(k\w+\)\})re");
      for (auto it = std::sregex_iterator(code.begin(), code.end(), table); it != std::sregex_iterator(); ++it)
        keys.push_back({"node", "", (*it)[1].str(), {}, place(static_cast<size_t>(it->position()))});
    }
    // The edit limits of the built-in table, each read from the node of its name.
    if (EndsWith(path, "/builtin_tables/builtin_tables_data.cpp")) {
      const size_t start = code.find("kTBLimitSources[]"), end = code.find("};", start);
      static const std::regex row(R"re(\{"(\w+)",\s*\d+\})re");
      if (start != std::string::npos)
        for (auto it = std::sregex_iterator(code.begin() + start, code.begin() + end, row);
             it != std::sregex_iterator(); ++it)
          keys.push_back({"node", "", (*it)[1].str(), {}, place(start + static_cast<size_t>(it->position()))});
    }

    // Job-header commands and BeginPage records.
    if (EndsWith(path, "/drender/jobcmd/header_writer.cpp")) {
      for (const char* call : {"Emit", "EmitQuiet"})
        ForEachCall(code, call, [&](size_t at, const std::vector<std::string>& args) {
          if (args.empty()) return;
          std::vector<std::string> names = Joined(code, at, args[0]);
          if (names.empty()) names = Strings(args[0]);
          for (const std::string& s : names) keys.push_back({"command", "", s, EntriesAt(code, at), place(at)});
        });
      for (const char* call : {"OnOff", "Own"})
        ForEachCall(code, call, [&](size_t at, const std::vector<std::string>& args) {
          const bool own = std::string(call) == "Own";
          if (args.size() != 1 || (own ? !Trim(args[0]).empty() : Trim(args[0]).rfind("bool ", 0) == 0))
            return;  // a definition
          for (const std::string& e : EntriesAt(code, at)) {
            if (std::string(call) == "Own") keys.push_back({"command", "", e, {e}, place(at)});
            else
              for (const char* s : {"ON", "OFF"}) keys.push_back({"command", "", e + s, {e}, place(at)});
          }
        });
    }
    if (path.find("/drender/") != std::string::npos) {
      ForEachCall(code, "JobCmd_CommandText", [&](size_t at, const std::vector<std::string>& args) {
        if (args.size() < 3) return;
        const std::vector<std::string> entry = Strings(args[1]);
        for (const std::string& s : Strings(args[2])) keys.push_back({"command", "", s, entry, place(at)});
      });
      ForEachCall(code, "JobCmd_EmitRecord", [&](size_t at, const std::vector<std::string>& args) {
        if (args.size() < 3) return;
        for (const std::string& s : Strings(args[2])) keys.push_back({"command", "", s, {}, place(at)});
      });
      ForEachCall(code, "Classify", [&](size_t at, const std::vector<std::string>& args) {
        if (args.size() < 4) return;
        const std::vector<std::string> list = Strings(args[1]);
        if (list.size() != 1) return;
        for (const std::string& s : Strings(args[3])) keys.push_back({"begin-page", list[0], s, {}, place(at)});
      });
    }
  }
  return keys;
}

// Keys a model may lack, and why (none may be on this list only to make the
// check pass).
struct Optional {
  const char* node;
  const char* key;
  const char* model;  // empty: every model
  const char* reason;
};

const std::vector<Optional>& OptionalKeys() {
  static const std::vector<Optional> keys = {
      {"ChgMessageStr", "72", "", "only the sheet of another host program asks for it"},
      {"ChgMessageStr", "132", "", "only the sheet of another host program asks for it"},
  };
  return keys;
}

// A node is listed with an empty key, a command under the node "command".
bool IsOptional(const CodeKey& k, const std::string& model) {
  for (const Optional& o : OptionalKeys()) {
    const bool same = k.kind == "node"      ? k.key == o.node && !*o.key
                      : k.kind == "command" ? std::string(o.node) == "command" && k.key == o.key
                                            : k.node == o.node && k.key == o.key;
    if (same && (!*o.model || model == o.model)) return true;
  }
  return false;
}

// Whether model `m` answers key `k`; nullopt when the model does not have
// the feature the key belongs to.
std::optional<bool> Answered(const CodeKey& k, const ModelKeys& m) {
  if (k.kind == "text") {
    const auto n = m.numbered.find(k.node);
    return n != m.numbered.end() && n->second.count(std::stol(k.key));
  }
  if (k.kind == "node") return m.nodes.count(k.key) > 0;
  if (k.kind == "begin-page") {
    const auto list = m.beginPage.find(k.node);
    return list != m.beginPage.end() && list->second.count(k.key);
  }
  // A command: in an entry of the condition it is written under, where the
  // model's job header has that entry.
  bool entryThere = k.entries.empty();
  for (const auto& [entry, commands] : m.commands) {
    if (!k.entries.empty() && std::find(k.entries.begin(), k.entries.end(), entry) == k.entries.end()) continue;
    entryThere = true;
    if (commands.count(k.key)) return true;
  }
  if (!entryThere) return std::nullopt;
  return false;
}

TEST(CodeKeys, EveryConstantKeyIsInEveryModelWithItsFeature) {
  const std::map<std::string, ModelKeys> models = SampleModels();
  ASSERT_EQ(models.size(), 3u);
  const std::vector<CodeKey> keys = KeysInCode();
  // The scan finds the readers' calls (a change of their names or shapes
  // would otherwise empty this check).
  std::map<std::string, int> byKind;
  for (const CodeKey& k : keys) ++byKind[k.kind];
  EXPECT_GT(byKind["text"], 200);
  EXPECT_GT(byKind["node"], 60);
  EXPECT_GT(byKind["command"], 100);
  EXPECT_GT(byKind["begin-page"], 1);

  // Each missing key once, with the models that lack it and the places that ask.
  struct Missing {
    std::set<std::string> models, places;
  };
  std::map<std::string, Missing> missing;
  for (const CodeKey& k : keys)
    for (const auto& [model, m] : models) {
      const std::optional<bool> answered = Answered(k, m);
      if (!answered || *answered || IsOptional(k, model)) continue;
      std::string entries;
      for (const std::string& e : k.entries) entries += (entries.empty() ? " in " : "/") + e;
      Missing& at = missing[(k.node.empty() ? k.kind : k.node) + " " + k.key + entries];
      at.models.insert(model);
      at.places.insert(k.place);
    }
  std::string list;
  for (const auto& [key, at] : missing) {
    list += key + " (";
    for (const std::string& m : at.models) list += (m == *at.models.begin() ? "" : " ") + m;
    list += ") asked at";
    for (const std::string& p : at.places) list += " " + p;
    list += "\n";
  }
  if (!missing.empty()) ADD_FAILURE() << missing.size() << " keys the code asks for are missing from a sample model:\n" << list;
}

}  // namespace
