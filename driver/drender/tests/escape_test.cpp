// The graphics module's escapes: the private channel and its seal, and the
// size rules of the private codes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "escape/escape.h"
#include "output/out_buffer.h"
#include "pxl.h"
#include "text/download/font_download.h"
#include "text/download/text_state.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"
#include "records/by_feature/job_auth.h"
#include "records/by_feature/user_setting.h"
#include "records/private_escapes.h"
#include "windows.h"

namespace vx::render {
namespace {

class Escapes : public ::testing::Test {
 protected:
  void SetUp() override {
    p_ = std::make_unique<PDEV>();
    std::memset(p_.get(), 0, sizeof(PDEV));
    p_->signature = p_->signature2 = kPdevSignature;
    p_->size = kPdevSize;
    seal_.magic = kEscapeSealMagic;
    for (int i = 0; i < 16; ++i) seal_.token[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_EQ(Esc_Dispatch(p_.get(), DRVESC_OPEN_CHANNEL, sizeof seal_, &seal_, 0, nullptr), 1u);
  }
  void TearDown() override {
    std::free(p_->perPageList);
    std::free(p_->disableRecord);
  }
  // A private escape as the interface module sends it: seal, then payload.
  ULONG Send(uint32_t code, const void* in, size_t inBytes, void* out = nullptr, size_t outBytes = 0,
             const EscapeSeal* seal = nullptr) {
    std::vector<uint8_t> buf(sizeof(EscapeSeal) + inBytes);
    std::memcpy(buf.data(), seal ? seal : &seal_, sizeof(EscapeSeal));
    if (inBytes) std::memcpy(buf.data() + sizeof(EscapeSeal), in, inBytes);
    return Esc_Dispatch(p_.get(), code, static_cast<ULONG>(buf.size()), buf.data(), static_cast<ULONG>(outBytes),
                        out);
  }
  std::unique_ptr<PDEV> p_;
  EscapeSeal seal_;
};

TEST_F(Escapes, OnlyTheChannelsOwnSealIsObeyed) {
  uint32_t value = 1;
  EXPECT_EQ(Send(DRVESC_SET_UI_DRAWING, &value, 4), 1u);
  EXPECT_EQ(p_->uiDrawing, 1u);

  // A second opening, another token, or no seal at all changes nothing.
  EscapeSeal other = seal_;
  other.token[15] ^= 1;
  EXPECT_EQ(Esc_Dispatch(p_.get(), DRVESC_OPEN_CHANNEL, sizeof other, &other, 0, nullptr), 0u);
  value = 0;
  EXPECT_EQ(Send(DRVESC_SET_UI_DRAWING, &value, 4, nullptr, 0, &other), 0u);
  EXPECT_EQ(Esc_Dispatch(p_.get(), DRVESC_SET_UI_DRAWING, 4, &value, 0, nullptr), 0u);
  EXPECT_EQ(Esc_Dispatch(p_.get(), DRVESC_CANCEL_OUTPUT, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(p_->uiDrawing, 1u);
  EXPECT_EQ(p_->noOutput, 0u);

  // The record read back leaves the token behind.
  std::vector<uint8_t> copy(kPdevSize);
  EXPECT_EQ(Send(DRVESC_GET_PDEV, nullptr, 0, copy.data(), kPdevSize - 1), 0u);
  ASSERT_EQ(Send(DRVESC_GET_PDEV, nullptr, 0, copy.data(), kPdevSize), 1u);
  EXPECT_EQ(copy[0] | (copy[1] << 8), 0x8940);
  EXPECT_EQ(std::memcmp(copy.data() + offsetof(PDEV, escapeToken), std::vector<uint8_t>(16).data(), 16), 0);
}

// An opening that fails -- no seal, a short one, another magic -- shuts the
// channel: whoever opens it afterwards, with whatever seal, is refused.
TEST(EscapeChannel, AFailedOpeningShutsItForTheDcsLife) {
  EscapeSeal good{kEscapeSealMagic, {}};
  for (int i = 0; i < 16; ++i) good.token[i] = static_cast<uint8_t>(i + 1);
  EscapeSeal otherMagic = good;
  otherMagic.magic ^= 1;
  struct Case {
    const char* what;
    const void* in;
    ULONG bytes;
  } cases[] = {{"no seal", nullptr, 0}, {"short seal", &good, sizeof good - 1}, {"other magic", &otherMagic, sizeof good}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = std::make_unique<PDEV>();
    std::memset(p.get(), 0, sizeof(PDEV));
    EXPECT_EQ(Esc_Dispatch(p.get(), DRVESC_OPEN_CHANNEL, c.bytes, const_cast<void*>(c.in), 0, nullptr), 0u);
    EXPECT_EQ(Esc_Dispatch(p.get(), DRVESC_OPEN_CHANNEL, sizeof good, &good, 0, nullptr), 0u);
    std::vector<uint8_t> sealed(sizeof good + 4, 0);
    std::memcpy(sealed.data(), &good, sizeof good);
    sealed[sizeof good] = 1;
    EXPECT_EQ(Esc_Dispatch(p.get(), DRVESC_SET_UI_DRAWING, static_cast<ULONG>(sealed.size()), sealed.data(), 0, nullptr),
              0u);
    EXPECT_EQ(p->uiDrawing, 0u);
  }
}

std::vector<uint8_t> g_written;
BOOL Capture(HANDLE, LPVOID bytes, DWORD length, LPDWORD written) {
  auto* b = static_cast<uint8_t*>(bytes);
  g_written.insert(g_written.end(), b, b + length);
  *written = length;
  return TRUE;
}

TEST_F(Escapes, FreeFontsTakesEveryDownloadedFontOffThePrinter) {
  g_written.clear();
  Out_SetPrinterWrite(Capture);
  ASSERT_TRUE(Txt_AddFontRecord(p_.get(), "BP1Sans", 1, 0, 0, kNoFont, true));
  ASSERT_TRUE(Txt_AddFontRecord(p_.get(), "BP1Sans", 2, 0, 0, 0, true));  // a second realization
  ASSERT_TRUE(Txt_AddFontRecord(p_.get(), "BP3Serif", 0, 0, 0, kNoFont, false));
  EXPECT_EQ(Send(DRVESC_FREE_FONTS, nullptr, 0), 1u);
  XL_OutFlush(p_.get());
  EXPECT_TRUE(Txt_State(p_.get())->fonts.empty());
  EXPECT_EQ(Txt_State(p_.get())->currentEntry, kNoFont);
  pxl::StreamReader r(g_written, 0);
  pxl::Operator op;
  int removed = 0;
  while (r.Next(op) == pxl::StreamReader::kOperator) removed += op.code == pxl::op::RemoveFont;
  EXPECT_EQ(removed, 3);  // one per realization
  Out_SetPrinterWrite(nullptr);
  Txt_FreeState(p_.get());
}

TEST_F(Escapes, StandardEscapesNeedNoSeal) {
  uint16_t asked = SETCOPYCOUNT;
  p_->devInfo.copies = 2;
  EXPECT_EQ(Esc_Dispatch(p_.get(), QUERYESCSUPPORT, 2, &asked, 0, nullptr), 1u);
  EXPECT_EQ(p_->devInfo.copies, 2u);  // a query changes nothing
  asked = 0x1;  // high bits of a private code do not fit the query
  EXPECT_EQ(Esc_Dispatch(p_.get(), QUERYESCSUPPORT, 2, &asked, 0, nullptr), 0u);
  EXPECT_EQ(Esc_Dispatch(p_.get(), QUERYESCSUPPORT, 1, &asked, 0, nullptr), 0u);
  uint32_t copies = 5, back = 0;
  EXPECT_EQ(Esc_Dispatch(p_.get(), SETCOPYCOUNT, 4, &copies, 4, &back), 1u);
  EXPECT_EQ(back, 5u);
}

TEST_F(Escapes, SizeRules) {
  // Job id: 27 bytes of letters keep 26 of them; fewer bytes are refused.
  char id[27];
  std::memset(id, 'K', sizeof id);
  EXPECT_EQ(Send(DRVESC_SET_DRIVER_JOB_ID, id, 26), 0u);
  ASSERT_EQ(Send(DRVESC_SET_DRIVER_JOB_ID, id, 27), 1u);
  EXPECT_EQ(std::strlen(p_->driverJobId), 26u);
  EXPECT_EQ(Send(DRVESC_SET_JOB_DATE, "20261213", 9), 1u);
  EXPECT_STREQ(p_->jobDate, "20261213");

  // A spooled page only inside the record count and with a full record out.
  std::vector<uint8_t> pages(2 * 544, 0x11);
  p_->spooledPages = pages.data();
  p_->spooledPageCount = 2;
  std::vector<uint8_t> page(544);
  uint16_t index = 1;
  EXPECT_EQ(Send(DRVESC_GET_SPOOLED_PAGE, &index, 2, page.data(), 543), 0u);
  EXPECT_EQ(Send(DRVESC_GET_SPOOLED_PAGE, &index, 2, page.data(), 544), 1u);
  index = 2;
  EXPECT_EQ(Send(DRVESC_GET_SPOOLED_PAGE, &index, 2, page.data(), 544), 0u);
  p_->spooledPages = nullptr;
  p_->spooledPageCount = 0;

  // The watermark swap: without an output it replaces, with a short one it
  // changes nothing.
  std::vector<uint8_t> wm(451, 0x5A);
  std::vector<uint8_t> old(450);
  EXPECT_EQ(Send(DRVESC_SWAP_WATERMARK, wm.data(), wm.size(), old.data(), old.size()), 0u);
  EXPECT_EQ(p_->settings.docDMode.oemDev.WmkInfo.wSize, 0u);
  EXPECT_EQ(Send(DRVESC_SWAP_WATERMARK, wm.data(), wm.size()), 1u);
  EXPECT_EQ(p_->settings.docDMode.oemDev.WmkInfo.wSize, 0x5A5Au);

  // The identification text: at most seven characters, never past the input.
  const char16_t idText[] = u"ABCDEFGHIJ";
  EXPECT_EQ(Send(DRVESC_SET_ID_TEXT, idText, 6), 1u);
  EXPECT_EQ(std::u16string(p_->idText), u"ABC");
  EXPECT_EQ(Send(DRVESC_SET_ID_TEXT, idText, sizeof idText), 1u);
  EXPECT_EQ(std::u16string(p_->idText), u"ABCDEFG");
}

// The flag escapes take one 32-bit word: a shorter input changes nothing.
TEST_F(Escapes, FlagEscapesTakeOneWord) {
  const struct {
    uint32_t code;
    uint32_t PDEV::*field;
  } flags[] = {
      {DRVESC_SET_UI_DRAWING, &PDEV::uiDrawing},
      {DRVESC_SET_TAB_MODE, &PDEV::tabMode},
      {DRVESC_SET_TAB_INDEX, &PDEV::tabPosition},
      {DRVESC_SET_JOB_INFO_VALUE, &PDEV::tabSheetPending},
      {DRVESC_SET_TAB_STREAM_PENDING, &PDEV::tabStreamPending},
      {DRVESC_SET_TAB_POSTPAGE_PENDING, &PDEV::tabPostPagePending},
      {DRVESC_SET_TAB_CAPTURE_MODE, &PDEV::tabCaptureMode},
  };
  const uint32_t seven = 7;
  for (const auto& f : flags) {
    SCOPED_TRACE(testing::Message() << std::hex << f.code);
    EXPECT_EQ(Send(f.code, &seven, 3), 0u);
    EXPECT_EQ(p_.get()->*f.field, 0u);
    EXPECT_EQ(Send(f.code, &seven, 4), 1u);
    EXPECT_EQ(p_.get()->*f.field, 7u);
  }
  // The page-counter reset needs no input.
  p_->pageDrawn = 1;
  p_->resetLayoutCounterA = p_->resetLayoutCounterB = 9;
  p_->resetCellValues[0] = p_->resetCellValues[1] = 9;
  EXPECT_EQ(Send(DRVESC_RESET_PAGE_COUNTERS, nullptr, 0), 1u);
  EXPECT_EQ(p_->pageDrawn, 0u);
  EXPECT_EQ(p_->resetCellMark, 1u);
  EXPECT_EQ(p_->resetLayoutCounterA + p_->resetLayoutCounterB + p_->resetCellValues[0] + p_->resetCellValues[1], 0u);
}

// The job's authentication record goes back into the settings section:
// names cut to 80 characters and terminated, other fields byte for byte,
// nothing else touched.
TEST_F(Escapes, AuthInfoGoesBackIntoTheSettings) {
  std::vector<uint8_t> rec(kJobAuthRecordBytes);
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>(0x41 + i % 23);
  auto* dev = reinterpret_cast<uint8_t*>(&p_->settings.docDMode.oemDev);
  std::vector<uint8_t> before(dev, dev + sizeof(OEMDEV));
  EXPECT_EQ(Send(DRVESC_SET_AUTH_INFO, rec.data(), rec.size() - 1), 0u);
  EXPECT_EQ(std::memcmp(dev, before.data(), before.size()), 0);
  ASSERT_EQ(Send(DRVESC_SET_AUTH_INFO, rec.data(), rec.size()), 1u);
  EXPECT_EQ(dev[7552], rec[0]);
  EXPECT_EQ(std::memcmp(dev + 7554, rec.data() + 1, 160), 0);
  EXPECT_EQ(dev[7714] | dev[7715], 0);                           // user name terminated
  EXPECT_EQ(dev[7904] | dev[7905], 0);                           // 12-character field
  EXPECT_EQ(dev[1524] | dev[1525], 0);                           // department name
  EXPECT_EQ(dev[1542] | dev[1543], 0);                           // 8-character field
  EXPECT_EQ(std::memcmp(dev + 7716, rec.data() + 163, 162), 0);  // password as it was sent
  EXPECT_EQ(std::memcmp(dev + 1544, rec.data() + 699, 146), 0);
  EXPECT_EQ(std::memcmp(dev + 8084, rec.data() + 853, 37), 0);
  EXPECT_EQ(dev[8075], rec[848]);
  // Around the fields the section is as it was.
  EXPECT_EQ(dev[7551], before[7551]);
  EXPECT_EQ(dev[8121], before[8121]);
  EXPECT_EQ(dev[1361], before[1361]);
}

// The user-setting record goes into the settings section: identities and
// enciphered passwords as sent, the box always, the output method only when
// the device keeps the user's choice.
TEST_F(Escapes, UserSettingsGoIntoTheSettings) {
  std::vector<uint8_t> rec(kUserSettingRecordBytes);
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>(0x30 + i % 41);
  rec[kUserSettingOutputMethodAt] = 7;
  OEMDEV& dev = p_->settings.docDMode.oemDev;
  auto* raw = reinterpret_cast<uint8_t*>(&dev);
  dev.nOutputMethod = 1;
  EXPECT_EQ(Send(DRVESC_SET_USER_SETTINGS, rec.data(), rec.size() - 1), 0u);
  EXPECT_EQ(raw[7552], 0);
  ASSERT_EQ(Send(DRVESC_SET_USER_SETTINGS, rec.data(), rec.size()), 1u);
  EXPECT_EQ(raw[7552], rec[0]);
  EXPECT_EQ(std::memcmp(raw + 7554, rec.data() + 2, 160), 0);
  EXPECT_EQ(raw[7714] | raw[7715], 0);                           // name terminated
  EXPECT_EQ(std::memcmp(raw + 804, rec.data() + 554, 162), 0);   // secure-print password as sent
  EXPECT_EQ(std::memcmp(raw + 3392, rec.data() + 718, 146), 0);  // password-copy password
  EXPECT_EQ(std::memcmp(raw + 8084, rec.data() + 972, 37), 0);   // MIC token
  EXPECT_EQ(std::memcmp(dev.szBoxFileName, rec.data() + 868, 60), 0);
  EXPECT_EQ(dev.szBoxFileName[30], 0);
  EXPECT_EQ(std::memcmp(dev.szBoxNumber, rec.data() + 930, 32), 0);
  EXPECT_EQ(dev.nOutputMethod, 1);
  p_->settings.devDMode.devOption.OutputMethodPreserve = 1;
  ASSERT_EQ(Send(DRVESC_SET_USER_SETTINGS, rec.data(), rec.size()), 1u);
  EXPECT_EQ(dev.nOutputMethod, 7);
}

// The job's authentication option, forced secure print, and the clearing of
// authentication an EMF-spooled job cannot honour, on a model of its own.
TEST_F(Escapes, AuthenticationSettingsOfTheJob) {
  static DeviceOptionValue auth[3], track[3];
  static DeviceOptionEntry table[3];
  auto name = [](OptionRecord& r, uint32_t size, const char* k) {
    r.size = size;
    std::strncpy(r.keyword, k, sizeof r.keyword - 1);
  };
  name(auth[0].head, sizeof auth[0], "DevUserAuthentic_Engin");
  name(auth[1].head, sizeof auth[1], "DevUserAuthentic_Dis");
  name(auth[2].head, sizeof auth[2], "");
  name(track[0].head, sizeof track[0], "DevAccountTrack_Ena");
  name(track[1].head, sizeof track[1], "DevAccountTrack_Dis");
  name(track[2].head, sizeof track[2], "");
  name(table[0].head, sizeof table[0], "DevAccountTrack");
  table[0].list = &track[0].head;
  name(table[1].head, sizeof table[1], "DevUserAuthentication");
  table[1].list = &auth[0].head;
  name(table[2].head, sizeof table[2], "");
  auto ctx = std::make_unique<ModelContext>();
  auto cap = std::make_unique<CmnDevCap>();
  ctx->devCap = cap.get();
  ctx->deviceOptionTable = table;
  ModelContext* before = Ctx_Current();
  Ctx_SetCurrent(ctx.get());

  DevOption& d = p_->settings.devDMode.devOption;
  uint32_t choice = 5;
  EXPECT_EQ(Send(DRVESC_SET_AUTH_OPTION, &choice, 3), 0u);
  EXPECT_EQ(d.nOptionChoice[1], 0);
  ASSERT_EQ(Send(DRVESC_SET_AUTH_OPTION, &choice, 4), 1u);
  EXPECT_EQ(d.nOptionChoice[1], 5);
  EXPECT_EQ(d.nOptionChoice[0], 0);

  OEMDEV& dev = p_->settings.docDMode.oemDev;
  dev.nOutputMethod = 1;
  uint32_t force = 0;
  EXPECT_EQ(Send(DRVESC_FORCE_OUTPUT_METHOD, &force, 4), 1u);
  EXPECT_EQ(dev.nOutputMethod, 1);
  force = 1;
  EXPECT_EQ(Send(DRVESC_FORCE_OUTPUT_METHOD, &force, 4), 1u);
  EXPECT_EQ(dev.nOutputMethod, 3);

  // Only an EMF-spooled job of a model that spools EMF loses its settings.
  d.VerifyAuthentic = d.PopupAuthenticDlg = d.PopupUserSettingDlg = 1;
  cap->bCapUserAuthentication = cap->bCapAccountTrackSetting = cap->bCapVerifyAuthentic = 1;
  EXPECT_EQ(Send(DRVESC_CLEAR_DISABLED_AUTH, nullptr, 0), 1u);
  EXPECT_EQ(d.PopupAuthenticDlg, 1);
  cap->bCapEMFSpool = 1;
  d.EMFSpool = 1;
  EXPECT_EQ(Send(DRVESC_CLEAR_DISABLED_AUTH, nullptr, 0), 1u);
  EXPECT_EQ(d.nOptionChoice[1], 1);  // DevUserAuthentic_Dis
  EXPECT_EQ(d.nOptionChoice[0], 1);  // DevAccountTrack_Dis
  EXPECT_EQ(d.VerifyAuthentic, 0);
  EXPECT_EQ(d.PopupAuthenticDlg, 0);
  EXPECT_EQ(d.PopupUserSettingDlg, 1);  // the model does not offer that switch
  Ctx_SetCurrent(before);
}

TEST_F(Escapes, PerPageListSizeIsCheckedWithoutWrapping) {
  auto list = [](uint32_t count, size_t entries) {
    std::vector<uint8_t> v(82 + entries * 578, 0);
    std::memcpy(v.data() + 34, &count, 4);
    return v;
  };
  auto three = list(3, 2);
  EXPECT_EQ(Send(DRVESC_SET_PPS_LIST, three.data(), three.size()), 0u);
  // A count whose byte size wraps 32 bits is refused, not under-allocated.
  auto huge = list(0x7165A0u, 1);  // 82 + count x 578 exceeds 4 GiB
  EXPECT_EQ(Send(DRVESC_SET_PPS_LIST, huge.data(), huge.size()), 0u);
  EXPECT_EQ(p_->perPageList, nullptr);
  auto two = list(2, 2);
  ASSERT_EQ(Send(DRVESC_SET_PPS_LIST, two.data(), two.size()), 1u);
  auto* block = static_cast<uint8_t*>(p_->perPageList);
  uint8_t* entries;
  std::memcpy(&entries, block + 38, sizeof entries);
  EXPECT_EQ(entries, block + 82);
  // Installing again replaces the list (the old one is freed).
  ASSERT_EQ(Send(DRVESC_SET_PPS_LIST, two.data(), two.size()), 1u);
  uint32_t installed = 0;
  EXPECT_EQ(Send(DRVESC_QUERY_PPS_LIST, nullptr, 0, &installed, 4), 1u);
  EXPECT_EQ(installed, 1u);
  EXPECT_EQ(Send(DRVESC_FREE_PPS_LIST, nullptr, 0), 1u);
  EXPECT_EQ(p_->perPageList, nullptr);
}

TEST_F(Escapes, FormFileMustBeAnOpenRegularFile) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(Send(DRVESC_SET_FORM_FILE, &event, 8), 0u);
  HANDLE bogus = reinterpret_cast<HANDLE>(0x7777);
  EXPECT_EQ(Send(DRVESC_SET_FORM_FILE, &bogus, 8), 0u);
  EXPECT_EQ(p_->formFile, nullptr);
  CloseHandle(event);
}

// A form file is taken when it stands right after a form header.
TEST_F(Escapes, FormFileStandsAfterItsHeader) {
  char16_t dir[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
  std::u16string path = std::u16string(dir) + u"escape_form.vfm";
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Send(DRVESC_SET_FORM_FILE, &f, 8), 0u);  // nothing written yet
  std::vector<uint8_t> header(224, 0);
  DWORD wrote = 0;
  ASSERT_TRUE(WriteFile(f, header.data(), 224, &wrote, nullptr));
  EXPECT_EQ(Send(DRVESC_SET_FORM_FILE, &f, 8), 1u);
  EXPECT_EQ(p_->formFile, f);
  CloseHandle(f);
  DeleteFileW(path.c_str());
}

// The kept restriction record switches its features off in the settings.
TEST_F(Escapes, AppliesTheKeptRestrictionRecord) {
  EXPECT_EQ(Send(DRVESC_APPLY_DISABLE_RECORD, nullptr, 0), 0u);  // none kept
  std::vector<uint8_t> record(7644, 0);
  const uint32_t on = 1;
  std::memcpy(record.data() + 0 * 588 + 584, &on, 4);
  std::memcpy(record.data() + 3 * 588 + 584, &on, 4);
  ASSERT_EQ(Send(DRVESC_KEEP_DISABLE_RECORD, record.data(), record.size()), 1u);
  OEMDEV& s = p_->settings.docDMode.oemDev;
  s.bWmk = s.bCopyProtect = 1;
  s.bStopBlankPaper = 1;
  EXPECT_EQ(Send(DRVESC_APPLY_DISABLE_RECORD, nullptr, 0), 1u);
  EXPECT_EQ(s.bWmk, 0);
  EXPECT_EQ(s.bCopyProtect, 0);
  EXPECT_EQ(s.bStopBlankPaper, 1);
}

// A captured stream keeps the name it was given, long or short; a name
// that does not end inside the input is refused.
TEST_F(Escapes, StreamCaptureKeepsItsName) {
  g_written.clear();
  Out_SetPrinterWrite(Capture);
  const std::string name = "TABPROC_" + std::string(92, 'N');
  EXPECT_EQ(Send(DRVESC_BEGIN_STREAM_CAPTURE, name.data(), name.size()), 0u);
  EXPECT_EQ(Send(DRVESC_BEGIN_STREAM_CAPTURE, "", 1), 0u);
  ASSERT_EQ(Send(DRVESC_BEGIN_STREAM_CAPTURE, name.c_str(), name.size() + 1), 1u);
  EXPECT_EQ(Send(DRVESC_SET_DEFAULT_CTM, nullptr, 0), 1u);
  ASSERT_EQ(Send(DRVESC_END_STREAM_CAPTURE, name.c_str(), name.size() + 1), 1u);
  XL_OutFlush(p_.get());
  pxl::StreamReader r(g_written, 0);
  pxl::Operator op;
  std::vector<std::string> defined;
  while (r.Next(op) == pxl::StreamReader::kOperator) {
    if (op.code != pxl::op::BeginStream) continue;
    std::string n;
    if (const pxl::Value* v = op.Get(pxl::attr::StreamName))
      for (size_t i = 0; i < v->size(); ++i) n.push_back(static_cast<char>((*v)[i]));
    defined.push_back(n);
  }
  EXPECT_EQ(defined, std::vector<std::string>{name});
  Out_SetPrinterWrite(nullptr);
  Txt_FreeState(p_.get());
}

// The settings export and import take a file name, never a device or a
// path that steps out of where it points.
TEST(SettingsFileName, NamesAFileNotADevice) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"C:\\Users\\ann\\settings.vxs", true},
      {"\\\\server\\share\\settings.vxs", true},
      {"settings.vxs", true},
      {"Z:/tmp/console.vxs", true},
      {"", false},
      {"\\\\.\\COM1", false},
      {"\\\\?\\C:\\settings.vxs", false},
      {"//./PhysicalDrive0", false},
      {"C:\\Users\\NUL", false},
      {"C:\\Users\\con.txt", false},
      {"C:\\Users\\lpt3 .vxs", false},
      {"NUL:", false},
      {"C:settings.vxs", false},
      {"C:\\settings.vxs:hidden", false},
      {"C:\\Users\\ann\\..\\bob\\settings.vxs", true},
      {"..\\settings.vxs", true},
      {"C:\\Users\\.\\settings.vxs", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Esc_IsSettingsFileName(c.name), c.ok) << c.name;
}

}  // namespace
}  // namespace vx::render
