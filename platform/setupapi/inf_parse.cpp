// Reading INF text into sections, lines and fields.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "inf.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx::setup {
namespace {

// Turns INF text into flat arrays that refer to each other by index. Parser walks the input once,
// appending field characters to one text arena; fields are spans in it, lines name a range of
// fields, and sections list line indexes. Percent strings are replaced only after the whole text
// is read, since [Strings] may follow the lines that use it. ParseInfBytes parses plain ASCII
// bytes without widening them first and sends other input through DecodeInf to ParseInf. Find and
// Field then read the finished arrays.
constexpr size_t kMaxSectionName = 255;

// 0x1A is the old DOS end-of-file mark; as a blank, one left at the end of the text does not start
// a line.
bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == 0x1A; }
bool LineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

// What a character is to a run of plain field text: one that ends it, a
// '%' (the field takes strings), a blank (not kept at the field's end).
constexpr uint8_t kEndsRun = 1, kPercent = 2, kBlank = 4;
// The blanks here must be the same set as in Blank(). A character that ValueLine treats specially
// outside quotes must be marked kEndsRun, or a run would swallow it in the middle of a field.
constexpr std::array<uint8_t, 256> kRunClass = [] {
  std::array<uint8_t, 256> t{};
  for (char c : {'\n', '\r', ';', '"', '=', ',', '\\'}) t[static_cast<unsigned char>(c)] = kEndsRun;
  t['%'] = kPercent;
  for (char c : {' ', '\t', '\v', '\f', '\x1A'}) t[static_cast<unsigned char>(c)] = kBlank;
  return t;
}();
uint8_t RunClass(char c) { return kRunClass[static_cast<unsigned char>(c)]; }
uint8_t RunClass(char16_t c) { return c < 256 ? kRunClass[c] : 0; }

// True when no byte has its top bit set; eight bytes at a time.
bool AllAscii(std::string_view bytes) {
  // ORs the bytes together, so a top bit set in one of them survives to the final mask. memcpy
  // reads the words because the data need not be aligned.
  uint64_t seen = 0;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    seen |= word;
  }
  for (; i < bytes.size(); ++i) seen |= static_cast<unsigned char>(bytes[i]);
  return (seen & 0x8080808080808080ull) == 0;
}

std::u16string Fold(std::u16string_view s) { return FoldAscii(s); }

// Reads UTF-16 text, or plain ASCII bytes as they are.
template <class Ch>
class Parser {
 public:
  Parser(std::basic_string_view<Ch> in, InfFile* out) : in_(in), out_(*out) {}

  // The first non-blank character of a line decides what it is, so a '[' further along is ordinary
  // text. On failure the outputs get the code and the line, counted from 1, where parsing stopped;
  // what was parsed before stays in the InfFile, without substitution.
  bool Run(DWORD* error, UINT* error_line) {
    while (pos_ < in_.size()) {
      SkipBlanks();
      if (pos_ >= in_.size()) break;
      const char16_t c = static_cast<char16_t>(in_[pos_]);
      if (LineEnd(c)) {
        NewLine();
        continue;
      }
      if (c == u';') {
        SkipToLineEnd();
        continue;
      }
      DWORD err = c == u'[' ? SectionLine() : ValueLine();
      if (err) {
        *error = err;
        *error_line = line_no_;
        return false;
      }
    }
    Substitute();
    return true;
  }

 private:
  void SkipBlanks() {
    while (pos_ < in_.size() && Blank(in_[pos_])) ++pos_;
  }
  void SkipToLineEnd() {
    while (pos_ < in_.size() && !LineEnd(in_[pos_])) ++pos_;
  }
  // Passes one line end ("\r\n", "\n" or "\r").
  void NewLine() {
    // Testing '\r' before '\n' makes "\r\n" one line. Continues() may call this at the end of the
    // input, where nothing is passed but the line still counts.
    if (pos_ < in_.size() && in_[pos_] == u'\r') ++pos_;
    if (pos_ < in_.size() && in_[pos_] == u'\n') ++pos_;
    ++line_no_;
  }

  // Expects pos_ on the '['. The length limit applies to the name after trimming, so "[ Version ]"
  // counts as 7.
  DWORD SectionLine() {
    const size_t start = ++pos_;
    while (pos_ < in_.size() && in_[pos_] != u']' && !LineEnd(in_[pos_])) ++pos_;
    if (pos_ >= in_.size() || in_[pos_] != u']') return ERROR_BAD_SECTION_NAME_LINE;
    const std::u16string name_text(in_.begin() + start, in_.begin() + pos_);
    std::u16string_view name = name_text;
    while (!name.empty() && Blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && Blank(name.back())) name.remove_suffix(1);
    if (name.size() > kMaxSectionName) return ERROR_SECTION_NAME_TOO_LONG;
    ++pos_;
    SkipToLineEnd();  // whatever follows the name is ignored
    // The index is taken before the push, so it is the new section's place. A name seen before, in
    // whatever ASCII case, reopens the first section and its lines are added there.
    auto [it, fresh] = out_.by_name.try_emplace(Fold(name), static_cast<uint32_t>(out_.sections.size()));
    if (fresh) out_.sections.push_back({std::u16string(name), {}});
    section_ = it->second;
    return 0;
  }

  // Ends the field being built at arena offset `start`.
  void EndField(uint32_t start, uint32_t keep) {
    // Cuts the trailing blanks off the arena, so the next field begins right after the kept text.
    out_.text.resize(keep);
    out_.fields.push_back({start, keep - start});
  }

  // Builds one logical line. For Key = a, "b;c" ; note, the '=' turns "Key" into the key, the
  // comma ends "a", the quotes protect the ';' and the blank after them is trimmed: count is 2,
  // with fields a and b;c.
  DWORD ValueLine() {
    if (section_ == kNone) return ERROR_EXPECTED_SECTION_NAME;
    Line line;
    line.first = static_cast<uint32_t>(out_.fields.size());
    bool has_key = false;
    bool quoted = false;
    bool started = false;     // the current field has text or quotes
    uint32_t start = static_cast<uint32_t>(out_.text.size());
    uint32_t keep = start;    // end of the field's text without trailing blanks
    uint32_t count = 0;       // fields ended so far, the key included
    while (pos_ < in_.size()) {
      const char16_t c = static_cast<char16_t>(in_[pos_]);
      if (LineEnd(c)) break;  // an open quote ends with the line too
      if (quoted) {
        if (c == u'"') {
          // A doubled quote inside quotes is one quote character: "a""b" gives a"b.
          if (pos_ + 1 < in_.size() && in_[pos_ + 1] == u'"') {
            out_.text.push_back(u'"');
            pos_ += 2;
          } else {
            quoted = false;
            ++pos_;
          }
        } else {
          if (c == u'%') percent_ = true;
          out_.text.push_back(c);
          ++pos_;
        }
        // Moving keep past each quoted character preserves blanks at the end of quoted text.
        keep = static_cast<uint32_t>(out_.text.size());
        continue;
      }
      if (c == u';') {
        SkipToLineEnd();
        break;
      }
      // When the next line is joined, the field state is untouched and the field simply goes on
      // there. Otherwise the backslash is taken as text below.
      if (c == u'\\' && Continues()) continue;
      if (c == u'"') {
        quoted = true;
        // Marks the field as present even if the quotes hold nothing, so "" is a field of length
        // 0.
        started = true;
        ++pos_;
        keep = static_cast<uint32_t>(out_.text.size());
        continue;
      }
      if (c == u'=' && !has_key && count == 0) {
        EndField(start, keep);
        // The key lives in line.key, not among the fields, so the span EndField pushed is taken
        // back.
        out_.fields.pop_back();
        line.key = {start, keep - start};
        line.first = static_cast<uint32_t>(out_.fields.size());
        has_key = true;
        started = false;
        ++pos_;
        start = keep = static_cast<uint32_t>(out_.text.size());
        // Must come before the value is read: it clears percent_, which would otherwise mark the
        // first value for a '%' in the key.
        MarkField(line);
        continue;
      }
      if (c == u',') {
        EndField(start, keep);
        MarkPercent();
        ++count;
        started = false;  // a comma always has a field after it (count > 0)
        ++pos_;
        start = keep = static_cast<uint32_t>(out_.text.size());
        continue;
      }
      if (Blank(c) && !started) {
        ++pos_;  // leading blanks of a field
        continue;
      }
      // A run of plain characters at once.
      size_t end = pos_;
      size_t last = pos_;  // one past its last non-blank
      uint8_t seen = 0;
      while (end < in_.size()) {
        const uint8_t k = RunClass(in_[end]);
        if (k & kEndsRun) break;
        seen |= k;
        ++end;
        if (!(k & kBlank)) last = end;
      }
      if (seen & kPercent) percent_ = true;
      // The run is empty because c itself ends runs. It is taken as one character of text; without
      // this pos_ would not advance and the loop would never finish.
      if (end == pos_) {  // a lone '=' after the key or a backslash inside a field
        if (c == u'%') percent_ = true;
        ++end;
        last = end;
      }
      const size_t at = out_.text.size();
      out_.text.resize(at + (end - pos_));
      // For byte input this widens one byte to one unit, which is right only because ParseInfBytes
      // has checked for ASCII.
      std::copy(in_.begin() + pos_, in_.begin() + end, out_.text.begin() + static_cast<std::ptrdiff_t>(at));
      // A run of only blanks leaves keep alone, so blanks after a closing quote vanish unless more
      // text follows in that field.
      if (last > pos_) keep = static_cast<uint32_t>(at + (last - pos_));
      started = true;
      pos_ = end;
    }
    if (started || count > 0) {
      EndField(start, keep);
      MarkPercent();
      ++count;
    } else {
      out_.text.resize(start);
    }
    line.count = count;
    // Happens when a line holds just a continuation mark and the next one is empty; nothing is
    // stored.
    if (!has_key && count == 0) return 0;
    out_.sections[section_].lines.push_back(static_cast<uint32_t>(out_.lines.size()));
    out_.lines.push_back(line);
    return 0;
  }

  void MarkField(const Line& line) {
    // The line is not pushed yet, so the current size is the index it will get.
    if (percent_ && line.key.len) percent_keys_.push_back(static_cast<uint32_t>(out_.lines.size()));
    percent_ = false;
  }
  void MarkPercent() {
    // Call right after EndField: it marks the last field pushed.
    if (percent_) percent_fields_.push_back(static_cast<uint32_t>(out_.fields.size() - 1));
    percent_ = false;
  }

  // A backslash followed by blanks (or a comment) up to the line end joins
  // the next line to this one.
  bool Continues() {
    // Moves pos_ only when it joins. In C:\dir the 'd' after the backslash makes it return false
    // with pos_ unchanged.
    size_t k = pos_ + 1;
    while (k < in_.size() && Blank(in_[k])) ++k;
    if (k < in_.size() && in_[k] == u';')
      while (k < in_.size() && !LineEnd(in_[k])) ++k;
    if (k < in_.size() && !LineEnd(in_[k])) return false;
    pos_ = k;
    NewLine();
    return true;
  }

  // %name% from [Strings]; %% is one %; unknown names stay as written.
  std::u16string& Expand(std::u16string_view s) {
    // The result is a shared buffer that the next call overwrites. Inserted strings are not
    // scanned again, and an unpaired '%' is kept: 50%% gives 50%.
    std::u16string& r = expanded_;
    r.clear();
    size_t i = 0;
    while (i < s.size()) {
      const size_t p = s.find(u'%', i);
      if (p == std::u16string_view::npos) break;
      const size_t q = s.find(u'%', p + 1);
      if (q == std::u16string_view::npos) break;
      r.append(s.substr(i, p - i));
      if (q == p + 1) {
        r += u'%';
      } else {
        key_.assign(s.substr(p + 1, q - p - 1));
        for (auto& ch : key_) ch = FoldAscii(ch);
        auto it = strings_.find(key_);
        if (it != strings_.end())
          r += it->second;
        else
          r.append(s.substr(p, q - p + 1));
      }
      i = q + 1;
    }
    r.append(s.substr(i));
    return r;
  }

  void Substitute() {
    if (percent_fields_.empty() && percent_keys_.empty()) return;
    if (const Section* s = out_.Find(u"Strings")) {
      for (uint32_t li : s->lines) {
        const Line& l = out_.lines[li];
        std::u16string_view v;
        // Only the first value counts, and try_emplace lets the first definition of a name win.
        // The map owns copies taken before any replacement, so the arena can grow afterwards.
        if (l.key.len && out_.Field(l, 1, &v)) strings_.try_emplace(Fold(out_.View(l.key)), v);
      }
    }
    auto replace = [&](Span* span) {
      // Expand copies out of the arena before the append below can move it. The new text goes at
      // the end and the span is pointed there, which leaves the offsets of other spans valid.
      const std::u16string& v = Expand(out_.View(*span));
      span->off = static_cast<uint32_t>(out_.text.size());
      span->len = static_cast<uint32_t>(v.size());
      out_.text += v;
    };
    for (uint32_t f : percent_fields_) replace(&out_.fields[f]);
    for (uint32_t l : percent_keys_) replace(&out_.lines[l].key);
  }

  static constexpr uint32_t kNone = 0xFFFFFFFF;
  std::basic_string_view<Ch> in_;
  InfFile& out_;
  size_t pos_ = 0;
  UINT line_no_ = 1;
  uint32_t section_ = kNone;
  bool percent_ = false;
  std::vector<uint32_t> percent_fields_, percent_keys_;
  std::unordered_map<std::u16string, std::u16string> strings_;
  std::u16string key_;  // the folded name being looked up
  std::u16string expanded_;
};

}  // namespace

const Section* InfFile::Find(std::u16string_view name) const {
  auto it = by_name.find(Fold(name));
  return it == by_name.end() ? nullptr : &sections[it->second];
}

// Field 0 is the key and values run from 1 to count. Past count it returns false and leaves *out
// untouched, which callers use to keep a default.
bool InfFile::Field(const Line& line, DWORD i, std::u16string_view* out) const {
  if (i == 0) {
    *out = View(line.key);
    return true;
  }
  if (i > line.count) return false;
  *out = View(fields[line.first + i - 1]);
  return true;
}

bool ParseInf(std::u16string_view text, InfFile* out, DWORD* error, UINT* error_line) {
  // Room for the text and for the fields that take strings.
  out->text.reserve(text.size() + text.size() / 4);
  out->fields.reserve(text.size() / 16);
  out->lines.reserve(text.size() / 40);
  return Parser<char16_t>(text, out).Run(error, error_line);
}

bool ParseInfBytes(std::string_view bytes, InfFile* out, DWORD* error, UINT* error_line) {
  const bool ascii = (bytes.size() < 2 || !((static_cast<unsigned char>(bytes[0]) == 0xFF &&
                                            static_cast<unsigned char>(bytes[1]) == 0xFE))) &&
                     AllAscii(bytes);
  // The decoded temporary lives until this full expression ends, long enough for the parser's view
  // of it.
  if (!ascii) return ParseInf(DecodeInf(bytes), out, error, error_line);
  out->text.reserve(bytes.size() + bytes.size() / 4);
  out->fields.reserve(bytes.size() / 16);
  out->lines.reserve(bytes.size() / 40);
  return Parser<char>(bytes, out).Run(error, error_line);
}

std::u16string DecodeInf(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // An odd last byte is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
    std::u16string out((bytes.size() - 2) / 2, u'\0');
    std::memcpy(out.data(), bytes.data() + 2, out.size() * 2);
    return out;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return FromUtf8(bytes.substr(3));
  // Plain ASCII, the usual INF, needs no code page.
  std::u16string out(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // One high byte discards the work so far and converts the whole input from the ANSI code page.
    if (b >= 0x80) return FromAnsi(bytes);
    out[i] = b;
  }
  return out;
}

// The result has no trailing separator, and a bare file name gives an empty string.
std::u16string FolderOf(const std::u16string& path) {
  const size_t k = path.find_last_of(u"\\/");
  return k == std::u16string::npos ? std::u16string() : path.substr(0, k);
}

}  // namespace vx::setup
