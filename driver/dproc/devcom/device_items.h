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
