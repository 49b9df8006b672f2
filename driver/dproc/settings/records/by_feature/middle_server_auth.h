// The interim (middle-server) authentication form as the driver stores it
// per printer ("InterimUI", "InterimUITmp") and hands it to the job: the
// device's form name, up to ten input controls with their enciphered values
// and a closing text.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct MiddleServerAuthItem {
  char szName[32];  // the control's id
  uint8_t kind;     // 1, 5, 9, 10 text; 2 number; 3 toggle; 4 date and time; 6 selection
  uint8_t role;     // 2 the logon name, 3 the password
  uint8_t reserved[2];  // [0]: kInterimSecretMark when the values are held as secrets
  uint8_t data[404];    // by kind, see the offsets below (from the item's start)
};
struct MiddleServerAuthRecord {
  uint32_t renewal;        // the device's renewal stamp when confirmed; 0 for defaults
  char szSettingName[32];  // the device's input screen
  int16_t count;           // 0 to 10
  uint16_t reserved;
  MiddleServerAuthItem items[10];
  char szClosing[32];
};
#pragma pack(pop)
static_assert(sizeof(MiddleServerAuthItem) == 440);
static_assert(sizeof(MiddleServerAuthRecord) == 4472);
static_assert(offsetof(MiddleServerAuthRecord, count) == 36);
static_assert(offsetof(MiddleServerAuthRecord, items) == 40);

// Where a value lies in an item: its cipher buffer and the 16-bit length.
struct InterimField {
  uint16_t at;
  uint16_t capacity;
  uint16_t lengthAt;
};
constexpr InterimField kInterimText{36, 401, 438};     // kinds 1, 5, 9, 10
constexpr InterimField kInterimNumber{36, 17, 54};     // kinds 2 and 3
constexpr InterimField kInterimSelection{36, 33, 70};  // kind 6
constexpr uint16_t kInterimDateKind = 36;              // kind 4: the date form, then seven fields
constexpr InterimField kInterimDate[7] = {{37, 17, 54},   {56, 17, 74},   {76, 17, 94},  {96, 17, 114},
                                          {116, 17, 134}, {136, 17, 154}, {156, 17, 174}};
