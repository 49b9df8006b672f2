// Binding of the constraint items to the places their values live for one
// run: a field of the private DEVMODE section, of the device-option record,
// of the custom paper entry selected on the page, or what the
// device-dependent module names.
#pragma once
#include <cstdint>

#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_page.h"

// Value type codes of a bound field.
enum : int32_t {
  kCstValueInt32 = 8,    // 1, 2, 3, 7 and 8 read and write 32 bits
  kCstValueByte = 4,     // unsigned 8-bit
  kCstValueShort = 5,    // signed 16-bit
  kCstValueWord = 6,     // unsigned 16-bit
  kCstValueSByte = 9,    // signed 8-bit
  kCstValueReadOnly = 10,  // read as 32 bits, never written
};

void Cst_BindItems(HWND page, uint16_t controlId, ConstraintItem* items, OEMDEV* dm, DevOption* options,
                   PageWorkArea* work, const DeviceOptionEntry* deviceOptions);
