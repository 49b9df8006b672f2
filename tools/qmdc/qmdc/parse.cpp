// Reads the source form: one statement per line, `key=value` attributes,
// blocks closed by `end`, `#` comments.
#include <cctype>
#include <map>

#include "qmdc/kinds.h"
#include "qmdc/qmdc.h"
#include "qmdc/text_escape.h"

namespace qmdc {
namespace {

// One word, quoted text or key=value pair of a line. The quoted flag is what keeps `text=""` apart
// from `text=`, since both leave value empty, and it decides how next= and default= are read.
struct Token {
  std::string key;    // empty for a bare word or string
  std::string value;  // raw (escapes not yet processed)
  bool quoted = false;
};

// Lines without tokens are dropped, so the index in lines_ is not the line number; number keeps
// the place in the source for error messages.
struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

// Works in two passes: the constructor cuts the whole text into lines_, then Run and the Read
// methods walk them through the shared cursor pos_. A reader is entered with pos_ just past its
// head line and leaves it just past the matching 'end'.
class Parser {
 public:
  // Split can already fail on an unterminated text, so name_ has to be set before it runs. Tokens
  // copy their characters, so neither view is needed after construction.
  Parser(std::string_view text, std::string_view name) : name_(name) { Split(text); }

  Source Run() {
    Source src;
    bool layoutSeen = false;
    while (pos_ < lines_.size()) {
      // The reference stays good while the readers below move pos_, because lines_ does not change
      // once Split is done.
      const Line& l = lines_[pos_++];
      const std::string& w = Word(l, 0);
      if (w == "layout") {
        const std::string& v = Word(l, 1);
        if (v == "nodes") src.layout = Layout::kNodes;
        else if (v == "old-nodes") src.layout = Layout::kOldNodes;
        else if (v == "constraints") src.layout = Layout::kConstraints;
        else Fail(l, "unknown layout '" + v + "'");
        layoutSeen = true;
      } else if (w == "trailer") {
        // A missing value is passed on as an empty string, which HexValue refuses for want of its
        // hex: prefix.
        src.trailer = HexValue(l, l.tokens.size() > 1 ? l.tokens[1].value : "");
      } else if (w == "group") {
        const std::string g = Word(l, 1);
        // A group is read as a block of its own, of which the nodes are kept for later 'use'
        // lines. It enters groups_ after its 'end', so a group cannot take in itself while it is
        // first being read: a 'use' sees just the groups completed above it.
        Block tmp;
        groupLines_[g] = ReadBlockBody(tmp, src.layout, "group");
        groups_[g] = std::move(tmp.nodes);
      } else if (w == "leading") {
        // The layout decides which lines ReadBlockBody accepts, so it has to be known before the
        // body is read.
        if (!layoutSeen) Fail(l, "'layout' comes first");
        for (size_t i = 1; i < l.tokens.size(); ++i) {
          if (l.tokens[i].key == "tag") src.leading.tag = U32(l, l.tokens[i].value);
          else Fail(l, "unknown attribute '" + l.tokens[i].key + "'");
        }
        ReadBlockBody(src.leading, src.layout, "leading");
      } else if (w == "model") {
        if (!layoutSeen) Fail(l, "'layout' comes first");
        Block b;
        // The name must be a quoted second token; the attribute loop below therefore starts at
        // token 2.
        if (l.tokens.size() < 2 || !l.tokens[1].quoted) Fail(l, "model needs a quoted name");
        b.model = AnsiText(l, l.tokens[1]);
        for (size_t i = 2; i < l.tokens.size(); ++i) {
          const Token& t = l.tokens[i];
          if (t.key == "tag") b.tag = U32(l, t.value);
          else if (t.key == "entry") b.entryWord = U32(l, t.value);
          else if (t.key == "size") b.sizeWord = U32(l, t.value);
          else Fail(l, "unknown attribute '" + t.key + "'");
        }
        ReadBlockBody(b, src.layout, "model");
        src.models.push_back(std::move(b));
      } else {
        Fail(l, "unexpected '" + w + "'");
      }
    }
    // Reached by an empty source as well; no line is at fault, so the message carries the source
    // name alone.
    if (!layoutSeen) throw Error(name_ + ": no 'layout' line");
    return src;
  }

 private:
  // Throws "name:line: what", the form the tests search for. Being noreturn, it may end functions
  // that return a value, such as Number or the digit lambda in HexValue.
  [[noreturn]] void Fail(const Line& l, const std::string& what) {
    throw Error(name_ + ":" + std::to_string(l.number) + ": " + what);
  }

  // The i-th word of a line, or the key if that token is a key=value pair. Past the last token it
  // answers a static empty string, so callers can ask without counting tokens and the returned
  // reference stays valid.
  const std::string& Word(const Line& l, size_t i) {
    static const std::string empty;
    if (i >= l.tokens.size()) return empty;
    return l.tokens[i].key.empty() ? l.tokens[i].value : l.tokens[i].key;
  }

  // Cuts the text at newlines first and into tokens second, so a quoted text cannot run over a
  // line end; a newline inside a text has to be written as an escape.
  void Split(std::string_view text) {
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view s = text.substr(start, end - start);
      ++number;
      Line line{number, {}};
      size_t i = 0;
      while (i < s.size()) {
        // The cast matters for UTF-8 bytes: isspace is undefined for negative values, which a
        // plain char may hold. A carriage return before the newline counts as space here.
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
          ++i;
          continue;
        }
        // A '#' opens a comment just where a token could start. In `default=#1` the value is read
        // in the same pass as its key, so that '#' stays part of the value.
        if (s[i] == '#') break;
        Token t;
        if (s[i] != '"') {
          size_t j = i;
          while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) && s[j] != '=') ++j;
          // With `key=` the index moves past the '=' and the value is read below; a bare word is
          // complete here and goes straight into the line.
          if (j < s.size() && s[j] == '=') {
            t.key = std::string(s.substr(i, j - i));
            i = j + 1;
          } else {
            t.value = std::string(s.substr(i, j - i));
            i = j;
            line.tokens.push_back(t);
            continue;
          }
        }
        // The bound check is needed again because `key=` may end the line; the value is then empty
        // and unquoted.
        if (i < s.size() && s[i] == '"') {
          size_t j = i + 1;
          while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
          // A backslash skips two characters so that \" does not close the text. That step can
          // carry j beyond the end of the line, hence >= and not ==.
          if (j >= s.size()) Fail(line, "unterminated text");
          // Kept without its quotes and with escapes untouched; whether it is ANSI or wide text is
          // not known until the field is looked up.
          t.value = std::string(s.substr(i + 1, j - i - 1));
          t.quoted = true;
          i = j + 1;
        } else {
          size_t j = i;
          while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
          t.value = std::string(s.substr(i, j - i));
          i = j;
        }
        line.tokens.push_back(t);
      }
      // Blank and comment lines go no further, though they have been counted in number.
      if (!line.tokens.empty()) lines_.push_back(std::move(line));
      if (end == text.size()) break;
      start = end + 1;
    }
  }

  // Base 0 lets the prefix choose the base: 0x1234 is hex, a leading 0 means octal, so 010 is 8.
  // An empty string and a value beyond 64 bits make stoll throw, and end in the same message as
  // plain nonsense.
  int64_t Number(const Line& l, const std::string& v) {
    try {
      size_t used = 0;
      int64_t n = std::stoll(v, &used, 0);
      // stoll stops at the first character it cannot use, so without this check 12x would pass as
      // 12.
      if (used != v.size()) throw std::invalid_argument(v);
      return n;
    } catch (const std::exception&) {
      Fail(l, "'" + v + "' is no number");
    }
  }

  // Takes both the signed and the unsigned 32-bit range and keeps the bit pattern: -1 and
  // 0xFFFFFFFF give the same word, and callers with signed fields cast it back.
  uint32_t U32(const Line& l, const std::string& v) {
    int64_t n = Number(l, v);
    if (n < -2147483648LL || n > 0xFFFFFFFFLL) Fail(l, "'" + v + "' does not fit 32 bits");
    return static_cast<uint32_t>(n);
  }

  // Two digits make one byte, high digit first: hex:ff00ee gives the three bytes 255, 0, 238. A
  // bare hex: is valid and gives no bytes.
  Bytes HexValue(const Line& l, const std::string& v) {
    if (v.rfind("hex:", 0) != 0) Fail(l, "raw bytes are written hex:...");
    Bytes out;
    std::string h = v.substr(4);
    if (h.size() % 2) Fail(l, "odd number of hex digits");
    for (size_t i = 0; i < h.size(); i += 2) {
      auto d = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        Fail(l, "bad hex digit");
      };
      out.push_back(static_cast<uint8_t>(d(h[i]) * 16 + d(h[i + 1])));
    }
    return out;
  }

  // A text is read up to its first NUL: one inside would cut it short
  // without a word.  Only a raw field (`@OFFSET:atext=...`) lays its bytes
  // as given, NULs and all.
  template <typename Text>
  void NoNulInside(const Line& l, const Token& t, const Text& text) {
    if (text.find(typename Text::value_type(0)) != Text::npos && t.key.rfind('@', 0) != 0)
      Fail(l, "a NUL inside the quoted text" + (t.key.empty() ? std::string() : " of '" + t.key + "'") +
                  " would cut it short");
  }

  // Insists on quotes, so a bare word is not taken for text by accident, then resolves the escapes
  // and looks for a NUL in the result, where \x00 has already become one.
  std::string AnsiText(const Line& l, const Token& t) {
    if (!t.quoted) Fail(l, "'" + t.key + "' takes a quoted text");
    std::string out, err;
    if (!UnescapeAnsi(t.value, &out, &err)) Fail(l, err);
    NoNulInside(l, t, out);
    return out;
  }

  std::u16string WideText(const Line& l, const Token& t) {
    if (!t.quoted) Fail(l, "'" + t.key + "' takes a quoted text");
    std::u16string out;
    std::string err;
    if (!UnescapeWide(t.value, &out, &err)) Fail(l, err);
    NoNulInside(l, t, out);
    return out;
  }

  Value FieldValue(const Line& l, const Token& t, const FieldSpec& spec) {
    Value v;
    // Unquoted hex: is tried before the type is looked at, so a field of another type can also be
    // given as raw bytes. Quoted, the same characters are ordinary text.
    if (!t.quoted && t.value.rfind("hex:", 0) == 0) {
      v.isHex = true;
      v.bytes = HexValue(l, t.value);
      return v;
    }
    switch (spec.type) {
      case FieldType::kAText:
      case FieldType::kChars: v.text = AnsiText(l, t); break;
      case FieldType::kWText:
      case FieldType::kWChars: v.wtext = WideText(l, t); break;
      // A link is either an index, as in next=#1, marked by isRef, or a plain number taken as the
      // raw 32-bit word.
      case FieldType::kLink:
        if (!t.value.empty() && t.value[0] == '#') {
          v.isRef = true;
          v.number = Number(l, t.value.substr(1));
        } else {
          v.number = U32(l, t.value);
        }
        break;
      // A proper hex: value has returned above, so what gets here is in the wrong form.
      case FieldType::kHex: Fail(l, "'" + t.key + "' takes hex:...");
      case FieldType::kI32Array: {
        size_t s = 0;
        // The <= makes the empty piece after a trailing comma count as a piece, which Number then
        // refuses; an empty list fails the same way. 114,20,24 gives three numbers.
        while (s <= t.value.size()) {
          size_t e = t.value.find(',', s);
          if (e == std::string::npos) e = t.value.size();
          v.numbers.push_back(Number(l, t.value.substr(s, e - s)));
          s = e + 1;
        }
        break;
      }
      default: v.number = Number(l, t.value); break;
    }
    return v;
  }

  // `@OFFSET:TYPE` names a field by position, within a record's fixed part.
  uint32_t RawOffset(const Line& l, const std::string& text) {
    const uint32_t offset = U32(l, text);
    if (offset >= kTailField)
      Fail(l, "raw field offset " + text + " is past the 0xFFFF a record's fixed part can reach");
    return offset;
  }
  // Builds a field description from the key itself, for places the record kind has no name for.
  // With `@4:atext` the colon is at 2, so the offset text is "4" and the type "atext".
  FieldSpec RawSpec(const Line& l, const std::string& key, const Token& t) {
    size_t colon = key.find(':');
    FieldSpec s;
    s.name = key;
    if (colon == std::string::npos) {
      // @OFFSET=hex:... gives raw bytes.
      s.offset = RawOffset(l, key.substr(1));
      s.type = FieldType::kHex;
      // The width follows from the value: @144=hex:ff00ee is three bytes wide. FieldValue decodes
      // the value once more to store it.
      s.width = static_cast<uint32_t>(HexValue(l, t.value).size());
      return s;
    }
    s.offset = RawOffset(l, key.substr(1, colon - 1));
    const std::string type = key.substr(colon + 1);
    static const std::map<std::string, FieldType> types = {
        {"u8", FieldType::kU8},       {"u16", FieldType::kU16},     {"i16", FieldType::kI16},
        {"u32", FieldType::kU32},     {"i32", FieldType::kI32},     {"atext", FieldType::kAText},
        {"wtext", FieldType::kWText}, {"hex", FieldType::kHex},     {"chars", FieldType::kChars},
        {"wchars", FieldType::kWChars}};
    auto it = types.find(type);
    if (it == types.end()) Fail(l, "unknown field type '" + type + "'");
    s.type = it->second;
    if (s.type == FieldType::kHex) s.width = static_cast<uint32_t>(HexValue(l, t.value).size());
    // One more than the text for its terminator. In the wide case below, the size is counted in
    // UTF-16 units, not bytes.
    if (s.type == FieldType::kChars) s.width = static_cast<uint32_t>(AnsiText(l, t).size() + 1);
    if (s.type == FieldType::kWChars) s.width = static_cast<uint32_t>(WideText(l, t).size() + 1);
    return s;
  }

  // kindToken is where the kind name stands: 0 for a plain entry, 1 after '-', 'inline' or
  // 'default-record'. The remaining tokens must be field=value pairs.
  Record ReadRecord(const Line& l, size_t kindToken) {
    Record r;
    const std::string& kindName = Word(l, kindToken);
    r.kind = FindKind(kindName);
    if (!r.kind) Fail(l, "unknown record kind '" + kindName + "'");
    for (size_t i = kindToken + 1; i < l.tokens.size(); ++i) {
      const Token& t = l.tokens[i];
      if (t.key.empty()) Fail(l, "expected field=value");
      FieldSpec spec;
      if (t.key[0] == '@') {
        spec = RawSpec(l, t.key, t);
      } else {
        const FieldSpec* found = nullptr;
        for (const FieldSpec& f : r.kind->fields)
          if (f.name == t.key) found = &f;
        if (!found) Fail(l, "a " + r.kind->name + " record has no field '" + t.key + "'");
        spec = *found;
      }
      // Fields are compared by offset and not by name, so `@0=` clashes with a named field at
      // offset 0 as well.
      for (const Field& f : r.fields)
        if (f.spec.offset == spec.offset) Fail(l, "field '" + t.key + "' given twice");
      r.fields.push_back(Field{spec, FieldValue(l, t, spec)});
    }
    return r;
  }

  // Reads the attributes on the head line, then the body up to 'end'. Node lines call it from
  // ReadBlockBody, for blocks and groups alike.
  void ReadNode(Node& node, const Line& head) {
    if (head.tokens.size() < 2 || !head.tokens[1].quoted) Fail(head, "node needs a quoted name");
    std::string err;
    if (!UnescapeAnsi(head.tokens[1].value, &node.name, &err)) Fail(head, err);
    if (node.name.find('\0') != std::string::npos) Fail(head, "a NUL inside the quoted node name would cut it short");
    for (size_t i = 2; i < head.tokens.size(); ++i) {
      const Token& t = head.tokens[i];
      if (t.key == "flags") node.flags = U32(head, t.value);
      else if (t.key == "count") node.count = U32(head, t.value);
      else if (t.key == "first") node.rawFirstItem = U32(head, t.value);
      else if (t.key == "raw") {
        node.raw = true;
        node.rawBody = HexValue(head, t.value);
      } else if (t.key == "next") {
        // Quotes choose the meaning: a quoted next names a node, a bare one is the raw word to
        // store.
        if (t.quoted) node.nextNode = AnsiText(head, t);
        else node.nextRaw = U32(head, t.value);
      } else if (t.key == "default") {
        if (t.quoted) node.defaultKeyword = AnsiText(head, t);
        else if (!t.value.empty() && t.value[0] == '#') node.defaultIndex = U32(head, t.value.substr(1));
        else Fail(head, "default is a quoted keyword or #index");
      } else {
        Fail(head, "unknown node attribute '" + Word(head, i) + "'");
      }
    }
    // Checked after the attribute loop, so raw= may stand anywhere on the head line. No 'end' is
    // looked for; one written there would close the block instead.
    if (node.raw) return;  // a raw node has no body lines
    for (;;) {
      // Reports the head line, since the end of the source says nothing about which node was left
      // open.
      if (pos_ >= lines_.size()) Fail(head, "node without 'end'");
      const Line& l = lines_[pos_++];
      const std::string& w = Word(l, 0);
      if (w == "end") return;
      if (w == "use") {
        // The entries of the group's node of the same name, in their place.
        auto it = groups_.find(Word(l, 1));
        if (it == groups_.end()) Fail(l, "no group '" + Word(l, 1) + "'");
        const Node* part = nullptr;
        for (const Node& n : it->second)
          if (n.name == node.name) part = &n;
        if (!part) Fail(l, "group '" + Word(l, 1) + "' has no node \"" + node.name + "\"");
        if (!node.entries.empty() && !part->entries.empty() && node.entries.front().kind != part->entries.front().kind)
          Fail(l, "group '" + Word(l, 1) + "' holds other records than this node");
        // Counts the whole group, even its nodes that are not taken, and ReadBlockBody adds the
        // sum to the block's lines.
        spliced_ += groupLines_[Word(l, 1)];
        // Just the entries are copied, at the point of the 'use' line; flags, default and inline
        // record of the group's node stay behind.
        node.entries.insert(node.entries.end(), part->entries.begin(), part->entries.end());
      } else if (w == "inline") {
        node.inlineRecord = ReadRecord(l, 1);
      } else if (w == "default-record") {
        node.defaultRecord = ReadRecord(l, 1);
      } else if (w == "-") {
        // A record of the list the entry above owns.
        if (node.entries.empty() || node.entries.back().kind->childKind.empty())
          Fail(l, "'-' lines follow an entry that owns a list");
        // Kind name at token 1, behind the '-'. The child joins the latest entry, which may have
        // come from a group through 'use'.
        Record child = ReadRecord(l, 1);
        if (child.kind->name != node.entries.back().kind->childKind)
          Fail(l, "a " + node.entries.back().kind->name + " owns " + node.entries.back().kind->childKind + " records");
        node.entries.back().children.push_back(std::move(child));
      } else {
        node.entries.push_back(ReadRecord(l, 0));
      }
    }
  }

  // Picks one condition out of a line, with the attribute names given by the caller. Other names
  // are passed over because ReadRule runs it twice on one head line, for the target and for the
  // alternative.
  ConstraintCond Cond(const Line& l, size_t from, const char* kw, const char* opt, const char* cmp) {
    ConstraintCond c;
    for (size_t i = from; i < l.tokens.size(); ++i) {
      const Token& t = l.tokens[i];
      if (t.key == kw) c.keyword = WideText(l, t);
      else if (t.key == opt) c.option = WideText(l, t);
      else if (t.key == cmp) c.compare = U32(l, t.value);
    }
    return c;
  }

  // A rule has its target, alternative and counts on the head line, and its conditions, tokens and
  // actions on the lines up to 'end'. The counts are kept beside the lists and not compared with
  // them here.
  void ReadRule(ConstraintSet& set, const Line& head) {
    ConstraintRule r;
    static const char* known[] = {"type", "keyword", "option", "compare", "keyword2", "option2", "compare2",
                                  "conditions", "tokens", "actions"};
    for (size_t i = 1; i < head.tokens.size(); ++i) {
      const Token& t = head.tokens[i];
      bool ok = false;
      for (const char* k : known) ok = ok || t.key == k;
      // Checked up front, since Cond skips names it does not know and a misspelt one would vanish
      // unnoticed.
      if (!ok) Fail(head, "unknown rule attribute '" + Word(head, i) + "'");
      if (t.key == "type") r.type = U32(head, t.value);
      else if (t.key == "conditions") r.conditionCount = U32(head, t.value);
      else if (t.key == "tokens") r.tokenCount = U32(head, t.value);
      else if (t.key == "actions") r.actionCount = U32(head, t.value);
    }
    r.target = Cond(head, 1, "keyword", "option", "compare");
    r.alternative = Cond(head, 1, "keyword2", "option2", "compare2");
    for (;;) {
      if (pos_ >= lines_.size()) Fail(head, "rule without 'end'");
      const Line& l = lines_[pos_++];
      const std::string& w = Word(l, 0);
      if (w == "end") break;
      if (w == "if") {
        r.conditions.push_back(Cond(l, 1, "keyword", "option", "compare"));
      } else if (w == "tokens") {
        // Repeated tokens lines add to the same list. `tokens 0 1017` appends 0 and 1017;
        // 0xFFFFFFFF would be stored as -1.
        for (size_t i = 1; i < l.tokens.size(); ++i)
          r.tokens.push_back(static_cast<int32_t>(U32(l, l.tokens[i].value)));
      } else if (w == "action") {
        // Either half may be left out and is then 0.
        std::pair<uint32_t, uint32_t> a{0, 0};
        for (size_t i = 1; i < l.tokens.size(); ++i) {
          if (l.tokens[i].key == "code") a.first = U32(l, l.tokens[i].value);
          else if (l.tokens[i].key == "argument") a.second = U32(l, l.tokens[i].value);
          else Fail(l, "an action has code= and argument=");
        }
        r.actions.push_back(a);
      } else {
        Fail(l, "unexpected '" + w + "' in a rule");
      }
    }
    set.rules.push_back(std::move(r));
  }

  void ReadConstraintsHead(ConstraintSet& set, const Line& l) {
    set.present = true;
    for (size_t i = 1; i < l.tokens.size(); ++i) {
      const Token& t = l.tokens[i];
      if (t.key == "version") set.version = AnsiText(l, t);
      else if (t.key == "tag") set.tag = AnsiText(l, t);
      else if (t.key == "records") set.recordCount = static_cast<int32_t>(U32(l, t.value));
      else if (t.key == "conditions") set.conditionTotal = static_cast<int32_t>(U32(l, t.value));
      else if (t.key == "tokens") set.tokenTotal = static_cast<int32_t>(U32(l, t.value));
      else if (t.key == "actions") set.actionTotal = static_cast<int32_t>(U32(l, t.value));
      else if (t.key == "record-offset") set.recordOffset = U32(l, t.value);
      else if (t.key == "condition-offset") set.conditionOffset = U32(l, t.value);
      else if (t.key == "token-offset") set.tokenOffset = U32(l, t.value);
      else if (t.key == "action-offset") set.actionOffset = U32(l, t.value);
      else Fail(l, "unknown constraints attribute '" + Word(l, i) + "'");
    }
  }

  // Groups used in groups multiply: the node lines a block holds once its
  // groups are in, and those of all blocks and groups, are capped.
  static constexpr size_t kMaxBlockLines = 1u << 16;
  // 262144 lines in total, against 65536 for one block. A group's lines count when it is defined
  // and again at each use: 1000 lines used by two blocks add 3000.
  static constexpr size_t kMaxTotalLines = 1u << 18;

  // Counts `lines` more node lines for the block being read.
  void AddLines(const Line& l, size_t lines, size_t* block_lines) {
    *block_lines += lines;
    total_lines_ += lines;
    if (*block_lines > kMaxBlockLines)
      Fail(l, "the block holds more than " + std::to_string(kMaxBlockLines) + " lines of nodes");
    if (total_lines_ > kMaxTotalLines)
      Fail(l, "the file holds more than " + std::to_string(kMaxTotalLines) + " lines of nodes");
  }

  // Reads a block's lines up to its 'end'; answers the node lines it holds.
  size_t ReadBlockBody(Block& block, Layout layout, const char* what) {
    // The caller has just stepped past the head line, so it is the one before pos_; it is kept for
    // the error about a missing 'end'.
    const Line& head = lines_[pos_ - 1];
    size_t block_lines = 0;
    for (;;) {
      if (pos_ >= lines_.size()) Fail(head, std::string(what) + " without 'end'");
      const Line& l = lines_[pos_++];
      const std::string& w = Word(l, 0);
      if (w == "end") return block_lines;
      if (w == "use") {
        auto it = groups_.find(Word(l, 1));
        if (it == groups_.end()) Fail(l, "no group '" + Word(l, 1) + "'");
        // Counted before the copy below, so a block over the limit fails without first growing.
        AddLines(l, groupLines_[Word(l, 1)], &block_lines);
        block.nodes.insert(block.nodes.end(), it->second.begin(), it->second.end());
      } else if (w == "node") {
        if (layout == Layout::kConstraints) Fail(l, "a constraint file has no nodes");
        Node n;
        const size_t first = pos_;
        // ReadNode only adds to this counter, so it has to start from zero for each node.
        spliced_ = 0;
        ReadNode(n, l);
        // The node line itself, the lines ReadNode consumed including 'end', and those taken from
        // groups: a node with two entries and no 'use' makes 1 + 3 + 0 = 4.
        AddLines(l, 1 + pos_ - first + spliced_, &block_lines);
        block.nodes.push_back(std::move(n));
      } else if (w == "constraints") {
        if (layout != Layout::kConstraints) Fail(l, "constraints belong to a constraint file");
        ReadConstraintsHead(block.constraints, l);
      } else if (w == "rule") {
        if (layout != Layout::kConstraints) Fail(l, "rules belong to a constraint file");
        ReadRule(block.constraints, l);
      } else {
        Fail(l, "unexpected '" + w + "'");
      }
    }
  }

  std::string name_;
  std::vector<Line> lines_;
  // Index of the next unread line, advanced by Run and the readers it calls.
  size_t pos_ = 0;
  // Finished groups by name, with their own 'use' lines already replaced by the nodes they stand
  // for. Defining a name again replaces the earlier group for later uses.
  std::map<std::string, std::vector<Node>> groups_;
  // Node lines in each group, nested groups included; filled together with groups_, so a name
  // found there has its count here.
  std::map<std::string, size_t> groupLines_;
  size_t total_lines_ = 0;
  size_t spliced_ = 0;  // node lines the node being read takes from groups
};

}  // namespace

Source Parse(std::string_view text, std::string_view sourceName) { return Parser(text, sourceName).Run(); }

}  // namespace qmdc
