// What a private part read from a settings file or an Easy Set may hold on
// the printer's model, as the sheet would let the user set it: every number
// the sheet bounds lies in the range the sheet's own range readers give, and
// every setting chosen from a list holds a value that the model's list
// offers.  The value the model itself starts with is always taken.
//
// Settings are found through the model's constraint items, which tie each
// setting to its field and its list, so that a setting or list a model gains
// is checked without a further entry here.
#pragma once
#include <cstddef>
#include <cstdio>
#include <vector>

#include "records/devoption.h"
#include "records/oemdev.h"
#include "transfer/sections/oemdev_section.h"

struct ImportSetting {
  OemDevValue field;  // the document's key, the value and the range it missed
  char keyword[32];   // the setting (the keyword of its constraint item)
  bool listed;        // chosen from a list; else a bounded number
  bool inEffect;      // false for the detail of a setting that is off
  size_t offset;      // of the field in the private part
  size_t width;       // of the field, in bytes
};

// Every value of `dev` the current model does not take, once per field, in
// the order of the model's settings.  A tray record naming a tray the
// model's list lacks is one setting, the whole record, not in effect.
std::vector<ImportSetting> Import_FindUnfitValues(const OEMDEV* dev);

struct SettingsImage;
struct SettingsDoc;
// The first value of a per-page list of `image` the sheet would not give
// it: a field of the list's tab paper outside what the index paper dialog
// takes ("TabPaper.nGap"), or a value of an entry that the model's list of
// its column does not offer ("ISPerPage3.nStaple" of the list's section);
// false when every value fits.
// With the document `doc` the image was read from, a number of tabs is
// judged as the document holds it.
struct SettingsImage;
struct SettingsDoc;
bool Import_FindUnfitPerPageValue(const SettingsImage* image, SettingsDoc* doc, OemDevValue* out);

// The first text of `dev` that the page or dialog showing it refuses (the
// chapter pages while chapters are on), named by its key, with the message
// of that page.  False when every one holds.
bool Import_FindUnfitText(const OEMDEV* dev, OemDevValue* out);

// The first value of a watermark row of `image` (its public, then its
// private rows) that the sheet would not take as the chosen watermark of
// `dev`, named as the document holds it ("WMInfo2.wSize"); false when
// every row fits.
bool Import_FindUnfitWatermark(const OEMDEV* dev, const SettingsImage* image, OemDevValue* out);

// The first custom media of `options` whose base paper the custom media
// dialog does not offer, named as the document holds it ("media4"); a slot
// as the model starts it is always taken.  With the document `doc` the
// options were read from, a value the field could not hold is named as the
// document holds it.  False when every slot fits.
struct SettingsDoc;
bool Import_FindUnfitCustomMedia(const DevOption* options, SettingsDoc* doc, OemDevValue* out);

// The first number of the device sections of a file, read into `image`
// from `doc` (the Configure page's switches and lists, the media the
// printer reports per tray, the acquisition, web utility and wake-on-LAN
// settings, the administrator's switches, the Other page's user switches
// and the number of custom papers) that the control showing it would not
// hold, or that its field cannot hold as the document holds it; named by
// its setting where an item of the model shows it, else by its key.  A
// value as the model starts it is always taken.  False when every one fits.
bool Import_FindUnfitDeviceValue(const SettingsImage* image, SettingsDoc* doc, OemDevValue* out);

// Whether the device the acquisition settings of `options` name is one the
// Acquisition Setting dialog takes; when not, `out` names the address and
// `saying` (`capacity` bytes) gets the dialog's message.
bool Import_FindUnfitAcquisition(const DevOption* options, OemDevValue* out, char* saying, size_t capacity);

// The first device option of `doc` whose value no entry of the model's
// list of that option names (the Configure page offers only those): `out`
// names the option and `text` (`capacity` bytes) gets the value as the file
// holds it.  False when each names one.
bool Import_FindUnknownDeviceOption(SettingsDoc* doc, OemDevValue* out, char* text, size_t capacity);

// Gives each listed setting of `unfit` the model's starting value; answers
// how many changed.
int Import_TakeModelDefaults(OEMDEV* dev, const std::vector<ImportSetting>& unfit);

// Gives every list setting of `dev` that the current model does not offer
// the model's starting value, as the sheet holds settings of another model
// once chosen (a number outside its range is its bound's to refuse, and is
// left): the settings fitted, in the order of the model's settings.  Every
// way settings come in from outside the printer's sheet (a favourite, an
// application's DEVMODE) fits them so.
std::vector<ImportSetting> Import_FitListValues(OEMDEV* dev);

// A value that would wrap in its field (`wrapped`, as the document holds
// it) takes the range of its setting where the model bounds it, so that the
// message gives the range the user may choose from; `dev` holds what was
// read.
void Import_NameRange(const OEMDEV* dev, OemDevValue* wrapped);

// `text` with %1 replaced by the value's key, %2 by the value (by
// `valueText` for a value the file holds as a text), %3 and %4 by the range
// it missed, cut to `count` characters (always terminated).
template <typename Ch>
void Import_Describe(const OemDevValue& value, const Ch* text, Ch* out, size_t count, const char* valueText = nullptr) {
  if (!out || !count) return;
  size_t n = 0;
  auto put = [&](const char* piece) {
    for (; *piece && n + 1 < count; ++piece) out[n++] = static_cast<Ch>(static_cast<unsigned char>(*piece));
  };
  char number[16];
  for (const Ch* p = text; p && *p && n + 1 < count; ++p) {
    if (p[0] != Ch('%') || p[1] < Ch('1') || p[1] > Ch('4')) {
      out[n++] = *p;
      continue;
    }
    const long v = p[1] == Ch('2') ? value.value : p[1] == Ch('3') ? value.min : value.max;
    std::snprintf(number, sizeof number, "%ld", v);
    put(p[1] == Ch('1') ? value.key : p[1] == Ch('2') && valueText ? valueText : number);
    ++p;
  }
  out[n] = 0;
}
