// The settings image: everything a settings document carries for a printer
// and its user, collected in one record.  An export fills an image from the
// printer and the user's registry and lets the section serializers write it
// into a document; an import lets them read a document into a fresh image
// and then stores the image.
//
// Every section serializer keeps one contract: direction 1 writes its keys
// from the image into the document, direction 0 reads them from the document
// into the image; a key that is absent or empty leaves its field as it was;
// the result is nonzero when every key was handled, else 0 with the error of
// the last failing key as the thread's last error; the other keys are still
// handled after a failure.
#pragma once
#include <winnt.h>

#include <stddef.h>

#include "model_defaults/model_defaults.h"
#include "per_page/per_page_lists.h"
#include "records/by_feature/custom_paper.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "transfer/document/settings_header.h"

constexpr int kImagePerPageLists = 10;
constexpr DWORD kCustomPaperDataSize = sizeof(CustomPaperData);

// Largest number of entries a list section accepts from a document.  The
// property sheet keeps far fewer; a count above this is damage, and the
// section fails instead of allocating for it.
constexpr DWORD kImageMaxListEntries = 4096;


#pragma pack(push, 1)
// One overlay form: a form file path for models that keep forms on the host
// (overlay mode 1 or 2), else a device overlay's name, comment and resolution.
struct FormListEntry {
  union {
    WCHAR path[520];
    struct {
      CHAR name[41];
      CHAR comment[64];
      LONG resolution;
    } device;
  };
};

// One entry of the display order of the watermarks.
struct WatermarkOrderEntry {
  CHAR szKey[32];
  DWORD bPublic;
  WCHAR szName[32];
};
#pragma pack(pop)
static_assert(sizeof(FormListEntry) == 1040);
static_assert(sizeof(WatermarkOrderEntry) == 100);
static_assert(offsetof(WatermarkOrderEntry, szName) == 36);

// Printer-data values the acquisition and wake-on-LAN sections carry.  A read
// only fills them in; the import stores them after the document has passed
// its checks, and only with full access to the printer.
struct ImagePrinterData {
  BOOL loginRead;          // "RelvaneDrvUserPass" came from the document
  BYTE login[76];          // 74 data bytes, i16 count at 74
  BOOL communityRead;      // "ReadCommunityName" came from the document
  DWORD communityLen;
  BYTE community[82];
  BOOL macRead;            // "MacAddress" came from the document
  DWORD macLen;
  BYTE mac[74];
};

struct SettingsImage {
  SettingsHeader header;
  OEMDEV* dev;  // belongs to the caller
  PerPageList* perPage[kImagePerPageLists];
  FormListEntry* forms;
  DWORD formCount;
  WatermarkRecord* publicWmk;
  DWORD publicCount;
  WatermarkRecord* privateWmk;
  DWORD privateCount;
  WatermarkOrderEntry* order;
  DWORD orderCount;
  ColorProfileEntry* profiles[3];  // RGB source, simulation, destination; not in documents
  DWORD profileCounts[3];
  DevOption devOption;
  BYTE customPaper[kCustomPaperDataSize];
  DWORD excelJobCtrl;
  DWORD authUseEngine;
  FixSettingRecord* fixed;  // belongs to the caller; may be null
  ImagePrinterData printerData;
  // The device login and the SNMP read community are credentials: an export
  // writes them into a document only when this is set.
  BOOL exportCredentials;
};

// Allocates a zero-filled image (null with the error when memory runs out).
SettingsImage* SetImage_New();
// Releases every list the image holds and empties the slots.
void SetImage_Clear(SettingsImage* image);
// SetImage_Clear, then releases the image; nothing for null.
void SetImage_Delete(SettingsImage* image);

// Zero-filled block of `count` entries of `size` bytes; null (with
// ERROR_NOT_ENOUGH_MEMORY) when the product does not fit or memory runs out.
void* SetImage_AllocArray(DWORD count, size_t size);
void SetImage_Free(void* block);
