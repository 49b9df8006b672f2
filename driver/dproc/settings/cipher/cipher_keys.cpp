// Reading the key file of the credential cipher.
#include "cipher/cipher_keys.h"

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "file_damage/file_damage.h"
#include "fileapi.h"
#include "handleapi.h"
#include "model_data/model_data.h"
#include "text_blocks/text_block.h"

void Cipher_Wipe(void* data, size_t size) {
  if (data && size) explicit_bzero(data, size);
}

bool Cipher_SameBytes(const void* a, const void* b, size_t size) {
  const auto* x = static_cast<const volatile uint8_t*>(a);
  const auto* y = static_cast<const volatile uint8_t*>(b);
  uint8_t diff = 0;
  for (size_t i = 0; i < size; ++i) diff |= x[i] ^ y[i];
  return diff == 0;
}

namespace {

// The whole file is a few kilobytes; anything much larger is not a key file.
constexpr DWORD kMaxFileSize = 256 * 1024;

std::mutex g_pathLock;
std::u16string g_path;

// A buffer that is wiped when it goes away.
struct SecretBytes {
  std::vector<char> bytes;
  ~SecretBytes() { Cipher_Wipe(bytes.data(), bytes.size()); }
};

bool KeyFilePath(std::u16string& path) {
  {
    std::lock_guard<std::mutex> g(g_pathLock);
    if (!g_path.empty()) {
      path = g_path;
      return true;
    }
  }
  char16_t buffer[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), kCipherKeyFileName, buffer, MAX_PATH)) return false;
  path = buffer;
  return true;
}

// The key file's bytes; false when it cannot be read, with `there` telling
// whether a file is there at all.
bool ReadKeyFile(SecretBytes& out, std::u16string& path, bool* there) {
  *there = false;
  if (!KeyFilePath(path)) return false;
  HANDLE f = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    *there = GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.c_str())) != INVALID_FILE_ATTRIBUTES;
    return false;
  }
  *there = true;
  DWORD high = 0;
  DWORD size = GetFileSize(f, &high);
  bool ok = size != INVALID_FILE_SIZE && high == 0 && size > 0 && size <= kMaxFileSize;
  if (ok) {
    out.bytes.resize(size);
    DWORD got = 0;
    ok = ReadFile(f, out.bytes.data(), size, &got, nullptr) && got == size;
  }
  CloseHandle(f);
  return ok;
}

// ---- The text format: one entry a line, fields separated by blanks.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> f;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) f.push_back(line.substr(start, i - start));
  }
  return f;
}

// A non-negative decimal id that fits in 31 bits.
bool ParseId(std::string_view s, int32_t& v) {
  if (s.empty() || s.size() > 9) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(std::string_view s, uint8_t* out, size_t size) {
  if (s.size() != size * 2) return false;
  for (size_t i = 0; i < size; ++i) {
    int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

enum class Want { Des, KeyText, Builtin, Nothing };

// Walks the file once, checking every line, and copies out the entry asked
// for (none for Want::Nothing, which checks the file whole).  The whole file
// is refused when any line is malformed, so a damaged file never yields a
// key from its readable part; a file that is there and refused is noted as
// damaged.
bool Find(Want want, int32_t keyId, int32_t subId, uint8_t* out, size_t outSize) {
  SecretBytes file;
  std::u16string path;
  bool there = false;
  if (!ReadKeyFile(file, path, &there)) {
    // A key asked for from a key file that is not there is missing as
    // surely as one a damaged file cannot give.
    if (!path.empty() && (there || want != Want::Nothing))
      Damage_Note(reinterpret_cast<LPCWSTR>(path.c_str()), there ? DamageKind::kFile : DamageKind::kMissing);
    return false;
  }
  std::string_view text(file.bytes.data(), file.bytes.size());
  bool versionSeen = false, found = false;
  bool inKey = false;      // the previous table entry had the key id asked for
  bool keyDone = false;    // the run of entries of that key id is over
  uint8_t value[kKeyTextSize];
  size_t pos = 0;
  bool ok = true;
  while (ok && pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    std::vector<std::string_view> f = Fields(line);
    if (f.empty() || f[0][0] == '#') continue;
    if (!versionSeen) {
      ok = f.size() == 2 && f[0] == "vxkeys" && f[1] == "1";
      versionSeen = true;
      continue;
    }
    if (f[0] == "builtin") {
      ok = f.size() == 2 && f[1].size() == kKeyTextSize;
      for (size_t i = 0; ok && i < kKeyTextSize; ++i) ok = f[1][i] >= '0' && f[1][i] <= '9';
      if (ok && want == Want::Builtin && !found) {
        memcpy(out, f[1].data(), kKeyTextSize);
        found = true;
      }
      continue;
    }
    const bool des = f[0] == "des";
    if (!des && f[0] != "text") {
      ok = false;
      break;
    }
    const size_t size = des ? kDesKeySize : kKeyTextSize;
    int32_t id = 0, sub = 0;
    ok = f.size() == 4 && ParseId(f[1], id) && ParseId(f[2], sub) && ParseHex(f[3], value, size);
    if (!ok || (want == Want::Des) != des || want == Want::Builtin || found || keyDone) continue;
    // The first entry of the key id, then (for a given sub id) the first of
    // its run with that sub id.
    if (id == keyId) {
      inKey = true;
      if (subId == 0 || sub == subId) {
        memcpy(out, value, size);
        found = true;
      }
    } else if (inKey) {
      keyDone = true;
    }
  }
  Cipher_Wipe(value, sizeof value);
  if (!ok || !versionSeen) Damage_Note(reinterpret_cast<LPCWSTR>(path.c_str()), DamageKind::kFile);
  if (want == Want::Nothing) return ok && versionSeen;
  if (!ok || !versionSeen || !found) {
    Cipher_Wipe(out, outSize);
    return false;
  }
  return true;
}

}  // namespace

bool CipherKeys_FindDesKey(int32_t keyId, int32_t modelId, uint8_t stored[kDesKeySize]) {
  return stored && Find(Want::Des, keyId, modelId, stored, kDesKeySize);
}

bool CipherKeys_FindKeyText(int32_t keyId, int32_t subId, uint8_t stored[kKeyTextSize]) {
  return stored && Find(Want::KeyText, keyId, subId, stored, kKeyTextSize);
}

bool CipherKeys_BuiltinKeyText(uint8_t text[kKeyTextSize]) {
  return text && Find(Want::Builtin, 0, 0, text, kKeyTextSize);
}

bool CipherKeys_FileDamaged() {
  if (Find(Want::Nothing, 0, 0, nullptr, 0)) return false;
  std::u16string path;
  return KeyFilePath(path) && GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.c_str())) != INVALID_FILE_ATTRIBUTES;
}

void CipherKeys_SetFile(const char16_t* path) {
  std::lock_guard<std::mutex> g(g_pathLock);
  g_path = path ? path : u"";
}
