// The settings cipher: the standard vectors of its building blocks, the
// message construction from the key text, padding and hexadecimal tables,
// line reading, file encipherment and the refusal of damaged messages.
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <vector>

#include "inst_fixture.h"
#include "windows.h"

namespace {

using inst::CryptoC;
using inst::DDdecryptDataC;
using inst::DDencryptDataC;

// Reads two digits a byte, the high one first, so "1f" gives 0x1f; an odd last digit is dropped.
std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Enciphers with the key file in force for the process. The bytes are copied out because `enc`,
// which owns the pointer's lifetime, ends with the function; without a key the result is empty.
std::vector<uint8_t> Encrypt(const std::string& text) {
  DDencryptDataC enc;
  enc.SetInput(text.c_str());
  const size_t n = enc.GetLength();
  const uint8_t* d = enc.GetData();
  return std::vector<uint8_t>(d, d + n);
}

class Cipher : public InstTest {};

TEST_F(Cipher, BuildingBlocksMeetTheStandardVectors) {
  // SHA-256 of "abc" (FIPS 180-4) and AES-256 of the FIPS-197 C.3 block.
  uint8_t digest[32];
  SHA256(reinterpret_cast<const uint8_t*>("abc"), 3, digest);
  EXPECT_EQ(std::vector<uint8_t>(digest, digest + 32),
            Hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  std::vector<uint8_t> block = Hex("00112233445566778899aabbccddeeff");
  // In CBC the first block is combined with the IV before enciphering, so a zero IV leaves it
  // unchanged and the single block vector applies.
  const uint8_t zeroIv[16] = {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0;
  uint8_t out[32];
  ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), zeroIv), 1);
  // Without this the library would hold back room for its own padding; with it 16 bytes in give 16
  // bytes out and no final call is needed.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  ASSERT_EQ(EVP_EncryptUpdate(ctx, out, &n, block.data(), 16), 1);
  EVP_CIPHER_CTX_free(ctx);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 16), Hex("8ea2b7ca516745bfeafc49904b496089"));
}

TEST_F(Cipher, MessagesAreBuiltFromTheKeyText) {
  // A key file of known bytes: key = SHA-256(bytes 0-9), IV = the first 16
  // bytes of SHA-256(bytes 10-19); padding bytes hold their count less one.
  Put(Path("key.dat"), "000102030405060708090a0b0c0d0e0f10111213\n");
  inst::CipherKey_SetFile(WinPath("key.dat").c_str());
  const std::vector<uint8_t> text = Hex("000102030405060708090a0b0c0d0e0f10111213");
  uint8_t key[32], iv[32];
  SHA256(text.data(), 10, key);
  SHA256(text.data() + 10, 10, iv);
  // Three text bytes leave 13 to fill in the block of 16, and each of the 13 holds 12.
  std::vector<uint8_t> plain = {'a', 'b', 'c'};
  plain.resize(16, 12);
  std::vector<uint8_t> want(16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, want.data(), &n, plain.data(), 16);
  EVP_CIPHER_CTX_free(ctx);
  // The expected block was made with the library directly, so this checks key, IV and padding of
  // the program's own path at once.
  EXPECT_EQ(Encrypt("abc"), want);
  // Without a readable key file nothing is enciphered.
  inst::CipherKey_SetFile(WinPath("missing.dat").c_str());
  // The key loaded from key.dat before must not live on when the new file is missing.
  EXPECT_FALSE(inst::CipherKey_Available());
  EXPECT_TRUE(Encrypt("abc").empty());
  // Ten digits make 5 bytes, fewer than the 20 that the key and the IV are drawn from.
  Put(Path("short.dat"), "0001020304\n");
  inst::CipherKey_SetFile(WinPath("short.dat").c_str());
  EXPECT_FALSE(inst::CipherKey_Available());
}

TEST_F(Cipher, PaddingTable) {
  struct Case {
    size_t plain, cipher;
    uint8_t pad;
  } cases[] = {{1, 16, 14}, {15, 16, 0}, {16, 32, 15}, {17, 32, 14}, {1000, 1008, 7}};
  for (const Case& c : cases) {
    const std::string text(c.plain, 'p');
    const std::vector<uint8_t> sealed = Encrypt(text);
    ASSERT_EQ(sealed.size(), c.cipher) << c.plain;
    // Each padding byte holds the padding length less one.
    DDdecryptDataC dec;
    dec.SetInput(sealed.data(), sealed.size());
    ASSERT_EQ(dec.GetLength(), c.plain);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dec.GetData()), c.plain), text);
    EXPECT_EQ(inst::CipherPaddedLength(c.plain) - c.plain - 1, c.pad);
  }
  // The fixed IV: equal texts and equal first blocks encipher alike.
  EXPECT_EQ(Encrypt("same text"), Encrypt("same text"));
  // The texts differ only in their 17th character, which falls into the second block.
  const auto a = Encrypt("0123456789abcdefA"), b = Encrypt("0123456789abcdefB");
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 16, b.begin()));
  EXPECT_NE(a, b);
}

TEST_F(Cipher, HexadecimalForm) {
  std::string hex, back;
  ASSERT_EQ(inst::EncryptToHex("abc", hex), 1);
  ASSERT_EQ(hex.size(), 32u);
  EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Low nibble first.
  const std::vector<uint8_t> raw = Encrypt("abc");
  const char* digits = "0123456789abcdef";
  // A first byte of 0x3A would thus be written as "a3".
  EXPECT_EQ(hex[0], digits[raw[0] & 15]);
  EXPECT_EQ(hex[1], digits[raw[0] >> 4]);
  ASSERT_EQ(inst::DecryptFromHex(hex, back), 1);
  EXPECT_EQ(back, "abc");
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  struct Case {
    std::string hex;
    int answer;
  } cases[] = {{upper == hex ? hex + "zz" : upper, 0}, {"", 0}, {"a", 0}, {hex + "0", 1}, {hex.substr(0, 30), 0},
               {hex.substr(0, 31) + "g", 0}};
  for (const Case& c : cases) {
    // The old text shows whether a refusal really empties the output.
    back = "stale";
    EXPECT_EQ(inst::DecryptFromHex(c.hex, back), c.answer) << c.hex;
    if (!c.answer) {
      EXPECT_EQ(back, "");
    }
  }
  EXPECT_EQ(inst::EncryptToHex("", hex), 0);
  EXPECT_EQ(hex, "");
}

TEST_F(Cipher, DamagedMessagesAreRefused) {
  std::vector<uint8_t> good = Encrypt("password text that spans two blocks");
  ASSERT_EQ(good.size(), 48u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  std::vector<uint8_t> flipped = good;
  // Byte 40 lies in the third block, bytes 32 to 47, which holds the end of the text and the 13
  // padding bytes.
  flipped[40] ^= 0x01;  // the last block deciphers to other bytes
  cases.push_back({"last block changed", flipped});
  // The block that is now last deciphers to "at spans two blo"; its final byte, 'o' or 0x6F, is
  // above 15 and cannot be a padding value.
  cases.push_back({"block cut off", std::vector<uint8_t>(good.begin(), good.end() - 16)});
  cases.push_back({"partial block", std::vector<uint8_t>(good.begin(), good.end() - 3)});
  // Read as plain bytes these would pass for a full block of padding, so they are refused only
  // because they are deciphered first.
  cases.push_back({"never enciphered", std::vector<uint8_t>(32, 0x0F)});
  for (const Case& c : cases) {
    DDdecryptDataC dec;
    dec.SetInput(c.bytes.data(), c.bytes.size());
    // A refusal shows as a length of 0 and no lines, since SetInput's answer is not looked at
    // here.
    EXPECT_EQ(dec.GetLength(), 0u) << c.what;
    std::string line;
    EXPECT_EQ(dec.GetLine(line), 0) << c.what;
  }
  // The undamaged message still yields its 35 characters, so the refusals above come from the
  // damage.
  DDdecryptDataC dec;
  dec.SetInput(good.data(), good.size());
  EXPECT_EQ(dec.GetLength(), 35u);
}

TEST_F(Cipher, CryptoRefusesASmallBuffer) {
  CryptoC c;
  uint8_t out[32];
  size_t n = 99;
  const uint8_t data[16] = {1};
  // Sixteen bytes fill a block exactly and padding adds another. The refusal must also leave the
  // length untouched, hence the 99 set before.
  EXPECT_EQ(c.Encrypt(data, 16, out, 31, &n), 0);  // 32 bytes needed
  EXPECT_EQ(n, 99u);
  EXPECT_EQ(c.Encrypt(data, 16, out, 32, &n), 1);
  EXPECT_EQ(n, 32u);
  // No data succeeds with no output, not with a block of bare padding.
  EXPECT_EQ(c.Encrypt(data, 0, out, 32, &n), 1);
  EXPECT_EQ(n, 0u);
}

TEST_F(Cipher, EncryptorStates) {
  DDencryptDataC enc;
  EXPECT_EQ(enc.Encrypt(nullptr, 0), 0);  // nothing to encipher yet
  enc.SetInput("text");
  EXPECT_EQ(enc.Encrypt(nullptr, 0), 1);
  const uint8_t* first = enc.GetData();
  EXPECT_EQ(enc.Encrypt(nullptr, 0), 1);
  // The address handed out before must hold after a repeated call.
  EXPECT_EQ(enc.GetData(), first);
  EXPECT_EQ(enc.GetLength(), 16u);
}

TEST_F(Cipher, LinesIncludeATextWithoutFinalLineFeed) {
  // Mixes both line endings with a last line that has none; the carriage return must not stay in
  // the text.
  const std::string text = "a\r\nb\nc";
  std::vector<uint8_t> sealed = Encrypt(text);
  DDdecryptDataC dec;
  dec.SetInput(sealed.data(), sealed.size());
  std::vector<std::string> lines;
  std::string line;
  while (dec.GetLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
  // After the end the reading starts over.
  ASSERT_EQ(dec.GetLine(line), 1);
  EXPECT_EQ(line, "a");

  // An empty line is a line too, so a reading loop has to go by the answer and not by the text.
  // The final line feed adds no further line.
  sealed = Encrypt("x\n\ny\n");
  DDdecryptDataC dec2;
  dec2.SetInput(sealed.data(), sealed.size());
  lines.clear();
  while (dec2.GetLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"x", "", "y"}));
}

TEST_F(Cipher, FilesEncipherWholeAndReadBack) {
  // 200000 is a multiple of 16, so its file grows by a whole block to 200016 bytes; 1000 grows to
  // 1008.
  for (size_t size : {size_t(0), size_t(1000), size_t(200000)}) {
    std::string content(size, '\0');
    // The step of 7 runs through all 256 byte values, so zeros and line feeds are covered.
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + 3);
    Put(Path("plain.bin"), content);
    HANDLE in = CreateFileA(WinPath("plain.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    HANDLE out = CreateFileA(WinPath("sealed.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DDencryptDataC enc;
    enc.SetSource(in);
    EXPECT_EQ(enc.WriteTo(out), 1);
    // Closed before the file is read back, as `out` was opened without sharing.
    CloseHandle(in);
    CloseHandle(out);
    const std::string sealed = Bytes(Path("sealed.bin"));
    EXPECT_EQ(sealed.size(), size ? inst::CipherPaddedLength(size) : 0u) << size;
    if (!size) continue;
    HANDLE back = CreateFileA(WinPath("sealed.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    DDdecryptDataC dec;
    ASSERT_EQ(dec.SetInputFromFile(back), 1);
    // The handle can go at once because the content must already be held by the decryptor.
    CloseHandle(back);
    ASSERT_EQ(dec.GetLength(), size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dec.GetData()), size), content);
  }
  // A source that cannot be read fails instead of enciphering part of it.
  HANDLE wronly = CreateFileA(WinPath("w.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  HANDLE out = CreateFileA(WinPath("o.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DDencryptDataC enc;
  // The handle has write access only, so reading from it fails.
  enc.SetSource(wronly);
  EXPECT_EQ(enc.WriteTo(out), 0);
  CloseHandle(wronly);
  CloseHandle(out);
}

}  // namespace

namespace {

// Copies the peer program and the key file into `folder` (Linux path).
void InstallPeer(const std::string& folder, const std::string& keySource) {
  mkdir(folder.c_str(), 0755);
  // The commands are joined by &&, so a failure of either shows in the one result. The paths stand
  // in single quotes and must not contain any.
  const std::string copy = "cp '" CIPHER_PEER_PROGRAM "' '" + folder + "/inst_cipher_peer' && install -m 600 '" +
                           keySource + "' '" + folder + "/QVKey.dat'";
  // A failed assertion leaves only this helper; the calling test goes on.
  ASSERT_EQ(system(copy.c_str()), 0);
}

DWORD RunPeer(const std::string& folder, const std::string& args) {
  std::u16string cmd = u"\"" + vx::WindowsPath(folder + "/inst_cipher_peer") + u".exe\" " + vx::FromUtf8(args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The command line is passed as a writable buffer, which CreateProcessW requires. The answers
  // 1000 and 1001 stay apart from the 0 and 1 the tests expect of the peer.
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1000;
  // If the peer is still running after 30 seconds, the exit code read below is STILL_ACTIVE, 259,
  // and the test fails.
  WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 1001;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

TEST_F(Cipher, AFileEncipheredByOneProgramIsReadByAnother) {
  InstallPeer(Path("progA"), VX_INSTALLER_KEY);
  InstallPeer(Path("progB"), VX_INSTALLER_KEY);
  Put(Path("account.txt"), "1\nuser\nsecret\ndomain");
  const std::string plain = WinPath("account.txt"), sealed = WinPath("account.dat"), back = WinPath("back.txt");
  ASSERT_EQ(RunPeer(Path("progA"), "encrypt \"" + plain + "\" \"" + sealed + "\""), 0u);
  // The 20 characters of the account text are padded to two blocks.
  EXPECT_EQ(Bytes(Path("account.dat")).size(), 32u);
  ASSERT_EQ(RunPeer(Path("progB"), "decrypt \"" + sealed + "\" \"" + back + "\""), 0u);
  EXPECT_EQ(Bytes(Path("back.txt")), "1\nuser\nsecret\ndomain");
  // This process reads it too, with the same key.
  DDdecryptDataC dec;
  const std::string bytes = Bytes(Path("account.dat"));
  dec.SetInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::vector<std::string> lines;
  for (std::string l; dec.GetLine(l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "user", "secret", "domain"}));
  // A damaged file is refused by the other program.
  std::string damaged = bytes;
  // Byte 20 lies in the second and last block, the one that carries the padding.
  damaged[20] ^= 0x40;
  Put(Path("damaged.dat"), damaged);
  EXPECT_EQ(RunPeer(Path("progB"), "decrypt \"" + WinPath("damaged.dat") + "\" \"" + back + "\""), 1u);
  // A program with another key cannot read it.
  InstallPeer(Path("progC"), Path("account.txt"));
  // Replaces the copied text with a key of full length, 40 digits or 20 bytes, so the refusal
  // comes from the differing key and not from an unusable key file.
  Put(Path("progC/QVKey.dat"), "ffeeddccbbaa99887766554433221100ffeeddcc");
  EXPECT_EQ(RunPeer(Path("progC"), "decrypt \"" + sealed + "\" \"" + back + "\""), 1u);
}

}  // namespace
