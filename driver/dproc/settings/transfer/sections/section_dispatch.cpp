#include "transfer/sections/section_dispatch.h"

#include <errhandlingapi.h>

#include "context/ui_type.h"
#include "transfer/sections/credentials.h"
#include "transfer/sections/device_sections.h"
#include "transfer/sections/list_sections.h"
#include "transfer/sections/oemdev_section.h"

namespace {

struct Accumulator {
  bool failed = false;
  DWORD error;
  Accumulator() : error(GetLastError()) {}
  void Step(int result) {
    if (result) return;
    failed = true;
    error = GetLastError();
  }
  int Result() const {
    if (!failed) return 1;
    SetLastError(error);
    return 0;
  }
};

void Lists(int direction, SettingsDoc* doc, SettingsImage* image, const RestoreItems* restore, Accumulator& acc) {
  acc.Step(SetIO_InterSheet(direction, doc, image, restore));
  acc.Step(SetIO_Overlay(direction, doc, image, restore));
  acc.Step(SetIO_Watermarks(0, direction, doc, image, restore));
  acc.Step(SetIO_Watermarks(1, direction, doc, image, restore));
  acc.Step(SetIO_WatermarkOrder(direction, doc, image, restore));
}

}  // namespace

int SetIO_All(int direction, SettingsDoc* doc, HANDLE printer, SettingsImage* image) {
  RestoreItems all;
  for (BYTE& b : all.item) b = 1;
  Accumulator acc;
  acc.Step(SetIO_DriverInfo(direction, doc, nullptr, &image->header, nullptr));
  acc.Step(SetIO_OEMDEV(direction, doc, 1, image->dev, &all, nullptr));
  if (!direction && image->dev) SetIO_ImportLegacyAccountKeys(doc, printer, image->dev);
  if (!direction && image->dev) image->dev->bPPTRmvWhiteBkg = 0;
  if (IsUITypeEnabled("OTHERTAB_ENABLE")) {
    acc.Step(SetIO_ExcelJobCtrl(direction, doc, image));
    acc.Step(SetIO_AuthUseEngine(direction, doc, image));
  }
  Lists(direction, doc, image, &all, acc);
  acc.Step(SetIO_DeviceOption(direction, doc, image));
  acc.Step(SetIO_SourceTraySetting(direction, doc, image));
  acc.Step(SetIO_Acquisition(direction, doc, printer, image));
  acc.Step(SetIO_InitialSetting(direction, doc, image));
  acc.Step(SetIO_Lumenvist(direction, doc, image));
  acc.Step(SetIO_CustomPaper(direction, doc, image));
  acc.Step(SetIO_CustomMedia(direction, doc, image));
  acc.Step(SetIO_WakeOnLan(direction, doc, printer, image));
  return acc.Result();
}

int SetIO_EasySetAll(int direction, SettingsDoc* doc, HANDLE printer, SettingsImage* image) {
  Accumulator acc;
  acc.Step(SetIO_DriverInfo(direction, doc, nullptr, &image->header, nullptr));
  const RestoreItems restore = image->header.restoreItems;
  acc.Step(SetIO_OEMDEV(direction, doc, 0, image->dev, &restore, image->fixed));
  if (!direction && image->dev) SetIO_ImportLegacyAccountKeys(doc, printer, image->dev);
  Lists(direction, doc, image, &restore, acc);
  return acc.Result();
}

int SetIO_WriteEasySetAll(SettingsDoc* doc, HANDLE printer, SettingsImage* image) {
  return SetIO_EasySetAll(1, doc, printer, image);
}
