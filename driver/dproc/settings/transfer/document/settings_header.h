// The header of a settings document: where the settings came from (driver,
// version, system, user-interface language) and, for an EasySet favourite,
// its name, comment, icon and restore choices.  The record is stored whole
// inside EasySet records, so its bytes are fixed; in a document it is the two
// sections "DriverInfo" and "EasySetName".
#pragma once
#include <winnt.h>

#include <stddef.h>

#include "records/oemdev.h"
#include "transfer/document/settings_doc.h"

#pragma pack(push, 1)
struct SettingsHeader {
  char magic[4];         // "QVES"
  DWORD versionnum;      // format version of the document: 1
  WCHAR name[32];        // "DD-SETTING" for a settings file, else the favourite's name
  WCHAR comment[256];    // the favourite's comment
  WCHAR model[37];       // the printer's driver name, at most 36 characters
  WCHAR version[16];     // the driver version text
  WCHAR system[32];      // the print environment name
  WCHAR language[8];     // user-interface language code, upper case, at most 7 characters
  RestoreItems restoreItems;
  WORD locked;           // 1: the favourite cannot be renamed or edited
  WORD iconShown;
  WORD iconNumber;
  DWORD reserved;
  DWORD dataSize;        // bytes of document text in an EasySet record
};
#pragma pack(pop)
static_assert(sizeof(SettingsHeader) == 792);
static_assert(offsetof(SettingsHeader, versionnum) == 4);
static_assert(offsetof(SettingsHeader, name) == 8);
static_assert(offsetof(SettingsHeader, comment) == 72);
static_assert(offsetof(SettingsHeader, model) == 584);
static_assert(offsetof(SettingsHeader, version) == 658);
static_assert(offsetof(SettingsHeader, system) == 690);
static_assert(offsetof(SettingsHeader, language) == 754);
static_assert(offsetof(SettingsHeader, restoreItems) == 770);
static_assert(offsetof(SettingsHeader, locked) == 778);
static_assert(offsetof(SettingsHeader, iconShown) == 780);
static_assert(offsetof(SettingsHeader, iconNumber) == 782);
static_assert(offsetof(SettingsHeader, reserved) == 784);
static_assert(offsetof(SettingsHeader, dataSize) == 788);

constexpr DWORD kSettingsVersionNum = 1;
inline constexpr char kSettingsMagic[4] = {'Q', 'V', 'E', 'S'};

// The name and comment of an EasySet preset, used when a document read as a
// favourite brings none of its own.
struct SettingsHeaderFallback {
  WCHAR name[32];
  WCHAR comment[256];
};

// Writes (direction nonzero) the header's texts and versionnum into
// "DriverInfo" and "EasySetName", or reads (direction 0) the keys that are
// present with a value into the header.  On reading, an empty name or comment
// is taken from `fallback` when it has one, and `*fallbackUsed` (cleared
// first) is set.  Nonzero when every key was handled, else 0 with the last
// failure's error.
int SetIO_DriverInfo(int direction, SettingsDoc* doc, const SettingsHeaderFallback* fallback, SettingsHeader* header,
                     BOOL* fallbackUsed);
// Sets the magic, then reads the two sections.
int SetIO_ReadHeader(SettingsDoc* doc, const SettingsHeaderFallback* fallback, SettingsHeader* header,
                     BOOL* fallbackUsed);
int SetIO_WriteHeader(SettingsDoc* doc, const SettingsHeader* header);

// Fills a header for the running driver: magic, versionnum 1, name, comment,
// model (the driver name, cut to the 36 characters the field keeps), driver
// version, system and language (cut to 7); restore items, locked, icon
// fields, reserved and data size 0.  Null name or comment leave them empty.
void SetIO_FillHeader(SettingsHeader* header, const WCHAR* name, const WCHAR* comment, const WCHAR* driverName,
                      const WCHAR* language);

// Result codes of the compatibility test of an imported header.
enum : int {
  kHeaderOk = 0,
  kHeaderOtherModel = 10,
  kHeaderOtherLanguage = 11,
  kHeaderOtherVersion = 13,
};

// Whether a header read from a document suits this driver: versionnum must be
// 1 (else 13); the model must equal the driver name as a header stores it,
// i.e. its first 36 characters (else 10); the language must equal the
// user-interface language code as a header stores it, ASCII case ignored
// (else 11).  The version and system texts take no part.
int SetIO_CheckHeader(const SettingsHeader* header, const WCHAR* driverName, const WCHAR* language);

// Whether a header's language code `stored` (at most 7 characters) is made
// for the language `current` stands for: the same code, ASCII case ignored,
// or the abbreviated name of the user's UI language (e.g. "ENU") that
// settings files of earlier versions carry.
bool SetIO_SameLanguage(const WCHAR* stored, const WCHAR* current);

// SetIO_CheckHeader for the language `current`, also taking the language
// code settings files of earlier versions carry (see SetIO_SameLanguage).
int SetIO_CheckHeaderOfLanguage(const SettingsHeader* header, const WCHAR* driverName, const WCHAR* current);

// The abbreviated name of the user's UI language, upper case (e.g. "ENU"),
// the language code of settings files of earlier versions.
void Xfer_UiLanguageCode(WCHAR* out, DWORD cch);
