// The items of one device query, shared with the device-dependent module:
// the question names are written by the driver, the answers by the module.
#pragma once
#include <cstdint>

struct MibOptionItem {
  char name[32];   // the model's device-option keyword
  char value[32];  // the device's answer keyword
};
static_assert(sizeof(MibOptionItem) == 64);

struct TrayStatusItem {
  char tray[32];  // the model's tray keyword
  char size[32];
  char orientation[32];
  char type[32];
  char weight[32];
  char colour[32];
  char hole[32];
  uint32_t flag;
};
static_assert(sizeof(TrayStatusItem) == 228);

// One paper the device has registered under a name of its own.
struct EntryPaperItem {
  char number[16];
  char16_t name[128];  // the registered name
  char media[128];     // the media-type keyword it stands for
};
static_assert(sizeof(EntryPaperItem) == 400);

// One consumable of a supplies request: the driver names it, the module
// answers its kind (0 unknown, 1 level, 2 status, 3 not on this model),
// value and colour.
struct ConsumableItem {
  char name[32];
  uint32_t kind;
  int32_t value;
  uint32_t colour;  // COLORREF
};
static_assert(sizeof(ConsumableItem) == 44);
