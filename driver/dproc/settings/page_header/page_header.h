// The picture at the top of every document page: the paper or quality
// preview, or the drawing of the printer with its options (drawn by the
// device-dependent module); the toggle between the two for the whole sheet,
// the scrolling of the picture, the Printer Info link to the device's web
// page, and the EasySet selection turning "modified" after a page change.
#pragma once
#include <cstddef>

#include "windows.h"

#include "records/oemdev.h"
#include "records/by_feature/printer_view.h"
#include "sheet/sheet.h"

constexpr int kViewToggleButton = 1130;
constexpr int kPrinterInfoButton = 1201;
constexpr int kPictureAreaControl = 1199;

// The header hook of the common page hook chain.
void PageHook_Header(int pageId, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 1 for the device pages, which always show the printer.
int Page_IsDevicePage(int pageId);
// The page's picture control (1235, 1104 or 1236 by page id), or null.
HWND Page_GetPictureControl(int pageId, HWND dialog);
// WM_DRAWITEM of the picture control.  `previewFlag` is 0x10000 while the
// sheet's status value is set.
void Page_DrawPicture(int pageId, HWND dialog, HDC dc, const RECT *item, const PageContext *context, int previewFlag);
void Page_DrawPictureFrame(HDC dc, const RECT *rect);
// The setting-icon panel of a page, its tooltips in the page's window.
void Page_DrawIconPanel(HDC dc, const RECT *rect, HWND dialog, HWND tooltip);
// Repaints the picture area after a change.
void Page_InvalidatePicture(HWND dialog);
// Fills the printer-view description; `kind` 1 for a document page, 0 for a
// device page.  Held values of a change being evaluated stand for their
// fields.  Nothing is written without device settings.
void Page_BuildPrinterViewInfo(int kind, const PageContext *context, PrinterViewInfo *info);
void Page_SetViewButtonText(int pageId, HWND dialog, int printerView);
// Button 1201 is enabled exactly when the sheet has an address the link can
// open.
void Page_UpdatePrinterInfoButton(HWND dialog, const PageContext *context);

// The web page of a device address: "http://<address>/" for a dotted IPv4
// address or a host name, "http://[<address>]/" for an IPv6 address (its
// zone removed).  False (nothing written) for anything else, so an address
// can never make the shell open something other than a web page.
bool PrinterInfo_BuildUrl(const char *address, WCHAR *url, size_t capacity);

// Scrolling of the picture (the picture keeps a zero range today).
void Picture_Subclass(int pageId, HWND dialog, const PageContext *context);
void Picture_ResetScroll(int pageId, HWND dialog, const PageContext *context);
// The position a scroll request moves to, within [min, max - page] (the
// lower bound wins for a range smaller than the page).
int Picture_ScrollPosition(int code, int thumb, int position, int min, int max, int page);

// The sheet's EasySet selection becomes "modified": kind byte 3, no name.
// Does nothing while the sheet has no EasySet list.
void EasySet_MarkModified(HWND dialog, OEMDEV *oemdev);

// What other parts of the driver draw or keep; each null entry does nothing.
struct PageHeaderServices {
  // The paper and quality previews.
  void (*drawPagePreview)(HDC dc, const RECT *rect, const PageContext *context, int fromBackup);
  void (*drawQualityPreview)(HDC dc, const RECT *rect, const PageContext *context, int fromBackup);
  // The page's setting-icon panel (control 1123) and its tooltips.
  void (*drawFunctionIcons)(HDC dc, const RECT *rect, HWND dialog, HWND tooltip);
  // Moves the EasySet list to "none" and the page's combo 1132 to the
  // modified entry, with its Save and Edit buttons.
  void (*showEasySetModified)(HWND dialog, const PageContext *context);
};
void PageHeader_SetServices(const PageHeaderServices &services);
const PageHeaderServices &PageHeader_Services();
