// Printer data: sizes, types and error answers as applications rely on
// them, keys and their enumeration.
#include <cstring>
#include <thread>

#include "spl_fixture.h"

using namespace spltest;

namespace {

// Checks how printer data is read, overwritten, deleted and enumerated through one open printer
// handle. SetUp installs the driver, adds printer "P" and stores values of known length under two
// keys, next to the one the driver wrote itself. The tests then rely on those exact sizes and on
// the order of writing, InitializeData, Bin, Empty, Str, which is also the order of the
// enumeration indexes. These calls return their error code directly and do not leave it to
// GetLastError.
class PrinterDataTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    InstallDriver();
    // The driver has to be there before a printer can be made from it, and the handle before
    // values can be set.
    h_ = AddTestPrinter(u"P", u"NUL:");
    // The driver's initialisation wrote "InitializeData" already.
    Set(u"PrinterDriverData", u"Bin", REG_BINARY, std::string("0123456789"));
    Set(u"PrinterDriverData", u"Empty", REG_BINARY, std::string());
    // The explicit length keeps the embedded zeros. These 8 bytes are three UTF-16 characters and
    // a terminator, "abc".
    Set(u"PrinterDriverData", u"Str", REG_SZ, std::string("a\0b\0c\0\0\0", 8));
    Set(u"PnPData", u"HardwareID", REG_SZ, std::string("h\0w\0\0\0", 6));
  }
  void TearDown() override {
    // The handle is closed before the base fixture takes its environment down.
    ClosePrinter(h_);
    SpoolerTest::TearDown();
  }
  // Sizes are in bytes. An empty string still passes a non-null pointer with size 0, which stores
  // a value without data.
  void Set(const char16_t* key, const char16_t* name, DWORD type, const std::string& bytes) {
    ASSERT_EQ(SetPrinterDataExW(h_, key, name, type, reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                static_cast<DWORD>(bytes.size())),
              0u);
  }
  HANDLE h_ = nullptr;
};

}  // namespace

TEST_F(PrinterDataTest, GetAnswersSizesTypesAndErrors) {
  // A buffer that is too small still learns size and type, while an unknown name leaves both
  // outputs alone. Bin is tried at 9 and 10 bytes to pin the boundary, and Empty succeeds with a
  // null buffer because there is nothing to copy.
  struct Case {
    const char16_t* name;
    DWORD size;        // caller's buffer size
    bool null_buffer;
    DWORD error;
    DWORD needed;      // expected *pcbNeeded (0xFFFFFFFF: untouched)
    DWORD type;        // expected *pType (0xFFFFFFFF: untouched)
  } cases[] = {
      {u"Bin", 0, true, ERROR_MORE_DATA, 10, REG_BINARY},
      {u"Bin", 9, false, ERROR_MORE_DATA, 10, REG_BINARY},
      {u"Bin", 10, false, ERROR_SUCCESS, 10, REG_BINARY},
      {u"bin", 64, false, ERROR_SUCCESS, 10, REG_BINARY},  // names ignore case
      {u"Empty", 0, true, ERROR_SUCCESS, 0, REG_BINARY},
      {u"Str", 8, false, ERROR_SUCCESS, 8, REG_SZ},
      {u"InitializeData", 4, false, ERROR_SUCCESS, 4, REG_DWORD},
      {u"Missing", 64, false, ERROR_FILE_NOT_FOUND, 0xFFFFFFFF, 0xFFFFFFFF},
      {u"HardwareID", 64, false, ERROR_FILE_NOT_FOUND, 0xFFFFFFFF, 0xFFFFFFFF},  // lives under PnPData
  };
  for (auto& c : cases) {
    // The outputs start with values no call here answers, so an untouched one can be recognised.
    std::vector<BYTE> buf(64, 0xEE);
    DWORD type = 0xFFFFFFFF, needed = 0xFFFFFFFF;
    DWORD rc = GetPrinterDataW(h_, const_cast<LPWSTR>(c.name), &type, c.null_buffer ? nullptr : buf.data(), c.size,
                               &needed);
    SCOPED_TRACE(A(c.name) + " size " + std::to_string(c.size));
    EXPECT_EQ(rc, c.error);
    EXPECT_EQ(needed, c.needed);
    EXPECT_EQ(type, c.type);
    if (rc != ERROR_SUCCESS) {
      EXPECT_EQ(buf[0], 0xEE) << "buffer written on failure";
    }
  }
  std::vector<BYTE> buf(16);
  DWORD needed = 0;
  ASSERT_EQ(GetPrinterDataW(h_, const_cast<LPWSTR>(u"Bin"), nullptr, buf.data(), 16, &needed), 0u);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 10), "0123456789");
  // The buffer started zeroed, so byte 10 shows that nothing is written past the data.
  EXPECT_EQ(buf[10], 0);

  // The keyed form, keys without regard to case or surrounding backslashes.
  EXPECT_EQ(GetPrinterDataExW(h_, u"\\pnpdata\\", u"HardwareID", nullptr, buf.data(), 16, &needed), 0u);
  EXPECT_EQ(needed, 6u);
  // For values the empty key is refused, although key enumeration accepts it as the root.
  EXPECT_EQ(GetPrinterDataExW(h_, u"", u"HardwareID", nullptr, buf.data(), 16, &needed),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetPrinterDataW(reinterpret_cast<HANDLE>(0x7777), const_cast<LPWSTR>(u"Bin"), nullptr, buf.data(), 16,
                            &needed),
            static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SetPrinterDataExW(h_, u"", u"X", REG_DWORD, buf.data(), 4), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Null data is refused when the size says there should be some.
  EXPECT_EQ(SetPrinterDataW(h_, const_cast<LPWSTR>(u"X"), REG_BINARY, nullptr, 4),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // Overwriting changes type and size; deleting makes it missing.
  Set(u"PrinterDriverData", u"Bin", REG_DWORD, std::string("\x05\0\0\0", 4));
  DWORD type = 0;
  // Ten bytes of REG_BINARY became a four-byte REG_DWORD under the same name, so type and length
  // must both be replaced.
  EXPECT_EQ(GetPrinterDataW(h_, const_cast<LPWSTR>(u"Bin"), &type, buf.data(), 16, &needed), 0u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(DeletePrinterDataW(h_, const_cast<LPWSTR>(u"Bin")), 0u);
  EXPECT_EQ(DeletePrinterDataW(h_, const_cast<LPWSTR>(u"Bin")), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A walk by index answers what a fresh walk would, whatever changed between
// its steps.
TEST_F(PrinterDataTest, EnumerationStepsFollowChangesBetweenSteps) {
  // Answers the name at an index, or "#" and the error code; "#259" is ERROR_NO_MORE_ITEMS.
  auto at = [&](DWORD i) {
    WCHAR name[64];
    BYTE data[64];
    DWORD nn = 0, dn = 0, type = 0;
    DWORD rc = EnumPrinterDataW(h_, i, name, sizeof name, &nn, &type, data, sizeof data, &dn);
    return rc ? "#" + std::to_string(rc) : A(name);
  };
  EXPECT_EQ(at(0), "InitializeData");
  EXPECT_EQ(at(1), "Bin");
  // Asking twice gives the same name: the index decides, not a cursor that moves on.
  EXPECT_EQ(at(1), "Bin");
  // The remaining values move down by one, so index 2 goes from Empty to Str and index 3 falls off
  // the end.
  ASSERT_EQ(DeletePrinterDataW(h_, const_cast<LPWSTR>(u"InitializeData")), 0u);
  EXPECT_EQ(at(2), "Str");  // Bin Empty Str
  EXPECT_EQ(at(3), "#259");
  EXPECT_EQ(at(0), "Bin");
  // The change comes through another handle on another thread, so nothing kept for h_ sees it
  // directly. The join makes sure the delete is done before the next step.
  std::thread([] {
    HANDLE other = nullptr;
    PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"P"), &other, &d));
    EXPECT_EQ(DeletePrinterDataW(other, const_cast<LPWSTR>(u"Bin")), 0u);
    ClosePrinter(other);
  }).join();
  EXPECT_EQ(at(1), "Str");  // Empty Str
}

TEST_F(PrinterDataTest, EnumerationOfValuesAndKeys) {
  // Sizing call: the largest name and the largest data.
  DWORD name_need = 0, data_need = 0, type = 0;
  // The answers are maxima over the values, not those of index 0: InitializeData gives 15
  // characters or 30 bytes for the name, while the 10 data bytes are Bin's.
  ASSERT_EQ(EnumPrinterDataW(h_, 0, nullptr, 0, &name_need, nullptr, nullptr, 0, &data_need), 0u);
  EXPECT_EQ(name_need, (std::u16string(u"InitializeData").size() + 1) * 2);
  EXPECT_EQ(data_need, 10u);
  std::vector<std::string> names;
  // The loop ends at ERROR_NO_MORE_ITEMS; another error fails the test.
  for (DWORD i = 0;; i++) {
    WCHAR name[64];
    BYTE data[64];
    DWORD nn = 0, dn = 0;
    DWORD rc = EnumPrinterDataW(h_, i, name, sizeof name, &nn, &type, data, sizeof data, &dn);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, 0u);
    names.push_back(A(name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"InitializeData", "Bin", "Empty", "Str"}));
  WCHAR small[2];
  BYTE data[64];
  DWORD nn = 0, dn = 0;
  // The name buffer holds 4 bytes and "Bin" needs 8 with its terminator. Both needed sizes are
  // reported although the data would have fitted.
  EXPECT_EQ(EnumPrinterDataW(h_, 1, small, sizeof small, &nn, &type, data, sizeof data, &dn),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(nn, 8u);
  EXPECT_EQ(dn, 10u);

  Set(u"A\\B", u"v", REG_DWORD, std::string(4, '\1'));
  // Differs from the first key in case, so it joins the existing A, and it creates C on the way to
  // D.
  Set(u"a\\C\\D", u"v", REG_DWORD, std::string(4, '\2'));
  // Returns the raw list with its zeros. The size is in bytes, hence half as many WCHARs.
  auto keys = [&](const char16_t* key, DWORD* rc_out) {
    DWORD need = 0;
    DWORD rc = EnumPrinterKeyW(h_, key, nullptr, 0, &need);
    std::u16string out;
    if (rc == ERROR_MORE_DATA) {
      std::vector<WCHAR> buf(need / 2);
      rc = EnumPrinterKeyW(h_, key, buf.data(), need, &need);
      out.assign(buf.begin(), buf.end());
    }
    *rc_out = rc;
    return out;
  };
  DWORD rc = 0;
  // The length is 18 + 8 + 2 for the three terminated names plus 1 for the closing zero, 29 in
  // all. Nested keys are not listed here.
  EXPECT_EQ(keys(u"", &rc), std::u16string(u"PrinterDriverData\0PnPData\0A\0\0", 29));
  EXPECT_EQ(rc, 0u);
  EXPECT_EQ(keys(u"A", &rc), std::u16string(u"B\0C\0\0", 5));
  EXPECT_EQ(keys(u"A\\C", &rc), std::u16string(u"D\0\0", 3));
  keys(u"Nope", &rc);
  EXPECT_EQ(rc, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  DWORD need = 0, count = 0;
  EXPECT_EQ(EnumPrinterDataExW(h_, u"PnPData", nullptr, 0, &need, &count), static_cast<DWORD>(ERROR_MORE_DATA));
  std::vector<BYTE> buf(need);
  ASSERT_EQ(EnumPrinterDataExW(h_, u"PnPData", buf.data(), need, &need, &count), 0u);
  ASSERT_EQ(count, 1u);
  auto* v = reinterpret_cast<PRINTER_ENUM_VALUESW*>(buf.data());
  EXPECT_EQ(A(v->pValueName), "HardwareID");
  // Eleven characters with the terminator, two bytes each.
  EXPECT_EQ(v->cbValueName, 22u);
  EXPECT_EQ(v->cbData, 6u);
  EXPECT_EQ(std::memcmp(v->pData, "h\0w\0\0\0", 6), 0);
  EXPECT_EQ(EnumPrinterDataExW(h_, u"Nope", nullptr, 0, &need, &count), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A key holding only subkeys exists and has no values.
  EXPECT_EQ(EnumPrinterDataExW(h_, u"A", nullptr, 0, &need, &count), 0u);
  EXPECT_EQ(count, 0u);

  // The key goes together with its subkeys B and C.
  EXPECT_EQ(DeletePrinterKeyW(h_, u"A"), 0u);
  keys(u"A", &rc);
  EXPECT_EQ(rc, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(DeletePrinterKeyW(h_, u"A"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
