// Helpers of the settings-transfer tests: UTF-16 texts, a scratch folder
// reached through a Windows path, and whole-file reads.
#pragma once
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "transfer/document/settings_doc.h"
#include "vx/paths.h"

namespace transfer_test {

// Widens each byte to one unit without decoding, so the input must be plain ASCII.
inline std::u16string U(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Any unit from 128 up becomes '?', so a surrogate pair gives two of them.
inline std::string A(const std::u16string& ascii) {
  std::string out;
  for (char16_t c : ascii) out.push_back(c < 128 ? char(c) : '?');
  return out;
}

// Sole owner of a document, freed at the end of the scope. Copying is deleted because two owners
// would free it twice.
struct DocPtr {
  SettingsDoc* doc = nullptr;
  explicit DocPtr(SettingsDoc* d) : doc(d) {}
  ~DocPtr() { SetDoc_Free(doc); }
  DocPtr(const DocPtr&) = delete;
  DocPtr& operator=(const DocPtr&) = delete;
  SettingsDoc* operator->() const { return doc; }
  SettingsDoc* get() const { return doc; }
};

// The length is in UTF-16 units, not bytes. The caller owns the result, usually through a DocPtr.
inline SettingsDoc* Parse(const std::u16string& text) { return SetDoc_ParseText(text.data(), DWORD(text.size())); }

// The text form of a document.
inline std::u16string Text(const SettingsDoc* doc) {
  DWORD cb = 0;
  WCHAR* t = SetDoc_ToText(doc, &cb);
  // A visible marker makes a failed conversion show up in a comparison instead of passing for an
  // empty text.
  if (!t) return u"<null>";
  // The size comes back in bytes, hence the halving; the copy must be made before the buffer is
  // freed.
  std::u16string s(t, cb / 2);
  SetDoc_FreeText(t);
  return s;
}

// A scratch folder removed with its files afterwards.
struct ScratchDir {
  std::string linux;
  ScratchDir() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/vx-transfer-XXXXXX";
    linux = mkdtemp(tmpl);
  }
  ~ScratchDir() {
    // rmdir removes only an empty folder, so the files go first.
    for (const std::string& f : Files()) unlink((linux + "/" + f).c_str());
    rmdir(linux.c_str());
  }
  std::u16string Win(const std::string& name) const { return vx::WindowsPath(linux + "/" + name); }
  std::string Path(const std::string& name) const { return linux + "/" + name; }
  // Gives bare names in whatever order readdir yields, so callers must not rely on sorting. A
  // folder that cannot be opened gives an empty list.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(linux.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
      closedir(d);
    }
    return out;
  }
  void Put(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file on
    // return. Binary mode keeps line ends as given.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, just like an empty one.
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

}  // namespace transfer_test
