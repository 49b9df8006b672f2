// The printer picture: the machine body of the installed class, its paper-feed,
// input-tray and output units, highlights on the input tray and the output
// destination in effect, the hard-disk mark and the machine's name.  Every
// layer is a 200 x 200 bitmap drawn around the same centre; the picture is
// composed off-screen and copied to the target in one blit.
#include "printer_view.h"

#include <cstring>
#include <string_view>

#include "model_defaults/model_defaults.h"
#include "records/devoption.h"

namespace {

// ---- The device-option table, read through its shared layout.
constexpr size_t kEntrySize = sizeof(DeviceOptionEntry);  // keyword at 4, value list at 144
// Turns the device options into a set of installed units and paints the picture from it. PV_Draw
// has PV_WalkOptions map each selected value to a unit number, and Read reduce the document
// settings to flags. The machine class then chooses a compose function, which lays body, trays and
// output unit over each other through Painter and ends with the highlights. The hard-disk mark and
// machine name follow, and the finished surface goes to the target. The image numbers here must
// agree with those the bitmap generator writes.
constexpr size_t kValueSize = sizeof(DeviceOptionValue);  // keyword at 4, display name at 48

// Reads at most 32 bytes, so a keyword that fills its field needs no terminator. An empty keyword
// marks the end of both the option table and a value list.
std::string_view Keyword(const uint8_t* record) {
  const char* k = reinterpret_cast<const char*>(record + 4);
  return std::string_view(k, strnlen(k, 32));
}

// Folds ASCII letters only, so the result does not depend on the locale. The length is compared
// first, so OpMachine1 does not match OpMachine10.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

const uint8_t* ValueList(const uint8_t* entry) {
  const uint8_t* list;
  // The pointer is copied out of the raw record rather than read through a cast, which would
  // assume its type and alignment.
  std::memcpy(&list, entry + 144, sizeof list);
  return list;
}

// A null list counts as empty. Any other must end with an empty keyword, since nothing else stops
// the scan.
size_t ValueCount(const uint8_t* list) {
  size_t n = 0;
  if (list)
    while (!Keyword(list + n * kValueSize).empty()) ++n;
  return n;
}

// The selected value of option entry `i`, or null: no selection is kept for
// entries past the record's 64, and an index outside the value list is none.
const uint8_t* SelectedValue(const uint8_t* entry, size_t i, const DevOption* opt) {
  if (!opt || i >= size_t(kDevOptionChoices)) return nullptr;
  const uint8_t* list = ValueList(entry);
  LONG index;
  // Selections are kept by the entry's position in the option table, not by keyword: entry 3 has
  // its index 12 bytes into the array.
  std::memcpy(&index, reinterpret_cast<const uint8_t*>(opt) + offsetof(DevOption, nOptionChoice) + i * 4, 4);
  // The sign is tested before the conversion, which would turn -1 into a huge index.
  if (index < 0 || size_t(index) >= ValueCount(list)) return nullptr;
  return list + size_t(index) * kValueSize;
}

struct ValueMap {
  const char* keyword;
  int32_t unit;
};
// The member pointer names the unit field the rule fills, so a new option needs a row in kRules
// and no new code in the walk.
struct OptionRule {
  const char* option;
  int32_t PrinterViewUnits::*field;
  std::initializer_list<ValueMap> values;
};

// Several values may share one unit: OpMachine1 to OpMachine3 all give class 1. A value with no
// pair here gives 0, which the drawing code treats as not installed.
const OptionRule kRules[] = {
    {"OpInTrayDBUnit", &PrinterViewUnits::feedUnit,
     {{"OpInTrayDBUnit1", 51}, {"OpInTrayDBUnit2", 52}, {"OpInTrayDBUnit3", 53}, {"OpInTrayDBUnit4", 3},
      {"OpInTrayDBUnit5", 4}, {"OpInTrayDBUnit6", 5}}},
    {"OpMachine", &PrinterViewUnits::machineClass,
     {{"OpMachine1", 1}, {"OpMachine2", 1}, {"OpMachine3", 1}, {"OpMachine20", 11}, {"OpMachine21", 11},
      {"OpMachine9", 2}, {"OpMachine10", 2}, {"OpMachine11", 2}, {"OpMachine18", 13}, {"OpMachine19", 13}}},
    {"OpInTrayUnit", &PrinterViewUnits::inTrayUnit,
     {{"OpInTrayUnit3", 1}, {"OpInTrayUnit4", 2}, {"OpInTrayUnit5", 34}, {"OpInTrayUnit2", 33}}},
    {"OpOutTrayUnit", &PrinterViewUnits::outputUnit,
     {{"OpOutTrayUnit1", 1}, {"OpOutTrayUnit2", 2}, {"OpOutTrayUnit5", 5}, {"OpOutTrayUnit6", 6},
      {"OpOutTrayUnit7", 7}, {"OpOutTrayUnit8", 76}}},
    {"OpCoverSheetUnit", &PrinterViewUnits::coverSheetUnit, {{"OpCoverSheetUnit1", 2}}},
    {"OpZFoldUnit", &PrinterViewUnits::zFoldUnit, {{"OpZFoldUnit4", 1}}},
    {"OpHDD", &PrinterViewUnits::hardDisk, {{"EnaOpHDD", 1}}},
    {"OpSaddleKit", &PrinterViewUnits::saddleKit, {{"SaddleKit1", 1}, {"SaddleKit2", 2}}},
};

// ---- Drawing one bitmap around a centre point.
class Painter {
 public:
  Painter(HINSTANCE instance, HDC dc) : instance_(instance), dc_(dc) {}

  void And(int id, int cx, int cy) { Blit(id, cx, cy, SRCAND); }
  void Xor(int id, int cx, int cy) { Blit(id, cx, cy, SRCINVERT); }
  // Number 0 means that nothing is in effect. Otherwise `id` is the image and id + 1 its mask.
  void Highlight(int id, int cx, int cy) {
    if (!id) return;
    // The mask must go first. It clears the region to black, so the XOR leaves exactly the
    // highlight colour; in the other order the AND would wipe it out.
    And(id + 1, cx, cy);
    Xor(id, cx, cy);
  }
  void Transparent(int id, int cx, int cy);
  // The size of bitmap `id`, 0 x 0 when it does not load.
  SIZE SizeOf(int id) {
    SIZE s{0, 0};
    if (HBITMAP bm = LoadBitmapW(instance_, MAKEINTRESOURCEW(id))) {
      s = SizeOf(bm);
      DeleteObject(bm);
    }
    return s;
  }

 private:
  static SIZE SizeOf(HBITMAP bm) {
    BITMAP info{};
    if (!GetObjectW(bm, sizeof info, &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
  }
  void Blit(int id, int cx, int cy, DWORD rop);

  HINSTANCE instance_;
  HDC dc_;
};

void Painter::Blit(int id, int cx, int cy, DWORD rop) {
  HBITMAP bm = LoadBitmapW(instance_, MAKEINTRESOURCEW(id));
  if (!bm) return;
  SIZE s = SizeOf(bm);
  if (HDC src = CreateCompatibleDC(dc_)) {
    HGDIOBJ old = SelectObject(src, bm);
    // Layers of equal size line up because each is centred on the same point: a 200 x 200 layer
    // starts 100 pixels left of and above it.
    BitBlt(dc_, cx - s.cx / 2, cy - s.cy / 2, s.cx, s.cy, src, 0, 0, rop);
    // A bitmap cannot be deleted while it is selected into a DC, so the old object goes back
    // first.
    SelectObject(src, old);
    DeleteDC(src);
  }
  DeleteObject(bm);
}

// A memory DC like `like` holding a white bitmap of w x h.
struct WhiteSurface {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  WhiteSurface(HDC like, int w, int h) {
    dc = CreateCompatibleDC(like);
    // Made from `like`, not from the new memory DC, whose initial bitmap is monochrome and would
    // make this one monochrome too.
    bm = CreateCompatibleBitmap(like, w, h);
    // After a partial failure `old` stays null, and the destructor frees whichever half was made.
    // Callers must check Ok before drawing.
    if (!dc || !bm) return;
    old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  bool Ok() const { return dc && bm; }
  ~WhiteSurface() {
    if (dc && old) SelectObject(dc, old);
    if (bm) DeleteObject(bm);
    if (dc) DeleteDC(dc);
  }
};

// White is the key colour: white pixels of the bitmap leave the destination
// as it is, all others replace it.
void Painter::Transparent(int id, int cx, int cy) {
  HBITMAP bm = LoadBitmapW(instance_, MAKEINTRESOURCEW(id));
  if (!bm) return;
  const SIZE s = SizeOf(bm);
  HDC src = CreateCompatibleDC(dc_);
  HDC monoDc = CreateCompatibleDC(dc_);
  HBITMAP mono = CreateBitmap(s.cx ? s.cx : 1, s.cy ? s.cy : 1, 1, 1, nullptr);
  if (src && monoDc && mono) {
    HGDIOBJ oldSrc = SelectObject(src, bm);
    HGDIOBJ oldMono = SelectObject(monoDc, mono);
    // The mask: 1 where the bitmap is white.
    COLORREF bk = SetBkColor(src, RGB(255, 255, 255));
    // Copying from colour to monochrome turns pixels equal to the source's background colour into
    // 1 and all others into 0, which is why white was set as the background just before.
    BitBlt(monoDc, 0, 0, s.cx, s.cy, src, 0, 0, SRCCOPY);
    SetBkColor(src, bk);
    {
      // New DCs have black text on a white background, so copying the monochrome mask into them
      // expands 0 to black and 1 to white.
      WhiteSurface mask(dc_, s.cx, s.cy), inverse(dc_, s.cx, s.cy);
      if (mask.Ok() && inverse.Ok()) {
        BitBlt(mask.dc, 0, 0, s.cx, s.cy, monoDc, 0, 0, SRCCOPY);     // white where transparent
        BitBlt(inverse.dc, 0, 0, s.cx, s.cy, monoDc, 0, 0, NOTSRCCOPY);  // black where transparent
        // Blackens the white pixels of the loaded bitmap, so that the final OR adds nothing there.
        BitBlt(src, 0, 0, s.cx, s.cy, inverse.dc, 0, 0, SRCAND);
        const int x = cx - s.cx / 2, y = cy - s.cy / 2;
        // Clears the destination under the opaque pixels only. The OR then fills them in: a
        // 0xDCDCDC pixel lands on 0 and keeps its value, while a key-coloured one adds 0 to what
        // was there.
        BitBlt(dc_, x, y, s.cx, s.cy, mask.dc, 0, 0, SRCAND);
        BitBlt(dc_, x, y, s.cx, s.cy, src, 0, 0, SRCPAINT);
      }
    }
    SelectObject(monoDc, oldMono);
    SelectObject(src, oldSrc);
  }
  if (mono) DeleteObject(mono);
  if (monoDc) DeleteDC(monoDc);
  if (src) DeleteDC(src);
  DeleteObject(bm);
}

// ---- The flags of the record.
struct Settings {
  bool document = false;
  // A view into the caller's record, not a copy, so Settings must not outlive the PrinterViewInfo
  // it was read from.
  std::string_view tray;
  bool bin272 = false, bin274 = false, bin276 = false, bin280 = false;
  bool fold1or2 = false, foldGroup = false, pi1 = false, pi2 = false;
};

Settings Read(const PrinterViewInfo* info) {
  Settings s;
  // Without a record or off the document page every flag stays false, and the compose functions
  // stop after the installed units.
  if (!info || info->bDocumentPage != 1) return s;
  s.document = true;
  s.tray = std::string_view(info->szInTray, strnlen(info->szInTray, sizeof info->szInTray));
  // Flags count only when they are exactly 1. The array positions do not run on evenly: bin280
  // comes from position 10.
  s.bin272 = info->outBin[2] == 1;
  s.bin274 = info->outBin[3] == 1;
  s.bin276 = info->outBin[4] == 1;
  s.bin280 = info->outBin[10] == 1;
  s.fold1or2 = info->fold1 == 1 || info->fold2 == 1;
  for (const int32_t f : {info->bCenterStapleFold, info->fold4, info->fold5, info->fold18, info->fold19, info->fold20,
                         info->fold21})
    s.foldGroup = s.foldGroup || f == 1;
  s.pi1 = info->bPITray1 == 1;
  s.pi2 = info->bPITray2 == 1;
  return s;
}

// The image of the tray in effect among `trays` (keyword, image), or 0.
int TrayImage(std::string_view tray, std::initializer_list<std::pair<const char*, int>> trays) {
  // Tray keywords are compared with case, unlike option keywords. An unknown tray gives 0, which
  // Highlight ignores.
  if (tray.empty()) return 0;
  for (const auto& t : trays)
    if (tray == t.first) return t.second;
  return 0;
}

// The first image whose condition holds, or 0.
int First(std::initializer_list<std::pair<bool, int>> choices) {
  // Order is priority: when several flags are set, the earliest entry in the list wins and one
  // destination is marked.
  for (const auto& c : choices)
    if (c.first) return c.second;
  return 0;
}

void ComposeClass1(Painter& p, const PrinterViewUnits& u, const Settings& s, int cx, int cy) {
  // AND works for the first layers because the surface starts white, and white areas of a layer
  // leave what is below untouched.
  p.And(102, cx, cy);
  // Any other feed unit falls back to the plain base. For a unit the switch below has no case for,
  // no tray is highlighted either.
  p.And(u.feedUnit == 3 ? 161 : u.feedUnit == 4 ? 162 : u.feedUnit == 5 ? 163 : 103, cx, cy);
  // Output units can overlap the body, where AND would blend the two: 0xB4B4B4 over 0xDCDCDC would
  // come out as 0x949494. Transparent replaces the pixels instead.
  if (u.outputUnit == 1) p.Transparent(250, cx, cy);
  else if (u.outputUnit == 2) p.Transparent(u.saddleKit == 1 ? 262 : 261, cx, cy);
  else if (u.outputUnit == 5) p.Transparent(284, cx, cy);
  if (!s.document) return;
  int tray = 0;
  switch (u.feedUnit) {
    case 0: tray = TrayImage(s.tray, {{"InTray1", 211}, {"InTray2", 213}, {"InTrayManual", 219}}); break;
    case 3: tray = TrayImage(s.tray, {{"InTray1", 211}, {"InTray2", 213}, {"InTray3", 215}, {"InTrayManual", 219}}); break;
    case 4:
      tray = TrayImage(s.tray, {{"InTray1", 211}, {"InTray2", 213}, {"InTray3", 215}, {"InTray4", 217}, {"InTrayManual", 219}});
      break;
    // With the tandem tray installed, InTray3 marks the double-height drawer rather than the
    // single one.
    case 5: tray = TrayImage(s.tray, {{"InTray1", 211}, {"InTray2", 213}, {"InTray3", 231}, {"InTrayManual", 219}}); break;
  }
  p.Highlight(tray, cx, cy);
  int out = 0;
  switch (u.outputUnit) {
    case 1: out = First({{s.bin272, 300}}); break;
    case 2: out = First({{s.bin272, 350}, {s.bin274, 352}, {s.bin276, 404}, {s.foldGroup, 354}}); break;
    case 5: out = First({{s.bin272, 550}, {s.bin274, 552}}); break;
  }
  p.Highlight(out, cx, cy);
}

// Classes 11 and 13 share their tray layout; `ids` are the class's images.
struct WideClass {
  int body, base, feed51, feed52, feed53;
  int t1, t2, t3, t4, manual, bigT3;
};
// The values are positional: body, base, the three feed units, then the tray highlights in the
// order of the fields.
const WideClass kClass11{111, 112, 153, 154, 155, 1305, 1307, 1309, 1311, 1313, 1315};
const WideClass kClass13{115, 116, 167, 168, 169, 1345, 1347, 1349, 1351, 1353, 1355};

void WideBase(Painter& p, const WideClass& w, const PrinterViewUnits& u, int cx, int cy) {
  p.And(w.body, cx, cy);
  p.And(u.feedUnit == 51 ? w.feed51 : u.feedUnit == 52 ? w.feed52 : u.feedUnit == 53 ? w.feed53 : w.base, cx, cy);
}

// Both passes of the input-tray highlight; `lct` is the large-capacity
// tray's image for the installed input-tray unit (0: that unit shows none).
void WideTrays(Painter& p, const WideClass& w, const PrinterViewUnits& u, const Settings& s, int lct, int cx, int cy) {
  int tray = 0;
  switch (u.feedUnit) {
    case 0: tray = TrayImage(s.tray, {{"InTray1", w.t1}, {"InTray2", w.t2}, {"InTrayManual", w.manual}}); break;
    case 51:
      tray = TrayImage(s.tray, {{"InTray1", w.t1}, {"InTray2", w.t2}, {"InTray3", w.t3}, {"InTrayManual", w.manual}});
      break;
    case 52:
      tray = TrayImage(s.tray, {{"InTray1", w.t1}, {"InTray2", w.t2}, {"InTray3", w.t3}, {"InTray4", w.t4},
                                {"InTrayManual", w.manual}});
      break;
    case 53:
      tray = TrayImage(s.tray, {{"InTray1", w.t1}, {"InTray2", w.t2}, {"InTray3", w.bigT3}, {"InTrayManual", w.manual}});
      break;
  }
  // The first pass goes by the feed unit and the second by the input-tray unit. Both may pick the
  // same tray, which does no harm: each highlight clears its region before colouring it, so a
  // repeat does not cancel the first.
  p.Highlight(tray, cx, cy);
  tray = 0;
  // With an input-tray unit whose `lct` is 0 the second pass marks nothing. InTrayLCT is found
  // only in this pass.
  if (u.inTrayUnit == 0)
    tray = TrayImage(s.tray, {{"InTray1", w.t1}, {"InTray2", w.t2}, {"InTrayManual", w.manual}});
  else if (lct)
    tray = TrayImage(s.tray, {{"InTray1", w.t1}, {"InTray2", w.t2}, {"InTrayLCT", lct}, {"InTrayManual", w.manual}});
  p.Highlight(tray, cx, cy);
}

void ComposeClass11(Painter& p, const PrinterViewUnits& u, const Settings& s, int cx, int cy) {
  WideBase(p, kClass11, u, cx, cy);
  if (u.inTrayUnit == 33) p.And(152, cx, cy);
  if (u.outputUnit == 1) p.Transparent(501, cx, cy);
  else if (u.outputUnit == 5) p.Transparent(504, cx, cy);
  else if (u.outputUnit == 6) p.Transparent(u.saddleKit == 1 ? 503 : 502, cx, cy);
  if (!s.document) return;
  WideTrays(p, kClass11, u, s, u.inTrayUnit == 33 ? 1303 : 0, cx, cy);
  int out = 0;
  switch (u.outputUnit) {
    case 1: out = First({{s.bin272, 1601}}); break;
    case 5: out = First({{s.bin272, 611}, {s.bin274, 613}}); break;
    case 6: out = First({{s.bin272, 603}, {s.bin274, 605}, {s.bin276, 607}, {s.foldGroup, 609}}); break;
  }
  p.Highlight(out, cx, cy);
}

void ComposeClass13(Painter& p, const PrinterViewUnits& u, const Settings& s, int cx, int cy) {
  WideBase(p, kClass13, u, cx, cy);
  if (u.inTrayUnit == 33) p.And(160, cx, cy);
  else if (u.inTrayUnit == 34) p.And(159, cx, cy);
  // Either saddle kit counts for this class, whereas class 11 accepts only kit 1.
  const bool saddle = u.saddleKit == 1 || u.saddleKit == 2, cover = u.coverSheetUnit == 2;
  switch (u.outputUnit) {
    case 1: p.Transparent(509, cx, cy); break;
    case 5: p.Transparent(510, cx, cy); break;
    case 6:
      p.Transparent(saddle ? 512 : 511, cx, cy);
      p.Transparent(519, cx, cy);
      break;
    case 7:
      // The four images cover each pairing of saddle and cover; the combined case must be tested
      // first, or the single ones would hide it.
      p.Transparent(saddle && cover ? 516 : saddle ? 514 : cover ? 515 : 513, cx, cy);
      p.Transparent(519, cx, cy);
      break;
    case 76:
      p.Transparent(saddle ? 518 : 517, cx, cy);
      p.Transparent(519, cx, cy);
      break;
  }
  if (!s.document) return;
  WideTrays(p, kClass13, u, s, u.inTrayUnit == 33 ? 343 : u.inTrayUnit == 34 ? 341 : 0, cx, cy);
  int out = 0;
  switch (u.outputUnit) {
    case 1: out = First({{s.bin272, 641}}); break;
    case 5: out = First({{s.bin272, 643}, {s.bin274, 645}}); break;
    case 6: out = First({{s.bin272, 647}, {s.bin274, 649}, {s.bin276, 651}, {s.foldGroup, 653}}); break;
    case 7:
      // The fold flag outranks the bins: with fold1or2 and bin272 both set the result is 657, not
      // 655. The two pi trays are reached only when no earlier flag is set.
      out = First({{s.fold1or2, 657}, {s.bin272, 655}, {s.bin274, 657}, {s.bin276, 659}, {s.foldGroup, 661},
                   {s.pi1, 1357}, {s.pi2, 1359}});
      break;
    case 76:
      // The bins fall on other trays than in unit 7: bin274 marks the first tray, 655, and bin272
      // the last, 663.
      out = First({{s.fold1or2, 657}, {s.bin274, 655}, {s.bin276, 657}, {s.bin280, 659}, {s.bin272, 663},
                   {s.foldGroup, 661}});
      break;
  }
  p.Highlight(out, cx, cy);
}

void ComposeOther(Painter& p, const PrinterViewUnits& u, const Settings& s, int cx, int cy) {
  p.And(104, cx, cy);
  p.And(105, cx, cy);
  if (u.inTrayUnit == 1) p.And(165, cx, cy);
  else if (u.inTrayUnit == 2) p.And(166, cx, cy);
  // Here the fold needs the installed unit as well as the setting; class 13 goes by the setting
  // alone.
  const bool zFold = u.zFoldUnit == 1 && s.fold1or2;
  switch (u.outputUnit) {
    case 6: p.Transparent(u.saddleKit == 1 ? 266 : 265, cx, cy); break;
    case 7: {
      // Units 7 and 76 look for kit 2, while unit 6 looks for kit 1.
      const bool saddle = u.saddleKit == 2, cover = u.coverSheetUnit == 2;
      p.Transparent(saddle && cover ? 270 : saddle ? 268 : cover ? 269 : 267, cx, cy);
      break;
    }
    case 76: p.And(u.saddleKit == 2 ? 272 : 271, cx, cy); break;
  }
  if (!s.document) return;
  int tray = 0;
  // Any other input-tray unit leaves all trays unmarked. With unit 0 the InTrayLCT entry carries
  // image 0, so it marks nothing.
  if (u.inTrayUnit == 0 || u.inTrayUnit == 1 || u.inTrayUnit == 2)
    tray = TrayImage(s.tray, {{"InTray1", 221}, {"InTray2", 223}, {"InTray3", 225}, {"InTray4", 227},
                              {"InTrayManual", 229}, {"InTrayLCT", u.inTrayUnit == 1 ? 233 : u.inTrayUnit == 2 ? 235 : 0}});
  p.Highlight(tray, cx, cy);
  int out = 0;
  switch (u.outputUnit) {
    case 6: out = First({{s.bin272, 408}, {s.bin274, 410}, {s.foldGroup, 412}, {s.pi1, 237}, {s.pi2, 239}}); break;
    case 7:
      out = First({{zFold, 416}, {s.bin272, 414}, {s.bin274, 416}, {s.foldGroup, 418}, {s.pi1, 237}, {s.pi2, 239}});
      break;
    case 76: out = First({{zFold, 416}, {s.bin274, 414}, {s.bin276, 416}, {s.bin272, 420}, {s.foldGroup, 418}}); break;
  }
  p.Highlight(out, cx, cy);
}

// The display name of the selected machine, when the model lists two or more.
const char16_t* MachineName(const uint8_t* list, const DevOption* opt, size_t* length) {
  if (!list) return nullptr;
  for (size_t i = 0; !Keyword(list + i * kEntrySize).empty(); ++i) {
    const uint8_t* entry = list + i * kEntrySize;
    if (!SameNoCase(Keyword(entry), "OpMachine")) continue;
    // With a single machine to choose from no name is shown. Null also results when no valid
    // selection exists, and `length` is then left as it was.
    if (ValueCount(ValueList(entry)) < 2) return nullptr;
    const uint8_t* value = SelectedValue(entry, i, opt);
    if (!value) return nullptr;
    const auto* name = reinterpret_cast<const char16_t*>(value + 48);
    // The name may fill all 48 characters without a terminator, so its length is returned along
    // with it.
    size_t n = 0;
    while (n < 48 && name[n]) ++n;
    *length = n;
    return name;
  }
  return nullptr;
}

void DrawName(HDC dc, const RECT& r, const char16_t* name, size_t length) {
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfWeight = 700;
  // A negative height asks for character height rather than cell height. Nine points at 96 dots
  // per inch give 9 * 96 / 72 = 12, so -12.
  lf.lfHeight = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TextOutW(dc, r.left + 4, r.top + 4, name, int(length));
  if (font) {
    // The font must leave the DC before it is deleted; if it could not be made, the text used the
    // DC's current font.
    SelectObject(dc, old);
    DeleteObject(font);
  }
}

}  // namespace

PrinterViewUnits PV_WalkOptions(const void* optionList, const void* devOption) {
  PrinterViewUnits u{};
  const auto* list = static_cast<const uint8_t*>(optionList);
  const auto* opt = static_cast<const DevOption*>(devOption);
  if (!list) return u;
  for (size_t i = 0; !Keyword(list + i * kEntrySize).empty(); ++i) {
    const uint8_t* entry = list + i * kEntrySize;
    for (const OptionRule& rule : kRules) {
      if (!SameNoCase(Keyword(entry), rule.option)) continue;
      // The table position `i` is what finds the selection, so the walk must count every entry,
      // including those no rule matches.
      const uint8_t* value = SelectedValue(entry, i, opt);
      int32_t unit = 0;
      if (value)
        for (const ValueMap& m : rule.values)
          if (SameNoCase(Keyword(value), m.keyword)) {
            unit = m.unit;
            break;
          }
      // Written even when nothing matched, so if an option occurs twice the later entry decides,
      // possibly with 0.
      u.*rule.field = unit;
      break;
    }
  }
  return u;
}

void PV_Draw(HINSTANCE instance, HDC target, const RECT* rect, const PrinterViewInfo* info) {
  if (!target || !rect) return;
  const RECT r = *rect;
  const void* list = info ? info->pDeviceOptionTable : nullptr;
  const auto* opt = info ? static_cast<const DevOption*>(info->pDevOption) : nullptr;
  const PrinterViewUnits u = PV_WalkOptions(list, opt);
  // The absolute difference gives a usable size even for a rectangle whose edges are swapped.
  const int w = r.right > r.left ? r.right - r.left : r.left - r.right;
  const int h = r.bottom > r.top ? r.bottom - r.top : r.top - r.bottom;

  // Off-screen surface in the target's coordinates; straight onto the target
  // when it cannot be made.
  HDC mem = CreateCompatibleDC(target);
  HBITMAP surface = mem ? CreateCompatibleBitmap(target, w, h) : nullptr;
  HDC dc = target;
  HGDIOBJ oldSurface = nullptr;
  if (mem && surface) {
    oldSurface = SelectObject(mem, surface);
    // Shifts the origin so that the drawing code can use the target's coordinates on either
    // surface: with r.left at 50, x = 50 lands in column 0 of the bitmap.
    SetViewportOrgEx(mem, -r.left, -r.top, nullptr);
    dc = mem;
  }
  // The white fill is needed by the layers drawn with AND, which can only darken what is there.
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  Painter p(instance, dc);
  const Settings s = Read(info);
  const int cx = r.left + w / 2, cy = r.top + h / 2;
  switch (u.machineClass) {
    case 1: ComposeClass1(p, u, s, cx, cy); break;
    case 11: ComposeClass11(p, u, s, cx, cy); break;
    case 13: ComposeClass13(p, u, s, cx, cy); break;
    default: ComposeOther(p, u, s, cx, cy); break;
  }

  const int mark = u.hardDisk == 1 ? 602 : 601;
  const SIZE m = p.SizeOf(mark);
  // Placed by its centre like every other bitmap. A 39 x 17 mark starts 46 pixels left of the
  // right edge and 8 below the top.
  p.And(mark, r.right - m.cx / 2 - 8, r.top + m.cy / 2 + 8);

  size_t length = 0;
  if (const char16_t* name = MachineName(static_cast<const uint8_t*>(list), opt, &length))
    DrawName(dc, r, name, length);

  if (dc == mem) {
    // The origin is reset so that source point 0, 0 means the corner of the bitmap again; with the
    // shift in place the blit would read from the wrong spot.
    SetViewportOrgEx(mem, 0, 0, nullptr);
    BitBlt(target, r.left, r.top, w, h, mem, 0, 0, SRCCOPY);
  }
  if (mem) {
    // Takes the surface out of the DC, so that it can be deleted below.
    if (oldSurface) SelectObject(mem, oldSurface);
    DeleteDC(mem);
  }
  if (surface) DeleteObject(surface);
}

// Centres the logo on x, y and returns 1 only when both blits succeed; a missing bitmap or DC
// gives 0.
int PV_DrawVersionLogo(HINSTANCE instance, HDC dc, int x, int y) {
  HBITMAP bm = LoadBitmapW(instance, MAKEINTRESOURCEW(801));
  if (!bm || !dc) {
    if (bm) DeleteObject(bm);
    return 0;
  }
  BITMAP info{};
  GetObjectW(bm, sizeof info, &info);
  int drawn = 0;
  if (HDC src = CreateCompatibleDC(dc)) {
    HGDIOBJ old = SelectObject(src, bm);
    // Paint, then AND with the bitmap as its own mask: exactly the bitmap.
    const int left = x - info.bmWidth / 2, top = y - info.bmHeight / 2;
    // For any old pixel d and logo pixel s, (d | s) & s is s: 0x0F and 0x3C give 0x3F, then 0x3C.
    // The second blit is skipped when the first fails.
    drawn = BitBlt(dc, left, top, info.bmWidth, info.bmHeight, src, 0, 0, SRCPAINT) &&
            BitBlt(dc, left, top, info.bmWidth, info.bmHeight, src, 0, 0, SRCAND);
    SelectObject(src, old);
    DeleteDC(src);
  }
  DeleteObject(bm);
  return drawn;
}
