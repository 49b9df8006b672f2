// The installer's settings cipher: AES-256-CBC keyed through SHA-256 from a
// 20-byte key text, with the installers' own block padding (each padding
// byte holds the padding length less one), shared by every installer
// program and by whatever prepares package files.  The key text is read
// from the key file installed owner-only beside the programs.
#pragma once
#include <cstdint>
#include <string>

#include "windows.h"

namespace inst {

// The key file: "QVKey.dat" beside the running program unless a path was
// set (tests and tools name theirs).  Its text is the 20 key bytes as 40
// hexadecimal digits.
constexpr const char* kCipherKeyFileName = "QVKey.dat";
void CipherKey_SetFile(const char* windowsPath);
// Whether the key could be read (a cipher without it refuses to work).
bool CipherKey_Available();

// Pads `buf` (n plain bytes, room for the padded length) and enciphers it in
// place; answers the padded length, 0 when there is no key.
size_t CipherEncryptPadded(uint8_t* buf, size_t n);
// Deciphers `n` bytes in place and answers the plain length, or -1 when the
// text is no message of the format (length, padding bytes) or there is no key.
long CipherDecryptUnpad(uint8_t* buf, size_t n);
// The padded length of n plain bytes.
constexpr size_t CipherPaddedLength(size_t n) { return 16 * (n / 16 + 1); }

// Fills `n` bytes with zeros in a way the compiler keeps.
void WipeBytes(void* p, size_t n);

class CryptoC {
 public:
  CryptoC();
  virtual ~CryptoC();
  int Begin() { return 1; }
  int SetKey(const char* /*ignored*/, int /*length*/) { return 1; }
  // Enciphers n bytes into out (capacity bytes; must hold the padded
  // length, else 0).  n == 0 or no out buffer: out length 0, answer 1.
  int Encrypt(const uint8_t* data, size_t n, uint8_t* out, size_t capacity, size_t* outLength);
  // Deciphers n bytes into out (capacity >= n); 0 when they are no message.
  int Decrypt(const uint8_t* data, size_t n, uint8_t* out, size_t capacity, size_t* outLength);
  int LastError() const { return lastError_; }

 private:
  uint8_t keyArea_[20];
  int lastError_ = 0;
};

// A growable owned byte buffer.
class SimpleBufferC {
 public:
  SimpleBufferC() = default;
  virtual ~SimpleBufferC();
  SimpleBufferC(const SimpleBufferC&) = delete;
  SimpleBufferC& operator=(const SimpleBufferC&) = delete;
  int Reserve(size_t n, bool keep);
  void SetLength(size_t n);
  uint8_t* Data() { return storage_; }
  const uint8_t* Data() const { return storage_; }
  size_t Length() const { return length_; }
  size_t Room() const { return capacity_; }
  void Release();
  // Replaces the data by n bytes; 0 when there is no room for them.
  int Assign(const uint8_t* data, size_t n);
  // Replaces the data by the rest of an open file, read to its end; 0 when
  // a read fails or there is no room.
  int AssignFile(HANDLE file);

 private:
  uint8_t* storage_ = nullptr;
  size_t capacity_ = 0;
  size_t length_ = 0;
};

class DDencryptDataC {
 public:
  DDencryptDataC();
  virtual ~DDencryptDataC();
  int SetInput(const uint8_t* data, size_t n);
  int SetInput(const char* text);
  void SetSource(HANDLE file);
  void Reset();
  int Encrypt(const uint8_t* data, size_t n);
  const uint8_t* GetData();
  size_t GetLength();
  // Enciphers the source's whole content (read to its end) as one message
  // and writes it to `file`; 0 when reading or writing fails.
  int WriteTo(HANDLE file);

 private:
  CryptoC cipher_;
  int ready_ = 0;
  SimpleBufferC input_;
  SimpleBufferC output_;
  HANDLE source_ = nullptr;
  int state_ = -1;
};

class DDdecryptDataC {
 public:
  DDdecryptDataC();
  virtual ~DDdecryptDataC();
  int SetInput(const uint8_t* data, size_t n);
  // Takes the whole content of an open file (read to its end).
  int SetInputFromFile(HANDLE file);
  void Decrypt();
  const uint8_t* GetData();
  size_t GetLength();
  // The next line of the plain text (without LF and a CR before it); the
  // text after the last LF comes as a last line.  0 at the end, after which
  // the reading starts again from the first line.
  int GetLine(std::string& out);

 private:
  CryptoC cipher_;
  int ready_ = 1;
  SimpleBufferC output_;
  SimpleBufferC input_;
  int current_ = 0;
  size_t readPos_ = 0;
};

// A short text as its enciphered hexadecimal form (low nibble first) and back.
int EncryptToHex(const std::string& plain, std::string& out);
int DecryptFromHex(const std::string& hex, std::string& out);

}  // namespace inst
