// The installer's INI text engine: a whole file held as sections of keys in
// file order, matched exactly (case-sensitive, untrimmed, first match wins),
// written back exactly as held.  It does not follow the system's profile
// string rules.
#pragma once
#include <string>
#include <vector>

namespace inst {

class INIfileC {
 public:
  INIfileC();
  ~INIfileC();
  INIfileC(const INIfileC&) = delete;
  INIfileC& operator=(const INIfileC&) = delete;

  // Reads `path`.  With `mustExist` clear a missing file is created empty.
  bool Load(const char* path, bool mustExist);
  // Writes the whole file from the lists (truncating it); the lists are
  // empty afterwards.  A file that cannot be written keeps the lists.
  bool Save();

  bool HasSection(const char* section) const;
  bool SetInt(const char* section, const char* key, int value);
  bool SetString(const char* section, const char* key, const char* value);
  int GetInt(const char* section, const char* key, int dflt) const;
  void GetString(const char* section, const char* key, const char* dflt, std::string& out) const;

  static int ReadIntFromFile(const char* path, const char* section, const char* key, int dflt);
  static void ReadStringFromFile(const char* path, const char* section, const char* key, const char* dflt,
                                 std::string& out);

  // The whole file text Save would write (CR LF line ends).
  std::string Text() const;

 private:
  struct Key {
    std::string name, value;
  };
  struct Section {
    std::string name;
    std::vector<Key> keys;
  };
  const Key* Find(const char* section, const char* key) const;
  Key& FindOrCreate(const char* section, const char* key);
  void Clear();

  std::string path_;
  std::vector<Section> sections_;
};

// Decimal text read as the installer reads integers: leading blanks and a
// sign, then digits; anything that is not a number reads as 0.
int IniTextToInt(const std::string& text);

}  // namespace inst
