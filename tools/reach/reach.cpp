/*
 * Finds the conditions in a source tree that depend on model data and reports which of their
 * outcomes a coverage run missed. ReadExport turns the coverage JSON into branches and segments,
 * while ModelReads works on plain tokens, with no compiler or type information. Files go in
 * through AddFile, then Settle works out which names carry model data; Classify and Choices depend
 * on that state or on the stored tokens, so they come after. Measure merges and counts the
 * branches, and Judge compares what was missed with the list that ReadList parsed. RewriteList
 * edits the list's text in place of regenerating it.
 */
#include "reach.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <tuple>

namespace reach {

// ---- The export: only files[].filename and files[].branches are read.
namespace {

// A pull scanner: no tree is built, and the caller's callbacks consume values as the text goes by.
// A callback must consume exactly one value, or the comma or closing bracket expected next will
// not match. The first mismatch sets failed_, which stays set and ends the loops, so callers check
// it once at the end. The text is held by reference and must outlive the scanner.
class JsonScan {
 public:
  explicit JsonScan(const std::string& text) : s_(text) {}
  bool failed() const { return failed_; }

  void Ws() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  // Leaves the position after the white space but consumes the character on a match alone, so it
  // also serves as a test for an empty container or a further comma.
  bool Eat(char c) {
    Ws();
    if (p_ < s_.size() && s_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Eat(c)) failed_ = true;
  }
  std::string String() {
    std::string out;
    if (!Eat('"')) {
      failed_ = true;
      return out;
    }
    while (p_ < s_.size() && s_[p_] != '"') {
      if (s_[p_] == '\\' && p_ + 1 < s_.size()) {
        ++p_;
        const char e = s_[p_];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        if (e == 'u') p_ += 4;  // file names here are plain; drop the code
      } else {
        out += s_[p_];
      }
      ++p_;
    }
    if (p_ >= s_.size()) failed_ = true;
    ++p_;
    return out;
  }
  // Goes through double, so counts are exact up to 2^53. The characters are gathered loosely and
  // strtod decides their value; a position with no number character at all is a failure.
  double Number() {
    Ws();
    const size_t start = p_;
    while (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || std::strchr("+-.eE", s_[p_]))) ++p_;
    if (start == p_) {
      failed_ = true;
      return 0;
    }
    return std::strtod(s_.substr(start, p_ - start).c_str(), nullptr);
  }
  // Compares first and then lets Skip consume the value, so a value other than true, whatever its
  // kind, reads as false and the scan still goes on behind it.
  bool Bool() {
    Ws();
    const bool yes = s_.compare(p_, 4, "true") == 0;
    Skip();
    return yes;
  }
  // Recurses once per nesting level. Bare words such as true and null are passed over by their
  // letters, and what is left must be a number, so a stray sign ends up as a failure in Number.
  void Skip() {
    Ws();
    if (p_ >= s_.size()) {
      failed_ = true;
      return;
    }
    const char c = s_[p_];
    if (c == '"') {
      String();
    } else if (c == '{') {
      ++p_;
      if (Eat('}')) return;
      do {
        String();
        Expect(':');
        Skip();
      } while (!failed_ && Eat(','));
      Expect('}');
    } else if (c == '[') {
      ++p_;
      if (Eat(']')) return;
      do Skip();
      while (!failed_ && Eat(','));
      Expect(']');
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      while (p_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[p_]))) ++p_;
    } else {
      Number();
    }
  }
  // Calls `each(key)` for every key of an object; `each` reads the value.
  template <class F>
  void Object(F each) {
    Expect('{');
    if (Eat('}')) return;
    do {
      const std::string key = String();
      Expect(':');
      each(key);
    } while (!failed_ && Eat(','));
    Expect('}');
  }
  template <class F>
  void Array(F each) {
    Expect('[');
    if (Eat(']')) return;
    do each();
    while (!failed_ && Eat(','));
    Expect(']');
  }

 private:
  const std::string& s_;
  size_t p_ = 0;
  bool failed_ = false;
};

}  // namespace

bool ReadExport(const std::string& json, std::vector<Branch>* branches,
                std::map<std::string, std::vector<Segment>>* segments, std::string* error) {
  // Keys that are not wanted still have to be consumed with Skip, since the scanner cannot move on
  // to the next key otherwise. The returns inside the callbacks leave just that callback.
  JsonScan j(json);
  bool sawData = false;
  j.Object([&](const std::string& key) {
    if (key != "data") return j.Skip();
    sawData = true;
    j.Array([&] {
      j.Object([&](const std::string& k) {
        if (k != "files") return j.Skip();
        j.Array([&] {
          std::string name;
          std::vector<Branch> found;
          std::vector<Segment> marks;
          j.Object([&](const std::string& f) {
            if (f == "filename") {
              name = j.String();
            } else if (f == "segments") {
              j.Array([&] {
                // A segment is an array read by position: line, column, count, has-count flag.
                // Later fields are skipped, so extra ones do no harm.
                Segment m;
                int field = 0;
                j.Array([&] {
                  if (field == 0) m.line = static_cast<int>(j.Number());
                  else if (field == 1) m.col = static_cast<int>(j.Number());
                  else if (field == 2) m.count = static_cast<uint64_t>(j.Number());
                  else if (field == 3) m.hasCount = j.Bool();
                  else j.Skip();
                  ++field;
                });
                marks.push_back(m);
              });
            } else if (f == "branches") {
              j.Array([&] {
                std::vector<double> v;
                j.Array([&] { v.push_back(j.Number()); });
                // The first six numbers are the start line and column, the end line and column,
                // then the true and false counts. Shorter arrays are dropped without an error and
                // further numbers are ignored.
                if (v.size() < 6) return;
                Branch b;
                b.line = static_cast<int>(v[0]);
                b.col = static_cast<int>(v[1]);
                b.endLine = static_cast<int>(v[2]);
                b.endCol = static_cast<int>(v[3]);
                b.trueCount = static_cast<uint64_t>(v[4]);
                b.falseCount = static_cast<uint64_t>(v[5]);
                found.push_back(b);
              });
            } else {
              j.Skip();
            }
          });
          // The keys of a JSON object may come in any order, so the file name can follow the
          // branches. They wait in `found` until the whole file object has been read.
          for (Branch& b : found) {
            b.file = name;
            branches->push_back(std::move(b));
          }
          // Assigns rather than appends: if a file name occurs again, its later non-empty segments
          // replace the earlier ones, whereas branches from both occurrences are kept.
          if (!marks.empty()) (*segments)[name] = std::move(marks);
        });
      });
    });
  });
  // Checked after the whole scan, so on failure the output containers may already hold part of the
  // data. Well-formed JSON without a "data" key is refused too.
  if (j.failed() || !sawData) {
    *error = "not a coverage export (llvm-cov export -format=text)";
    return false;
  }
  return true;
}

// ---- Tokens.

std::vector<Token> Tokenize(const std::string& s) {
  // Comments and preprocessor lines yield no tokens, but code on both sides of an #if does. Lines
  // and columns count from 1, with columns in bytes, so they can be compared with the export's
  // positions: with a newline at offset 9, lineStart is 10 and a token at offset 12 gets column 3.
  std::vector<Token> out;
  int line = 1;
  size_t lineStart = 0;
  bool lineHasToken = false;
  auto newline = [&](size_t at) {
    ++line;
    lineStart = at + 1;
    lineHasToken = false;
  };
  // The first match wins, so a longer sign must stand before its own prefix: with "<<" ahead of
  // "<<=", the latter would be cut in two. "::" being one token also matters later, where a lone
  // ":" marks labels, range-for and the second arm of ?:.
  static const char* const kPunct[] = {"->*", "<<=", ">>=", "...", "->", "::", "&&", "||", "==", "!=", "<=", ">=",
                                       "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "<<", ">>", "++", "--"};
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      newline(i);
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
        if (s[i] == '\n') newline(i);
        ++i;
      }
      i += 2;
    } else if (c == '#' && !lineHasToken) {
      // A preprocessor line, with its continuations.
      while (i < s.size() && s[i] != '\n') {
        // Steps over the escaped newline so that the loop does not stop there, while still
        // counting the line; otherwise later tokens would carry line numbers that are too small.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
          newline(i + 1);
          ++i;
        }
        ++i;
      }
    } else {
      Token t;
      t.line = line;
      t.col = static_cast<int>(i - lineStart) + 1;
      lineHasToken = true;
      const size_t start = i;
      if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"') {
        const size_t open = s.find('(', i);
        // The closing mark repeats the delimiter: R"x(a)x" ends at )x" and not at the first quote.
        // An unclosed literal takes the rest of the text.
        const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
        const size_t end = s.find(close, open);
        i = end == std::string::npos ? s.size() : end + close.size();
        // The token has already taken its starting line; this counts the lines inside the literal
        // for the tokens that follow.
        for (size_t k = start; k < i; ++k)
          if (s[k] == '\n') newline(k);
      } else if (c == '"' || c == '\'') {
        ++i;
        while (i < s.size() && s[i] != c && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
        ++i;
      } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
        // A prefixed literal (u"...", u8"...", L'x') is one token.
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
          const char q = s[i++];
          while (i < s.size() && s[i] != q && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
          ++i;
        } else {
          t.identifier = true;
        }
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
        // Takes digit separators and suffixes too. A sign belongs to the number just after e or E,
        // so 1e-5 is one token and 1-5 is three.
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '\'' ||
                                ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
          ++i;
      } else {
        size_t len = 1;
        for (const char* p : kPunct)
          if (s.compare(i, std::strlen(p), p) == 0) {
            len = std::strlen(p);
            break;
          }
        i += len;
      }
      // Skipping an escape or a closing quote can carry i past the end of the text, hence the
      // clamp.
      t.text = s.substr(start, std::min(i, s.size()) - start);
      out.push_back(std::move(t));
    }
  }
  return out;
}

// ---- What reads model data.
namespace {

const std::set<std::string>& Keywords() {
  // Words that cannot be a variable's name, nor the type word in front of one. Built-in types such
  // as int and bool are left out on purpose of the tests below: `int buf[4]` is recognised as a
  // declaration because a non-keyword identifier stands before the name.
  static const std::set<std::string> k = {
      "alignas",  "alignof", "auto",   "break",    "case",          "catch",    "const",     "constexpr",
      "continue", "default", "delete", "do",       "else",          "enum",     "explicit",  "extern",
      "false",    "for",     "friend", "if",       "inline",        "mutable",  "namespace", "new",
      "noexcept", "nullptr", "operator", "return", "sizeof",        "static",   "static_assert", "struct",
      "switch",   "this",    "throw",  "true",     "try",           "typedef",  "typename",  "union",
      "using",    "virtual", "void",   "volatile", "while",         "decltype", "offsetof",  "class",
      "template", "goto",    "private", "public",  "protected",     "override", "final",     "__attribute__",
      "defined",  "co_return", "constinit", "consteval", "static_cast", "reinterpret_cast", "const_cast",
      "dynamic_cast"};
  return k;
}
bool IsKeyword(const std::string& s) { return Keywords().count(s) != 0; }

bool Before(const Token& t, int line, int col) { return t.line < line || (t.line == line && t.col < col); }

// kOther covers initialisers and whatever is opened inside a function, so fields of a local struct
// and nested blocks are not collected.
enum class Scope { kNamespace, kRecord, kEnum, kFunction, kOther };

// Walks the braces of a file: the records' fields, the functions declared
// outside bodies, and the bodies of the functions defined.
struct Outline {
  std::set<std::string> fields, declared;
  // Function name with the token indexes of its opening and closing brace. The second index stays
  // 0 until the closing brace is met, and AddFile drops bodies still at 0.
  std::vector<std::pair<std::string, std::pair<size_t, size_t>>> bodies;
};

// Classifies each opening brace from the tokens since the last statement end, without parsing. The
// order of the tests carries meaning, because one statement can match several of them.
Outline Outlines(const std::vector<Token>& t) {
  Outline o;
  std::vector<Scope> stack;
  std::vector<size_t> bodyStart;
  size_t stmt = 0;  // first token of the statement being read
  auto scope = [&] { return stack.empty() ? Scope::kNamespace : stack.back(); };
  auto statementHas = [&](size_t end, const char* word) {
    for (size_t k = stmt; k < end; ++k)
      if (t[k].text == word) return true;
    return false;
  };
  for (size_t i = 0; i < t.size(); ++i) {
    const std::string& x = t[i].text;
    const Scope here = scope();
    const bool outside = here == Scope::kNamespace || here == Scope::kRecord;
    if (x == "{") {
      Scope s = Scope::kOther;
      if (here == Scope::kFunction || here == Scope::kOther) {
        s = Scope::kOther;
      } else if (statementHas(i, "namespace") || (i > 0 && t[i - 1].text.size() > 1 && t[i - 1].text[0] == '"')) {
        // A string literal right before the brace is a linkage block such as extern "C" {, whose
        // contents count as being at namespace level.
        s = Scope::kNamespace;
      } else if (statementHas(i, "enum")) {
        // Tested ahead of the record case because `enum class` also contains the word class.
        s = Scope::kEnum;
      } else if (statementHas(i, "=")) {
        // An initialiser, as in `int a[] = {`; tested ahead of the function case so that a lambda
        // assigned to a variable is not taken for a function.
        s = Scope::kOther;
      } else if (statementHas(i, "(") && i > 0 &&
                 (t[i - 1].text == ")" || t[i - 1].text == "const" || t[i - 1].text == "noexcept" ||
                  t[i - 1].text == "override" || t[i - 1].text == "final" || t[i - 1].text == "mutable" ||
                  t[i - 1].identifier)) {
        s = Scope::kFunction;
        // The identifier before the first parenthesis that has one: `int Foo::Bar(int x) const {`
        // gives Bar. Class names are dropped, so functions of different classes can share a name,
        // which Settle allows for.
        std::string name;
        for (size_t k = stmt; k < i; ++k)
          if (t[k].text == "(" && k > stmt && t[k - 1].identifier) {
            name = t[k - 1].text;
            // operator(), operator== and the like keep their word.
            if (k >= stmt + 2 && t[k - 2].text == "operator") name = "operator";
            break;
          }
        o.bodies.push_back({name, {i, 0}});
      } else if (statementHas(i, "struct") || statementHas(i, "class") || statementHas(i, "union")) {
        s = Scope::kRecord;
      }
      stack.push_back(s);
      // Kept in step with `stack`, one entry per open brace. The body's index is stored, not a
      // pointer, because `bodies` can grow and move. SIZE_MAX marks a brace that is no function's.
      bodyStart.push_back(s == Scope::kFunction ? o.bodies.size() - 1 : SIZE_MAX);
      stmt = i + 1;
    } else if (x == "}") {
      if (!stack.empty()) {
        if (stack.back() == Scope::kFunction && bodyStart.back() != SIZE_MAX) o.bodies[bodyStart.back()].second.second = i;
        stack.pop_back();
        bodyStart.pop_back();
      }
      stmt = i + 1;
    } else if (x == ";" || (x == ":" && outside && i > 0 &&
                            (t[i - 1].text == "public" || t[i - 1].text == "private" || t[i - 1].text == "protected"))) {
      if (outside && stmt < i) {
        const bool skip = statementHas(i, "using") || statementHas(i, "typedef") || statementHas(i, "friend") ||
                          statementHas(i, "static_assert");
        // Depth keeps parameters and array sizes out: `int a, b[n];` in a record gives the fields
        // a and b, and `int F(int a);` gives the declared function F and no field.
        int depth = 0;
        for (size_t k = stmt; k < i && !skip; ++k) {
          const std::string& y = t[k].text;
          if (y == "(" || y == "[" || y == "{") ++depth;
          if (y == ")" || y == "]" || y == "}") --depth;
          if (!t[k].identifier || IsKeyword(y)) continue;
          // k + 1 is at most i, the token that ended the statement, so this stays in range.
          const std::string& next = t[k + 1].text;
          if (next == "(" && depth == 0) {
            o.declared.insert(y);
          } else if (here == Scope::kRecord && depth == 0 &&
                     (next == ";" || next == "," || next == "[" || next == "=" || next == "{" || next == ":") &&
                     !statementHas(i, "(")) {
            o.fields.insert(y);
          }
        }
      }
      stmt = i + 1;
    }
  }
  return o;
}

}  // namespace

// Add a path once: a second call would replace its tokens but append to its functions, whose
// indexes belong to the old tokens. Anchor headers supply the field and function names that count
// as model data. Fields of non-anchor files are gathered as well, since a name in both groups
// cannot be told apart by its text. The work on function bodies waits for Settle, when every file
// is in.
void ModelReads::AddFile(const std::string& path, const std::string& text, bool anchor) {
  File& f = files_[path];
  f.tokens = Tokenize(text);
  f.anchor = anchor;
  const Outline o = Outlines(f.tokens);
  if (anchor && path.ends_with(".h")) {
    anchorFields_.insert(o.fields.begin(), o.fields.end());
    anchorFunctions_.insert(o.declared.begin(), o.declared.end());
  } else if (!anchor) {
    otherFields_.insert(o.fields.begin(), o.fields.end());
  }
  for (const auto& [name, range] : o.bodies) {
    if (range.second == 0) continue;
    Function fn;
    fn.name = name;
    fn.begin = range.first;
    fn.end = range.second;
    f.functions.push_back(std::move(fn));
  }
}

// True if one token in [begin, end) carries model data: a known field after . or ->, a call of a
// known reader, or one of `names` that is not a member. With w in `names`, `w > 4` counts, but
// `box.w > 4` does so only if w is also a known field.
bool ModelReads::Reads(const std::vector<Token>& t, size_t begin, size_t end,
                       const std::set<std::string>& names) const {
  for (size_t i = begin; i < end && i < t.size(); ++i) {
    if (!t[i].identifier) continue;
    const std::string& prev = i > 0 ? t[i - 1].text : std::string();
    const bool member = prev == "." || prev == "->";
    const bool call = i + 1 < t.size() && t[i + 1].text == "(";
    if (member && fields_.count(t[i].text)) return true;
    if (call && readers_.count(t[i].text)) return true;
    if (!member && names.count(t[i].text)) return true;
  }
  return false;
}

// Spreads model data through the body's local names and tells whether the function answers with
// it. The rounds repeat because a name may be used above the line that fills it: in a loop with `a
// = b; b = cfg->w;`, and w a known field, the first round gives b and the second gives a. Names
// are added and not removed, so the rounds come to an end.
bool ModelReads::SettleFunction(const File& file, Function& fn) {
  const std::vector<Token>& t = file.tokens;
  // Names declared as arrays in the body: a reader fills them when given them.
  std::set<std::string> arrays;
  for (size_t i = fn.begin + 1; i + 1 < fn.end; ++i)
    if (t[i].identifier && t[i + 1].text == "[" && t[i - 1].identifier && !IsKeyword(t[i - 1].text))
      arrays.insert(t[i].text);
  bool changed = true;
  while (changed) {
    changed = false;
    auto give = [&](const std::string& name) {
      if (!name.empty() && !IsKeyword(name) && fn.modelNames.insert(name).second) changed = true;
    };
    for (size_t i = fn.begin + 1; i < fn.end; ++i) {
      const std::string& x = t[i].text;
      if (x == "=" || x == "|=" || x == "&=" || x == "+=") {
        // The name before the sign (past an index), given what follows up to
        // the end of its expression.
        size_t k = i - 1;
        // Steps back over the index to reach the name: for `regs[i + 1] = v` it goes from ] to the
        // matching [ and lands on regs. The whole array then counts as model data.
        int brackets = 0;
        while (k > fn.begin && (t[k].text == "]" || brackets > 0)) {
          if (t[k].text == "]") ++brackets;
          if (t[k].text == "[") --brackets;
          --k;
        }
        // Assignments to members give nothing, because modelNames holds plain local names; members
        // are judged by fields_.
        if (!t[k].identifier || t[k - 1].text == "." || t[k - 1].text == "->") continue;
        // The expression ends at a ; or , outside brackets, or at the closer of a bracket opened
        // before it. So in `a = cfg.w, b = 0` just a is given, and `if ((n = Get()) > 2)` stops
        // after the call.
        size_t e = i + 1;
        int depth = 0;
        for (; e < fn.end; ++e) {
          const std::string& y = t[e].text;
          if (y == "(" || y == "[" || y == "{") ++depth;
          if (y == ")" || y == "]" || y == "}") {
            if (--depth < 0) break;
          }
          if (depth == 0 && (y == ";" || y == ",")) break;
        }
        if (Reads(t, i + 1, e, fn.modelNames)) give(t[k].text);
      } else if (t[i].identifier && (t[i + 1].text == "(" || t[i + 1].text == "{") && !IsKeyword(t[i - 1].text) &&
                 (t[i - 1].identifier || t[i - 1].text == "*" || t[i - 1].text == "&") &&
                 !(t[i - 1].text == "." || t[i - 1].text == "->")) {
        // "Type name(expression)" or "Type name{expression}".
        size_t e = i + 2;
        // Starts at 1 because the opening bracket is already passed. The loop leaves e one past
        // the closing bracket, hence e - 1 below.
        int depth = 1;
        for (; e < fn.end && depth > 0; ++e) {
          if (t[e].text == "(" || t[e].text == "{") ++depth;
          if (t[e].text == ")" || t[e].text == "}") --depth;
        }
        // `a * F(x)` has the same shape as a pointer declaration up to here, so a name is given
        // just when a type word stands directly before it.
        if (t[i - 1].identifier && Reads(t, i + 2, e - 1, fn.modelNames)) give(t[i].text);
      } else if (x == "for" && t[i + 1].text == "(") {
        // Looks for the colon of a range-for; a ; at the same depth means a classic loop. For
        // `const auto& [k, v] : table`, with table carrying model data, both k and v are given, as
        // each is followed by , or ] before the colon.
        size_t e = i + 2, colon = 0;
        int depth = 1;
        for (; e < fn.end && depth > 0; ++e) {
          if (t[e].text == "(") ++depth;
          if (t[e].text == ")") --depth;
          if (t[e].text == ":" && depth == 1 && !colon) colon = e;
          if (t[e].text == ";" && depth == 1) break;
        }
        if (colon && Reads(t, colon + 1, e, fn.modelNames))
          for (size_t k = i + 2; k < colon; ++k)
            if (t[k].identifier && !IsKeyword(t[k].text) && (t[k + 1].text == ":" || t[k + 1].text == "," || t[k + 1].text == "]"))
              give(t[k].text);
      }
      if (t[i].identifier && t[i + 1].text == "(" && readers_.count(x) && !(t[i - 1].text == "." || t[i - 1].text == "->")) {
        // What a reader is handed to fill: &name, or an array of the body.
        int depth = 0;
        // Depth 1 means the call's own arguments, not those of calls nested in it. An argument has
        // to be the whole of `&name` or a bare array name: `Read(&w, regs)` gives w, and regs if
        // the body declares it as an array.
        for (size_t k = i + 1; k < fn.end; ++k) {
          if (t[k].text == "(") ++depth;
          if (t[k].text == ")" && --depth == 0) break;
          if (depth != 1) continue;
          const bool starts = t[k - 1].text == "(" || t[k - 1].text == ",";
          const bool ends = t[k + 1].text == ")" || t[k + 1].text == ",";
          if (t[k].text == "&" && starts && t[k + 1].identifier && (t[k + 2].text == ")" || t[k + 2].text == ","))
            give(t[k + 1].text);
          if (t[k].identifier && starts && ends && arrays.count(t[k].text)) give(t[k].text);
        }
      }
    }
  }
  // Functions defined in anchor files count as answering with model data whatever they return.
  // This comes after the rounds above so that their local names are still filled in.
  if (file.anchor) return true;
  // One return that carries model data is enough, and returns of lambdas inside the body count
  // too.
  for (size_t i = fn.begin + 1; i < fn.end; ++i) {
    if (t[i].text != "return") continue;
    size_t e = i + 1;
    while (e < fn.end && t[e].text != ";") ++e;
    if (Reads(t, i + 1, e, fn.modelNames)) return true;
  }
  return false;
}

void ModelReads::Settle() {
  // A field name that a non-anchor file's record also uses is left out, since `x.name` does not
  // show which record x is. Adding such a field elsewhere can therefore take conditions out of the
  // count.
  fields_.clear();
  for (const std::string& f : anchorFields_)
    if (!otherFields_.count(f)) fields_.insert(f);
  // Readers grow from none: each round gives names their model data with the
  // readers known so far, and a name becomes a reader when every function of
  // that name answers with model data (or is the anchors' own).
  readers_.clear();
  for (;;) {
    std::map<std::string, bool> all;  // name -> every definition answers with model data
    for (auto& [path, file] : files_)
      for (Function& fn : file.functions) {
        // Once true, answersModel stays true, so the set of readers can grow but not shrink from
        // round to round, and the loop ends when a round adds nothing.
        fn.answersModel = fn.answersModel || SettleFunction(file, fn);
        if (fn.name.empty() || fn.name == "operator") continue;
        auto [it, fresh] = all.try_emplace(fn.name, fn.answersModel);
        if (!fresh) it->second = it->second && fn.answersModel;
      }
    std::set<std::string> readers;
    for (const std::string& name : anchorFunctions_) {
      // A function declared in an anchor header but defined in no added file is trusted by its
      // declaration. Where definitions exist, one of that name that does not answer with model
      // data is enough to rule the name out.
      const auto it = all.find(name);
      if (it == all.end() || it->second) readers.insert(name);
    }
    for (const auto& [name, answers] : all)
      if (answers) readers.insert(name);
    if (readers == readers_) break;
    readers_ = std::move(readers);
  }
}

// Turns the branch's source range into the token range [begin, end) and judges those tokens with
// the names of the function around them. The end position is exclusive. Settle must have run, or
// there are no fields, readers or local names to match.
ModelReads::Condition ModelReads::Classify(const Branch& b) const {
  Condition c;
  const auto f = files_.find(b.file);
  if (f == files_.end()) return c;
  const std::vector<Token>& t = f->second.tokens;
  size_t begin = 0;
  while (begin < t.size() && Before(t[begin], b.line, b.col)) ++begin;
  size_t end = begin;
  while (end < t.size() && Before(t[end], b.endLine, b.endCol)) ++end;
  if (begin >= t.size()) return c;
  const Function* fn = nullptr;
  for (const Function& g : f->second.functions)
    if (g.begin < begin && begin < g.end && (!fn || g.begin > fn->begin)) fn = &g;
  // Outside a function there are no local names, and fields and readers alone decide.
  static const std::set<std::string> none;
  const std::set<std::string>& names = fn ? fn->modelNames : none;
  c.function = fn ? fn->name : "";
  // Puts one space between tokens, so the text, which becomes part of the list key, does not
  // change when the code is reformatted: `cfg.w>4` gives "cfg . w > 4".
  auto join = [&](size_t from, size_t to) {
    std::string s;
    for (size_t k = from; k < to; ++k) s += (s.empty() ? "" : " ") + t[k].text;
    return s;
  };
  if (t[begin].text == "case" || t[begin].text == "default") {
    c.caseLabel = true;
    // The switch whose block holds the label.
    size_t k = begin;
    // Going backwards, depth counts blocks that closed before the label, such as the braces of an
    // earlier case. A { met at depth 0 encloses the label; if it is not a switch's, the search
    // goes on outwards.
    int depth = 0;
    while (k > 0) {
      --k;
      if (t[k].text == "}") ++depth;
      if (t[k].text != "{") continue;
      if (depth > 0) {
        --depth;
        continue;
      }
      if (k == 0 || t[k - 1].text != ")") continue;
      // Finds the ( that matches the ) before the block. The word in front of it tells a switch
      // from an if, a loop or a function.
      size_t open = k - 1;
      int parens = 0;
      do {
        if (t[open].text == ")") ++parens;
        if (t[open].text == "(") --parens;
      } while (parens > 0 && open-- > 0);
      if (open > 0 && t[open - 1].text == "switch") {
        size_t label = begin;
        while (label < t.size() && t[label].text != ":") ++label;
        // The label alone does not show what is being tested, so the operand goes into the text
        // and decides readsModel: `switch (cfg.w) { case 3:` gives "switch ( cfg . w ) case 3".
        c.text = "switch ( " + join(open + 1, k - 1) + " ) " + join(begin, label);
        c.readsModel = Reads(t, open + 1, k - 1, names);
        return c;
      }
    }
    c.text = join(begin, end);
    return c;
  }
  c.text = join(begin, end);
  c.readsModel = Reads(t, begin, end, names);
  return c;
}

// Builds a branch for each ?: found in a function body, taking its counts from the segments where
// the two arms start. The segments must be sorted by position, because the lookup is a binary
// search.
std::vector<Branch> ModelReads::Choices(const std::string& path, const std::vector<Segment>& segments) const {
  std::vector<Branch> out;
  const auto f = files_.find(path);
  if (f == files_.end()) return out;
  const std::vector<Token>& t = f->second.tokens;
  // The count in force where a token starts: that of the last segment at or
  // before it.
  auto countAt = [&](const Token& k) -> uint64_t {
    auto it = std::upper_bound(segments.begin(), segments.end(), k, [](const Token& a, const Segment& b) {
      return a.line < b.line || (a.line == b.line && a.col < b.col);
    });
    // Segments without a count are passed over backwards. With counts of 3 at 10:5 and 0 at 10:20,
    // a token at 10:12 gets 3; a token with no counted segment before it gets 0.
    while (it != segments.begin()) {
      --it;
      if (it->hasCount) return it->count;
    }
    return 0;
  };
  for (const Function& fn : f->second.functions) {
    for (size_t q = fn.begin + 1; q + 1 < fn.end; ++q) {
      if (t[q].text != "?") continue;
      // The condition: back to what ends the expression before it.
      size_t c = q;
      // Scans back with brackets balanced: an opener that was not closed on the way is the start
      // of the enclosing call or group, so in `F(a > 1 ? b : c)` the condition begins at a.
      int depth = 0;
      while (c > fn.begin + 1) {
        const std::string& y = t[c - 1].text;
        if (y == ")" || y == "]") ++depth;
        if (y == "(" || y == "[") {
          if (depth == 0) break;
          --depth;
        }
        if (depth == 0 && (y == ";" || y == "{" || y == "}" || y == "," || y == "=" || y == "return" || y == "?" ||
                           y == ":" || y == "+=" || y == "|=" || y == "<<" || y == "-=" || y == "&=")) break;
        --c;
      }
      // The colon of this ?: after its first arm.
      size_t colon = q + 1;
      depth = 0;
      // Nested ?: in the first arm bring their own colons. In `a ? b ? 1 : 2 : 3` the second ?
      // raises inner to 1, the first colon uses it up, and the second colon is the one wanted.
      int inner = 0;
      for (; colon < fn.end; ++colon) {
        const std::string& y = t[colon].text;
        if (y == "(" || y == "[" || y == "{") ++depth;
        if (y == ")" || y == "]" || y == "}") --depth;
        if (depth < 0) break;
        if (depth == 0 && y == "?") ++inner;
        if (depth == 0 && y == ":" && inner-- == 0) break;
      }
      if (c >= q || colon + 1 >= fn.end || t[colon].text != ":") continue;
      Branch b;
      b.file = path;
      b.line = t[c].line;
      b.col = t[c].col;
      b.endLine = t[q - 1].line;
      // One past the last token, matching the exclusive end that Classify expects: for `w > 4 ? a
      // : b` with w at column 9, the 4 is at column 13 and endCol is 14.
      b.endCol = t[q - 1].col + static_cast<int>(t[q - 1].text.size());
      b.trueCount = countAt(t[q + 1]);
      b.falseCount = countAt(t[colon + 1]);
      out.push_back(b);
    }
  }
  return out;
}

// ---- Measuring and judging.

std::string Unreached::Key() const { return file + " | " + function + " | " + outcome + " | " + condition; }

// Merges first and classifies second, so a place compiled several times counts as one condition,
// reached if one of its copies was. The ordered map also fixes the order of the report and of the
// numbering below.
Figures Measure(const std::vector<Branch>& branches, const ModelReads& reads) {
  struct Place {
    std::string file;
    int line, col, endLine, endCol;
    bool operator<(const Place& o) const {
      return std::tie(file, line, col, endLine, endCol) < std::tie(o.file, o.line, o.col, o.endLine, o.endCol);
    }
  };
  std::map<Place, Branch> merged;
  for (const Branch& b : branches) {
    // Paths must already be relative to the source root. Files of other folders may have helped to
    // find the readers, but their branches are not measured.
    const bool ours = b.file.rfind("driver/", 0) == 0 || b.file.rfind("installer/", 0) == 0;
    if (!ours || b.file.find("/tests/") != std::string::npos) continue;
    // Every build of the same place adds its counts.
    auto [it, fresh] = merged.try_emplace(Place{b.file, b.line, b.col, b.endLine, b.endCol}, b);
    if (!fresh) {
      it->second.trueCount += b.trueCount;
      it->second.falseCount += b.falseCount;
    }
  }
  Figures out;
  std::map<std::string, int> seen;
  for (const auto& [place, b] : merged) {
    const ModelReads::Condition c = reads.Classify(b);
    if (!c.readsModel) continue;
    ++out.conditions;
    std::vector<std::string> missing;
    if (c.caseLabel) {
      // A case label has one outcome, being taken; passing it by is not counted as something to
      // reach.
      out.outcomes += 1;
      if (b.trueCount) ++out.reached;
      else missing.push_back("taken");
    } else {
      out.outcomes += 2;
      out.reached += (b.trueCount ? 1 : 0) + (b.falseCount ? 1 : 0);
      // A condition that never ran gives one entry, not two: it adds 2 outcomes, 0 reached and 1
      // unreached, so the unreached entries can be fewer than outcomes minus reached.
      if (!b.trueCount && !b.falseCount) missing.push_back("evaluated");
      else if (!b.trueCount) missing.push_back("true");
      else if (!b.falseCount) missing.push_back("false");
    }
    for (const std::string& m : missing) {
      Unreached u{b.file, c.function, c.text, m, b.line};
      // The same condition twice in one function: the later ones numbered.
      const int n = ++seen[u.Key()];
      // n counts unreached entries with the same key, in source order, and the key leaves out the
      // line. If the first of two twins becomes reached, the second loses its "#2" and its key
      // changes.
      if (n > 1) u.condition += " #" + std::to_string(n);
      out.unreached.push_back(std::move(u));
    }
  }
  return out;
}

namespace {

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// These headings are matched against the whole trimmed line by both ReadList and RewriteList, so a
// changed wording here needs the same change in existing lists.
constexpr char kReasoned[] = "[unreached, with the reason]";
constexpr char kNotYet[] = "[not yet reached by a sample model]";

// "file | function | outcome | condition" with its spaces made even.
std::string EntryKey(const std::string& line) {
  // Splits at the first three bars alone, so the condition may hold bars itself: "a.cpp | F | true
  // | x | y" has the condition "x | y". The function may be empty, for code outside functions, but
  // then both spaces between its bars must stay. An empty result means the line is no entry.
  std::vector<std::string> parts;
  size_t p = 0;
  for (int n = 0; n < 3; ++n) {
    const size_t bar = line.find(" | ", p);
    if (bar == std::string::npos) return "";
    parts.push_back(Trim(line.substr(p, bar - p)));
    p = bar + 3;
  }
  parts.push_back(Trim(line.substr(p)));
  if (parts[0].empty() || parts[2].empty() || parts[3].empty()) return "";
  return parts[0] + " | " + parts[1] + " | " + parts[2] + " | " + parts[3];
}

}  // namespace

List ReadList(const std::string& text) {
  List list;
  std::istringstream in(text);
  std::string line, pending;
  int section = 0, number = 0;
  // An entry in the reasoned section waits in `pending` for its reason line. This runs at the next
  // entry, the next heading and the end of the text, and reports an entry still waiting.
  auto needReason = [&] {
    if (!pending.empty()) list.errors.push_back("entry without its reason: " + pending);
    pending.clear();
  };
  while (std::getline(in, line)) {
    ++number;
    const std::string s = Trim(line);
    if (s.empty() || s[0] == '#') continue;
    if (s == kReasoned || s == kNotYet) {
      needReason();
      section = s == kReasoned ? 1 : 2;
      continue;
    }
    if (section == 1 && s.rfind("reason:", 0) == 0) {
      // An entry whose reason is missing or empty does not get into `reasoned`, so besides the
      // error it is judged as unlisted unless the other section has it.
      if (pending.empty()) list.errors.push_back("line " + std::to_string(number) + ": a reason for no entry");
      else if (Trim(s.substr(7)).empty()) list.errors.push_back("empty reason: " + pending);
      else list.reasoned[pending] = Trim(s.substr(7));
      pending.clear();
      continue;
    }
    const std::string key = EntryKey(s);
    // Entries before the first heading are errors too, as it is unknown which section they belong
    // to.
    if (key.empty() || section == 0) {
      list.errors.push_back("line " + std::to_string(number) + ": not an entry: " + s);
      continue;
    }
    if (section == 1) {
      needReason();
      pending = key;
    } else {
      list.notYet.insert(key);
    }
  }
  needReason();
  // A key in both sections is reported here; Judge looks at `reasoned` first and counts it there.
  for (const auto& [key, reason] : list.reasoned)
    if (list.notYet.count(key)) list.errors.push_back("listed twice: " + key);
  return list;
}

// Copies the text line by line so that comments, blank lines and reasons survive. New keys go at
// the very end, which means the not-yet section has to be the last one in the list.
std::string RewriteList(const std::string& text, const std::set<std::string>& drop, const std::set<std::string>& add) {
  std::istringstream in(text);
  std::string line, out;
  bool notYet = false, sawNotYet = false;
  while (std::getline(in, line)) {
    const std::string s = Trim(line);
    if (s == kReasoned || s == kNotYet) notYet = s == kNotYet;
    sawNotYet |= s == kNotYet;
    // `drop` may also hold keys from the reasoned section, which are kept there for a person to
    // remove along with their reasons. Lines that are no entry give an empty key and stay, as long
    // as `drop` holds no empty key.
    if (notYet && !s.empty() && s[0] != '#' && drop.count(EntryKey(s))) continue;
    out += line + "\n";
  }
  // A list without the not-yet heading, such as an empty one, gets it before the first added key,
  // since ReadList refuses entries under no heading.
  if (!sawNotYet && !add.empty()) out += std::string("\n") + kNotYet + "\n";
  for (const std::string& key : add) out += key + "\n";
  return out;
}

// Sorts the unreached outcomes by the section that lists them, then looks the other way for listed
// keys that match no unreached outcome.
Verdict Judge(const Figures& figures, const List& list) {
  Verdict v;
  std::set<std::string> unreached;
  for (const Unreached& u : figures.unreached) {
    const std::string key = u.Key();
    unreached.insert(key);
    if (list.reasoned.count(key)) v.reasoned.push_back(u);
    else if (list.notYet.count(key)) v.notYet.push_back(u);
    else v.unlisted.push_back(u);
  }
  // Such a key was reached, or its condition was removed, reworded or renumbered; the key alone
  // cannot tell these apart.
  for (const auto& [key, reason] : list.reasoned)
    if (!unreached.count(key)) v.nowReached.insert(key);
  for (const std::string& key : list.notYet)
    if (!unreached.count(key)) v.nowReached.insert(key);
  return v;
}

}  // namespace reach
