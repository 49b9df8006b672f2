// Encryption of secret template values for the device: the model's cipher,
// with the key chosen by the printer's machine code.
#include <algorithm>
#include <cstring>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "cipher/ciphra.h"
#include "../lists/jobcmd_internal.h"
#include "param_encrypt.h"
#include "records/bounds.h"

namespace vx::render {

namespace {

// Enciphers secret template values in place. Tpl_EncryptParamValue takes the cipher from the
// model's capabilities, ChooseKey turns the selected "OpMachine" option into a pair of key ids,
// and the AES or DES helper rewrites the buffer; a model without a cipher keeps its text. The
// option and capability lookups rest on the current model context, so that must be in place first.
struct KeyChoice {
  const char* modelCode;  // prefix of the machine code
  int32_t keyId;
  int32_t subId;
};

// Machine codes of the series and the keys their devices hold.  Order
// matters: the first entry that agrees with a code over the shorter length wins.
constexpr KeyChoice kAesChoices[] = {
    {"VXC4030F", 12, 0},
    {"VXC4030", 7, 0},
    {"VXC3020", 3, 0},
    {"Fast", 12, 0},
    {"Standard", 7, 0},
};
// The same prefix rule holds here: code "VXC4030F" agrees with "VXC4030" over 7 characters and
// gets key 3, sub id 2.
constexpr KeyChoice kDesChoices[] = {
    {"VXC3020", 2, 1},
    {"VXC4030", 3, 2},
    {"Standard", 1, 1},
};

// Compares over the shorter length and folds ASCII letters only, so "vxc4030f" agrees with
// "VXC4030", and an empty text agrees with whatever it meets.
bool AgreeNoCase(const char* a, const char* b) {
  const size_t n = std::min(strnlen(a, 128), strnlen(b, 128));
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The ids start from the context, where Job_LoadPjlEncryption may have set them, or from 1 and 0
// without one. They stand when the model has no "OpMachine" feature or no table entry agrees with
// the code.
template <size_t N>
void ChooseKey(const KeyChoice (&table)[N], const DevOption* devOption, const DeviceOptionEntry* options,
               int32_t* keyId, int32_t* subId) {
  const ModelContext* ctx = Ctx_Current();
  *keyId = ctx ? ctx->renderEncKeyId : 1;
  *subId = ctx ? ctx->renderEncModelId : 0;
  if (!devOption || !options) return;
  bool found = false;
  for (size_t k = 0; options[k].head.keyword[0]; ++k) {
    char name[33] = {};
    std::memcpy(name, options[k].head.keyword, 32);
    if (DevCap_Equal(name, "OpMachine")) {
      found = true;
      break;
    }
  }
  if (!found) return;
  // The options argument only shows that the feature exists; the choice itself is looked up in the
  // current model's table.
  const char* selected = Opt_SelectedKeyword(devOption, "OpMachine");
  char code[129] = {};
  if (selected) std::memcpy(code, selected, strnlen(selected, 31));
  // A machine may name another code for its key.
  const CmnDevCap* cap = ModelCap();
  bool aliased = false;
  for (int32_t i = 0; cap && cap->pMachineInfo && i < cap->nMachineInfoCount && !aliased; ++i) {
    const MachineInfoEntry& m = cap->pMachineInfo[i];
    char machine[33] = {};
    std::memcpy(machine, m.name, 32);
    if (!AgreeNoCase(machine, code) || !m.values) continue;
    for (LONG j = 0; j < m.valueCount; ++j) {
      char key[33] = {};
      std::memcpy(key, m.values[j].key, 32);
      if (!key[0]) break;
      // AgreeNoCase alone would accept a shorter key such as "Enc". "EncryptionKey" has 13
      // letters, so the length test lets through only keys that begin with the whole word.
      if (AgreeNoCase(key, "EncryptionKey") && strnlen(key, 33) >= 13) {
        std::memset(code, 0, sizeof code);
        std::memcpy(code, m.values[j].text, strnlen(m.values[j].text, 128));
        aliased = true;
        break;
      }
    }
  }
  for (const KeyChoice& c : table) {
    if (AgreeNoCase(c.modelCode, code)) {
      *keyId = c.keyId;
      *subId = c.subId;
      return;
    }
  }
}

// AES-256-CBC of the text with padding, in place; the key from the key table
// entry (keyId, subId) when keyId is not 0, else from the key text, else
// from the built-in key text.  0 when the buffer lacks room or the key is
// unavailable.
int AesEncryptText(uint8_t* text, uint32_t n, const uint8_t* keyText, int32_t keyId, int32_t subId) {
  const uint32_t length = static_cast<uint32_t>(strnlen(reinterpret_cast<char*>(text), n));
  // Padding adds at least one byte: with 16-byte blocks, 15 characters need 16 bytes and 16 need
  // 32. The room is checked first because the text grows in its own buffer.
  const uint64_t padded = (uint64_t{length} / kAesBlockSize + 1) * kAesBlockSize;
  if (padded > n) return 0;
  uint8_t key[kKeyTextSize] = {};
  if (keyId == 0) {
    if (keyText) std::memcpy(key, keyText, kKeyTextSize);
    else if (!CipherKeys_BuiltinKeyText(key)) return 0;
  }
  uint32_t out = 0;
  const bool ok = Ciphra_AesEncryptWithKeyText(text, length, key, &out, keyId, subId);
  Cipher_Wipe(key, sizeof key);
  return ok ? static_cast<int>(out) : 0;
}

// DES (ECB) of the text padded with '+' to 64 characters; needs 72 bytes.
int DesEncryptText(uint8_t* text, uint32_t n, int32_t keyId, int32_t modelId) {
  if (n < 72) return 0;
  uint8_t work[73] = {};
  // Text beyond 64 characters is cut; one of 10 gets 54 '+' signs. Working on a copy leaves the
  // caller's text unchanged when the cipher fails.
  const size_t length = std::min<size_t>(strnlen(reinterpret_cast<char*>(text), n), 64);
  std::memcpy(work, text, length);
  std::memset(work + length, '+', 64 - length);
  uint32_t out = 0;
  const bool ok = Ciphra_DesEncrypt(work, 64, &out, keyId, modelId);
  if (ok) std::memcpy(text, work, std::min<uint32_t>(out, n));
  Cipher_Wipe(work, sizeof work);
  return ok && out <= n ? static_cast<int>(out) : 0;
}

}  // namespace

int Tpl_ModelCipherKind() {
  const CmnDevCap* cap = ModelCap();
  if (!cap) return 0;
  // 1 selects AES and 0 no cipher; other capability values select DES.
  return cap->byDevInfo_MachineEncryption == 1 ? 1 : cap->byDevInfo_MachineEncryption == 0 ? 0 : 2;
}

void Tpl_KeyIndexByModelCode(const DevOption* devOption, const DeviceOptionEntry* options, int32_t* keyId,
                             int32_t* subId) {
  ChooseKey(kAesChoices, devOption, options, keyId, subId);
}

void Tpl_KeyIndexByModelCode2(const DevOption* devOption, const DeviceOptionEntry* options, int32_t* keyId,
                              int32_t* subId) {
  ChooseKey(kDesChoices, devOption, options, keyId, subId);
}

// n is the capacity of the buffer, not the text length. Cipher bytes may include zeros, so callers
// need the returned count rather than a string length.
int Tpl_EncryptParamValue(HANDLE printer, const DevOption* devOption, const DeviceOptionEntry* options, uint8_t* value,
                          uint32_t n) {
  if (!value) return 0;
  int result = 0;
  switch (Tpl_ModelCipherKind()) {
    case 1: {
      int32_t k = 1, s = 0;
      Tpl_KeyIndexByModelCode(devOption, options, &k, &s);
      uint8_t keyText[kKeyTextSize] = {};
      bool haveText = false;
      const CmnDevCap* cap = ModelCap();
      if (cap && cap->bCapEncryptionKey && devOption && devOption->nUseEncryptionKey &&
          devOption->nEncryptionKeyLen > 0) {
        uint8_t stored[73] = {};
        std::memcpy(stored, devOption->szEncryptionKey, sizeof stored);
        const DWORD storedLength = std::min<DWORD>(static_cast<DWORD>(devOption->nEncryptionKeyLen), sizeof stored);
        const int32_t plain = Cipher_DecryptPassword(printer, stored, storedLength, sizeof stored);
        if (plain > 0 && stored[0]) {
          std::memcpy(keyText, stored, std::min<size_t>(kKeyTextSize, strnlen(reinterpret_cast<char*>(stored), 73)));
          haveText = true;
          // Key id 0 makes AesEncryptText use the key text. If the stored key cannot be deciphered
          // or is empty, the machine's key ids stay in force.
          k = 0;
        }
        Cipher_Wipe(stored, sizeof stored);
      }
      result = AesEncryptText(value, n, haveText ? keyText : nullptr, k, s);
      Cipher_Wipe(keyText, sizeof keyText);
      break;
    }
    case 2: {
      int32_t k = 1, s = 0;
      Tpl_KeyIndexByModelCode2(devOption, options, &k, &s);
      result = DesEncryptText(value, n, k, s);
      break;
    }
    default: result = static_cast<int>(strnlen(reinterpret_cast<char*>(value), n)); break;
  }
  // The terminator is written only where room remains; a result that fills the buffer has none.
  if (result > 0 && static_cast<uint32_t>(result) < n) value[result] = 0;
  return result;
}

int Opt_IsSelected(const DevOption* devOption, const char* feature, const char* option) {
  const char* sel = Opt_SelectedKeyword(devOption, feature);
  return sel && DevCap_Equal(sel, option) ? 1 : 0;
}

// The result points into the model's option table, so it must not be freed or kept beyond that
// table.
const char* Opt_SelectedKeyword(const DevOption* devOption, const char* feature) {
  const DeviceOptionEntry* table = ModelOptions();
  if (!table || !feature || !devOption) return nullptr;
  for (size_t k = 0; table[k].head.keyword[0] && k < kMaxDeviceOptions; ++k) {
    char name[33] = {};
    std::memcpy(name, table[k].head.keyword, 32);
    if (!DevCap_Equal(name, feature)) continue;
    // The feature's position in the table is also its index into the job's choices, so both must
    // keep the same order.
    const long choice = DevOption_Choice(*devOption, k);
    const OptionRecord* list = table[k].list;
    if (choice < 0 || !list) return nullptr;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(list);
    // Records vary in size, so they cannot be indexed: choice 2 steps over records 0 and 1 by
    // their own sizes and returns the third keyword.
    for (long i = 0; i <= choice; ++i) {
      const auto* r = reinterpret_cast<const OptionRecord*>(p);
      // An empty keyword ends the list before the choice is reached; a size below the record
      // header would step into the middle of a record, or not move at all for 0.
      if (!r->keyword[0] || r->size < sizeof(OptionRecord)) return nullptr;
      if (i == choice) return r->keyword;
      p += r->size;
    }
    return nullptr;
  }
  return nullptr;
}

}  // namespace vx::render
