// The list sections of a settings document: up to ten per-page setting lists
// ("InterSheet1".."InterSheet10"), the overlay form list ("Overlay"), the
// private and public watermarks ("Watermark_Private", "Watermark_Public")
// and the display order of the watermarks ("Watermark_Order").
//
// Reading is gated by the restore items (per-page lists: item 4, overlay: 3,
// watermarks and order: 5, public watermarks also 6); a read that is not
// allowed does nothing and succeeds.  Writing is never gated.  A count read
// from a document sizes its list exactly; a count above
// kImageMaxListEntries, or one that cannot be allocated, fails the section.
#pragma once
#include "transfer/document/settings_image.h"

int SetIO_InterSheet(int direction, SettingsDoc* doc, SettingsImage* image, const RestoreItems* restore);
int SetIO_Overlay(int direction, SettingsDoc* doc, SettingsImage* image, const RestoreItems* restore);
// `selector` 1: the public watermarks, 0: the private ones.
int SetIO_Watermarks(int selector, int direction, SettingsDoc* doc, SettingsImage* image,
                     const RestoreItems* restore);
int SetIO_WatermarkOrder(int direction, SettingsDoc* doc, SettingsImage* image, const RestoreItems* restore);

// The overlay mode of the current model: 1 or 2 keep forms as files on the
// host, anything else in the device.
int SetIO_OverlayMode();

// The overlay form and watermark positions of a settings block against the
// lists they index: a form position outside the forms becomes 0, no form at
// all turns the overlay off (position -1, shared-folder-only switch 2 to 0),
// a watermark position beyond both watermark lists becomes 0 (answer 1).
int Settings_FixListPositions(int formCount, int sharedWatermarks, int personalWatermarks, OEMDEV* settings);

// Whether the field at byte `offset` of the private part is one of the
// positions above: it indexes the lists that come with the settings (a
// file's or a favourite's own forms and watermarks), not a list of the
// model, and only Settings_FixListPositions holds it against them.
bool Settings_IsListPosition(size_t offset);
