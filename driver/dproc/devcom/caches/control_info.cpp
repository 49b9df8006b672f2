// The control-information cache: one table of fields per item kind drives
// both directions of the conversion.
#include "devcom/caches/control_info.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "context/model_context.h"
#include "middle_server/middle_server.h"
#include "winreg.h"

namespace {

// Converts the device's middle-server record to the fixed-size "ControlInfo" registry value and
// back, enciphering the texts on the way in. CtrlInfo_Write opens the key, has CtrlInfo_Encode
// build the value and stores it; CtrlInfo_Read loads it and hands it to CtrlInfo_Decode, which
// checks magic and version before converting. Both conversions run the same Codec over the same
// offset tables, so a changed table row changes the stored form in both directions. Decode works
// on private copies and hands the record on only when the whole value was usable. The flag
// functions pass through to the MidSrv functions with the current vendor name.
constexpr char kMagic[4] = {'Q', 'V', 'C', 'I'};
// The stored header ends here: its last text length fills bytes 432 and 433, then come two single
// bytes at 434 and 435.
constexpr size_t kKindDataOffset = 436;
// Two enciphered texts: the second length starts at 198 and takes 2 bytes, giving 200.
constexpr size_t kStoredChoiceSize = 200;
// The two texts fill the first 160 bytes of a device choice; the remaining 8 are not carried.
constexpr size_t kDeviceChoiceSize = 168;
constexpr size_t kChoices = 20;
constexpr size_t kItemBlockOffset = 32;  // device count, reserved word and items
constexpr size_t kItemBlockSize = kMiddleServerTrailerOffset - kItemBlockOffset;
static_assert(kItemBlockSize == 903204);

// A text of the device record (`size` bytes at `dev`) and its stored
// EncText (area of capacity `cap` at `area`, i16 length at `len`).
struct TextField {
  // `area` and `len` are relative to the same stored base. With the odd capacities used here a pad
  // byte keeps the length on an even offset: area 0 with capacity 49 ends at 49, the length sits
  // at 50.
  uint16_t dev, size, area, cap, len;
};
// Bytes carried as they are.
struct ByteField {
  // Copied as raw memory, so multi-byte values keep the machine's byte order.
  uint16_t dev, stored, size;
};
// Width of the number on the device side. kFlag reads one byte and comes back as 0 or 1, so a
// device byte of 5 is stored as "5" but decoded as 1.
enum class Number : uint8_t { kNone, kInt32, kFlag, kInt16 };

// Offsets in `texts` and `bytes` count from `base` on the device side and from kKindDataOffset on
// the stored side.
struct KindLayout {
  uint16_t base;  // the kind's data in the device item
  std::vector<TextField> texts;
  std::vector<ByteField> bytes;
  Number number;        // a number at device offset 0, stored as text at 0 (capacity numberCap)
  // The number's text length sits at numberCap + 1, so the kind's next stored field must start at
  // numberCap + 3 or later: 36 for capacity 33, 20 for capacity 17.
  uint16_t numberCap;
  int32_t choicesDev;   // -1: none
  uint16_t choicesStored;
};

// Device offset 364 holds the item's kind, so the kind data with the lowest base starts at 365.
const std::vector<TextField> kHeaderTexts = {
    {1, 64, 1, 81, 82}, {65, 256, 84, 273, 358}, {321, 32, 360, 49, 410}, {356, 8, 414, 17, 432}};
const std::vector<ByteField> kHeaderBytes = {{0, 0, 1}, {353, 412, 1}, {354, 413, 1}, {355, 434, 1}, {364, 435, 1}};
const std::vector<TextField> kChoiceTexts = {{0, 32, 0, 49, 50}, {32, 128, 52, 145, 198}};

// Shared by kinds 9 and 10, which differ only in their base.
std::vector<TextField> PairTexts() { return {{0, 256, 0, 401, 402}, {257, 32, 406, 49, 456}, {289, 16, 458, 33, 492}}; }

// Twenty texts whose lengths are gathered behind the areas instead of beside them: the areas end
// at 1 + 20 * 49 = 981, the lengths run from 982 to 1,021, and the next stored byte is 1,022.
std::vector<TextField> Kind7Texts() {
  std::vector<TextField> t;
  for (uint16_t i = 0; i < 20; ++i)
    t.push_back({uint16_t(1 + 32 * i), 32, uint16_t(1 + 49 * i), 49, uint16_t(982 + 2 * i)});
  return t;
}

// Layouts of kinds 1 to 10 (kind 8 carries nothing).
const KindLayout* Layout(uint8_t kind) {
  // Indexed by kind - 1, so the empty row for kind 8 has to stay to keep kinds 9 and 10 in place.
  // The largest stored kind is 7: 436 + 1,024 + 2 + 20 * 200 = 5,462 bytes, which just fits an
  // item of 5,464. Extending it means a larger kControlInfoItemSize and a new stored form.
  static const KindLayout kKinds[] = {
      {365, {{0, 256, 0, 401, 402}}, {{256, 404, 4}}, Number::kNone, 0, -1, 0},
      {628, {}, {{4, 36, 1}, {5, 37, 1}, {8, 40, 4}, {12, 44, 4}}, Number::kInt32, 33, -1, 0},
      {644, {{1, 32, 20, 49, 70}, {33, 32, 72, 49, 122}}, {}, Number::kFlag, 17, -1, 0},
      {710,
       {{2, 8, 20, 17, 38}, {10, 8, 40, 17, 58}, {18, 8, 60, 17, 78}, {26, 8, 80, 17, 98}, {34, 8, 100, 17, 118},
        {42, 8, 120, 17, 138}},
       {{50, 140, 1}, {51, 141, 1}},
       Number::kInt16,
       17,
       -1,
       0},
      {762, {{0, 256, 0, 401, 402}}, {}, Number::kNone, 0, -1, 0},
      {1018, {{0, 32, 0, 49, 50}}, {{32, 52, 1}}, Number::kNone, 0, 33, 54},
      {4412, Kind7Texts(), {{0, 0, 1}, {641, 1022, 1}}, Number::kNone, 0, 642, 1024},
      {0, {}, {}, Number::kNone, 0, -1, 0},
      {8415, PairTexts(), {{256, 404, 1}, {305, 494, 1}, {306, 495, 1}, {307, 496, 1}}, Number::kNone, 0, -1, 0},
      {8723, PairTexts(), {{256, 404, 1}, {305, 494, 1}, {306, 495, 1}, {307, 496, 1}}, Number::kNone, 0, -1, 0},
  };
  // Bounds the index, since the kind may come straight from the registry. Callers take null as
  // "header only".
  if (kind < 1 || kind > 10 || kind == 8) return nullptr;
  return &kKinds[kind - 1];
}

// Goes through memcpy because the offsets in these byte buffers need not be aligned.
int16_t ReadI16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void WriteI16(uint8_t* p, int16_t v) { std::memcpy(p, &v, sizeof v); }

// One direction of the conversion over a device item and a stored item.
class Codec {
 public:
  // With `encode` set the device item is the source and the stored item the target; otherwise the
  // roles are swapped. One pair of non-const pointers serves both.
  Codec(HANDLE printer, bool encode) : printer_(printer), encode_(encode) {}
  bool ok() const { return ok_; }

  // A text between a device field and its EncText.
  void Text(uint8_t* dev, uint8_t* stored, const TextField& f) {
    // The ciphers work in place, so the buffer has the stored capacity, plus one byte for a
    // terminator after deciphering.
    std::vector<uint8_t> work(f.cap + 1, 0);
    if (encode_) {
      // The device text may fill its field without a terminator, hence the bounded length. Keeping
      // to cap - 1 leaves at least one zero byte inside the capacity.
      const size_t n = std::min<size_t>(strnlen(reinterpret_cast<const char*>(dev + f.dev), f.size), f.cap - 1u);
      std::memcpy(work.data(), dev + f.dev, n);
      int32_t length = Cipher_EncryptData(printer_, work.data(), f.cap);
      // A failed or impossible length is stored as an empty text, so the rest of the record can
      // still be written.
      if (length < 0 || length > f.cap) length = 0;
      std::memcpy(stored + f.area, work.data(), length ? size_t(length) : 0);
      WriteI16(stored + f.len, int16_t(length));
    } else {
      const int16_t length = ReadI16(stored + f.len);
      // A length outside its area makes the value unusable.
      if (length < 0 || length > f.cap) {
        // The flag stays false for the rest of the run. Later fields are still converted, but
        // CtrlInfo_Decode then discards the record.
        ok_ = false;
        return;
      }
      std::memcpy(work.data(), stored + f.area, size_t(length));
      if (length > 0) Cipher_DecryptData(printer_, work.data(), DWORD(length), f.cap);
      work[f.cap] = 0;
      // One byte of the device field is kept for the terminator: a 32-byte field gets at most 31
      // characters, even if all 32 were in use when it was encoded.
      const size_t n = std::min<size_t>(strnlen(reinterpret_cast<const char*>(work.data()), f.cap), f.size - 1u);
      std::memset(dev + f.dev, 0, f.size);
      std::memcpy(dev + f.dev, work.data(), n);
    }
    Cipher_Wipe(work.data(), work.size());
  }

  void Bytes(uint8_t* dev, uint8_t* stored, const ByteField& f) {
    if (encode_)
      std::memcpy(stored + f.stored, dev + f.dev, f.size);
    else
      std::memcpy(dev + f.dev, stored + f.stored, f.size);
  }

  // Stores a number as enciphered decimal text by passing a local buffer to Text as if it were the
  // device field. For example, an int32 of 443 becomes "443" on encoding and is parsed back by
  // strtol on decoding; an empty text decodes to 0.
  void NumberField(uint8_t* dev, uint8_t* stored, Number kind, uint16_t cap) {
    uint8_t text[32] = {};
    // The local buffer plays the device side at offset 0; the stored side has its area at 0 and
    // its length just past the pad byte.
    const TextField f{0, sizeof text, 0, cap, uint16_t(cap + 1)};
    if (encode_) {
      long v = 0;
      if (kind == Number::kInt32) {
        int32_t i;
        std::memcpy(&i, dev, 4);
        v = i;
      } else if (kind == Number::kInt16) {
        v = ReadI16(dev);
      } else {
        v = dev[0];
      }
      std::snprintf(reinterpret_cast<char*>(text), sizeof text, "%ld", v);
      Text(text, stored, f);
      return;
    }
    Text(text, stored, f);
    const long v = std::strtol(reinterpret_cast<const char*>(text), nullptr, 10);
    if (kind == Number::kInt32) {
      const int32_t i = int32_t(v);
      std::memcpy(dev, &i, 4);
    } else if (kind == Number::kInt16) {
      WriteI16(dev, int16_t(v));
    } else {
      dev[0] = v != 0 ? 1 : 0;
    }
  }

  // A choice list: count byte, at most 20 choices.
  void Choices(uint8_t* dev, uint8_t* stored) {
    // The count comes from the source side. Encoding keeps the count byte as it is but converts at
    // most 20 choices; decoding lowers it to 20, so a stored 25 reaches the device record as 20.
    uint8_t count = encode_ ? dev[0] : stored[0];
    if (encode_) {
      stored[0] = count;
    } else {
      count = std::min<uint8_t>(count, kChoices);
      dev[0] = count;
    }
    for (size_t j = 0; j < std::min<size_t>(count, kChoices); ++j)
      for (const TextField& f : kChoiceTexts)
        Text(dev + 1 + j * kDeviceChoiceSize, stored + 2 + j * kStoredChoiceSize, f);
  }

  // Header first, then the kind's own data. A kind without a layout is no error: its header is
  // still carried.
  void Item(uint8_t* dev, uint8_t* stored) {
    for (const TextField& f : kHeaderTexts) Text(dev, stored, f);
    for (const ByteField& f : kHeaderBytes) Bytes(dev, stored, f);
    // The kind is read from the source side, 364 in the device item or 435 in the stored one; both
    // offsets must agree with the last row of kHeaderBytes.
    const KindLayout* k = Layout(encode_ ? dev[364] : stored[435]);
    if (!k) return;
    uint8_t* d = dev + k->base;
    uint8_t* s = stored + kKindDataOffset;
    if (k->number != Number::kNone) NumberField(d, s, k->number, k->numberCap);
    for (const TextField& f : k->texts) Text(d, s, f);
    for (const ByteField& f : k->bytes) Bytes(d, s, f);
    if (k->choicesDev >= 0) Choices(d + k->choicesDev, s + k->choicesStored);
  }

 private:
  HANDLE printer_;
  bool encode_;
  bool ok_ = true;
};

const TextField kTrailer{0, 32, 0, 49, 50};

// Looked up on each call, so the key follows whatever model context is current at that moment.
const WCHAR* Vendor() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->vendorKeyName : u"";
}

}  // namespace

void CtrlInfo_Encode(HANDLE printer, int32_t settingsNumber, const uint8_t* settings, uint8_t* value) {
  // Clearing first matters: Codec writes no padding, no unused tail of a text area and no item
  // beyond the count, and these bytes go to the registry.
  std::memset(value, 0, kControlInfoSize);
  std::memcpy(value, kMagic, 4);
  std::memcpy(value + 8, &kControlInfoVersion, 8);
  std::memcpy(value + 16, &settingsNumber, 4);
  // At most 31 characters, so the cleared byte at offset 51 terminates the text just before the
  // count at 52.
  std::memcpy(value + 20, settings, strnlen(reinterpret_cast<const char*>(settings), 31));
  // The device's own record is only read.
  std::vector<uint8_t> dev(settings, settings + kMiddleServerSettingsSize);
  const int16_t count = ReadI16(dev.data() + 32);
  WriteI16(value + 52, count);
  Codec codec(printer, true);
  // A negative count converts nothing, and one above ten is stored unchanged with just the first
  // ten items; decoding brings it back into range.
  for (int i = 0; i < std::min<int>(count, kControlInfoItems); ++i)
    codec.Item(dev.data() + kMiddleServerItemsOffset + i * kMiddleServerItemSize,
               value + kControlInfoItemsOffset + i * kControlInfoItemSize);
  // The trailer's area ends at 54,745; its length sits at 54,746.
  uint8_t trailer[52] = {};
  codec.Text(dev.data() + kMiddleServerTrailerOffset, trailer, kTrailer);
  std::memcpy(value + kControlInfoTrailerOffset, trailer, 49);
  std::memcpy(value + 54746, trailer + 50, 2);
}

bool CtrlInfo_Decode(HANDLE printer, const uint8_t* value, uint8_t* settings) {
  double version = 0;
  std::memcpy(&version, value + 8, 8);
  // An exact comparison is enough because the same constant was stored byte for byte. Written as a
  // negated equality, it also turns away a NaN.
  if (std::memcmp(value, kMagic, 4) != 0 || !(version == kControlInfoVersion)) return false;
  std::vector<uint8_t> stored(value, value + kControlInfoSize);
  // Starts zeroed, so whatever the stored form does not carry, such as items past the count,
  // reaches the caller as zeros.
  std::vector<uint8_t> dev(kMiddleServerSettingsSize, 0);
  std::memcpy(dev.data(), value + 20, strnlen(reinterpret_cast<const char*>(value + 20), 31));
  // Only ten items exist, whatever count was stored.
  const int16_t count = std::clamp<int16_t>(ReadI16(value + 52), 0, int16_t(kControlInfoItems));
  WriteI16(dev.data() + 32, count);
  Codec codec(printer, false);
  for (int i = 0; i < count; ++i)
    codec.Item(dev.data() + kMiddleServerItemsOffset + i * kMiddleServerItemSize,
               stored.data() + kControlInfoItemsOffset + i * kControlInfoItemSize);
  uint8_t trailer[52] = {};
  // Rebuilds the area-and-length pair that Text expects, the reverse of the two copies at the end
  // of CtrlInfo_Encode.
  std::memcpy(trailer, value + kControlInfoTrailerOffset, 49);
  std::memcpy(trailer + 50, value + 54746, 2);
  codec.Text(dev.data() + kMiddleServerTrailerOffset, trailer, kTrailer);
  // The caller's record is touched only here, after the conversion succeeded. A null `settings`
  // makes the call a pure validity check.
  if (codec.ok() && settings) {
    std::memcpy(settings, dev.data(), 32);
    std::memcpy(settings + kItemBlockOffset, dev.data() + kItemBlockOffset, kItemBlockSize);
    // The three copies end at 904,170, so the last two bytes of the caller's 904,172-byte record
    // keep their contents.
    std::memcpy(settings + kMiddleServerTrailerOffset, dev.data() + kMiddleServerTrailerOffset,
                kMiddleServerTrailerSize);
  }
  // Both buffers are wiped on success and on failure, since `dev` holds deciphered texts.
  Cipher_Wipe(dev.data(), dev.size());
  Cipher_Wipe(stored.data(), stored.size());
  return codec.ok();
}

int CtrlInfo_OpenKey(HANDLE printer, HKEY* out) { return MidSrv_OpenKey(printer, Vendor(), out); }

void CtrlInfo_Write(HANDLE printer, int32_t settingsNumber, const uint8_t* settings) {
  if (!settings) return;
  std::vector<uint8_t> value(kControlInfoSize, 0);
  HKEY key = nullptr;
  // Opened before encoding, so no text is enciphered when there is nowhere to store it.
  if (!CtrlInfo_OpenKey(printer, &key)) return;
  CtrlInfo_Encode(printer, settingsNumber, settings, value.data());
  RegSetValueExW(key, u"ControlInfo", 0, REG_BINARY, value.data(), DWORD(value.size()));
  RegCloseKey(key);
}

int CtrlInfo_Read(HANDLE printer, uint8_t* settings) {
  HKEY key = nullptr;
  if (!CtrlInfo_OpenKey(printer, &key)) return 0;
  std::vector<uint8_t> value(kControlInfoSize, 0);
  DWORD type = 0, size = DWORD(value.size());
  int result = 0;
  // A missing value, or one of another size, answers 0 and leaves "RenewalFlag" alone; a longer
  // value fails the query because the buffer is exactly one record. Only a value of the right size
  // that Decode refuses removes the flag.
  if (RegQueryValueExW(key, u"ControlInfo", nullptr, &type, value.data(), &size) == ERROR_SUCCESS &&
      size == kControlInfoSize) {
    result = CtrlInfo_Decode(printer, value.data(), settings) ? 1 : 0;
    // A value of another form makes the settings number meaningless.
    if (!result) RegDeleteValueW(key, u"RenewalFlag");
  }
  RegCloseKey(key);
  return result;
}

void CtrlInfo_Delete(HANDLE printer) {
  HKEY key = nullptr;
  if (!CtrlInfo_OpenKey(printer, &key)) return;
  RegDeleteValueW(key, u"ControlInfo");
  RegCloseKey(key);
}

void CtrlInfo_WriteResetFlag(HANDLE printer, int32_t value) { MidSrv_WriteResetFlag(printer, Vendor(), value); }
int CtrlInfo_ReadResetFlag(HANDLE printer, int32_t* value) { return MidSrv_ReadResetFlag(printer, Vendor(), value); }
int CtrlInfo_ReadRenewalFlag(HANDLE printer, int32_t* value) {
  return MidSrv_ReadRenewalFlag(printer, Vendor(), value);
}
void CtrlInfo_WriteRenewalFlag(HANDLE printer, int32_t value) { MidSrv_WriteRenewalFlag(printer, Vendor(), value); }
void CtrlInfo_DeleteRenewalFlag(HANDLE printer) { MidSrv_DeleteRenewalFlag(printer, Vendor()); }
