// The driver's DEVMODE as applications get it through the spooler: the
// default, the merge of an application's DEVMODE, conversion between sizes
// and versions, and the errors of the entry points.
#include "spooler_fixture.h"
#include "version_block.h"

namespace uctest {
namespace {

// With DM_COLLATE (0x8000) added this is 0x0200BF0F. A clear bit does not mean an empty field:
// DM_FORMNAME is not set here, yet the default DEVMODE is expected to carry a form name.
constexpr DWORD kDefaultFields = 0x02003F0F | DM_COLLATE;

// Works out the private part's checksum apart from the driver, as a plain sum of DWORDs that wraps
// at 32 bits. It covers 2062 * 4 = 8248 of the 8256 bytes and leaves out the last 8. dwChecksum
// has to lie in that tail, since otherwise storing the sum would change it. Tests that edit a
// private field call this again to make the record valid.
DWORD Checksum(const OEMDEV& oem) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&oem);
  DWORD sum = 0;
  for (size_t i = 0; i < 2062; ++i) {
    DWORD w;
    // Copying the word out keeps the read valid whatever the alignment of the record.
    memcpy(&w, p + 4 * i, 4);
    sum += w;
  }
  return sum;
}

TEST_F(SpoolerDevMode, DefaultDevModeIsTheDriversOwnWholeRecord) {
  // With no output buffer and mode 0 the call only reports the size needed: 220 public bytes and
  // 8268 driver bytes make 8488.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, 0), 8488);
  LONG r = 0;
  auto dm = Properties(nullptr, &r);
  ASSERT_EQ(r, IDOK);
  const DEVMODEW& p = dm->dmPublic;
  EXPECT_EQ(std::u16string(p.dmDeviceName), u"Office");
  EXPECT_EQ(p.dmSpecVersion, 0x0401);
  EXPECT_EQ(p.dmDriverVersion, 0x0100);
  EXPECT_EQ(p.dmSize, 220);
  EXPECT_EQ(p.dmDriverExtra, 8268);
  EXPECT_EQ(p.dmFields, kDefaultFields);
  EXPECT_EQ(p.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(p.dmPaperSize, 9);
  EXPECT_EQ(p.dmPaperWidth, 2100);
  EXPECT_EQ(p.dmPaperLength, 2970);
  EXPECT_EQ(p.dmCopies, 1);
  EXPECT_EQ(p.dmPrintQuality, 600);
  EXPECT_EQ(p.dmYResolution, 600);
  EXPECT_EQ(p.dmCollate, DMCOLLATE_FALSE);
  EXPECT_EQ(std::u16string(p.dmFormName), u"A4 (210 x 297 mm)");
  // The 4 bytes after the public part are not the driver's to write.
  EXPECT_EQ(dm->abReserved220[0], 0xCD);
  const OEMDEV& o = dm->oemDev;
  // The unary plus here and below hands EXPECT_EQ a copy of the value, because its reference
  // parameters cannot bind to a field of a packed struct.
  EXPECT_EQ(+o.dwSize, 8256u);
  EXPECT_EQ(memcmp(&o.dwSignature, "SPLX", 4), 0);
  EXPECT_EQ(o.dwSize2, 8256u);
  EXPECT_STREQ(o.szModelName, "VX-C SERIES");
  EXPECT_STREQ(o.szPDLName, "PCLXL");
  // A printer handle means nothing outside the process that opened it, so none may be left in a
  // record that applications store and pass on.
  EXPECT_EQ(+o.hPrinter, nullptr);
  EXPECT_EQ(dm->dwMagic, 0x28116119u);
  EXPECT_EQ(+o.dwChecksum, Checksum(o));

  // The spooler stored the same default for the new printer.
  DWORD need = 0;
  // The first call has no buffer and is expected to fail; it is made only for the byte count in
  // need. The second fills buf, and pDevMode then points into buf, so buf must outlive every use
  // of pi.
  GetPrinterW(printer_, 2, nullptr, 0, &need);
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buf.data(), need, &need));
  auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  ASSERT_NE(pi->pDevMode, nullptr);
  ASSERT_EQ(pi->pDevMode->dmSize + pi->pDevMode->dmDriverExtra, 8488);
  EXPECT_EQ(+reinterpret_cast<DocDMode*>(pi->pDevMode)->oemDev.nPaperSize, 9);
}

// The private part names the program that asked and its product major
// version, taken from the program's version block (0 without one).
TEST_F(SpoolerDevMode, PrivatePartCarriesTheHostProgramsMajorVersion) {
  // A null name gives the module of the running program, so the test program itself plays the host
  // whose version is looked up.
  HMODULE self = GetModuleHandleW(nullptr);
  const std::vector<uint8_t> blob = vx::test::VersionResources(14, 0);
  struct Case {
    const std::vector<uint8_t>* resources;
    DWORD major;
  } cases[] = {{&blob, 14}, {nullptr, 0}};
  for (const Case& c : cases) {
    // The resources are swapped before each request, so the second case also shows that the 14 of
    // the first is not remembered.
    vx::SetModuleResources(self, c.resources ? c.resources->data() : nullptr, c.resources ? c.resources->size() : 0);
    LONG r = 0;
    auto dm = Properties(nullptr, &r);
    ASSERT_EQ(r, IDOK);
    EXPECT_EQ(+dm->oemDev.dwHostMajorVersion, c.major);
    EXPECT_EQ(+dm->oemDev.dwChecksum, Checksum(dm->oemDev));
  }
  // Module resources belong to the whole process, so they are left cleared for the tests that
  // follow, whichever case ran last.
  vx::SetModuleResources(self, nullptr, 0);
}

// One case of merging a public DEVMODE of another driver.
struct MergeCase {
  // Cases are filled in by position, so a new member or a changed order shifts the values in every
  // row of the table. The name also becomes part of the test's name, where only letters, digits
  // and underscores are allowed and duplicates are refused.
  const char* name;
  // The dmFields bits the foreign DEVMODE claims.
  DWORD fields;
  // Sizes are in tenths of a millimetre. A size close to a known paper becomes that paper: 2100 x
  // 2969 gives paper 9 at 2100 x 2970, while 2100 x 2966 stays a user size, 256. User sizes are
  // held to the printer's limits, so 500 x 20000 becomes 1000 x 12000.
  short orientation, paper, width, length, copies, source, quality, yres, duplex, color;
  DWORD media;
  // Expected public fields.
  short wantPaper, wantWidth, wantLength, wantCopies, wantSource, wantQuality, wantDuplex;
  DWORD wantMedia;
  // Comes last, after the media type, and not first as among the inputs.
  short wantOrientation;
};

// WithParamInterface adds only the parameter, because the fixture already brings the gtest base
// class; TestWithParam would bring a second one.
class MergeTable : public SpoolerDevMode, public ::testing::WithParamInterface<MergeCase> {};

// A value the printer does not offer must leave the printer's own setting standing and not fail
// the call: paper 77 gives 9, tray 999 gives 7, 300 dpi gives 600. Copies are clamped instead,
// from 30000 to 9999.
TEST_P(MergeTable, ForeignPublicFieldsAreMergedIntoThePrintersSettings) {
  const MergeCase& c = GetParam();
  DEVMODEW in = Foreign(c.fields);
  // All values are set whatever c.fields says, so a row can also hold a value whose bit is clear.
  in.dmOrientation = c.orientation;
  in.dmPaperSize = c.paper;
  in.dmPaperWidth = c.width;
  in.dmPaperLength = c.length;
  in.dmCopies = c.copies;
  in.dmDefaultSource = c.source;
  in.dmPrintQuality = c.quality;
  in.dmYResolution = c.yres;
  in.dmDuplex = c.duplex;
  in.dmColor = c.color;
  in.dmMediaType = c.media;
  LONG r = 0;
  auto out = Properties(&in, &r);
  ASSERT_EQ(r, IDOK);
  const DEVMODEW& p = out->dmPublic;
  EXPECT_EQ(p.dmOrientation, c.wantOrientation);
  EXPECT_EQ(p.dmPaperSize, c.wantPaper);
  EXPECT_EQ(p.dmPaperWidth, c.wantWidth);
  EXPECT_EQ(p.dmPaperLength, c.wantLength);
  EXPECT_EQ(p.dmCopies, c.wantCopies);
  EXPECT_EQ(p.dmDefaultSource, c.wantSource);
  EXPECT_EQ(p.dmPrintQuality, c.wantQuality);
  EXPECT_EQ(p.dmDuplex, c.wantDuplex);
  EXPECT_EQ(p.dmMediaType, c.wantMedia);
  // Whatever was merged, the private section stays intact.
  EXPECT_EQ(+out->oemDev.nPaperSize, c.wantPaper);
  EXPECT_EQ(+out->oemDev.dwChecksum, Checksum(out->oemDev));
}

// Defaults of the sample printer: A4 portrait, 1 copy, automatic tray 7,
// 600 dpi, simplex, plain paper 257.
INSTANTIATE_TEST_SUITE_P(
    Sample, MergeTable,
    ::testing::Values(
        MergeCase{"Nothing", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 2100, 2970, 1, 7, 600, 1, 257, 1},
        MergeCase{"Landscape", DM_ORIENTATION, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 2100, 2970, 1, 7, 600, 1, 257, 2},
        MergeCase{"BadOrientation", DM_ORIENTATION, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 2100, 2970, 1, 7, 600, 1, 257, 1},
        MergeCase{"PaperById", DM_PAPERSIZE, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 2970, 4200, 1, 7, 600, 1, 257, 1},
        MergeCase{"UnknownPaper", DM_PAPERSIZE, 0, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 2100, 2970, 1, 7, 600, 1, 257, 1},
        MergeCase{"PaperBySize", DM_PAPERSIZE, 0, 0, 2100, 2969, 0, 0, 0, 0, 0, 0, 0, 9, 2100, 2970, 1, 7, 600, 1, 257, 1},
        MergeCase{"SizeOffByFour", DM_PAPERSIZE, 0, 0, 2100, 2966, 0, 0, 0, 0, 0, 0, 0, 256, 2100, 2966, 1, 7, 600, 1, 257,
                  1},
        MergeCase{"UserSizeClamped", DM_PAPERSIZE, 0, 256, 500, 20000, 0, 0, 0, 0, 0, 0, 0, 256, 1000, 12000, 1, 7, 600, 1,
                  257, 1},
        MergeCase{"NoCopies", DM_COPIES, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 2100, 2970, 1, 7, 600, 1, 257, 1},
        MergeCase{"TooManyCopies", DM_COPIES, 0, 0, 0, 0, 30000, 0, 0, 0, 0, 0, 0, 9, 2100, 2970, 9999, 7, 600, 1, 257, 1},
        MergeCase{"Tray", DM_DEFAULTSOURCE, 0, 0, 0, 0, 0, 258, 0, 0, 0, 0, 0, 9, 2100, 2970, 1, 258, 600, 1, 257, 1},
        MergeCase{"UnknownTray", DM_DEFAULTSOURCE, 0, 0, 0, 0, 0, 999, 0, 0, 0, 0, 0, 9, 2100, 2970, 1, 7, 600, 1, 257, 1},
        MergeCase{"Resolution", DM_PRINTQUALITY | DM_YRESOLUTION, 0, 0, 0, 0, 0, 0, 1200, 1200, 0, 0, 0, 9, 2100, 2970, 1, 7,
                  1200, 1, 257, 1},
        MergeCase{"UnknownResolution", DM_PRINTQUALITY | DM_YRESOLUTION, 0, 0, 0, 0, 0, 0, 300, 300, 0, 0, 0, 9, 2100, 2970,
                  1, 7, 600, 1, 257, 1},
        MergeCase{"Media", DM_MEDIATYPE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 259, 9, 2100, 2970, 1, 7, 600, 1, 259, 1},
        MergeCase{"UnknownMedia", DM_MEDIATYPE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 999, 9, 2100, 2970, 1, 7, 600, 1, 257, 1},
        // Long-edge duplex in portrait keeps the automatic binding; short
        // edge binds at the top.
        MergeCase{"DuplexLongEdge", DM_DUPLEX | DM_ORIENTATION, 1, 0, 0, 0, 0, 0, 0, 0, DMDUP_VERTICAL, 0, 0, 9, 2100, 2970,
                  1, 7, 600, DMDUP_VERTICAL, 257, 1},
        MergeCase{"DuplexShortEdge", DM_DUPLEX | DM_ORIENTATION, 1, 0, 0, 0, 0, 0, 0, 0, DMDUP_HORIZONTAL, 0, 0, 9, 2100,
                  2970, 1, 7, 600, DMDUP_HORIZONTAL, 257, 1},
        MergeCase{"Simplex", DM_DUPLEX, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 9, 2100, 2970, 1, 7, 600, 1, 257, 1}),
    [](const ::testing::TestParamInfo<MergeCase>& i) { return std::string(i.param.name); });

// Three things must match before the private part of an incoming DEVMODE is used: checksum, model
// name and driver version. Each variant below breaks exactly one of them.
TEST_F(SpoolerDevMode, OwnDevModeKeepsItsPrivateSettingsOnlyWhenIntact) {
  auto own = Properties();
  own->oemDev.bTonerSave = 1;
  // Without a new sum the edit above would itself make the record foreign.
  own->oemDev.dwChecksum = Checksum(own->oemDev);
  EXPECT_EQ(+Properties(&own->dmPublic)->oemDev.bTonerSave, 1);

  // A changed byte without a new checksum, another model's section and
  // another driver version are foreign: the printer's settings stand.
  auto tampered = std::make_unique<DocDMode>(*own);
  // Flipping one bit always changes the sum, and the copy still carries the old one.
  tampered->oemDev.bGlossyMode ^= 1;
  auto other_model = std::make_unique<DocDMode>(*own);
  // Twelve bytes are the eleven characters and the terminator. The sum is renewed afterwards so
  // that only the model name can be the reason for refusal.
  memcpy(other_model->oemDev.szModelName, "VX-M SERIES", 12);
  other_model->oemDev.dwChecksum = Checksum(other_model->oemDev);
  auto other_version = std::make_unique<DocDMode>(*own);
  // The version is in the public part, which the checksum does not cover, so no new sum is needed.
  other_version->dmPublic.dmDriverVersion = 0x0200;
  for (DocDMode* foreign : {tampered.get(), other_model.get(), other_version.get()}) {
    foreign->dmPublic.dmFields |= DM_ORIENTATION;
    foreign->dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
    auto out = Properties(&foreign->dmPublic);
    // All three variants carry 1 here, so 0 shows that the private part was dropped as a whole.
    EXPECT_EQ(+out->oemDev.bTonerSave, 0);
    // Its public fields are taken over all the same.
    EXPECT_EQ(out->dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(+out->oemDev.dwChecksum, Checksum(out->oemDev));
  }
}

TEST_F(SpoolerDevMode, PublicFieldsPastAShortDevModeAreNotRead) {
  // An old-style DEVMODE ends before dmMediaType; its dmFields claims more.
  std::vector<BYTE> old(offsetof(DEVMODEW, dmICMMethod), 0);
  // The buffer ends exactly where dmSize says, so reading dmMediaType would run past the
  // allocation.
  auto* dm = reinterpret_cast<DEVMODEW*>(old.data());
  dm->dmSpecVersion = 0x0320;
  dm->dmSize = static_cast<WORD>(old.size());
  dm->dmFields = DM_PAPERSIZE | DM_MEDIATYPE;
  dm->dmPaperSize = 8;
  auto out = Properties(dm);
  // The short record is not refused: the field that lies inside it is used, and the media type
  // falls back to the default 257.
  EXPECT_EQ(out->dmPublic.dmPaperSize, 8);
  EXPECT_EQ(out->dmPublic.dmMediaType, 257u);
}

TEST_F(SpoolerDevMode, EntryPointErrors) {
  // The driver's own entry checks what the spooler's document properties
  // leave to it.
  HMODULE c = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_C.DLL").c_str());
  ASSERT_NE(c, nullptr);
  auto props = reinterpret_cast<LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD)>(
      reinterpret_cast<void*>(GetProcAddress(c, "DrvDocumentProperties")));
  ASSERT_NE(props, nullptr);
  DEVMODEW in = Foreign(0);
  EXPECT_EQ(props(nullptr, printer_, name_.data(), nullptr, nullptr, 0), 8488);
  // Cleared first so that the code checked below can only come from this call.
  SetLastError(0);
  // DM_COPY needs an output DEVMODE, and DM_MODIFY further down needs an input one; either one
  // missing gives -1.
  EXPECT_EQ(props(nullptr, printer_, name_.data(), nullptr, &in, DM_COPY), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  auto whole = std::make_unique<DocDMode>();
  SetLastError(0);
  EXPECT_EQ(props(nullptr, printer_, name_.data(), &whole->dmPublic, nullptr, DM_COPY | DM_MODIFY), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(props(nullptr, printer_, name_.data(), &whole->dmPublic, &in, DM_COPY | DM_MODIFY), IDOK);
  FreeLibrary(c);
}

TEST_F(SpoolerDevMode, ConvertBetweenSizesAndVersions) {
  auto buf = std::make_unique<DocDMode>();
  LONG need = 0;
  struct Bad {
    DWORD mode;
    // Passed in as the buffer size, one byte short in the 8487 rows. On failure CDM_DRIVER_DEFAULT
    // replaces it with the 8488 needed, while CDM_CONVERT leaves it as given.
    LONG needed;
    // False passes no output buffer, which counts as too small even when the size given is enough.
    bool out;
    DWORD error;
    LONG neededAfter;
  };
  DEVMODEW in = Foreign(DM_ORIENTATION);
  in.dmOrientation = DMORIENT_LANDSCAPE;
  for (const Bad& b : {Bad{CDM_CONVERT, 8487, true, ERROR_INSUFFICIENT_BUFFER, 8487},
                       Bad{CDM_DRIVER_DEFAULT, 8487, true, ERROR_INSUFFICIENT_BUFFER, 8488},
                       Bad{CDM_DRIVER_DEFAULT, 8488, false, ERROR_INSUFFICIENT_BUFFER, 8488},
                       Bad{CDM_CONVERT351, 8488, true, ERROR_INVALID_PARAMETER, 8488},
                       Bad{3, 8488, true, ERROR_INVALID_PARAMETER, 8488}}) {
    // The call may overwrite need, so each row sets it afresh.
    need = b.needed;
    SetLastError(0);
    EXPECT_FALSE(ConvertDevMode(name_.data(), &in, b.out ? &buf->dmPublic : nullptr, &need, b.mode)) << b.mode;
    EXPECT_EQ(GetLastError(), b.error) << b.mode;
    EXPECT_EQ(need, b.neededAfter) << b.mode;
  }

  // Into a whole DEVMODE: the driver's own, with the input's fields.
  buf->dmPublic.dmSize = sizeof(DEVMODEW);
  buf->dmPublic.dmDriverExtra = 8268;
  need = 8488;
  ASSERT_TRUE(ConvertDevMode(name_.data(), &in, &buf->dmPublic, &need, CDM_CONVERT));
  EXPECT_EQ(need, 8488);
  EXPECT_EQ(buf->dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(buf->dwMagic, 0x28116119u);
  EXPECT_EQ(+buf->oemDev.dwChecksum, Checksum(buf->oemDev));

  // Into a buffer whose header asks for a public-only DEVMODE: only the
  // public part is written, whatever lay behind it stays.
  auto small = std::make_unique<DocDMode>();
  // The fill makes untouched bytes recognisable. It has to come before the two header fields,
  // which it would otherwise overwrite.
  memset(small.get(), 0xAB, sizeof *small);
  small->dmPublic.dmSize = sizeof(DEVMODEW);
  small->dmPublic.dmDriverExtra = 0;
  // The buffer is large enough for the private part too, so it is the header's dmDriverExtra of 0
  // that keeps it from being written.
  need = 8488;
  ASSERT_TRUE(ConvertDevMode(name_.data(), &in, &small->dmPublic, &need, CDM_CONVERT));
  EXPECT_EQ(small->dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(+small->oemDev.dwSize, 0xABABABABu);

  // The driver's default.
  need = 8488;
  // buf still holds landscape from the first conversion, so portrait below shows that it was
  // really rewritten.
  ASSERT_TRUE(ConvertDevMode(name_.data(), nullptr, &buf->dmPublic, &need, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(buf->dmPublic.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(+buf->oemDev.dwChecksum, Checksum(buf->oemDev));
}

TEST_F(SpoolerDevMode, OneTimePresetServesOneDefault) {
  // Taken while the device part is still whole, to serve as the base of the preset.
  auto preset = Properties();
  // Defaults are rebuilt for a printer without a whole device part.
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode07")), static_cast<DWORD>(ERROR_SUCCESS));
  preset->oemDev.bTonerSave = 1;
  // The preset is the private part alone, without the public DEVMODE or the magic.
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), REG_BINARY,
                            reinterpret_cast<LPBYTE>(&preset->oemDev), sizeof(OEMDEV)),
            static_cast<DWORD>(ERROR_SUCCESS));
  auto buf = std::make_unique<DocDMode>();
  LONG need = 8488;
  ASSERT_TRUE(ConvertDevMode(name_.data(), nullptr, &buf->dmPublic, &need, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(+buf->oemDev.bTonerSave, 1);
  // Using the preset cuts the stored value to one byte and does not delete it; that length marks
  // it as spent.
  EXPECT_EQ(Data(u"EasySetFirstOEMDev").size(), 1u);
  // need is not set again, so the first call must have left it at 8488 or more.
  ASSERT_TRUE(ConvertDevMode(name_.data(), nullptr, &buf->dmPublic, &need, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(+buf->oemDev.bTonerSave, 0);
}

}  // namespace
}  // namespace uctest
