/*
 * Checks wiring in two ways. The slot check looks up each slot's holder among a loaded module's
 * symbols and reads the pointer there straight from memory; a null that no exception covers is
 * reported. The field check works on source text: it collects the members of given structures,
 * blanks comments and literals in the sources under a root, and judges from the characters around
 * each member access whether it reads or writes. Fields are matched by member name alone, so equal
 * names in different structures share one record.
 */
#include "wiring_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace wiring {

// An exception names one slot or field, or with a final "*" every one
// whose name starts with the rest.
bool Excepted(const std::vector<Exception>& exceptions, const std::string& module, const std::string& name) {
  return std::any_of(exceptions.begin(), exceptions.end(), [&](const Exception& e) {
    // With the name "operation *", "operation 2" matches, while a name shorter than the part
    // before the star does not. A lone "*" matches every name.
    const bool group = !e.name.empty() && e.name.back() == '*';
    const bool named = group ? name.compare(0, e.name.size() - 1, e.name, 0, e.name.size() - 1) == 0 : e.name == name;
    return named && (e.module == "*" || e.module == module);
  });
}

// Finds the holder of a slot and notes the slot as linked. Null means that the slot is to be
// skipped: silently when the symbol is absent, with a problem added when it is ambiguous or too
// small.
const ModuleSymbol* LinkedHolder(const ModuleSymbols& symbols, const Slot& slot, SlotReport& report) {
  std::string error;
  const ModuleSymbol* holder = symbols.Find(slot.symbol, slot.file, &error);
  if (!error.empty()) report.problems.push_back(slot.name + ": " + error);
  // A holder the module does not link is a slot its code cannot call.
  if (!holder) return nullptr;
  // The whole pointer must fit: with 8-byte pointers, offset 16 needs a holder of at least 24
  // bytes.
  if (slot.offset + sizeof(void*) > holder->size) {
    report.problems.push_back(slot.name + ": past the end of " + slot.symbol);
    return nullptr;
  }
  report.linked.push_back(slot.name);
  return holder;
}

SlotReport CheckSlots(HMODULE module, const std::string& moduleName, const std::vector<Slot>& slots,
                      const std::vector<Exception>& exceptions) {
  SlotReport report;
  ModuleSymbols symbols(module);
  if (!symbols.error().empty()) {
    report.problems.push_back(symbols.error());
    return report;
  }
  for (const Slot& slot : slots) {
    const ModuleSymbol* holder = LinkedHolder(symbols, slot, report);
    if (!holder) continue;
    void* value = nullptr;
    // The symbols were placed at the module's load address, so this reads the live value in the
    // present process.
    std::memcpy(&value, reinterpret_cast<const char*>(holder->address) + slot.offset, sizeof value);
    if (!value && !Excepted(exceptions, moduleName, slot.name)) report.empty.push_back(slot.name);
  }
  return report;
}

// ---- Fields.

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text with comments, string and character literals blanked (their
// length kept).
std::string Code(const std::string& text) {
  // Characters are judged from the untouched text and blanked in the copy, so blanks already
  // written cannot change the state, and positions stay the same in both.
  std::string out = text;
  enum { kCode, kLine, kBlock, kString, kChar } state = kCode;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = text[i], next = i + 1 < text.size() ? text[i + 1] : 0;
    switch (state) {
      // A quote right after a hexadecimal digit is taken for a digit separator, as in 1'000, and
      // opens no literal.
      case kCode:
        if (c == '/' && next == '/') state = kLine, out[i] = ' ';
        else if (c == '/' && next == '*') state = kBlock, out[i] = ' ';
        else if (c == '"') state = kString;
        else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])))) state = kChar;
        break;
      case kLine:
        if (c == '\n') state = kCode;
        else out[i] = ' ';
        break;
      case kBlock:
        // The closing pair is blanked and stepped over together, so that its slash cannot open
        // another comment with the character after it.
        if (c == '*' && next == '/') out[i] = out[i + 1] = ' ', ++i, state = kCode;
        else if (c != '\n') out[i] = ' ';
        break;
      case kString:
      case kChar:
        // The escaped character goes with its backslash, so \" does not end the string.
        if (c == '\\') {
          out[i] = ' ';
          if (i + 1 < out.size()) out[++i] = ' ';
        } else if (c == (state == kString ? '"' : '\'')) {
          state = kCode;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
    }
  }
  return out;
}

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The data members of `structure` in `code` (nested records' members too),
// with whether each is an array.  Function pointers are slots, not fields.
std::map<std::string, bool> Members(const std::string& code, const std::string& structure) {
  std::map<std::string, bool> members;
  const std::string head = "struct " + structure;
  size_t at = 0;
  for (;;) {
    // The name must be followed by an opening brace: "struct Foo;" and "struct FooBar {" are
    // passed over in a search for Foo. Without a definition the map stays empty.
    at = code.find(head, at);
    if (at == std::string::npos) return members;
    const size_t end = at + head.size();
    size_t p = end;
    while (p < code.size() && std::isspace(static_cast<unsigned char>(code[p]))) ++p;
    if (!IdentChar(code[end]) && p < code.size() && code[p] == '{') {
      at = p;
      break;
    }
    at = end;
  }
  int depth = 0;
  std::string statement;
  for (size_t i = at; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '{') {
      ++depth;
      statement.clear();
      continue;
    }
    if (c == '}') {
      // Just the brace that closes the structure itself ends the scan, which is how members of
      // nested records get in.
      if (--depth == 0) break;
      statement.clear();
      continue;
    }
    if (c != ';') {
      statement += c;
      continue;
    }
    std::string s = statement;
    statement.clear();
    // Leading labels ("public:") and keywords that declare no field.
    std::istringstream words(s);
    std::string first;
    words >> first;
    if (first.empty() || first == "using" || first == "typedef" || first == "static_assert" || first == "friend" ||
        first == "static" || first == "enum" || s.find('(') != std::string::npos)
      continue;
    // One declaration may name several fields.
    int nest = 0;
    std::string part;
    // Cuts the initializer, the array bounds and a bit-field's width, then takes the last
    // identifier left: "char path[260]" gives path as an array, "unsigned flags : 4" gives flags.
    // The double colon of "std::string name" is no width and stays.
    auto take = [&](std::string d) {
      const size_t eq = d.find('=');
      if (eq != std::string::npos) d.resize(eq);
      const bool array = d.find('[') != std::string::npos;
      if (array) d.resize(d.find('['));
      const size_t colon = d.find(':');
      if (colon != std::string::npos && (colon + 1 >= d.size() || d[colon + 1] != ':')) d.resize(colon);
      size_t e = d.size();
      while (e > 0 && !IdentChar(d[e - 1])) --e;
      size_t b = e;
      while (b > 0 && IdentChar(d[b - 1])) --b;
      if (b < e && !std::isdigit(static_cast<unsigned char>(d[b]))) members[d.substr(b, e - b)] = array;
    };
    // Commas inside <> or [] do not separate fields: "std::map<int, int> a, b" splits into two
    // parts, not three.
    for (char ch : s) {
      if (ch == '<' || ch == '[') ++nest;
      if (ch == '>' || ch == ']') --nest;
      if (ch == ',' && nest == 0) {
        take(part);
        part.clear();
        continue;
      }
      part += ch;
    }
    take(part);
  }
  return members;
}

// What the scan has seen of one field name over all the sources. Reads by tests are not kept, as
// the report does not depend on them.
struct Use {
  bool productionRead = false, productionWrite = false, testWrite = false;
};

// What the text before `at` (the start of a member expression's object)
// makes of it: a copy's destination, an address taken, or an increment.
bool WrittenBefore(const std::string& code, size_t objectStart) {
  size_t p = objectStart;
  while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1]))) --p;
  // "f(&s.x)" and "return &s.x" count as writes, since the field can be changed through the
  // address; "a & s.x" has an operand in front and does not.
  if (p >= 1 && code[p - 1] == '&' && !(p >= 2 && code[p - 2] == '&')) {
    // An address taken, not a bitwise and: no operand stands before it.
    size_t q = p - 1;
    while (q > 0 && std::isspace(static_cast<unsigned char>(code[q - 1]))) --q;
    if (q == 0) return true;
    const char before = code[q - 1];
    if (before == ')' || before == ']') return false;
    if (!IdentChar(before)) return true;
    size_t b = q;
    while (b > 0 && IdentChar(code[b - 1])) --b;
    return code.compare(b, q - b, "return") == 0;
  }
  if (p >= 2 && (code.compare(p - 2, 2, "++") == 0 || code.compare(p - 2, 2, "--") == 0)) return true;
  // An object right after the bracket is the call's first argument, the destination in the
  // functions listed: memcpy(s.buf, p, n) matches, memcpy(p, s.buf, n) does not match here.
  if (p >= 1 && code[p - 1] == '(') {
    size_t e = p - 1;
    while (e > 0 && std::isspace(static_cast<unsigned char>(code[e - 1]))) --e;
    size_t b = e;
    while (b > 0 && IdentChar(code[b - 1])) --b;
    static const std::set<std::string> kCopies = {
        "memcpy", "memset", "memmove", "strcpy", "strncpy", "wcscpy", "wcsncpy", "lstrcpyW", "lstrcpynW", "lstrcpyA",
        "lstrcpynA", "snprintf", "sprintf", "swprintf", "CopyMemory", "ZeroMemory", "SecureZeroMemory", "StringCchCopyW",
        "StringCchCopyA", "strcpy_s", "wcscpy_s", "wcsncpy_s", "strncpy_s", "memcpy_s", "mbstowcs", "wcstombs"};
    const std::string callee = code.substr(b, e - b);
    if (kCopies.count(callee)) return true;
    // A macro of capitals may take the field's address.
    if (!callee.empty() && std::all_of(callee.begin(), callee.end(), [](char ch) {
          return std::isupper(static_cast<unsigned char>(ch)) || std::isdigit(static_cast<unsigned char>(ch)) || ch == '_';
        }))
      return true;
  }
  // A non-const reference or pointer bound to the field writes through it.
  if (p >= 1 && code[p - 1] == '=' && !(p >= 2 && std::strchr("=!<>+-*/%&|^", code[p - 2]))) {
    // Goes back to the start of the declaration: "auto& r = s.x" counts as a write, "const auto& r
    // = s.x" does not.
    size_t b = p - 1;
    while (b > 0 && !std::strchr(";{}(,", code[b - 1])) --b;
    const std::string declaration = code.substr(b, p - 1 - b);
    if ((declaration.find('&') != std::string::npos || declaration.find('*') != std::string::npos) &&
        declaration.find("const") == std::string::npos)
      return true;
  }
  return false;
}

// The start of the object expression whose member begins at `dot`
// (identifiers, calls, subscripts and member accesses).
size_t ObjectStart(const std::string& code, size_t dot) {
  // Walks backwards one link at a time, jumping over balanced brackets. For "a->b(c)[i].x" it
  // passes [i], (c), b and the arrow, and returns the position of a.
  size_t p = dot;
  for (;;) {
    while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1]))) --p;
    if (p > 0 && (code[p - 1] == ')' || code[p - 1] == ']')) {
      const char close = code[p - 1], open = close == ')' ? '(' : '[';
      int depth = 0;
      while (p > 0) {
        --p;
        if (code[p] == close) ++depth;
        if (code[p] == open && --depth == 0) break;
      }
      continue;
    }
    size_t b = p;
    while (b > 0 && IdentChar(code[b - 1])) --b;
    if (b == p) return p;
    p = b;
    if (p >= 2 && code.compare(p - 2, 2, "->") == 0) {
      p -= 2;
      continue;
    }
    if (p >= 1 && code[p - 1] == '.') {
      --p;
      continue;
    }
    if (p >= 2 && code.compare(p - 2, 2, "::") == 0) {
      p -= 2;
      continue;
    }
    // The star belongs to the object, so the caller looks at what stands before it.
    if (p >= 1 && code[p - 1] == '*') --p;  // a dereference
    return p;
  }
}

// Whether the member expression ending at `end` is assigned or stepped.
bool WrittenAfter(const std::string& code, size_t end, bool array) {
  // Steps over subscripts and further members first, so "s.rows[2].x = 1" counts as a write to
  // rows too.
  size_t p = end;
  for (;;) {
    while (p < code.size() && std::isspace(static_cast<unsigned char>(code[p]))) ++p;
    if (p < code.size() && code[p] == '[') {
      int depth = 0;
      for (; p < code.size(); ++p) {
        if (code[p] == '[') ++depth;
        if (code[p] == ']' && --depth == 0) break;
      }
      ++p;
      continue;
    }
    if (p < code.size() && code[p] == '.' && p + 1 < code.size() && IdentChar(code[p + 1])) {
      ++p;
      while (p < code.size() && IdentChar(code[p])) ++p;
      continue;
    }
    if (p + 1 < code.size() && code.compare(p, 2, "->") == 0) {
      p += 2;
      while (p < code.size() && std::isspace(static_cast<unsigned char>(code[p]))) ++p;
      while (p < code.size() && IdentChar(code[p])) ++p;
      continue;
    }
    break;
  }
  if (p >= code.size()) return false;
  const char c = code[p], n = p + 1 < code.size() ? code[p + 1] : 0, n2 = p + 2 < code.size() ? code[p + 2] : 0;
  if (c == '=' && n != '=') return true;
  // "<=", ">=" and "!=" are not among these pairs and remain reads; the shifts need the third
  // character.
  if (std::strchr("+-*/%&|^", c) && n == '=') return true;
  if ((c == '+' && n == '+') || (c == '-' && n == '-')) return true;
  if ((c == '<' && n == '<' && n2 == '=') || (c == '>' && n == '>' && n2 == '=')) return true;
  // An array (or a row of one) handed to a call or put in a list of targets
  // may be filled there.
  if (array && (c == ',' || c == ')' || c == '}')) return true;
  return false;
}

bool IsTestSide(const fs::path& relative) {
  auto it = relative.begin();
  if (it == relative.end()) return false;
  const std::string top = it->string();
  if (top == "tests" || top == "tools" || top == "bench" || top == "fuzz") return true;
  for (const auto& part : relative)
    if (part == "tests") return true;
  return false;
}

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".cc" || ext == ".inc";
}

}  // namespace

// Gathers the field names first, then scans the sources for accesses to them. Just accesses
// through a dot or an arrow are seen, so a default initializer in the structure is not counted as
// a write.
FieldReport CheckFields(const std::string& root, const std::vector<FieldSource>& sources,
                        const std::vector<Exception>& exceptions) {
  FieldReport report;
  std::map<std::string, bool> fields;        // name -> array
  std::map<std::string, std::string> owner;  // name -> Structure.name
  for (const FieldSource& s : sources) {
    for (const auto& [name, array] : Members(Code(ReadFile(fs::path(root) / s.header)), s.structure)) {
      // For a name found in several structures, one array among them makes it an array, and the
      // first structure stays its owner in the report.
      fields[name] = fields[name] || array;
      owner.emplace(name, s.structure + "." + name);
      report.checked.push_back(s.structure + "." + name);
    }
  }
  std::map<std::string, Use> uses;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end; it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Prefix test: "build-debug" is skipped like "build", and so are hidden directories.
    if (it->is_directory(ec) && (name.rfind("build", 0) == 0 || name[0] == '.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec) || !IsSource(it->path())) continue;
    const bool test = IsTestSide(fs::relative(it->path(), root, ec));
    const std::string code = Code(ReadFile(it->path()));
    for (size_t i = 0; i < code.size(); ++i) {
      size_t memberAt;
      // A dot after a digit is taken for a decimal point, as in 1.5f.
      if (code[i] == '.' && i + 1 < code.size() && IdentChar(code[i + 1]) && !(i > 0 && std::isdigit(static_cast<unsigned char>(code[i - 1])))) {
        memberAt = i + 1;
      } else if (code[i] == '-' && i + 1 < code.size() && code[i + 1] == '>') {
        memberAt = i + 2;
        while (memberAt < code.size() && std::isspace(static_cast<unsigned char>(code[memberAt]))) ++memberAt;
      } else {
        continue;
      }
      size_t memberEnd = memberAt;
      while (memberEnd < code.size() && IdentChar(code[memberEnd])) ++memberEnd;
      const auto field = fields.find(code.substr(memberAt, memberEnd - memberAt));
      if (field == fields.end()) continue;
      // The operator's position i is where the object ends, so the text on both sides of the whole
      // expression is looked at.
      const bool write = WrittenAfter(code, memberEnd, field->second) || WrittenBefore(code, ObjectStart(code, i));
      Use& use = uses[field->first];
      // In production code an access is either a write or a read, so "s.n += 1" does not make n a
      // field that is read.
      if (test) use.testWrite = use.testWrite || write;
      else if (write) use.productionWrite = true;
      else use.productionRead = true;
    }
  }
  // A field is reported when production reads it and the only writes seen are in tests. Each name
  // here has an owner from the first pass, so owner[name] adds nothing. With "*" as the module,
  // just exceptions for "*" apply.
  for (const auto& [name, use] : uses)
    if (use.productionRead && !use.productionWrite && use.testWrite && !Excepted(exceptions, "*", owner[name]))
      report.onlyTests.push_back(owner[name]);
  return report;
}

}  // namespace wiring
