// Every key the driver's code hands a model-data reader (a message, hint or
// tooltip number, a dialog-text node, a limit name, a job command or a
// BeginPage record, and the keys worked out at run time: numbers a helper or
// a table passes on, range and option-list nodes, the records of the
// control-text tables, names built from keywords) is in every sample model
// that has the feature.  The walk does not take every error path: this check
// reads the code instead, so a refusal on a rare path has its text too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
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
  std::map<std::string, std::set<std::string>> items;             // node -> keys with a text (lower case)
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

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The number a text loader files an item under: the first number of its key.
std::optional<long> FirstNumber(const std::string& key) {
  size_t i = key.find_first_of("0123456789");
  if (i == std::string::npos) return std::nullopt;
  long n = 0;
  for (; i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])); ++i) n = n * 10 + (key[i] - '0');
  return n;
}

// The sample models; `edit` may change the source of their texts first.
std::map<std::string, ModelKeys> SampleModels(const std::function<void(std::string&)>& edit = nullptr) {
  std::map<std::string, ModelKeys> models;
  const std::string series = VX_SAMPLE_SERIES;
  std::string texts = ReadFile(series + "/VORDEX_D.qmds");
  if (edit) edit(texts);
  const qmdc::Source data = qmdc::Parse(texts, "VORDEX_D.qmds");
  for (const qmdc::Block& b : data.models) {
    ModelKeys& m = models[b.model];
    for (const qmdc::Node& n : b.nodes) {
      m.nodes.insert(n.name);
      for (const qmdc::Record& r : n.entries) {
        const qmdc::Value* text = FieldOf(r, "text");
        if (FieldOf(r, "key") && text && !text->wtext.empty()) m.items[n.name].insert(Lower(TextOf(r, "key")));
      }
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
      {"cst_hints.cpp", "Set", {0}, "ToolChipStr"},
      {"hint_panel.cpp", "AddIfSet", {0}, "HintStr"},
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

// A file of the driver, comments out, and the place of an offset in it.
struct SourceFile {
  std::string rel, code;
  explicit SourceFile(const std::string& relative)
      : rel(relative), code(WithoutComments(ReadFile(fs::path(VX_SOURCE_DIR) / relative))) {}
  std::string Place(size_t at) const { return rel + ":" + std::to_string(LineOf(code, at)); }
};

// The text literals of array `name` ("kName[] = {"a", "b"}").
std::vector<std::string> StringArray(const std::string& code, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(code, m, std::regex("\\b" + name + R"(\[\d*\]\s*=\s*\{([^}]*)\})"))) return {};
  return Strings(m[1].str());
}

size_t BodyEnd(const std::string& code, size_t from);

// The text literals of the array `name` a file defines ("name[] = {...};",
// also an array of records, whose every literal counts).
std::vector<std::string> ArrayLiterals(const std::string& code, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(code, m, std::regex("\\b" + name + R"(\[\w*\]\s*=\s*\{)"))) return {};
  const size_t from = static_cast<size_t>(m.position(0));
  return Strings(code.substr(from, BodyEnd(code, from) - from));
}

// The literal a named text constant of the file holds ("kName = "...";").
std::optional<std::string> TextConstant(const std::string& code, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(code, m, std::regex("\\b" + name + R"re(\s*=\s*"((?:[^"\\]|\\.)*)"\s*;)re"))) return std::nullopt;
  return m[1].str();
}

// The literals of one column of a table of records: the column of member
// `member` in the record type the table is declared with.
std::vector<std::string> TableColumn(const std::string& code, const std::string& table, const std::string& member) {
  std::smatch m;
  if (!std::regex_search(code, m, std::regex(R"((\w+)\s+)" + table + R"(\[\w*\]\s*=\s*\{)"))) return {};
  const std::string type = m[1].str();
  const size_t from = static_cast<size_t>(m.position(0));
  // The members of the record type, in order.
  const size_t def = code.find("struct " + type + " {");
  if (def == std::string::npos) return {};
  const std::string fields = code.substr(def, code.find("};", def) - def);
  static const std::regex field(R"((\w+)\s*;)");
  int column = -1, at = 0;
  for (auto it = std::sregex_iterator(fields.begin(), fields.end(), field); it != std::sregex_iterator(); ++it, ++at)
    if ((*it)[1].str() == member) column = at;
  if (column < 0) return {};
  std::vector<std::string> out;
  const std::string body = code.substr(from, BodyEnd(code, from) - from);
  static const std::regex row(R"(\{([^{}]*)\})");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), row); it != std::sregex_iterator(); ++it) {
    const std::vector<std::string> cells = Arguments("(" + (*it)[1].str() + ")", 0);
    if (column < static_cast<int>(cells.size()))
      for (const std::string& s : Strings(cells[static_cast<size_t>(column)])) out.push_back(s);
  }
  return out;
}

// The keys an argument can name: its literals (also each branch of a
// choice), every literal of the array it takes an entry of, the literal of
// a named text constant, or every key a function of the file answers (its
// literals and constants, and the column of a table it answers from).
std::vector<std::string> KeysOfArgument(const std::string& code, const std::string& arg) {
  std::vector<std::string> keys = Strings(arg);
  static const std::regex entry(R"(^\s*(\w+)\s*\[[^\]]*\](?:\.\w+)?\s*$)"), name(R"(^\s*(k[A-Z]\w*)\s*$)"),
      call(R"(^\s*([A-Z]\w*)\s*\()");
  std::smatch m;
  if (!keys.empty()) return keys;
  if (std::regex_match(arg, m, entry)) return ArrayLiterals(code, m[1].str());
  if (std::regex_match(arg, m, name)) {
    if (const std::optional<std::string> s = TextConstant(code, m[1].str())) keys.push_back(*s);
    return keys;
  }
  // A member of the record a loop takes from a table of the file.
  static const std::regex member(R"(^\s*(\w+)\.(\w+)\s*$)");
  if (std::regex_match(arg, m, member)) {
    const std::regex loop(R"(for\s*\(\s*(?:const\s+)?\w+\s*&\s*)" + m[1].str() + R"(\s*:\s*(\w+)\s*\))");
    for (auto l = std::sregex_iterator(code.begin(), code.end(), loop); l != std::sregex_iterator(); ++l)
      for (const std::string& k : TableColumn(code, (*l)[1].str(), m[2].str())) keys.push_back(k);
    return keys;
  }
  if (std::regex_search(arg, m, call)) {
    const size_t def = code.find("\nconst char* " + m[1].str() + "(");
    if (def == std::string::npos) return keys;
    const std::string body = code.substr(def, BodyEnd(code, def) - def);
    static const std::regex ret(R"(return\s+([^;]+);)"), loop(R"(for\s*\(\s*const\s+\w+\s*&\s*(\w+)\s*:\s*(k\w+)\s*\))");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), ret); it != std::sregex_iterator(); ++it) {
      const std::string value = Trim((*it)[1].str());
      std::smatch v;
      if (std::regex_match(value, v, std::regex(R"((\w+)\.(\w+))"))) {
        for (auto l = std::sregex_iterator(body.begin(), body.end(), loop); l != std::sregex_iterator(); ++l)
          if ((*l)[1].str() == v[1].str())
            for (const std::string& k : TableColumn(code, (*l)[2].str(), v[2].str())) keys.push_back(k);
      } else {
        for (const std::string& k : KeysOfArgument(code, value)) keys.push_back(k);
      }
    }
  }
  return keys;
}

// The driver's own sources outside its tests, without their comments: each
// .cpp file by its path from the source folder, and every header in one text.
struct DriverSource {
  std::string path, code;
};
struct DriverSources {
  std::vector<DriverSource> files;
  std::string headers;
};

const DriverSources& ReadDriverSources() {
  static const DriverSources out = [] {
    DriverSources s;
    for (const auto& f : fs::recursive_directory_iterator(fs::path(VX_SOURCE_DIR) / "driver")) {
      const std::string path = f.path().generic_string();
      if (!f.is_regular_file() || path.find("/tests/") != std::string::npos) continue;
      if (EndsWith(path, ".h")) s.headers += WithoutComments(ReadFile(f.path()));
      if (EndsWith(path, ".cpp"))
        s.files.push_back({fs::relative(f.path(), fs::path(VX_SOURCE_DIR)).generic_string(), WithoutComments(ReadFile(f.path()))});
    }
    return s;
  }();
  return out;
}

// Every key the driver hands a reader of a control-text table by name, with
// its place: the shared readers, and every function that hands its name
// parameter on to one of them (a file's own helper is followed in its file,
// one a header declares in every file).
std::vector<std::pair<std::string, std::string>> KeysReadByName() {
  using File = DriverSource;
  const std::vector<File>& files = ReadDriverSources().files;
  const std::string& headers = ReadDriverSources().headers;
  // The readers: a name, the file it belongs to (empty: every file), and
  // which argument is the key (the first text parameter).
  struct Reader {
    std::string name, file;
    int arg;
  };
  std::vector<Reader> readers = {
      {"CtlText_ReadByKey", "", 1}, {"CtlText_FindByKey", "", 1}, {"WO_LookupDevOvlText", "", 1}};
  std::map<std::string, int> definedIn;  // name -> files defining it
  static const std::regex definition(R"((?:^|\n)[\w:<>\*& ]*?\b(\w+)\s*\(((?:[^()]|\([^()]*\))*)\)\s*(?:const\s*)?\{)");
  for (const File& f : files) {
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(f.code.begin(), f.code.end(), definition); it != std::sregex_iterator(); ++it)
      names.insert((*it)[1].str());
    for (const std::string& n : names) ++definedIn[n];
  }
  auto known = [&](const std::string& name, const std::string& file) {
    return std::any_of(readers.begin(), readers.end(),
                       [&](const Reader& r) { return r.name == name && (r.file.empty() || r.file == file); });
  };
  for (bool grew = true; grew;) {
    grew = false;
    for (const File& f : files)
      for (auto it = std::sregex_iterator(f.code.begin(), f.code.end(), definition); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        if (known(name, f.path)) continue;
        // The first "const char* p" parameter.
        const std::vector<std::string> params = Arguments("(" + (*it)[2].str() + ")", 0);
        int index = -1;
        std::string param;
        static const std::regex text(R"(^\s*const\s+char\s*\*\s*(\w+)\s*$)");
        for (size_t i = 0; i < params.size() && index < 0; ++i) {
          std::smatch p;
          const std::string cut = params[i].substr(0, params[i].find('='));
          if (std::regex_match(cut, p, text)) index = static_cast<int>(i), param = p[1].str();
        }
        if (index < 0) continue;
        const size_t from = static_cast<size_t>(it->position() + it->length()) - 1;
        const std::string body = f.code.substr(from, BodyEnd(f.code, from) - from);
        bool hands = false;
        for (const Reader& r : readers) {
          if (!r.file.empty() && r.file != f.path) continue;
          ForEachCall(body, r.name, [&](size_t, const std::vector<std::string>& args) {
            if (r.arg < static_cast<int>(args.size()) && Trim(args[r.arg]) == param) hands = true;
          });
        }
        if (!hands) continue;
        // A helper a header declares, and no other file defines, serves every file.
        const bool shared =
            definedIn[name] == 1 && std::regex_search(headers, std::regex("\\b" + name + "\\s*\\("));
        readers.push_back({name, shared ? "" : f.path, index});
        grew = true;
      }
  }
  std::vector<std::pair<std::string, std::string>> keys;
  for (const File& f : files)
    for (const Reader& r : readers) {
      if (!r.file.empty() && r.file != f.path) continue;
      ForEachCall(f.code, r.name, [&](size_t pos, const std::vector<std::string>& args) {
        if (r.arg >= static_cast<int>(args.size())) return;
        const std::vector<std::string> ks = KeysOfArgument(f.code, args[r.arg]);
        for (const std::string& k : ks)
          keys.push_back({k, f.path + ":" + std::to_string(LineOf(f.code, pos))});
      });
    }
  return keys;
}

// The model-data keys the code works out at run time.
std::vector<CodeKey> KeysWorkedOut() {
  std::vector<CodeKey> keys;
  // Change and warning numbers of the built-in staple and punch tables: a
  // valid group names its warning and its change notice.
  {
    const SourceFile f("driver/dproc/settings/builtin_tables/builtin_tables.cpp");
    const size_t start = f.code.find("kStaples[]"), end = f.code.find("};", f.code.find("kPunches[]"));
    static const std::regex group(R"(\{(-?\d+), (-?\d+), (-?\d+), (-?\d+)\})");
    if (start != std::string::npos)
      for (auto it = std::sregex_iterator(f.code.begin() + start, f.code.begin() + end, group);
           it != std::sregex_iterator(); ++it) {
        if ((*it)[1].str() != "1") continue;
        const std::string at = f.Place(start + static_cast<size_t>(it->position()));
        keys.push_back({"text", "CstMessageStr", (*it)[2].str(), {}, at});
        keys.push_back({"text", "ChgMessageStr", (*it)[4].str(), {}, at});
      }
  }
  // The message numbers of the built-in result tables of device
  // communication and of the print-start check.
  {
    const SourceFile f("driver/dproc/settings/model_texts/model_texts.cpp");
    static const std::regex rlva(R"re(\{\d+, \d+, "\w*", (\d+), nullptr\})re"), start(R"(\{\d+, \d+, (\d+), nullptr\})");
    for (const std::regex* re : {&rlva, &start})
      for (auto it = std::sregex_iterator(f.code.begin(), f.code.end(), *re); it != std::sregex_iterator(); ++it)
        keys.push_back({"text", "MessageStr", (*it)[1].str(), {}, f.Place(static_cast<size_t>(it->position()))});
  }
  // The model data loader: range nodes (also names put together from a
  // table of parts) and option-list nodes.
  const SourceFile loader("driver/dproc/settings/model_data/model_data.cpp");
  {
    const std::string& c = loader.code;
    static const std::regex literal(R"re(\b(?:R|O|T|Cap)\("(\w+)")re"), keywordList(R"re(LoadKeywordTableList\(file_, ctx, "(\w+)")re"),
        fromArray(R"(\bR\((k\w+)\[)"), built(R"(\bR\((\w+),)");
    for (const std::regex* re : {&literal, &keywordList})
      for (auto it = std::sregex_iterator(c.begin(), c.end(), *re); it != std::sregex_iterator(); ++it)
        keys.push_back({"node", "", (*it)[1].str(), {}, loader.Place(static_cast<size_t>(it->position()))});
    for (auto it = std::sregex_iterator(c.begin(), c.end(), fromArray); it != std::sregex_iterator(); ++it)
      for (const std::string& n : StringArray(c, (*it)[1].str()))
        keys.push_back({"node", "", n, {}, loader.Place(static_cast<size_t>(it->position()))});
    for (auto it = std::sregex_iterator(c.begin(), c.end(), built); it != std::sregex_iterator(); ++it) {
      const std::string var = (*it)[1].str();
      const std::string before = c.substr(0, static_cast<size_t>(it->position()));
      std::smatch m;
      const std::regex print("snprintf\\(" + var + R"re(, sizeof \w+, "(\w*)%s", (k\w+)\[)re");
      std::string prefix, parts;
      for (auto p = std::sregex_iterator(before.begin(), before.end(), print); p != std::sregex_iterator(); ++p)
        prefix = (*p)[1].str(), parts = (*p)[2].str();
      for (const std::string& part : parts.empty() ? std::vector<std::string>{} : StringArray(c, parts))
        keys.push_back({"node", "", prefix + part, {}, loader.Place(static_cast<size_t>(it->position()))});
    }
  }
  // The records of the control-text tables, against the nodes the loader
  // fills each table from: every record the text helpers put on a control
  // (up to the first without one), and the records a dialog reads by key.
  {
    const SourceFile data("driver/dproc/settings/builtin_tables/control_text_data.cpp");
    const SourceFile lists("driver/dproc/settings/model_data/list_builders.cpp");
    struct Rec {
      std::string key;
      bool onControl;
      size_t at;
    };
    std::map<std::string, std::vector<Rec>> tables;  // "Dlg_X" (CT_ name) -> records
    std::map<std::string, std::string> named;        // CT_ name -> its node by name
    static const std::regex table(R"(const ControlTextSource k(\w+)\[\] = \{)"), rec(R"re(\{"(\w*)", \{([-\d, ]*)\}\})re"),
        row(R"re(\{"(\w+)", k(\w+), std::size\(k\w+\)\})re");
    for (auto it = std::sregex_iterator(data.code.begin(), data.code.end(), table); it != std::sregex_iterator(); ++it) {
      const size_t from = static_cast<size_t>(it->position() + it->length());
      const size_t end = data.code.find("\n};", from);
      bool ended = false;
      for (auto r = std::sregex_iterator(data.code.begin() + from, data.code.begin() + end, rec); r != std::sregex_iterator();
           ++r) {
        const std::string ids = (*r)[2].str();
        if (Trim(ids).rfind('0', 0) == 0 && Trim(ids).size() == 1) ended = true;  // the helpers stop here
        const bool onControl = !ended && std::regex_search(ids, std::regex(R"((^|[ ,])[1-9])"));
        tables[(*it)[1].str()].push_back({(*r)[1].str(), onControl, from + static_cast<size_t>(r->position())});
      }
    }
    for (auto it = std::sregex_iterator(data.code.begin(), data.code.end(), row); it != std::sregex_iterator(); ++it)
      named[(*it)[2].str()] = (*it)[1].str();
    // Which nodes fill which table.
    std::map<std::string, std::set<std::string>> nodesOf;
    auto tablesIn = [&](const std::string& code, const std::string& arg, size_t at) {
      std::set<std::string> out;
      static const std::regex ct(R"(\bCT_(\w+))");
      std::string text = arg;
      // A table variable: the tables of its loop or of its definition.
      if (std::regex_match(Trim(arg), std::regex(R"(\w+)")) && Trim(arg).rfind("CT_", 0) != 0) {
        const std::string before = code.substr(0, at);
        std::smatch m;
        const std::regex def("(?:ControlTextTable\\s+" + Trim(arg) + "\\s*(?::|=)\\s*)([^;)]*[;)])");
        for (auto d = std::sregex_iterator(before.begin(), before.end(), def); d != std::sregex_iterator(); ++d)
          text = (*d)[1].str();
      }
      for (auto m = std::sregex_iterator(text.begin(), text.end(), ct); m != std::sregex_iterator(); ++m)
        out.insert(m->str(1));
      return out;
    };
    for (const SourceFile* f : {&loader, &lists}) {
      const std::string& c = f->code;
      static const std::regex pair(R"re(\{"(\w+)", CT_(\w+)\})re");
      for (auto it = std::sregex_iterator(c.begin(), c.end(), pair); it != std::sregex_iterator(); ++it)
        nodesOf[(*it)[2].str()].insert((*it)[1].str());
      for (const char* call : {"D", "DialogTexts"})
        ForEachCall(c, call, [&](size_t at, const std::vector<std::string>& args) {
          if (args.size() < 2) return;
          const std::string node = Trim(args[args.size() - 2]), arg = args.back();
          for (const std::string& t : tablesIn(c, arg, at)) {
            if (node.rfind("Builtin_ControlTextTableName", 0) == 0) {
              if (named.count(t)) nodesOf[t].insert(named[t]);
            } else {
              for (const std::string& n : Strings(node)) nodesOf[t].insert(n);
            }
          }
        });
    }
    // Keys the dialogs read by name.
    std::set<std::string> readByKey;
    for (const auto& [key, place] : KeysReadByName()) readByKey.insert(Lower(key));
    for (const auto& [t, nodes] : nodesOf) {
      const auto recs = tables.find(t);
      if (recs == tables.end()) continue;
      for (const Rec& r : recs->second)
        if (!r.key.empty() && (r.onControl || readByKey.count(Lower(r.key))))
          keys.push_back({"record", *nodes.begin(), r.key, {nodes.begin(), nodes.end()}, data.Place(r.at)});
    }
  }
  // The labels the Easy Set listing shows, each by its own key.
  for (const auto& f : fs::directory_iterator(fs::path(VX_SOURCE_DIR) / "driver/dproc/popups/easyset_listing")) {
    if (!f.is_regular_file() || !EndsWith(f.path().string(), ".cpp")) continue;
    const SourceFile file(fs::relative(f.path(), fs::path(VX_SOURCE_DIR)).generic_string());
    static const std::regex label(R"re("(ES_\w+)")re");
    for (auto it = std::sregex_iterator(file.code.begin(), file.code.end(), label); it != std::sregex_iterator(); ++it)
      keys.push_back({"item", "Easy_ShowSetting", (*it)[1].str(), {}, file.Place(static_cast<size_t>(it->position()))});
  }
  // The labels the Easy Set fit names the settings by: "ES_" and the
  // keyword of each setting chosen from a list, or of the keyword cut at
  // its last parts.
  {
    const SourceFile f("driver/dproc/settings/builtin_tables/builtin_tables_data.cpp");
    static const std::regex item(R"re(\{"(\w+)", "\w*", \d+, ([123]), \{)re");
    for (auto it = std::sregex_iterator(f.code.begin(), f.code.end(), item); it != std::sregex_iterator(); ++it)
      keys.push_back({"label", "Easy_ShowSetting", "ES_" + (*it)[1].str(), {}, f.Place(static_cast<size_t>(it->position()))});
  }
  // And the settings the import's field rules name their list fields by.
  {
    const SourceFile f("driver/dproc/settings/transfer/field_bounds.cpp");
    static const std::regex setting(R"re(nullptr,\s+\w+, "(\w+)")re");
    for (auto it = std::sregex_iterator(f.code.begin(), f.code.end(), setting); it != std::sregex_iterator(); ++it)
      keys.push_back({"label", "Easy_ShowSetting", "ES_" + (*it)[1].str(), {}, f.Place(static_cast<size_t>(it->position()))});
  }
  return keys;
}

// A reader of numbered texts as one file calls it.
struct FileReader {
  std::string call;
  std::vector<int> args;
  std::string node;  // empty: the block named nearest before the call
};

// The end of the braced body that starts at the first "{" from `from`.
size_t BodyEnd(const std::string& code, size_t from) {
  size_t i = code.find('{', from);
  for (int depth = 0; i != std::string::npos && i < code.size(); ++i) {
    if (code[i] == '{') ++depth;
    else if (code[i] == '}' && --depth == 0) return i;
  }
  return code.size();
}

// A function that hands number parameters on to a reader of numbered texts:
// its name, the file that defines it (empty: a helper a header declares,
// which every file may call) and the reader it becomes.
struct NamedReader {
  std::string file;
  FileReader reader;
};

// The named functions of the driver that hand a number parameter on to a
// reader of numbered texts, such as a "MessageText(int id)" that loads
// message `id`, a "ShowMessage(owner, caption, text, type)" that shows two
// of them, or a wait dialog built with the number of its message; followed
// through helpers of helpers.
const std::vector<NamedReader>& NamedReaders() {
  static const std::vector<NamedReader> out = [] {
    using File = DriverSource;
    const std::vector<File>& files = ReadDriverSources().files;
    const std::string& headers = ReadDriverSources().headers;
    static const std::regex definition(
        R"((?:^|\n)[\w:<>\*& ]*?\b([A-Za-z]\w*)\s*\(((?:[^()]|\([^()]*\))*)\)\s*(?:const\s*)?\{)");
    static const std::regex number(
        R"(^\s*(?:const\s+)?(?:int|unsigned|UINT|DWORD|LONG|ULONG|INT|int32_t|uint32_t|WORD|short)\s+(\w+)\s*$)");
    std::map<std::string, int> definedIn;
    for (const File& f : files)
      for (auto it = std::sregex_iterator(f.code.begin(), f.code.end(), definition); it != std::sregex_iterator(); ++it)
        ++definedIn[(*it)[1].str()];
    std::vector<NamedReader> found;
    auto known = [&](const std::string& name, const std::string& path) {
      return std::any_of(found.begin(), found.end(), [&](const NamedReader& r) {
        return r.reader.call == name && (r.file.empty() || r.file == path);
      });
    };
    for (bool grew = true; grew;) {
      grew = false;
      for (const File& f : files)
        for (auto it = std::sregex_iterator(f.code.begin(), f.code.end(), definition); it != std::sregex_iterator();
             ++it) {
          const std::string name = (*it)[1].str();
          if (known(name, f.path) || name == "if" || name == "for" || name == "while" || name == "switch") continue;
          if (std::any_of(TextReaders().begin(), TextReaders().end(), [&](const TextReader& r) { return name == r.call; }))
            continue;
          const std::vector<std::string> params = Arguments("(" + (*it)[2].str() + ")", 0);
          const size_t from = static_cast<size_t>(it->position() + it->length()) - 1;
          const std::string body = f.code.substr(from, BodyEnd(f.code, from) - from);
          // The readers this file may call.
          std::vector<FileReader> callable;
          for (const TextReader& r : TextReaders())
            if (!*r.file || EndsWith(f.path, std::string("/") + r.file)) callable.push_back({r.call, r.args, r.node});
          for (const NamedReader& r : found)
            if (r.file.empty() || r.file == f.path) callable.push_back(r.reader);
          std::vector<int> handed;
          std::optional<std::string> node;
          for (size_t i = 0; i < params.size(); ++i) {
            std::smatch p;
            const std::string cut = params[i].substr(0, params[i].find('='));
            if (!std::regex_match(cut, p, number)) continue;
            const std::string param = p[1].str();
            for (const FileReader& r : callable)
              ForEachCall(body, r.call, [&](size_t, const std::vector<std::string>& args) {
                for (int a : r.args)
                  if (a < static_cast<int>(args.size()) && Trim(args[a]) == param) {
                    if (std::find(handed.begin(), handed.end(), static_cast<int>(i)) == handed.end())
                      handed.push_back(static_cast<int>(i));
                    node = r.node;
                  }
              });
          }
          if (handed.empty()) continue;
          const bool shared =
              definedIn[name] == 1 && std::regex_search(headers, std::regex("\\b" + name + "\\s*\\("));
          found.push_back({shared ? "" : f.path, {name, handed, *node}});
          grew = true;
        }
    }
    return found;
  }();
  return out;
}

// The readers a file calls: the shared ones, the named functions that hand
// a number on to one of them, and the file's own helpers (lambdas) that do,
// such as a "notice(168)" that appends entry 168 or a "note" that asks
// "entry".
std::vector<FileReader> ReadersOf(const std::string& path, const std::string& code) {
  std::vector<FileReader> readers;
  for (const TextReader& r : TextReaders())
    if (!*r.file || EndsWith(path, std::string("/") + r.file)) readers.push_back({r.call, r.args, r.node});
  for (const NamedReader& r : NamedReaders())
    if (r.file.empty() || r.file == path) readers.push_back(r.reader);
  static const std::regex lambda(R"(auto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(\s*(?:const\s+)?\w+\s+(\w+)\s*[,)])");
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), lambda); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1].str(), param = (*it)[2].str();
      if (std::any_of(readers.begin(), readers.end(), [&](const FileReader& r) { return r.call == name; })) continue;
      const size_t from = static_cast<size_t>(it->position() + it->length());
      const std::string body = code.substr(from, BodyEnd(code, from) - from);
      std::optional<std::string> node;
      for (const FileReader& r : std::vector<FileReader>(readers))
        ForEachCall(body, r.call, [&](size_t, const std::vector<std::string>& args) {
          for (int i : r.args)
            if (i < static_cast<int>(args.size()) && Trim(args[i]) == param) node = r.node;
        });
      if (!node) continue;
      readers.push_back({name, {0}, *node});
      grew = true;
    }
  }
  return readers;
}

// The numbers of the table a loop hands a reader one by one: for an
// argument `name` at `at`, the array of "for (DWORD name : kTable)" just
// before it.
std::vector<long> TableNumbers(const std::string& code, size_t at, const std::string& name) {
  if (!std::regex_match(name, std::regex(R"(\w+)"))) return {};
  const size_t from = at > 240 ? at - 240 : 0;
  const std::string before = code.substr(from, at - from);
  const std::regex loop(R"(for\s*\(\s*(?:const\s+)?\w+\s+)" + name + R"(\s*:\s*(k\w+)\s*\))");
  std::string table;
  for (auto it = std::sregex_iterator(before.begin(), before.end(), loop); it != std::sregex_iterator(); ++it)
    table = (*it)[1].str();
  if (table.empty()) return {};
  std::smatch m;
  if (!std::regex_search(code, m, std::regex("\\b" + table + R"(\[\]\s*=\s*\{([^}]*)\})"))) return {};
  std::vector<long> out;
  const std::string list = m[1].str();
  static const std::regex number(R"(\d+)");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(std::stol(it->str()));
  return out;
}

// The names a record type declares, in order ("int caption = 0, text = 0;"
// declares two), from the body of "struct NAME {" at `from`; methods and
// nested braces apart.
std::vector<std::string> MemberNames(const std::string& code, size_t from) {
  const size_t open = code.find('{', from);
  if (open == std::string::npos) return {};
  const std::string body = code.substr(open + 1, BodyEnd(code, from) - open - 1);
  std::vector<std::string> names;
  std::string statement;
  int depth = 0;
  for (char c : body) {
    if (c == '{') ++depth;
    if (c == '}') {
      --depth;
      statement.clear();  // a method's body ends a statement of its own
      continue;
    }
    if (depth > 0) continue;
    if (c != ';') {
      statement += c;
      continue;
    }
    static const std::regex pointer(R"(\(\s*\*\s*(\w+)\s*\)\s*\()");
    std::smatch f;
    if (std::regex_search(statement, f, pointer)) names.push_back(f[1].str());  // a function pointer
    else if (statement.find('(') == std::string::npos)
      for (const std::string& piece : Arguments("(" + statement + ")", 0)) {
        static const std::regex last(R"((\w+)\s*(?:\[[^\]]*\])?\s*(?:=.*)?$)");
        std::smatch m;
        const std::string declared = Trim(piece.substr(0, piece.find('=')));
        if (std::regex_search(declared, m, last)) names.push_back(m[1].str());
      }
    statement.clear();
  }
  return names;
}

// The numbers a member of a record can hold where a reader is handed it
// ("msg.text", "c.entry", "kRows[row].message"): the member's column in
// every record of the file whose type declares it (a table of records, a
// record of its own, "struct Check {...} checks[] = {{&k.density, 94}}"),
// the arguments a setter of the file gives the member ("void Set(int c,
// int t) { caption = c, text = t; }" called as "msg.Set(8, 447)"), and the
// numbers the file assigns to it.
std::vector<long> MemberNumbers(const std::string& code, const std::string& arg,
                                const std::map<std::string, long>& constants) {
  static const std::regex access(R"(^\s*\w+\s*(?:\[[^\]]*\])?\s*(?:\.|->)\s*(\w+)\s*$)");
  std::smatch m;
  const std::string a = Trim(arg);
  if (!std::regex_match(a, m, access)) return {};
  const std::string member = m[1].str();
  // A file asks for the same member at several places: it is read once.
  static std::map<std::pair<size_t, std::string>, std::vector<long>> seen;
  const auto key = std::make_pair(std::hash<std::string>()(code), member);
  if (const auto it = seen.find(key); it != seen.end()) return it->second;
  std::vector<long>& out = seen[key];
  auto take = [&](const std::string& cells, size_t column) {
    const std::vector<std::string> row = Arguments("(" + cells + ")", 0);
    if (column < row.size())
      for (long n : Numbers(row[column], constants)) out.push_back(n);
  };
  // The record types that declare the member, and their records.
  static const std::regex type(R"(\bstruct\s+(\w*)\s*\{)"), row(R"(\{([^{}]*)\})");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), type); it != std::sregex_iterator(); ++it) {
    const size_t def = static_cast<size_t>(it->position());
    const std::vector<std::string> members = MemberNames(code, def);
    const auto at = std::find(members.begin(), members.end(), member);
    if (at == members.end()) continue;
    const size_t column = static_cast<size_t>(at - members.begin());
    // Records declared with the type ("} name[] = {"), then those of its name.
    std::vector<size_t> opens;
    const size_t end = BodyEnd(code, def);
    std::smatch d;
    const std::string after = code.substr(end + 1, 200);
    if (std::regex_search(after, d, std::regex(R"(^\s*\w+\s*(?:\[\w*\])?\s*=\s*\{)")))
      opens.push_back(end + 1 + static_cast<size_t>(d.length(0)) - 1);
    const std::string name = (*it)[1].str();
    if (!name.empty()) {
      const std::regex record(R"(\b)" + name + R"(\s+\w+\s*(?:\[\w*\])?\s*=?\s*\{)");
      for (auto r = std::sregex_iterator(code.begin(), code.end(), record); r != std::sregex_iterator(); ++r)
        opens.push_back(static_cast<size_t>(r->position() + r->length()) - 1);
    }
    for (size_t open : opens) {
      const std::string body = code.substr(open, BodyEnd(code, open) - open + 1);
      // A table holds its records in braces of their own; a single record is the braces.
      const std::string inner = body.substr(1, body.size() - 2);
      if (inner.find('{') == std::string::npos) {
        take(inner, column);
        continue;
      }
      for (auto r = std::sregex_iterator(body.begin() + 1, body.end(), row); r != std::sregex_iterator(); ++r)
        take((*r)[1].str(), column);
    }
  }
  // Setters of the file that give the member one of their parameters: a
  // one-line body "{ member = parameter ... }".
  static const std::regex setter(R"(\b(\w+)\s*\(([^()]*)\)\s*(?:const\s*)?\{([^{}\n]*)\}$)");
  for (size_t hit = code.find(member + " = "); hit != std::string::npos; hit = code.find(member + " = ", hit + 1)) {
    const size_t before = code.rfind('\n', hit), from = before == std::string::npos ? 0 : before + 1;
    const std::string line = code.substr(from, code.find('\n', hit) - from);
    std::smatch it;
    if (!std::regex_search(line, it, setter)) continue;
    const std::string body = it[3].str();
    std::smatch given;
    if (!std::regex_search(body, given, std::regex("(?:^|[^\\w.>])" + member + R"(\s*=\s*(\w+))"))) continue;
    const std::vector<std::string> params = Arguments("(" + it[2].str() + ")", 0);
    for (size_t i = 0; i < params.size(); ++i) {
      std::smatch p;
      if (!std::regex_search(params[i], p, std::regex(R"((\w+)\s*$)")) || p[1].str() != given[1].str()) continue;
      const std::regex call(R"((?:\.|->)\s*)" + it[1].str() + R"(\s*\()");
      for (auto c = std::sregex_iterator(code.begin(), code.end(), call); c != std::sregex_iterator(); ++c) {
        const std::vector<std::string> args = Arguments(code, static_cast<size_t>(c->position() + c->length()) - 1);
        if (i < args.size())
          for (long n : Numbers(args[i], constants)) out.push_back(n);
      }
    }
  }
  // Numbers the file assigns to the member.
  if (code.find(member + " =") == std::string::npos) return out;
  const std::regex assigned(R"((?:\.|->)\s*)" + member + R"(\s*=\s*([^;,)=]+)[;,)])");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), assigned); it != std::sregex_iterator(); ++it)
    for (long n : Numbers((*it)[1].str(), constants)) out.push_back(n);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<CodeKey> ScanKeysInCode() {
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

    for (const FileReader& r : ReadersOf(rel, code)) {
      ForEachCall(code, r.call, [&](size_t at, const std::vector<std::string>& args) {
        for (int i : r.args) {
          if (i >= static_cast<int>(args.size())) continue;
          std::vector<long> numbers = Numbers(args[i], constants);
          if (numbers.empty()) numbers = TableNumbers(code, at, Trim(args[i]));
          if (numbers.empty()) numbers = MemberNumbers(code, args[i], constants);
          for (long n : numbers) {
            if (n <= 0 && i > 0 && r.call.rfind("Msg_Box", 0) == 0 && i == 3) continue;  // no text 2
            for (const std::string& node : !r.node.empty() ? std::vector<std::string>{r.node} : BlocksAt(code, at))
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
  for (CodeKey& k : KeysWorkedOut()) keys.push_back(std::move(k));
  return keys;
}

// The scan is read once for every check.
const std::vector<CodeKey>& KeysInCode() {
  static const std::vector<CodeKey> keys = ScanKeysInCode();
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
  auto has = [&](const std::string& node, const std::string& key) {
    const auto n = m.items.find(node);
    return n != m.items.end() && n->second.count(Lower(key)) > 0;
  };
  // A record is answered by any node its table is filled from.
  if (k.kind == "record") {
    if (std::none_of(k.entries.begin(), k.entries.end(), [&](const std::string& n) { return m.nodes.count(n); }))
      return std::nullopt;
    return std::any_of(k.entries.begin(), k.entries.end(), [&](const std::string& n) { return has(n, k.key); });
  }
  if (k.kind == "item") {
    if (!m.nodes.count(k.node)) return std::nullopt;
    return has(k.node, k.key);
  }
  if (k.kind == "label") {
    for (std::string key = k.key;;) {
      if (has(k.node, key)) return true;
      const size_t cut = key.rfind('_');
      if (cut == std::string::npos || cut <= 2) return false;
      key.resize(cut);
    }
  }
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

// The keys the models lack, each once with the models that lack it and the
// places that ask for it, one a line; `count` receives how many.
std::string MissingKeys(const std::map<std::string, ModelKeys>& models, const std::vector<CodeKey>& keys,
                        size_t* count) {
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
  *count = missing.size();
  return list;
}

TEST(CodeKeys, EveryConstantKeyIsInEveryModelWithItsFeature) {
  const std::map<std::string, ModelKeys> models = SampleModels();
  ASSERT_EQ(models.size(), 9u);
  const std::vector<CodeKey>& keys = KeysInCode();
  // The scan finds the readers' calls (a change of their names or shapes
  // would otherwise empty this check).
  std::map<std::string, int> byKind;
  for (const CodeKey& k : keys) ++byKind[k.kind];
  EXPECT_GT(byKind["text"], 200);
  EXPECT_GT(byKind["node"], 60);
  EXPECT_GT(byKind["command"], 100);
  EXPECT_GT(byKind["begin-page"], 1);
  EXPECT_GT(byKind["record"], 500);
  EXPECT_GT(byKind["label"], 150);
  EXPECT_GT(byKind["item"], 150);

  size_t count = 0;
  const std::string list = MissingKeys(models, keys, &count);
  if (count) ADD_FAILURE() << count << " keys the code asks for are missing from a sample model:\n" << list;
}

// Message numbers a record holds are followed to the records: a member of a
// table of records, of a record of its own, or one a setter fills.  The
// check fails once the data lacks one of them.
TEST(CodeKeys, MessagesHeldInRecordsAreChecked) {
  const std::vector<CodeKey>& keys = KeysInCode();
  auto asked = [&](const char* file, const char* number) {
    return std::any_of(keys.begin(), keys.end(), [&](const CodeKey& k) {
      return k.kind == "text" && k.node == "MessageStr" && k.key == number && k.place.find(file) != std::string::npos;
    });
  };
  const std::pair<const char*, const char*> held[] = {
      {"acquire/acquisitions.cpp", "447"},     // msg.Set(8, 447, ...), shown as msg.text
      {"acquire/acquisitions.cpp", "8"},       // ... and its caption
      {"copy_protect/colour_dialogs.cpp", "94"},  // {&k.density, 94}
      {"layout/tenths_width.cpp", "57"},       // a record of its own, past two function pointers
      {"color_adjust/page147.cpp", "82"},      // kRows[row].message
      {"stamp/date_time_page_edit.cpp", "98"},  // a named number in a record
  };
  for (const auto& [file, number] : held) EXPECT_TRUE(asked(file, number)) << file << " " << number;

  const auto damaged = SampleModels([](std::string& source) {
    for (const char* key : {"    item key=\"MSG_447\"", "    item key=\"MSG_094\""}) {
      const size_t at = source.find(key);
      ASSERT_NE(at, std::string::npos) << key;
      source.erase(at, source.find('\n', at) + 1 - at);
    }
  });
  size_t count = 0;
  const std::string list = MissingKeys(damaged, keys, &count);
  EXPECT_EQ(count, 2u) << list;
  EXPECT_NE(list.find("MessageStr 447 (VX-C3020 VX-C4030 VX-C5040 VX-C6050 VX-C7060 VX-C8070 VX-C9080 VX-M3020 VX-M4030) asked at "
                      "driver/dproc/devcom/acquire/acquisitions.cpp"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("MessageStr 94 ("), std::string::npos) << list;
  EXPECT_NE(list.find("copy_protect/colour_dialogs.cpp"), std::string::npos) << list;
}

// A key a dialog reads by name that no control-text table holds never finds
// its text, whatever the model gives.
TEST(CodeKeys, EveryKeyReadByNameIsARecordOfATable) {
  const SourceFile data("driver/dproc/settings/builtin_tables/control_text_data.cpp");
  std::set<std::string> records;
  static const std::regex rec(R"re(\{"(\w+)", \{)re");
  for (auto it = std::sregex_iterator(data.code.begin(), data.code.end(), rec); it != std::sregex_iterator(); ++it)
    records.insert(Lower((*it)[1].str()));
  const std::vector<std::pair<std::string, std::string>> keys = KeysReadByName();
  std::set<std::string> places;
  for (const auto& [key, place] : keys) places.insert(place);
  // The scan follows the helpers and the tables of keys.
  EXPECT_GT(keys.size(), 40u);
  EXPECT_TRUE(std::any_of(places.begin(), places.end(),
                          [](const std::string& p) { return p.find("header_footer_dialog.cpp") != std::string::npos; }));
  // ... the keys a function answers from a table of its file (the texts of
  // the values a device reports for its overlays), the keys a loop takes
  // from a table of records (the Easy Set listing's tabs) and named text
  // constants.
  for (const char* key : {"DevOvlRLVA_600dpi", "DevOvlRLVA_Landscape", "Prop_WatermarksForms"})
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; })) << key;
  std::string unknown;
  for (const auto& [key, place] : keys)
    if (!records.count(Lower(key))) unknown += key + " asked at " + place + "\n";
  EXPECT_EQ(unknown, "");
}

}  // namespace
