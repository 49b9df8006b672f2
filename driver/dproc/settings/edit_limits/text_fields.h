// The edit fields of the dialogs whose texts the printer's settings keep
// and a settings file carries: each dialog and the import check a text of
// one by the same field (its input limits of the model, else the length
// the field keeps).
#pragma once
#include <cstdint>

#include "per_page/per_page_records.h"

struct TBTextField {
  int32_t controlId;
  int chars;  // the field's length where the model gives it no input limit
};

// The Acquisition Setting dialog's SNMP read community and the driver's
// own device password; the Wake on LAN Setting dialog's MAC address.
inline constexpr TBTextField kCommunityField{3302, 63}, kDriverPasswordField{3282, 31}, kMacAddressField{3504, 31};
// The per-page list's name and a tab sheet's caption.
inline constexpr TBTextField kPerPageNameField{1626, int(kPerPageNameChars)}, kCaptionField{1146, int(kTabTextChars)};
// A custom media's name and a custom paper's name.
inline constexpr TBTextField kCustomMediaNameField{3366, 127}, kCustomPaperNameField{1553, 31};
