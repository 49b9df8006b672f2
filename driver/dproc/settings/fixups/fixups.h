// Settings that only make sense together with others, brought back into line
// after the orientation, the N-up, the paper or the binding changed, when a
// page becomes active and after an EasySet was applied.  Each fix-up answers
// 1 when it changed the settings (the caller then refreshes its controls and
// runs the constraints again) and 0 otherwise.  The sheet forms work on the
// sheet's private section; the "Of" forms on any settings record.
#pragma once
#include <cstdint>

#include "records/oemdev.h"
#include "sheet/sheet.h"

// Binding position against the way the sheet lies: a model with the four
// binding edges keeps an edge of the sheet's long or short side; any other
// model keeps its automatic binding codes (14 to 17).
int Paper_FixBinding(OEMDEV* priv);
int Fix_BindingOf(OEMDEV* priv);
// The sheet form applies only on models with the four binding edges.
int Fix_Binding(const PageContext* page);
// The page order of 2-up, 4-up and larger layouts.
int Fix_PageLayoutOf(OEMDEV* priv);
int Fix_PageLayout(const PageContext* page);
// The staple and punch positions: the current option's variant for the
// binding edge.
int Fix_StapleModeOf(OEMDEV* priv);
int Fix_StapleMode(const PageContext* page);
int Fix_PunchNum(OEMDEV* priv);
// Booklet order and layout mode against the orientation.
int Fix_BookletOrderOf(OEMDEV* priv);
int Fix_BookletOrder(const PageContext* page);
int Fix_LayoutModeOf(OEMDEV* priv);
int Fix_LayoutMode(const PageContext* page);
// Sheets of another host: poster and driver booklet are reset when the host
// or the printer cannot carry them.  0 for a sheet of the UI core.
int Fix_NupForHost(const PageContext* page);
int Fix_BookletForHost(const PageContext* page);
// Runs the whole set on `copy` (8,256 bytes; it may be the sheet's own
// section) and applies the printer's monochrome defaults; the sheet's own
// section is left as it was.  The OR of the fix-ups' answers (the monochrome
// step does not count).
int Fix_DevModeSettings(const PageContext* page, OEMDEV* copy);

// An entry of the sheet's watermark order list.
#pragma pack(push, 1)
struct WmkListEntry {
  char key[32];
  int32_t kind;  // 1 a public watermark of the printer, 0 a private one of the user
  WCHAR name[32];
};
#pragma pack(pop)
static_assert(sizeof(WmkListEntry) == 100);

// 1 when the entry names the record: by key when both have one, by title
// when neither has; never when only one has a key.
int Wmk_IsSameName(const WmkListEntry* entry, const WatermarkRecord* record);
void Wmk_SetName(WmkListEntry* entry, const WatermarkRecord* record, int32_t kind);
// Keeps the record's font face when the screen has it as a TrueType font,
// else gives it the model's default watermark face.
void Font_EnsureDisplayFace(WatermarkRecord* record);

// Brings the settings' watermark in line with the sheet's lists: with the
// watermark on, the first order entry whose record equals the settings'
// watermark (font faces made displayable on both sides) becomes the chosen
// row; otherwise the row at `wWmkListPos` (row 0 when it lies beyond the
// list) gives its record to `WmkInfo`.  An empty list changes nothing.
void Wmk_SyncSelection(const PageContext* page, OEMDEV* settings);
