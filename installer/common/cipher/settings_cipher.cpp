/*
 * Enciphers and deciphers whole messages with a key and IV that are derived from the key file
 * again for each message. CryptoC copies the caller's bytes and hands the copy to the in-place
 * functions, which pad, run the cipher and check the padding. DDencryptDataC and DDdecryptDataC
 * put buffers around it and work lazily: a new input marks the output stale, and the getters
 * compute it when asked. The hexadecimal functions are built on these two. The path of the key
 * file is the one setting shared by all objects, and a lock guards it.
 */
#include "settings_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "../file/inst_file.h"
#include "../utils/inst_utils.h"

namespace inst {

namespace {

constexpr size_t kKeyTextSize = 20;

struct KeyState {
  std::mutex lock;
  std::string path;  // empty: beside the program
};
// Allocated once and never freed, so the path and its lock stay usable while other static objects
// are being destroyed.
KeyState& Keys() {
  static KeyState* k = new KeyState();
  return *k;
}

// Only the lower-case digits of the hexadecimal form.
int LowerHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the key text; false when the file is missing or not 20 bytes of hex.
bool ReadKeyText(uint8_t key[kKeyTextSize]) {
  std::string path;
  {
    // The path is copied under the lock, which is then dropped, so no file is read while it is
    // held.
    std::lock_guard<std::mutex> g(Keys().lock);
    path = Keys().path;
  }
  if (path.empty()) path = OwnProgramFolder() + "\\" + kCipherKeyFileName;
  std::string text;
  if (!ReadWholeFile(path.c_str(), text, false, 4096)) return false;
  size_t got = 0;
  // Holds the first digit of a pair until the second arrives; -1 means none is waiting. For "4f"
  // it becomes 4, then 4 << 4 | 15 stores 0x4f.
  int high = -1;
  bool ok = true;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const int d = HexDigit(c);
    if (d < 0 || got == kKeyTextSize) {
      ok = false;
      break;
    }
    if (high < 0) {
      high = d;
    } else {
      key[got++] = static_cast<uint8_t>(high << 4 | d);
      high = -1;
    }
  }
  WipeBytes(text.data(), text.size());
  // Exactly 40 digits pass: 39 leave got at 19, and a 41st has already set ok to false.
  return ok && got == kKeyTextSize && high < 0;
}

// The AES key and IV of every message, derived from the key text.
struct Derived {
  uint8_t key[32];
  uint8_t iv[32];
  bool ok = false;
  // The first 10 key bytes give the AES key and the last 10 the IV. Both arrays are 32 bytes
  // because SHA-256 writes that many; the CBC mode uses only the first 16 of iv. When ok is false
  // both are unset, so callers must test it first.
  Derived() {
    uint8_t text[kKeyTextSize];
    if (ReadKeyText(text)) {
      SHA256(text, 10, key);
      SHA256(text + 10, 10, iv);
      ok = true;
    }
    WipeBytes(text, sizeof text);
  }
  ~Derived() {
    WipeBytes(key, sizeof key);
    WipeBytes(iv, sizeof iv);
  }
};

// Runs AES-256-CBC over whole blocks in place.
bool RunCbc(bool encrypt, const Derived& d, uint8_t* buf, size_t n) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  // With padding off, OpenSSL neither adds a block of its own nor holds back the last one when
  // deciphering. Each update therefore returns as many bytes as it was given, provided n is a
  // multiple of 16, and no final call is needed.
  bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, d.key, d.iv, encrypt ? 1 : 0) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
  size_t done = 0;
  std::vector<uint8_t> out(4096 + 16);
  while (ok && done < n) {
    const int chunk = static_cast<int>(std::min<size_t>(n - done, 4096));
    int wrote = 0;
    ok = EVP_CipherUpdate(ctx, out.data(), &wrote, buf + done, chunk) == 1 && wrote == chunk;
    if (ok) memcpy(buf + done, out.data(), static_cast<size_t>(chunk));
    done += static_cast<size_t>(chunk);
  }
  WipeBytes(out.data(), out.size());
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

}  // namespace

// Null or zero length is accepted, so the data of an empty vector or string can be passed as it
// is.
void WipeBytes(void* p, size_t n) {
  if (p && n) OPENSSL_cleanse(p, n);
}

void CipherKey_SetFile(const char* windowsPath) {
  std::lock_guard<std::mutex> g(Keys().lock);
  Keys().path = windowsPath ? windowsPath : "";
}

bool CipherKey_Available() {
  uint8_t text[kKeyTextSize];
  const bool ok = ReadKeyText(text);
  WipeBytes(text, sizeof text);
  return ok;
}

size_t CipherEncryptPadded(uint8_t* buf, size_t n) {
  Derived d;
  if (!d.ok) return 0;
  const size_t padded = CipherPaddedLength(n);
  // For n = 5 the padded length is 16 and eleven bytes of value 10 follow the text. For n = 16 it
  // is 32, with sixteen bytes of 15, so there is padding to remove even after a full block.
  memset(buf + n, static_cast<int>(padded - n - 1), padded - n);
  if (!RunCbc(true, d, buf, padded)) {
    WipeBytes(buf, padded);
    return 0;
  }
  return padded;
}

long CipherDecryptUnpad(uint8_t* buf, size_t n) {
  // Messages of the format are whole blocks ending in 1 to 16 padding bytes
  // that all hold the padding length less one; anything else is damaged
  // or foreign and is refused rather than taken as text.
  if (n == 0 || n % 16 != 0) return -1;
  Derived d;
  if (!d.ok || !RunCbc(false, d, buf, n)) return -1;
  const uint8_t v = buf[n - 1];
  bool ok = v <= 15;
  // Checks v + 1 bytes backwards from the end. With n = 16 and v = 10 these are bytes 15 down to
  // 5, and the plain length becomes 16 - 10 - 1 = 5.
  for (size_t i = 0; ok && i <= v; ++i) ok = buf[n - 1 - i] == v;
  if (!ok) {
    WipeBytes(buf, n);
    return -1;
  }
  WipeBytes(buf + n - v - 1, static_cast<size_t>(v) + 1);
  return static_cast<long>(n - v - 1);
}

// ---- CryptoC ----

CryptoC::CryptoC() { memset(keyArea_, 0, sizeof keyArea_); }
CryptoC::~CryptoC() = default;

int CryptoC::Encrypt(const uint8_t* data, size_t n, uint8_t* out, size_t capacity, size_t* outLength) {
  lastError_ = 0;
  if (!out || n == 0) {
    if (outLength) *outLength = 0;
    return 1;
  }
  const size_t padded = CipherPaddedLength(n);
  if (capacity < padded || !data) return 0;
  // Working on a copy leaves the caller's data untouched and puts nothing in out unless the whole
  // message was enciphered.
  std::vector<uint8_t> work(padded);
  memcpy(work.data(), data, n);
  const size_t got = CipherEncryptPadded(work.data(), n);
  if (got > 0) {
    memcpy(out, work.data(), got);
    if (outLength) *outLength = got;
  }
  WipeBytes(work.data(), work.size());
  return got > 0 ? 1 : 0;
}

int CryptoC::Decrypt(const uint8_t* data, size_t n, uint8_t* out, size_t capacity, size_t* outLength) {
  lastError_ = 0;
  if (!out || n == 0) {
    if (outLength) *outLength = 0;
    return 1;
  }
  if (!data || capacity < n) return 0;
  std::vector<uint8_t> work(data, data + n);
  const long plain = CipherDecryptUnpad(work.data(), n);
  // A message with an empty plain text answers 0 like a damaged one, and outLength then keeps its
  // old value. Encrypt makes no such message, as it turns empty input into empty output.
  if (plain > 0) {
    memcpy(out, work.data(), static_cast<size_t>(plain));
    if (outLength) *outLength = static_cast<size_t>(plain);
  }
  WipeBytes(work.data(), work.size());
  return plain > 0 ? 1 : 0;
}

// ---- SimpleBufferC ----

SimpleBufferC::~SimpleBufferC() { Release(); }

// Makes room for at least n bytes. Without keep, the length drops to 0 only if the block has to
// grow, so callers set it afterwards. When memory runs out, the old content is released too.
int SimpleBufferC::Reserve(size_t n, bool keep) {
  if (capacity_ >= n) return 1;
  // Half as much again plus 1024, rounded down to a multiple of 64: n = 100 gives 1174, then 1152.
  // The rounding takes off at most 63, so the result stays above n.
  const size_t grown = (n + n / 2 + 1024) / 64 * 64;
  uint8_t* block = static_cast<uint8_t*>(malloc(grown));
  if (!block) {
    Release();
    return 0;
  }
  if (keep && length_) {
    memcpy(block, storage_, length_);
  } else {
    length_ = 0;
  }
  // A new block is used instead of realloc, which could free the old one before it was wiped.
  if (storage_) {
    WipeBytes(storage_, capacity_);
    free(storage_);
  }
  storage_ = block;
  capacity_ = grown;
  return 1;
}

void SimpleBufferC::SetLength(size_t n) { length_ = n <= capacity_ ? n : capacity_; }

void SimpleBufferC::Release() {
  if (storage_) {
    WipeBytes(storage_, capacity_);
    free(storage_);
  }
  storage_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

// The data must not lie in this buffer itself, because growing frees the old block before the copy
// is made.
int SimpleBufferC::Assign(const uint8_t* data, size_t n) {
  if (!Reserve(n, false)) return 0;
  if (n) memcpy(storage_, data, n);
  length_ = n;
  return 1;
}

// Reads from the file's current position. After a failed read the bytes that did arrive remain as
// content, so the answer has to be checked.
int SimpleBufferC::AssignFile(HANDLE file) {
  length_ = 0;
  uint8_t chunk[65536];
  int ok = 1;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      ok = 0;
      break;
    }
    if (got == 0) break;
    if (!Reserve(length_ + got, true)) {
      ok = 0;
      break;
    }
    memcpy(storage_ + length_, chunk, got);
    length_ += got;
  }
  WipeBytes(chunk, sizeof chunk);
  return ok;
}

// ---- DDencryptDataC ----

DDencryptDataC::DDencryptDataC() { ready_ = cipher_.Begin() && cipher_.SetKey(nullptr, 0) ? 1 : 0; }
DDencryptDataC::~DDencryptDataC() = default;

int DDencryptDataC::SetInput(const uint8_t* data, size_t n) {
  if (!input_.Assign(data, n)) return 0;
  state_ = 0;
  return 1;
}

int DDencryptDataC::SetInput(const char* text) {
  return SetInput(reinterpret_cast<const uint8_t*>(text ? text : ""), text ? strlen(text) : 0);
}

void DDencryptDataC::SetSource(HANDLE file) {
  Reset();
  source_ = file;
  state_ = 0;
}

void DDencryptDataC::Reset() {
  input_.SetLength(0);
  output_.SetLength(0);
  source_ = nullptr;
  state_ = -1;
}

// Null data means the stored input, enciphered once and then kept. Here state_ is -1 with no input
// or after a failure, 0 when the output does not belong to the input, and 1 when it does. Data
// passed in directly leaves it at 0, so a later getter enciphers the stored input again.
int DDencryptDataC::Encrypt(const uint8_t* data, size_t n) {
  if (!ready_) {
    state_ = -1;
    return 0;
  }
  if (state_ == -1) return 0;
  if (state_ == 1 && !data) return 1;
  const uint8_t* src = data ? data : input_.Data();
  const size_t len = data ? n : input_.Length();
  state_ = data ? 0 : 1;
  if (!output_.Reserve(CipherPaddedLength(len), true)) {
    state_ = -1;
    return 0;
  }
  size_t got = 0;
  if (!cipher_.Encrypt(src, len, output_.Data(), output_.Room(), &got)) {
    state_ = -1;
    return 0;
  }
  output_.SetLength(got);
  return 1;
}

const uint8_t* DDencryptDataC::GetData() {
  Encrypt(nullptr, 0);
  return output_.Data();
}

// After a failure the output buffer can still hold earlier bytes; the length of 0 is what tells
// the caller.
size_t DDencryptDataC::GetLength() {
  Encrypt(nullptr, 0);
  return state_ == 1 ? output_.Length() : 0;
}

int DDencryptDataC::WriteTo(HANDLE file) {
  if (!source_ || source_ == INVALID_HANDLE_VALUE) return 0;
  SimpleBufferC whole;
  if (!whole.AssignFile(source_)) return 0;
  // An empty source succeeds without writing anything, not even a block of padding.
  if (whole.Length() == 0) return 1;
  if (!Encrypt(whole.Data(), whole.Length())) return 0;
  DWORD wrote = 0;
  return WriteFile(file, output_.Data(), static_cast<DWORD>(output_.Length()), &wrote, nullptr) &&
                 wrote == output_.Length()
             ? 1
             : 0;
}

// ---- DDdecryptDataC ----

DDdecryptDataC::DDdecryptDataC() { current_ = cipher_.Begin() && cipher_.SetKey(nullptr, 0) ? 1 : 0; }
DDdecryptDataC::~DDdecryptDataC() = default;

int DDdecryptDataC::SetInput(const uint8_t* data, size_t n) {
  if (!input_.Assign(data, n)) return 0;
  current_ = 0;
  return 1;
}

int DDdecryptDataC::SetInputFromFile(HANDLE file) {
  // Cleared before the read, so the text of an earlier input is not served even if the read fails.
  current_ = 0;
  return input_.AssignFile(file);
}

// Also sets the line position back, so a new input is read from its first line. After a failure
// current_ stays 0 and the next call tries again.
void DDdecryptDataC::Decrypt() {
  if (current_ == 1) return;
  if (!output_.Reserve(input_.Length(), false)) return;
  readPos_ = 0;
  size_t got = 0;
  current_ = cipher_.Decrypt(input_.Data(), input_.Length(), output_.Data(), output_.Room(), &got);
  output_.SetLength(current_ ? got : 0);
}

const uint8_t* DDdecryptDataC::GetData() {
  Decrypt();
  return output_.Data();
}

size_t DDdecryptDataC::GetLength() {
  Decrypt();
  return current_ ? output_.Length() : 0;
}

// For "a\r\nb" the calls give "a", then "b", then 0. A text that ends in LF yields no extra empty
// line, and a CR is dropped only directly before an LF.
int DDdecryptDataC::GetLine(std::string& out) {
  Decrypt();
  if (!current_) return 0;
  const size_t length = output_.Length();
  if (readPos_ >= length) {
    readPos_ = 0;
    return 0;
  }
  const char* text = reinterpret_cast<const char*>(output_.Data());
  const void* lf = memchr(text + readPos_, '\n', length - readPos_);
  size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text) : length;
  size_t lineEnd = end;
  if (lf && lineEnd > readPos_ && text[lineEnd - 1] == '\r') --lineEnd;
  out.assign(text + readPos_, lineEnd - readPos_);
  readPos_ = lf ? end + 1 : length;
  return 1;
}

// ---- hexadecimal form ----

int EncryptToHex(const std::string& plain, std::string& out) {
  out.clear();
  DDencryptDataC enc;
  enc.SetInput(plain.c_str());
  const size_t n = enc.GetLength();
  if (n == 0) return 0;
  const uint8_t* data = enc.GetData();
  static const char kDigits[] = "0123456789abcdef";
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    // Low nibble first: byte 0x4f becomes "f4", and DecryptFromHex reads the pair in the same
    // order.
    out.push_back(kDigits[data[i] & 15]);
    out.push_back(kDigits[data[i] >> 4]);
  }
  return 1;
}

int DecryptFromHex(const std::string& hex, std::string& out) {
  out.clear();
  std::vector<uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int lo = LowerHexDigit(hex[i]), hi = LowerHexDigit(hex[i + 1]);
    if (lo < 0 || hi < 0) {
      WipeBytes(bytes.data(), bytes.size());
      return 0;
    }
    bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  DDdecryptDataC dec;
  dec.SetInput(bytes.data(), bytes.size());
  WipeBytes(bytes.data(), bytes.size());
  const size_t n = dec.GetLength();
  // Empty input, a damaged message and a missing key all end here with length 0.
  if (n == 0) return 0;
  out.assign(reinterpret_cast<const char*>(dec.GetData()), n);
  return 1;
}

}  // namespace inst
