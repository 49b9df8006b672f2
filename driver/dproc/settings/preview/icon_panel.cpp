// The function-icon panel of the document pages: a 5 x 3 grid of small
// icons of the job functions in force, each cell with a tooltip naming its
// setting.  A cell whose function the model lacks stays white without a tip.
#include <vector>

#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "preview/preview.h"
#include "preview/preview_internal.h"

using namespace preview;

namespace {

// What one cell shows: icon layers (image, mask) from bottom to top and the
// view-tip numbers of its tooltip.
struct CellPicture {
  // Drawn in the order they were added, so a later layer covers an earlier one.
  std::vector<std::pair<int, int>> layers;
  // Handed to the tooltip service in this order; an empty list registers no tooltip.
  std::vector<int> tips;
  // A mask of 0 stands for the id after the image; an explicit mask lets several images share one.
  void Add(int image, int mask = 0) { layers.emplace_back(image, mask ? mask : image + 1); }
};

// Without a capability record this gives a zeroed one, so callers need no null test and every
// function reads as lacking.
const CmnDevCap& Switches() {
  static const CmnDevCap kNone{};
  return Cap() ? *Cap() : kNone;
}

CellPicture OutputMethod(const OEMDEV& s) {
  const CmnDevCap& c = Switches();
  CellPicture p;
  const int k = c.nCapOverlay_DlgType;
  // Form creation takes over the whole cell: the early return leaves out both the output method
  // and the tandem layer. Which setting signals it depends on the overlay dialog type.
  if ((k == 1 && s.bCreateForm) || (k == 2 && (s.nOverlay_Switch_op == 1 || s.nOverlay_Switch_op == 4))) {
    p.Add(801);
    p.tips = {8};
    return p;
  }
  const bool tandem = c.bCapTandem && s.bTandem;
  // Added before the method's icon so that it lies underneath.
  if (tandem) p.Add(813);
  switch (s.nOutputMethod) {
    case 1: case 7: p.Add(807); p.tips = {2}; break;
    case 2: case 8: p.Add(809); p.tips = {3}; break;
    case 3: p.Add(803); p.Add(811); p.tips = {4}; break;
    case 4: case 10: p.Add(805); p.tips = {5}; break;
    case 9: p.Add(803); p.Add(815); p.tips = {6}; break;
    case 11: p.Add(1086); p.tips = {9}; break;
    default: p.Add(803); p.tips = {1};
  }
  // Has to follow the switch, whose cases assign the whole tip list and would wipe out a tip added
  // earlier.
  if (tandem) p.tips.push_back(7);
  return p;
}

CellPicture OnOff(bool on, int off, int onIcon, int offTip, int onTip) {
  CellPicture p;
  p.Add(on ? onIcon : off);
  p.tips = {on ? onTip : offTip};
  return p;
}

CellPicture Folding(const OEMDEV& s) {
  const CmnDevCap& c = Switches();
  const bool f = c.bCapFolding, st = c.bCapCenterStaple, t = c.bCapTrim;
  CellPicture p;
  if (f && s.bFolding) {
    // Folding modes not listed below keep this icon and tip.
    int icon = 845, tip = 51;
    switch (s.nFoldingMode) {
      case 1: icon = 861; tip = 53; break;
      case 2: icon = 861; tip = 54; break;
      case 4: case 18: case 19: icon = 847; tip = 52; break;
      case 5: case 20: case 21: icon = 849; tip = 55; break;
      case 6: icon = 851; tip = 56; break;
      case 7: icon = 863; tip = 57; break;
      case 8: icon = 865; tip = 58; break;
      case 9: icon = 829; tip = 59; break;
      case 10: icon = 831; tip = 60; break;
      case 11: icon = 841; tip = 61; break;
      case 12: icon = 843; tip = 62; break;
      case 13: icon = 857; tip = 63; break;
      case 14: icon = 859; tip = 64; break;
      case 15: icon = t && s.bTrim ? 855 : 853; tip = 65; break;
      default: break;
    }
    p.Add(icon);
    p.tips.push_back(tip);
  } else {
    int icon = 833;
    // Trim changes the icon only together with centre stapling, and only on a model that can trim.
    if (st && s.bCenterStapleFold) icon = t && s.bTrim ? 839 : 837;
    p.Add(icon);
    // A model that can only centre-staple gets no folding tip at all.
    if (f) p.tips.push_back(50);
  }
  // Staple and trim tips follow in both branches, so a fully equipped model shows three tips:
  // folding, staple, trim.
  if (st) p.tips.push_back(s.bCenterStapleFold ? 81 : 80);
  if (t) p.tips.push_back(s.bTrim ? 91 : 90);
  return p;
}

// Layers are stacked from the back of the document to the front: inserted back cover, back cover,
// body, front cover, inserted front cover. Changing the order of the Add calls changes which sheet
// covers which. A cover mode outside 1 to 5 adds neither its layer nor its tip.
CellPicture Covers(const OEMDEV& s) {
  const CmnDevCap& c = Switches();
  const bool perPage = c.bCapPerPageSetting && s.CoverMFP.bUsePerPageSet;
  const bool pf = c.bCapPICover && s.CoverMFP.bPIFCover, pb = c.bCapPICover && s.CoverMFP.bPIBCover;
  const bool fc = s.bFrontCover, bc = s.bBackCover, any = fc || bc || pf || pb;
  CellPicture p;
  if (pb) p.Add(881);
  if (bc) {
    const int m = s.nBackCoverMode;
    if (m == 1 || m == 4) p.Add(867);
    else if (m == 2 || m == 3 || m == 5) p.Add(869);
  }
  // Per-page setting takes precedence over the covers, both in the body icon and in the first tip.
  p.Add(perPage ? 875 : any ? 873 : 871);
  if (fc) {
    const int m = s.nFrontCoverMode;
    if (m == 1 || m == 4) p.Add(877);
    else if (m == 2 || m == 3 || m == 5) p.Add(879);
  }
  if (pf) p.Add(883);
  if (c.bCapPerPageSetting) p.tips.push_back(perPage ? 102 : any ? 101 : 100);
  // Indexed by cover mode, with entry 0 unused because the lookups are limited to 1 to 5. Front
  // mode 2 gives tip 106; modes 1 and 4 share a tip as they share an icon.
  static const int kFront[6] = {0, 104, 106, 107, 104, 105}, kBack[6] = {0, 109, 111, 112, 109, 110};
  if (!fc) p.tips.push_back(103);
  else if (s.nFrontCoverMode >= 1 && s.nFrontCoverMode <= 5) p.tips.push_back(kFront[s.nFrontCoverMode]);
  if (!bc) p.tips.push_back(108);
  else if (s.nBackCoverMode >= 1 && s.nBackCoverMode <= 5) p.tips.push_back(kBack[s.nBackCoverMode]);
  if (c.bCapPICover) {
    p.tips.push_back(pf ? 114 : 113);
    p.tips.push_back(pb ? 116 : 115);
  }
  return p;
}

CellPicture CarbonCopy(const OEMDEV& s) {
  CellPicture p;
  if (!s.CarbonCopyTBL.bCarbonCopy) {
    p.Add(11152);
    p.tips = {270};
    return p;
  }
  p.Add(11150);
  // Another copy order keeps the icon but gets no tip.
  if (s.CarbonCopyTBL.nCopyOrder == 0) p.tips = {272};
  else if (s.CarbonCopyTBL.nCopyOrder == 1) p.tips = {271};
  return p;
}

CellPicture Ohp(const OEMDEV& s) {
  CellPicture p;
  // All three states share mask 898, so it is passed explicitly instead of the usual id after the
  // image.
  if (!s.bOHP) p.Add(899, 898), p.tips = {130};
  else if (s.nOHPMode == 2) p.Add(900, 898), p.tips = {132};
  else p.Add(897, 898), p.tips = {131};
  return p;
}

bool WatermarkInEffect(const OEMDEV& s, const PageContext* page) {
  // On a sheet that is not a UI core sheet, a model with booklet printing drops the watermark for
  // duplex values 3 and 4. Both watermark cells ask here so that they agree.
  return s.bWmk && (Sheet_IsUICoreSheet(page) || !Switches().bCapBookletPrint || (s.nDuplex != 3 && s.nDuplex != 4));
}

CellPicture Watermark(const OEMDEV& s, const PageContext* page) {
  CellPicture p;
  if (!WatermarkInEffect(s, page)) p.Add(907, 906), p.tips = {150};
  else if (s.WmkInfo.bBkGrnd) p.Add(909, 906), p.tips = {151};
  else p.Add(908, 906), p.tips = {152};
  return p;
}

CellPicture WatermarkOverlay(const OEMDEV& s, const PageContext* page) {
  const int k = Switches().nCapOverlay_DlgType, op = s.nOverlay_Switch_op;
  int overlay = 0;  // 0 none, 1 printing, 2 form creation
  // Form creation is tested first and so wins when overlay printing is on as well.
  if ((k == 1 && s.bCreateForm) || (k == 2 && (op == 1 || op == 4))) overlay = 2;
  else if (((k == 0 || k == 1) && s.bOverlay) || (k == 2 && (op == 2 || op == 3))) overlay = 1;
  const bool wmk = WatermarkInEffect(s, page);
  static const int kIcons[2][3] = {{11112, 11114, 11116}, {11118, 11120, 11122}};
  static const int kTips[2][3] = {{220, 222, 221}, {223, 225, 224}};
  static const int kTips2[2][3] = {{237, 239, 238}, {241, 243, 242}};
  CellPicture p;
  // The bool serves as the row index. With dialog type 1, a watermark and overlay printing this
  // picks icon 11120 and tip 225.
  p.Add(kIcons[wmk][overlay]);
  int tip = k == 2 ? kTips2[wmk][overlay] : kTips[wmk][overlay];
  // Dialog type 2 has two operations each for printing and form creation; the tables hold the tip
  // for one, and 3 and 4 are replaced here.
  if (k == 2 && overlay == 1 && op == 3) tip = wmk ? 244 : 240;
  if (k == 2 && overlay == 2 && op == 4) tip = wmk ? 251 : 250;
  p.tips = {tip};
  return p;
}

CellPicture CopyProtect(const OEMDEV& s) {
  const int v = Switches().nCapCopyProtect;
  CellPicture p;
  // Capability values 2 and 3 read the operation from nCSE_CopyProtectOp; the other values use
  // bCompositeMethod further down.
  if (v == 2 || v == 3) {
    if (!s.bCopyProtect) {
      p.Add(v == 2 ? 1101 : 956);
      p.tips = {245};
      return p;
    }
    static const int kIcons[5] = {0, 1093, 1095, 1097, 1099};
    const int op = s.nCSE_CopyProtectOp;
    // An operation outside 1 to 4 leaves the cell without icon and tip. Operation 2 gives icon
    // 1095 and tip 247.
    if (op >= 1 && op <= 4) {
      p.Add(kIcons[op]);
      p.tips = {245 + op};
    }
    return p;
  }
  if (!s.bCopyProtect) {
    p.Add(956);
    p.tips = {226};
  } else if (s.bCompositeMethod == 0) {
    p.Add(11108);
    p.tips = {228};
  } else if (s.bCompositeMethod == 1) {
    p.Add(11110);
    p.tips = {v == 256 ? 250 : 227};
  }
  return p;
}

CellPicture Colour(const OEMDEV& s) {
  struct Entry {
    int colour, colourTip, gray, grayTip;
  };
  static const Entry kByPreset[10] = {{910, 160, 930, 180}, {910, 161, 930, 181}, {922, 162, 940, 182},
                                      {924, 163, 942, 183}, {918, 164, 938, 184}, {928, 165, 946, 185},
                                      {912, 166, 932, 186}, {920, 167, 930, 187}, {914, 168, 934, 188},
                                      {916, 169, 936, 189}};
  // Presets above 9 use the first row. Some presets share a picture, such as the gray one of 0, 1
  // and 7, and only the tip tells them apart.
  const Entry& e = kByPreset[s.nColorMatch <= 9 ? s.nColorMatch : 0];
  CellPicture p;
  const bool colour = ColourPictures(s.nColorMode);
  p.Add(colour ? e.colour : e.gray);
  p.tips = {colour ? e.colourTip : e.grayTip};
  return p;
}

CellPicture UserAuth(const PageContext* page) {
  const DevOption* options = Sheet_GetDeviceOptions(page);
  CellPicture p;
  // Missing device options do not count as disabled: the cell then shows the enabled icon with tip
  // 201.
  if (options && IsDeviceOptionValue(options, "DevUserAuthentication", "DevUserAuthentic_Dis")) {
    p.Add(948);
    p.tips = {200};
    return p;
  }
  p.Add(950);
  static const char* const kValues[5] = {"DevUserAuthentic_Engin", "DevUserAuthentic_GeneralSV",
                                         "DevUserAuthentic_EngineandGSV", "DevUserAuthentic_InterSV",
                                         "DevUserAuthentic_EngineandISV"};
  int tip = 201;
  for (int i = 0; i < 5 && options; ++i)
    if (IsDeviceOptionValue(options, "DevUserAuthentication", kValues[i])) {
      // The tip follows the position in kValues, so the order of that list must match the tip
      // numbers; the third value gives 203. Without a match 201 stays.
      tip = 201 + i;
      break;
    }
  p.tips = {tip};
  return p;
}

CellPicture AccountTrack(const PageContext* page) {
  const DevOption* options = Sheet_GetDeviceOptions(page);
  // Unlike user authentication, missing options show this function as off.
  const bool on = options && IsDeviceOptionValue(options, "DevAccountTrack", "DevAccountTrack_Ena");
  return OnOff(on, 952, 954, 210, 211);
}

CellPicture DateTimePage(const OEMDEV& s) {
  const bool date = s.DateTimePageNo.bDateTime, number = s.DateTimePageNo.bPageNo;
  CellPicture p;
  if (date && number) p.Add(11128), p.tips = {232};
  else if (date) p.Add(11130), p.tips = {231};
  else if (number) p.Add(11124), p.tips = {230};
  else p.Add(11126), p.tips = {229};
  return p;
}

CellPicture HeaderFooter(const OEMDEV& s, const PageContext* page) {
  const PageWorkArea* work = Sheet_GetWorkArea(page);
  CellPicture p;
  // Until the header and footer details have been acquired only the main switch is known, so the
  // cell shows both or neither.
  if (!work || !work->bHeaderFooterAcquired) {
    if (s.bHeadFooter) p.Add(11138), p.tips = {234};
    else p.Add(11132), p.tips = {233};
    return p;
  }
  if (work->bHeaderFooterNone) {
    // As the cell has always named it: the date/time cell's "neither" tip.
    p.Add(11132);
    p.tips = {229};
    return p;
  }
  bool header = false, footer = false;
  if (s.bHeadFooter) {
    // Zeroed because the fetch may be skipped or fail.
    BYTE h[4] = {}, f[4] = {};
    const auto fetch = Preview_Services().deviceHeaderFooter;
    // The order of the tests matters: the service pointer is checked before it is called, and only
    // for a device setting of 1 or more.
    const bool known = s.nHFE_DevSetting >= 1 && fetch && fetch(s.nHFE_DevSetting, h, f);
    // A header counts when it is switched on for printing or when any of its four device bytes is
    // nonzero; the footer goes by the same rule.
    header = s.bHFE_PrintHeader || (known && (h[0] || h[1] || h[2] || h[3]));
    footer = s.bHFE_PrintFooter || (known && (f[0] || f[1] || f[2] || f[3]));
  }
  if (header && footer) p.Add(11138), p.tips = {234};
  else if (header) p.Add(11136), p.tips = {236};
  else if (footer) p.Add(11134), p.tips = {235};
  else p.Add(11132), p.tips = {233};
  return p;
}

void DrawCell(HDC dc, const RECT& cell, HWND window, HWND tooltip, const CellPicture& p) {
  for (const auto& [image, mask] : p.layers) {
    Bitmap i(image), m(mask);
    // Computed afresh for each layer, because IconPanel_DrawIcon overwrites the rectangle with the
    // area it drew.
    RECT r;
    IconPanel_CellRect(&cell, &r, 0);
    IconPanel_DrawIcon(dc, &r, i.get(), m.get());
  }
  // The tooltip service is optional; without it the icons are still drawn.
  if (!p.tips.empty() && Preview_Services().addViewTips)
    Preview_Services().addViewTips(window, tooltip, &cell, p.tips.data(), static_cast<int>(p.tips.size()));
}

}  // namespace

void IconPanel_CellRect(const RECT* cell, RECT* out, int margin) {
  if (!cell || !out) return;
  *out = RECT{cell->left + margin, cell->top + margin, cell->right - margin, cell->bottom - margin};
}

BOOL IconPanel_DrawIcon(HDC dc, RECT* rect, HBITMAP image, HBITMAP mask) {
  if (!dc || !rect) return FALSE;
  HDC source = CreateCompatibleDC(dc);
  if (!source) return FALSE;
  // Zeroed so that a null image has size 0: nothing is drawn, the rectangle comes back empty and
  // the result is still TRUE.
  BITMAP info{};
  if (image) GetObjectW(image, sizeof info, &info);
  const int cw = rect->right - rect->left, ch = rect->bottom - rect->top;
  const int bw = info.bmWidth, bh = info.bmHeight;
  int x = rect->left, y = rect->top, w = bw, h = bh;
  // Icons are only ever shrunk. One that fits keeps its size at the top left of the cell, while a
  // larger one is scaled evenly and centred: 40 x 40 in a 30 x 20 cell takes the factor 0.5 and
  // lands as 20 x 20 at left + 5, top + 0.
  if (bw > cw || bh > ch) {
    const double sx = double(cw) / bw, sy = double(ch) / bh, scale = sx < sy ? sx : sy;
    w = static_cast<int>(bw * scale);
    h = static_cast<int>(bh * scale);
    x = rect->left + cw / 2 - w / 2;
    y = rect->top + ch / 2 - h / 2;
  }
  if (image && mask) {
    HGDIOBJ old = SelectObject(source, mask);
    // The mask must go first: its black pixels clear the target and its white ones keep it. The
    // XOR that follows then puts the image into the cleared area and leaves the rest alone where
    // the image is black.
    StretchBlt(dc, x, y, w, h, source, 0, 0, bw, bh, SRCAND);
    SelectObject(source, image);
    StretchBlt(dc, x, y, w, h, source, 0, 0, bw, bh, SRCINVERT);
    // Takes the caller's bitmap out of the DC before the DC is deleted; the bitmaps stay owned by
    // the caller.
    SelectObject(source, old);
  }
  DeleteDC(source);
  *rect = RECT{x, y, x + w, y + h};
  return TRUE;
}

// Paints the whole panel into a memory bitmap and copies it to the target in one step, so the
// cells never appear one by one on screen. Each cell drawn also passes its tips on to the tooltip
// window.
void Preview_DrawFunctionIcons(HDC target, const RECT* item, HWND window, HWND tooltip) {
  if (!target || !item) return;
  // The window has to be the dialog that keeps its page context in DWLP_USER.
  const auto* page = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(window, DWLP_USER));
  const OEMDEV* settings = Sheet_GetPrivateDevMode(page);
  HDC dc = CreateCompatibleDC(target);
  if (!dc) return;
  const int width = item->right > item->left ? item->right - item->left : item->left - item->right;
  const int height = item->bottom > item->top ? item->bottom - item->top : item->top - item->bottom;
  // The bitmap and the final copy start at (0, 0) while the cells are laid out from the item's own
  // corner, so the item rectangle is expected to begin at the origin.
  HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  FillRect(dc, item, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Without settings the panel is still painted, white and framed but without icons.
  if (settings) {
    const OEMDEV& s = *settings;
    const CmnDevCap& c = Switches();
    const RECT inner{item->left + 3, item->top + 3, item->right - 3, item->bottom - 3};
    // Whole-pixel cells: an inner width of 197 gives columns of 39 and leaves 2 pixels unused at
    // the right.
    const int cw = (inner.right - inner.left) / 5, ch = (inner.bottom - inner.top) / 3;
    auto cell = [&](int row, int col) {
      return RECT{inner.left + col * cw, inner.top + row * ch, inner.left + (col + 1) * cw, inner.top + (row + 1) * ch};
    };
    // The picture is passed as a function and built only when the condition holds, so an absent
    // function costs no lookup and its cell stays white.
    auto show = [&](int row, int col, bool when, auto picture) {
      if (when) DrawCell(dc, cell(row, col), window, tooltip, picture());
    };
    show(0, 0, c.bCapJobRetention, [&] { return OutputMethod(s); });
    show(0, 1, c.bCapImageShift, [&] { return OnOff(s.bImgShift, 817, 819, 20, 21); });
    show(0, 2, c.bCapChapter, [&] { return OnOff(s.bChapterMode, 821, 823, 30, 31); });
    show(0, 3, c.bCapDivideOutput, [&] { return OnOff(s.bPageLoop, 825, 827, 40, 41); });
    show(0, 4, c.bCapFolding || c.bCapCenterStaple, [&] { return Folding(s); });
    show(1, 0, true, [&] { return Covers(s); });
    show(1, 1, c.bCapCarbonCopy, [&] { return CarbonCopy(s); });
    show(1, 2, c.bCapOHP_Interleave, [&] { return Ohp(s); });
    // A model with overlay shows watermark and overlay combined in this one cell.
    show(1, 3, true, [&] { return c.bCapOverlay ? WatermarkOverlay(s, page) : Watermark(s, page); });
    show(1, 4, c.nCapCopyProtect != 0, [&] { return CopyProtect(s); });
    show(2, 0, true, [&] { return Colour(s); });
    show(2, 1, c.bCapUserAuthentication, [&] { return UserAuth(page); });
    show(2, 2, c.bCapAccountTrackSetting, [&] { return AccountTrack(page); });
    show(2, 3, c.bCapDateTimePage, [&] { return DateTimePage(s); });
    show(2, 4, c.bCapHeaderFooterNumber_HF, [&] { return HeaderFooter(s, page); });
  }
  // Drawn after the cells so that no icon can cover the frame.
  DrawPictureFrame(dc, *item);
  BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
