/*
 * Holds an INI file as an ordered list of sections and keys, answers lookups from it and builds
 * the text that goes back to disk. Load fills the list, the setters change it through
 * FindOrCreate, and Save writes what Text builds and then drops the list. The two static readers
 * bypass the list and scan the file afresh on each call. Load keeps headers and name=value lines
 * alone, so blank lines and lines without an equals sign are gone after a load and save.
 */
#include "ini_file.h"

#include <cstdlib>
#include <cstring>

#include "../file/inst_file.h"

namespace inst {

namespace {

// Splits text-mode content into lines (line ends removed).
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  const std::string text = TextModeIn(bytes);
  size_t start = 0;
  // A final line feed adds no empty last line, because start then equals the size: "a\nb\n" gives
  // just "a" and "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The name of a header line: the line without its first and last character.
std::string HeaderName(const std::string& line) {
  return line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
}

}  // namespace

int IniTextToInt(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Clamping inside the loop keeps v from overflowing however many digits follow. The limit is
    // one above the largest int so that "-2147483648" survives the negation; a positive
    // "3000000000" stops here at 2147483648 and is cut to 2147483647 below.
    if (v > 0x80000000LL) v = 0x80000000LL;
  }
  if (negative) v = -v;
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  return static_cast<int>(v);
}

INIfileC::INIfileC() { Clear(); }
INIfileC::~INIfileC() = default;

void INIfileC::Clear() {
  sections_.clear();
  // One nameless section is kept as a slot: Load needs a front section to start with, and
  // FindOrCreate gives the slot its name when the first section is set.
  sections_.push_back(Section{});
}

bool INIfileC::Load(const char* path, bool mustExist) {
  path_ = path ? path : "";
  Clear();
  std::string bytes;
  // On failure the previous lists are already gone and the new path is kept, so a later Save would
  // write to that path.
  if (!ReadWholeFile(path, bytes, !mustExist)) return false;
  Section* current = &sections_.front();
  for (const std::string& line : Lines(bytes)) {
    if (line.empty()) continue;
    if (line[0] == '[') {
      if (!current->name.empty()) {
        sections_.push_back(Section{});
        current = &sections_.back();
      }
      current->name = HeaderName(line);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    // Only the first equals sign splits the line: "a=b=c" becomes key "a" with value "b=c". Blanks
    // around either part are kept.
    current->keys.push_back(Key{line.substr(0, eq), line.substr(eq + 1)});
  }
  return true;
}

std::string INIfileC::Text() const {
  std::string text;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    // A nameless section without keys is the empty slot of a new object.
    if (s.name.empty() && s.keys.empty()) continue;
    text += "[" + s.name + "]\n";
    for (const Key& k : s.keys)
      if (!k.name.empty()) text += k.name + "=" + k.value + "\n";
  }
  return TextModeOut(text);
}

bool INIfileC::Save() {
  if (!WriteWholeFile(path_.c_str(), Text())) return false;
  // A setter called after this starts from nothing, so a second Save without a Load in between
  // replaces the file with just the newer keys.
  sections_.clear();
  return true;
}

const INIfileC::Key* INIfileC::Find(const char* section, const char* key) const {
  if (!section || !key) return nullptr;
  for (const Section& s : sections_) {
    if (s.name != section) continue;
    for (const Key& k : s.keys)
      if (k.name == key) return &k;
    return nullptr;  // the first section of the name decides
  }
  return nullptr;
}

bool INIfileC::HasSection(const char* section) const {
  if (!section) return false;
  for (const Section& s : sections_)
    if (s.name == section) return true;
  return false;
}

// The returned reference points into a vector and holds only until the next key or section is
// added.
INIfileC::Key& INIfileC::FindOrCreate(const char* section, const char* key) {
  Section* s = nullptr;
  for (Section& each : sections_)
    if (each.name == section) {
      s = &each;
      break;
    }
  if (!s) {
    // An unnamed last section is taken over instead of adding another. The empty check matters
    // after Save, which leaves no slot behind.
    if (sections_.empty() || !sections_.back().name.empty()) sections_.push_back(Section{});
    s = &sections_.back();
    s->name = section;
    if (s->keys.empty()) s->keys.push_back(Key{});
  }
  for (Key& k : s->keys)
    if (k.name == key) return k;
  if (s->keys.empty() || !s->keys.back().name.empty()) s->keys.push_back(Key{});
  s->keys.back().name = key;
  return s->keys.back();
}

bool INIfileC::SetString(const char* section, const char* key, const char* value) {
  // An empty key name is refused because nameless keys are free slots: FindOrCreate could match
  // one by accident, and Text would not write the value.
  if (!section || !key || !*key) return false;
  FindOrCreate(section, key).value = value ? value : "";
  return true;
}

bool INIfileC::SetInt(const char* section, const char* key, int value) {
  return SetString(section, key, std::to_string(value).c_str());
}

int INIfileC::GetInt(const char* section, const char* key, int dflt) const {
  const Key* k = Find(section, key);
  return k ? IniTextToInt(k->value) : dflt;
}

void INIfileC::GetString(const char* section, const char* key, const char* dflt, std::string& out) const {
  const Key* k = Find(section, key);
  out = k ? k->value : (dflt ? dflt : "");
}

void INIfileC::ReadStringFromFile(const char* path, const char* section, const char* key, const char* dflt,
                                  std::string& out) {
  out = dflt ? dflt : "";
  std::string bytes;
  if (!section || !key || !ReadWholeFile(path, bytes)) return;
  const size_t keyLen = strlen(key);
  bool inside = false;
  for (const std::string& line : Lines(bytes)) {
    if (!line.empty() && line[0] == '[') {
      // Set anew at each header, so a second section of the same name is searched too, whereas
      // Find stops after the first one.
      inside = HeaderName(line) == section;
      continue;
    }
    if (!inside) continue;
    const size_t eq = line.find('=');
    if (eq == keyLen && line.compare(0, eq, key) == 0) {
      out = line.substr(eq + 1);
      return;
    }
  }
}

int INIfileC::ReadIntFromFile(const char* path, const char* section, const char* key, int dflt) {
  std::string text;
  const std::string marker = "\x01";  // cannot come from a text-mode line
  ReadStringFromFile(path, section, key, marker.c_str(), text);
  // An unreadable file, a missing section and a missing key all leave the marker in place and give
  // dflt, while a key stored with an empty value reads as 0.
  return text == marker ? dflt : IniTextToInt(text);
}

}  // namespace inst
