// The middle-server ("interim") sign-in form: the device's item list as the
// device layer hands it over (`MidSrvItemList`, up to ten filled items), and
// the 4,472-byte record that holds one set of answers to it
// (`MiddleServerAuthRecord`, stored as "InterimUI" and "InterimUITmp",
// handed to the rendering core for the job header).  Every value of the
// record is a UTF-8 text enciphered item by item.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"
#include "records/by_feature/middle_server_auth.h"

inline constexpr int kMidSrvMaxItems = 10;
inline constexpr int kMidSrvMaxChoices = 20;

enum MidSrvItemKind : uint8_t {
  kMidSrvText = 1,
  kMidSrvNumber = 2,
  kMidSrvChoice = 3,
  kMidSrvDate = 4,
  kMidSrvFixedText = 5,
  kMidSrvSelection = 6,
  kMidSrvHidden7 = 7,
  kMidSrvHidden8 = 8,
  kMidSrvText9 = 9,
  kMidSrvText10 = 10,
};

#pragma pack(push, 1)

// ---- The device's item list (in memory, 904,172 bytes).
struct MidSrvTextValue {  // kind 1
  char szDefault[256];
  uint8_t byInputStyle;  // 1 plain, 2 masked, other: no input
  uint8_t byCharClass;   // 2 printable ASCII, 3 letters and digits, other: any
  uint8_t byMinLength;
  uint8_t byMaxLength;
};
struct MidSrvNumberValue {  // kind 2
  int32_t nDefault;
  uint8_t byInputStyle;
  uint8_t byUnused;
  uint8_t abPad[2];
  int32_t nMin;
  int32_t nMax;  // no range check unless nMin < nMax
};
struct MidSrvChoiceValue {  // kind 3
  uint8_t byDefault;  // non-zero: the first choice
  char szFirst[32];
  char szSecond[32];
};
struct MidSrvDateValue {  // kind 4
  int16_t nYear;
  char szMonth[8];
  char szDay[8];
  char szHour[8];
  char szMinute[8];
  char szTzHours[8];
  char szTzMinutes[8];
  uint8_t byDateType;  // 1 date and time, 2 date, 3 time, 4 (or other) date, time and zone
  uint8_t byNoDefault;
};
struct MidSrvSelectionEntry {
  char szKey[32];
  char szLabel[136];
};
struct MidSrvSelectionValue {  // kind 6
  char szDefault[32];
  uint8_t byUnused;
  uint8_t byCount;  // at most 20
  MidSrvSelectionEntry entries[kMidSrvMaxChoices];
};
struct MidSrvTextValue2 {  // kinds 9 and 10: always plain input
  char szDefault[256];
  uint8_t byInputStyle;
  char szOther[32];
  char szOther2[16];
  uint8_t byCharClass;
  uint8_t byMinLength;
  uint8_t byMaxLength;
};

struct MidSrvItem {
  uint8_t byNumber;
  char szLabel[64];
  char szText2[256];
  char szName[32];  // matched with the stored values by kind and name
  uint8_t byRole;         // 2 login name, 3 password (with "SimpleAuthentication")
  uint8_t byDisplayMode;  // 2 hidden
  uint8_t byEntryState;   // 1 checked, 2 hidden, 3 required, 4 read-only
  uint8_t abReserved[8];
  uint8_t byKind;  // MidSrvItemKind
  MidSrvTextValue text;          // 365
  uint8_t abPad625[3];
  MidSrvNumberValue number;      // 628
  MidSrvChoiceValue choice;      // 644
  uint8_t abPad709[1];
  MidSrvDateValue date;          // 710
  char szFixedText[256];         // 762
  MidSrvSelectionValue selection;  // 1018
  uint8_t abKind7[4003];         // 4412
  MidSrvTextValue2 text9;        // 8415
  MidSrvTextValue2 text10;       // 8723
  uint8_t abPad9031[1];
};

struct MidSrvItemList {
  char szSettingName[32];
  int16_t nCount;  // as the device announced it; only ten items are filled
  uint16_t wReserved;
  MidSrvItem items[100];
  char szClosing[32];
  uint8_t abTrailer[904];
};

#pragma pack(pop)

static_assert(offsetof(MidSrvItem, byRole) == 353 && offsetof(MidSrvItem, byKind) == 364);
static_assert(offsetof(MidSrvItem, text) == 365 && offsetof(MidSrvItem, number) == 628);
static_assert(offsetof(MidSrvItem, choice) == 644 && offsetof(MidSrvItem, date) == 710);
static_assert(offsetof(MidSrvItem, szFixedText) == 762 && offsetof(MidSrvItem, selection) == 1018);
static_assert(offsetof(MidSrvItem, abKind7) == 4412 && offsetof(MidSrvItem, text9) == 8415);
static_assert(offsetof(MidSrvItem, text10) == 8723 && sizeof(MidSrvItem) == 9032);
static_assert(offsetof(MidSrvNumberValue, nMin) == 8 && offsetof(MidSrvDateValue, byDateType) == 50);
static_assert(offsetof(MidSrvSelectionValue, byCount) == 33 && sizeof(MidSrvSelectionEntry) == 168);
static_assert(offsetof(MidSrvTextValue2, byCharClass) == 305);
static_assert(offsetof(MidSrvItemList, items) == 36 && offsetof(MidSrvItemList, szClosing) == 903236);
static_assert(sizeof(MidSrvItemList) == 904172);
static_assert(sizeof(MiddleServerAuthItem) == 440 && sizeof(MiddleServerAuthRecord) == 4472);
static_assert(offsetof(MiddleServerAuthRecord, count) == 36 && offsetof(MiddleServerAuthRecord, items) == 40);
static_assert(offsetof(MiddleServerAuthRecord, szClosing) == 4440);

// Kind 6: i32 at this offset of a stored item, the default is a listed key.
inline constexpr uint16_t kInterimDefaultFound = 72;

// The working descriptor of one item of a list (list order).
struct MidSrvItemDesc {
  int32_t kind;
  int32_t inputId;  // first input control, set by the template builder
  int32_t labelId;
  int32_t frameId;
  const char* label;
  const MidSrvItem* item;
  const void* value;  // the kind's value record; null for kinds 7 and 8
  int32_t autoFilled;
  MidSrvItemDesc* next;
};

// The number of items a list really holds: its count held to 0..10.
int MidSrv_ItemCount(const MidSrvItemList* list);
// Makes a list from the device safe to read: every text ended inside its
// field, selection counts held to 20.  The count itself is left as the
// device gave it (a form of more than ten items is refused by its users).
void MidSrv_SanitizeItemList(MidSrvItemList* list);

// 1 (also for an empty list, with no descriptors).
int MidSrv_BuildItemDescs(const MidSrvItemList* list, MidSrvItemDesc** head);
void MidSrv_FreeItemDescs(MidSrvItemDesc* head);
// Fills `record` (cleared first) with the device's defaults; 0 when memory
// runs out.
int MidSrv_ConvertItemList(const MidSrvItemDesc* descs, const MidSrvItemList* list, MiddleServerAuthRecord* record,
                           HANDLE printer);
// Builds the defaults and stores them as "InterimUI" and "InterimUITmp";
// nothing is written for an empty list (1).  0 when memory runs out.
int MidSrv_StoreInterimUI(HANDLE printer, const WCHAR* vendor, const MidSrvItemList* list);
// The slot of the record with the item's kind and name; null when none.
MiddleServerAuthItem* MidSrv_FindStoredItem(const MidSrvItem* item, MiddleServerAuthRecord* record);
// 30 when the minutes text (a leading "+" skipped) lies in 16..45 or
// -45..-16, else 0; *negative tells a negative 30.
int MidSrv_RoundTzMinutes(const char* text, int* negative);

// ---- Values of a slot.
// A slot whose values are secrets (passwords, masked entries) holds them
// with the password cipher, which enciphers on every model; it is marked so.
inline constexpr uint8_t kInterimSecretMark = 1;
// 1 for an item whose values are secrets: the password role, or a masked
// text or number input.
int MidSrv_IsSecretItem(const MidSrvItem* item);
// Enciphers the UTF-8 text into field `f` of the slot (its length into the
// slot); the cipher length, 0 when it does not fit or cannot be enciphered
// (nothing stays in clear then).  `secret` uses the password cipher and
// marks the slot.
int32_t MidSrv_PutValue(HANDLE printer, MiddleServerAuthItem* slot, const InterimField& f, const char* text,
                        bool secret = false);
// Deciphers field `f` of the slot into `out` (`capacity` bytes, terminated);
// false when the field holds no readable value (empty text then).
bool MidSrv_GetValue(HANDLE printer, const MiddleServerAuthItem* slot, const InterimField& f, char* out,
                     size_t capacity);
// The zone of a date slot packed as the zone list selects it: hours in the
// high 16 bits, minutes in the low (both signed), -1 without hours.
int32_t MidSrv_PackedZone(const char* hoursText, const char* minutesText);
