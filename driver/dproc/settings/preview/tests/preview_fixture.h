// A document sheet of the UI core with a small model (papers, output papers,
// switches) and the image module loaded, a recorded target for the
// pictures, and the draw list a recording makes.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "preview/preview.h"
#include "records/sheet_state.h"
#include "temp_sysroot.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"

namespace preview_test {

// One picture of a draw list: the bitmap id, where it went and how.  A
// transparent pair shows as its image with rop 'T'.
struct Blit {
  int id, x, y;
  char rop;  // 'T' pair, 'A' AND alone, 'C' copy
  // The raster operation counts too, so a picture drawn at the right place but copied instead of
  // masked is a difference.
  bool operator==(const Blit& o) const { return id == o.id && x == o.x && y == o.y && rop == o.rop; }
};
// GoogleTest prints list elements through this operator; the form matches the expected tables, so
// a failing list can be held against them directly.
inline std::ostream& operator<<(std::ostream& os, const Blit& b) {
  return os << "{" << b.id << ", " << b.x << ", " << b.y << ", '" << b.rop << "'}";
}

// The pictures of a recording in drawing order, without the background tile.
inline std::vector<Blit> DrawList(const vx::gdi::Recorder& r, const char* op = "BitBlt") {
  std::vector<Blit> out;
  const auto& calls = r.calls;
  for (size_t i = 0; i < calls.size(); ++i) {
    const auto& c = calls[i];
    // Other operations, sources without a resource id and the background tile 204 are dropped.
    if (c.op != op || !c.sourceId || c.sourceId == 204) continue;
    // A pair is a SRCAND directly followed by a SRCINVERT at the same place. Both calls become one
    // entry under the image's id: a mask and then 213, both at (55, 65), give {213, 55, 65, 'T'}.
    // The mask's id is not kept, and the inner increment steps over the second call.
    if (c.rop == SRCAND && i + 1 < calls.size() && calls[i + 1].op == op && calls[i + 1].rop == SRCINVERT &&
        calls[i + 1].args[0] == c.args[0] && calls[i + 1].args[1] == c.args[1]) {
      const auto& image = calls[++i];
      out.push_back({int(image.sourceId), int(image.args[0]), int(image.args[1]), 'T'});
      continue;
    }
    // A SRCAND without its partner stays 'A', and an operation that is neither AND nor copy shows
    // as '?', which no expected table contains.
    out.push_back({int(c.sourceId), int(c.args[0]), int(c.args[1]), c.rop == SRCAND ? 'A' : c.rop == SRCCOPY ? 'C' : '?'});
  }
  return out;
}

// Without the variable the folder is relative to the working directory. An existing folder is
// fine.
inline std::string PictureDir() {
  const char* dir = std::getenv("VX_PREVIEW_PICTURES");
  std::string d = dir ? dir : "preview_pictures";
  std::filesystem::create_directories(d);
  return d;
}

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    images_ = LoadLibraryW(u"VORDEX_R.DLL");
    ASSERT_NE(images_, nullptr);
    // The module set before is kept so that TearDown can put it back.
    oldImages_ = Module_SetImageResModule(images_);
    ctx_ = Ctx_Current();
    oldCap_ = ctx_->devCap;
    cap_ = std::make_unique<CmnDevCap>();
    // The lists get their full size before data() is handed out below; growing them later would
    // leave the capabilities with a dangling pointer. Entries that are not filled stay zero.
    papers_.resize(6);
    // Sizes are in tenths of a millimetre: 210 mm is 2100.
    AddPaper(0, "A4", 9, u"A4 (210 x 297 mm)", u"A4", 2100, 2970);
    AddPaper(1, "Letter", 1, u"Letter", u"Letter", 2159, 2794);
    AddPaper(2, "A3", 8, u"A3 (297 x 420 mm)", u"A3", 2970, 4200);
    AddPaper(3, "UserPaper", 256, u"Custom Size", u"Custom", 900, 1480);
    cap_->pPaperSize = papers_.data();
    outPapers_.resize(4);
    AddOutPaper(0, "UsePaperSize", 357, u"Same as Original Size", u"Same");
    AddOutPaper(1, "A4", 9, u"A4", u"A4");
    AddOutPaper(2, "A3", 8, u"A3", u"A3");
    cap_->pOutPaperSize = outPapers_.data();
    cap_->nCapOverlay_DlgType = 1;
    cap_->bCapJobRetention = 1;
    cap_->nUserPaperWidthMin = 900;
    cap_->nUserPaperWidthMax = 3048;
    cap_->nUserPaperLengthMin = 1480;
    cap_->nUserPaperLengthMax = 12000;
    // The context outlives the test but holds only a raw pointer to cap_, so TearDown must restore
    // oldCap_ before cap_ is destroyed.
    ctx_->devCap = cap_.get();

    state_ = std::make_unique<SheetState>();
    work_ = std::make_unique<WorkDevMode>();
    state_->wMarker = kSheetMarkerDocument;
    state_->hPrinter = INVALID_HANDLE_VALUE;
    state_->pWorkDevMode = work_.get();
    // The drawing code finds the settings through this chain: page_ leads to state_, and state_ to
    // work_.
    page_.lParam = reinterpret_cast<LPARAM>(state_.get());
    OEMDEV& s = Settings();
    // The base that the expected lists rest on: portrait A4, one copy, one-sided, output in the
    // original's size.
    s.nOrientation = 1;
    s.nPaperSize = 9;
    s.nOutPaperSize = 357;
    s.bScaleAuto = 1;
    s.nScale = 100;
    s.nCopies = 1;
    s.nDuplex = 1;
    s.nBinding = 15;
    s.nColorMode = 0;
    s.nPageLayout = 0;

    HDC screen = GetDC(nullptr);
    target_ = CreateCompatibleDC(screen);
    // Taken from the screen DC, as a new memory DC would give a monochrome bitmap.
    bitmap_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
    old_ = SelectObject(target_, bitmap_);
    ReleaseDC(nullptr, screen);
  }
  void TearDown() override {
    // The bitmap must leave the DC before it can be deleted, and the image module is replaced
    // before it is freed.
    SelectObject(target_, old_);
    DeleteObject(bitmap_);
    DeleteDC(target_);
    ctx_->devCap = oldCap_;
    Module_SetImageResModule(oldImages_);
    if (images_) FreeLibrary(images_);
    Preview_SetServices({});
  }
  // The index must lie within the list sized in SetUp, and the texts must fit their fields. The
  // copies count one character more than the length, to take the terminator along, at two bytes
  // each.
  void AddPaper(int i, const char* key, int id, const char16_t* name, const char16_t* name2, int w, int h) {
    DevCapPaperSize& e = papers_[size_t(i)];
    std::strcpy(e.h.szKeyword, key);
    e.h.nValue = id;
    std::memcpy(e.szDisplay, name, (std::char_traits<char16_t>::length(name) + 1) * 2);
    std::memcpy(e.szDisplay2, name2, (std::char_traits<char16_t>::length(name2) + 1) * 2);
    e.nPaperWidth = w;
    e.nPaperLength = h;
  }
  void AddOutPaper(int i, const char* key, int id, const char16_t* name, const char16_t* name2) {
    DevCapOutPaperSize& e = outPapers_[size_t(i)];
    std::strcpy(e.h.szKeyword, key);
    e.h.nValue = id;
    std::memcpy(e.szDisplay, name, (std::char_traits<char16_t>::length(name) + 1) * 2);
    std::memcpy(e.szDisplay2, name2, (std::char_traits<char16_t>::length(name2) + 1) * 2);
  }
  // A reference into work_, so a change made through it shows in the next Paint.
  OEMDEV& Settings() { return work_->docDMode.oemDev; }
  // A page window carrying the page context in DWLP_USER, as the panel reads it.
  HWND MakePageWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"VxPreviewPage";
    // Reserves the window bytes that DWLP_USER addresses; without them the pointer could not be
    // stored. Registering the class again in a later call fails, but the first registration still
    // serves.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"VxPreviewPage", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&page_));
    return window;
  }
  PageWorkArea& Work() { return state_->sheetArea.workArea; }

  // Paints the preview into the target and answers what was recorded.
  std::shared_ptr<vx::gdi::Recorder> Paint(RECT rect = {0, 0, kWidth, kHeight}) {
    // The recorder is taken off the target again before returning, so the result holds this one
    // paint and not the text measuring or painting that follows.
    auto recorder = vx::gdi::StartRecording(target_);
    Preview_DrawPage(target_, &rect, &page_, FALSE);
    vx::gdi::SetRecorder(target_, nullptr);
    return recorder;
  }
  void Save(const std::string& name) {
    vx::gdi::Image image;
    ASSERT_TRUE(vx::gdi::Snapshot(bitmap_, image));
    vx::gdi::WritePng(image, PictureDir() + "/" + name + ".png");
  }

  // The expected coordinates in the tests belong to this picture size.
  static constexpr int kWidth = 200, kHeight = 220;
  std::unique_ptr<vx::test::TempSysRoot> root_;
  HMODULE images_ = nullptr, oldImages_ = nullptr;
  ModelContext* ctx_ = nullptr;
  CmnDevCap* oldCap_ = nullptr;
  std::unique_ptr<CmnDevCap> cap_;
  std::vector<DevCapPaperSize> papers_;
  std::vector<DevCapOutPaperSize> outPapers_;
  std::unique_ptr<SheetState> state_;
  std::unique_ptr<WorkDevMode> work_;
  PageContext page_{};
  HDC target_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace preview_test
