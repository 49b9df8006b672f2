// Device capabilities through the spooler, and the printer's device part:
// stored when the printer is set up, read back for every request, and
// replaced by the model defaults when it is not whole.
#include <atomic>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model_defaults/model_defaults.h"
#include "qmdc/qmdc.h"
#include "records/prndev.h"
#include "vx/paths.h"
#include "spooler_fixture.h"

namespace uctest {
namespace {

// Installable options of the sample model, in the order of its table.
enum Option { kFinisher, kHardDisk, kInTray5, kOutTrayUnit, kMachine };

class DevicePart : public SpoolerDevMode {
 protected:
  std::unique_ptr<DevDMode> Read() {
    auto d = std::make_unique<DevDMode>();
    BYTE* p = reinterpret_cast<BYTE*>(d.get());
    for (int n = 1; n <= 7; ++n) {
      std::vector<BYTE> v = Data(ChunkName(n).c_str());
      EXPECT_EQ(v.size(), n < 7 ? 1024u : 812u) << n;
      memcpy(p + (n - 1) * 1024, v.data(), std::min<size_t>(v.size(), n < 7 ? 1024 : 812));
    }
    return d;
  }
  // Stores the part as the driver stores it (chunks and their check).
  void Write(const DevDMode& d) { ASSERT_EQ(PrnDev_WriteBlock(printer_, &d), kPrnDevOk); }
  void Select(Option o, LONG value) {
    auto d = Read();
    d->devOption.nOptionChoice[o] = value;
    Write(*d);
  }
  static std::u16string ChunkName(int n) {
    std::u16string s = u"Private DevMode0";
    s.push_back(char16_t(u'0' + n));
    return s;
  }
};

TEST_F(DevicePart, StoredWhenThePrinterIsSetUpAndReadBack) {
  auto d = Read();
  const DWORD head[4] = {2, 7, 0, 6810};
  EXPECT_EQ(memcmp(d->adwHead, head, sizeof head), 0);
  EXPECT_EQ(d->devOption.OptionCount, 21u);  // eleven settings, six installable units and four trays
  EXPECT_EQ(d->adwHead[32], 248u);
  std::vector<BYTE> init = Data(u"InitializeData");
  ASSERT_EQ(init.size(), 4u);
  EXPECT_EQ(init[0], 1);

  // Tray 5 is not installed by default; installing it in the stored part
  // shows on the next request.
  EXPECT_EQ(Caps(DC_BINS), 6);
  Select(kInTray5, 1);
  EXPECT_EQ(Caps(DC_BINS), 7);
}

TEST_F(DevicePart, ATornDevicePartIsAnsweredWithDefaults) {
  // The printer's own settings: landscape, stored as its default.
  DEVMODEW in = Foreign(DM_ORIENTATION);
  in.dmOrientation = DMORIENT_LANDSCAPE;
  auto landscape = Properties(&in);
  PRINTER_INFO_9W user{&landscape->dmPublic};
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&user), 0));
  Select(kInTray5, 1);
  EXPECT_EQ(Properties()->dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(Caps(DC_BINS), 7);

  struct Tear {
    const char* what;
    const char16_t* chunk;
    DWORD bytes;  // 0: delete the chunk
  };
  for (const Tear& t : {Tear{"missing", u"Private DevMode07", 0}, Tear{"short", u"Private DevMode03", 1000},
                        Tear{"long", u"Private DevMode07", 1024}}) {
    auto whole = Read();
    std::vector<BYTE> junk(t.bytes ? t.bytes : 1, 0x5A);
    if (t.bytes)
      SetPrinterDataW(printer_, const_cast<LPWSTR>(t.chunk), REG_BINARY, junk.data(), t.bytes);
    else
      DeletePrinterDataW(printer_, const_cast<LPWSTR>(t.chunk));
    // The whole work copy comes from the model, the public part included.
    EXPECT_EQ(Properties()->dmPublic.dmOrientation, DMORIENT_PORTRAIT) << t.what;
    EXPECT_EQ(Caps(DC_BINS), 6) << t.what;
    Write(*whole);
    EXPECT_EQ(Properties()->dmPublic.dmOrientation, DMORIENT_LANDSCAPE) << t.what;
  }
}

TEST_F(DevicePart, EveryCapabilityOfTheModel) {
  struct Scalar {
    WORD capability;
    int answer;
  };
  for (const Scalar& s : {Scalar{DC_FIELDS, 0x02003F0F | DM_COLLATE}, Scalar{DC_PAPERS, 5}, Scalar{DC_PAPERSIZE, 5},
                          Scalar{DC_PAPERNAMES, 5}, Scalar{DC_MEDIAREADY, 5}, Scalar{DC_MINEXTENT, 1000 | (1480 << 16)},
                          Scalar{DC_MAXEXTENT, 3048 | (12000 << 16)}, Scalar{DC_BINS, 6}, Scalar{DC_BINNAMES, 6},
                          Scalar{DC_DUPLEX, 1}, Scalar{DC_SIZE, 220}, Scalar{DC_EXTRA, 8268},
                          Scalar{DC_VERSION, 0x0401}, Scalar{DC_DRIVER, 0x0100}, Scalar{DC_ENUMRESOLUTIONS, 2},
                          Scalar{DC_ORIENTATION, 90}, Scalar{DC_COPIES, 9999}, Scalar{DC_COLLATE, 1},
                          Scalar{DC_PRINTRATE, 40}, Scalar{DC_PRINTRATEUNIT, 4}, Scalar{DC_PRINTRATEPPM, 40},
                          Scalar{DC_STAPLE, 1}, Scalar{DC_COLORDEVICE, 1}, Scalar{DC_MEDIATYPES, 25},
                          Scalar{DC_MEDIATYPENAMES, 25}, Scalar{DC_NUP, -1}, Scalar{DC_FILEDEPENDENCIES, -1},
                          Scalar{DC_MANUFACTURER, -1}, Scalar{DC_PRINTERMEM, -1}, Scalar{99, -1}})
    EXPECT_EQ(Caps(s.capability), s.answer) << s.capability;

  WORD papers[5];
  ASSERT_EQ(Caps(DC_PAPERS, papers), 5);
  EXPECT_EQ(std::vector<WORD>(papers, papers + 5), (std::vector<WORD>{9, 1, 8, 11, 256}));
  LONG sizes[10];
  ASSERT_EQ(Caps(DC_PAPERSIZE, sizes), 5);
  EXPECT_EQ(sizes[4], 2970);
  EXPECT_EQ(sizes[5], 4200);
  char16_t names[5][64];
  ASSERT_EQ(Caps(DC_PAPERNAMES, names), 5);
  EXPECT_EQ(std::u16string(names[1]), u"Letter (8.5 x 11 in)");
  LONG extent[2];
  Caps(DC_MAXEXTENT, extent);
  EXPECT_EQ(extent[0], 3048);
  EXPECT_EQ(extent[1], 12000);
  WORD bins[6];
  ASSERT_EQ(Caps(DC_BINS, bins), 6);
  EXPECT_EQ(std::vector<WORD>(bins, bins + 6), (std::vector<WORD>{7, 257, 258, 259, 260, 1000}));
  char16_t bin_names[6][24];
  ASSERT_EQ(Caps(DC_BINNAMES, bin_names), 6);
  EXPECT_EQ(std::u16string(bin_names[5]), u"Large Capacity Tray");
  LONG res[4];
  ASSERT_EQ(Caps(DC_ENUMRESOLUTIONS, res), 2);
  EXPECT_EQ(std::vector<LONG>(res, res + 4), (std::vector<LONG>{600, 600, 1200, 1200}));
  // The model's five media types and its twenty custom media (their second
  // sides are not offered).
  DWORD media[25];
  ASSERT_EQ(Caps(DC_MEDIATYPES, media), 25);
  EXPECT_EQ(media[2], 259u);
  EXPECT_EQ(media[5], 1001u);
  EXPECT_EQ(media[6], 1002u);
  EXPECT_EQ(media[24], 1020u);
  char16_t media_names[25][64];
  ASSERT_EQ(Caps(DC_MEDIATYPENAMES, media_names), 25);
  EXPECT_EQ(std::u16string(media_names[0]), u"Plain Paper");

  // Answers that follow the printer's installed options.
  Select(kOutTrayUnit, 0);
  EXPECT_EQ(Caps(DC_STAPLE), 0);
  Select(kMachine, 1);
  EXPECT_EQ(Caps(DC_PRINTRATE), 45);
  EXPECT_EQ(Caps(DC_PRINTRATEUNIT), 1);
  EXPECT_EQ(Caps(DC_PRINTRATEPPM), 45);

  // The caller's DEVMODE is merged first: its copies show in DC_FIELDS' record.
  DEVMODEW dm = Foreign(DM_ORIENTATION);
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(Caps(DC_ORIENTATION, nullptr, &dm), 90);
}

TEST_F(DevicePart, PrintersCustomPapersAndFormsJoinThePaperList) {
  // Custom papers: count 2 of 10 entries; a count past what the value holds
  // is held to it.
  std::vector<BYTE> data(1002, 0);
  auto put = [&](int i, const char16_t* name, LONG w, LONG l, WORD id) {
    BYTE* e = data.data() + 2 + i * 100;
    memcpy(e, name, std::char_traits<char16_t>::length(name) * 2);
    memcpy(e + 72, &w, 4);
    memcpy(e + 76, &l, 4);
    memcpy(e + 96, &id, 2);
  };
  put(0, u"Card", 100000, 150000, 512);
  put(1, u"Banner", 210000, 900000, 513);
  for (WORD count : {WORD(2), WORD(9999)}) {
    memcpy(data.data(), &count, 2);
    const DWORD bytes = count == 2 ? 1002 : 202;
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"CustomPaperData"), REG_BINARY, data.data(), bytes),
              static_cast<DWORD>(ERROR_SUCCESS));
    WORD ids[32] = {};
    const int n = Caps(DC_PAPERS, ids);
    EXPECT_EQ(n, 7) << count;
    EXPECT_EQ(ids[5], 512);
    LONG sizes[64];
    Caps(DC_PAPERSIZE, sizes);
    EXPECT_EQ(sizes[10], 1000);
    EXPECT_EQ(sizes[11], 1500);
  }

  // Spooler forms join only when the printer allows them; a form named as a
  // model paper never does.
  FORM_INFO_1W form{};
  form.pName = const_cast<LPWSTR>(u"Invoice");
  form.Size = {250000, 350000};
  form.ImageableArea = {0, 0, 250000, 350000};
  ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  form.pName = const_cast<LPWSTR>(u"Letter (8.5 x 11 in)");
  ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  const int without = Caps(DC_PAPERS);
  EXPECT_EQ(without, 7);
  auto d = Read();
  d->devOption.UseServerForm = 1;
  Write(*d);
  const int with = Caps(DC_PAPERS);
  ASSERT_GT(with, without);
  std::vector<char16_t> names(size_t(with) * 64);
  Caps(DC_PAPERNAMES, names.data());
  int invoices = 0, letters = 0;
  for (int i = 0; i < with; ++i) {
    std::u16string n(names.data() + i * 64);
    invoices += n == u"Invoice";
    letters += n == u"Letter (8.5 x 11 in)";
  }
  EXPECT_EQ(invoices, 1);
  EXPECT_EQ(letters, 1);
}

}  // namespace
}  // namespace uctest

namespace uctest {
namespace {

// Applications ask from several threads at once while the spooler loads and
// frees the driver around each call: every answer stays whole.
TEST_F(DevicePart, ConcurrentCallersGetWholeAnswers) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      HANDLE h = nullptr;
      if (!OpenPrinterW(name_.data(), &h, nullptr)) return (void)++wrong;
      for (int i = 0; i < 25; ++i) {
        if (t % 2) {
          WORD papers[8] = {};
          if (DeviceCapabilitiesW(name_.c_str(), u"NUL:", DC_PAPERS, reinterpret_cast<LPWSTR>(papers), nullptr) != 5 ||
              papers[4] != 256)
            ++wrong;
        } else {
          auto out = std::make_unique<DocDMode>();
          if (DocumentPropertiesW(nullptr, h, name_.data(), &out->dmPublic, nullptr, DM_COPY) != IDOK ||
              out->dwMagic != 0x28116119u || out->dmPublic.dmPaperSize != 9)
            ++wrong;
        }
      }
      ClosePrinter(h);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A model that forces secure printing on a device whose option fixes it
// on: every DEVMODE the driver hands out asks for secure print, unless the
// administrator fixed the output method of the printer.
TEST(FixedSecurePrint, MergedDevModeFollowsTheAdministratorsFixedOutputMethod) {
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  const std::string anchor = "      - pair key=\"JobOffset\" value=\"Enable\"\n";
  const size_t at = source.find(anchor);
  ASSERT_NE(at, std::string::npos);
  source.insert(at, "      - pair key=\"FixSecurePrint\" value=\"Enable\"\n");
  const qmdc::Bytes bytes = qmdc::CompileText(source);
  ASSERT_FALSE(bytes.empty());
  vx::test::SamplePrinters env(u"VX-C4030", [&](const std::u16string& dir) {
    const std::string folder = vx::LinuxPath(dir);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  });
  ASSERT_TRUE(env.installed());
  std::u16string name = u"Held";
  HANDLE printer = env.Add(name);
  ASSERT_NE(printer, nullptr);
  auto part = std::make_unique<DevDMode>();
  DWORD error = 0;
  ASSERT_EQ(PrnDev_ReadBlock(printer, part.get(), &error), kPrnDevOk);
  part->devOption.FixSecurePrint = 1;
  ASSERT_EQ(PrnDev_WriteBlock(printer, part.get()), kPrnDevOk);
  auto method = [&] {
    auto out = std::make_unique<DocDMode>();
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), &out->dmPublic, nullptr, DM_COPY), IDOK);
    return +out->oemDev.nOutputMethod;
  };
  EXPECT_EQ(method(), 3);
  FixSettingRecord record{};
  record.count = 1;
  std::memcpy(record.entries[0].key, "OutputMethod", 12);
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"DD-FixSetting"), REG_BINARY,
                            reinterpret_cast<BYTE*>(&record), sizeof record),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_NE(method(), 3);
}

}  // namespace
}  // namespace uctest
