// The job header over the job's state beyond its settings: the printer's
// registered custom papers, the interim authentication form, the device
// options the device last reported, trays and covers, and the page-number
// and stamp entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "context/ui_type.h"
#include "jobcmd/device_record.h"
#include "jobcmd/params/interim_record.h"
#include "jobcmd_fixture.h"
#include "jobinfo/custom_paper.h"
#include "test_printer.h"
#include "user_helpers/user_helpers.h"
#include "vx/security.h"
#include "winreg.h"

namespace jobcmd_test {
namespace {

// Fixture for header tests that work through the job's own state. A test edits the settings, the
// capabilities, the custom-paper list or the stored form in place, then builds the header again
// and compares its text. Lines() picks out the commands of interest and Value() expands one
// parameter, so most expectations don't depend on the rest of the header.
class JobState : public SampleJob {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since pdev() is used on the next line.
    SampleJob::SetUp();
    SetWide(pdev()->documentName, u"Plan");
  }
  void TearDown() override {
    // Tests that add a printer leave its handle in pdev(), and it is closed here. The pointer is
    // cleared before the base tear-down so that the closed handle is not seen again; pdev() is
    // checked because a failed set-up may have left none.
    if (pdev() && pdev()->printer) ClosePrinter(pdev()->printer);
    if (pdev()) pdev()->printer = nullptr;
    SampleJob::TearDown();
  }

  // The lines of the header that begin with `prefix`, joined.
  std::string Lines(const std::string& prefix) {
    // The header is built anew on this call, so a test can change a setting between two calls and
    // compare the results.
    const std::string h = Header();
    std::string out;
    for (size_t at = 0; at < h.size();) {
      // Commands end in CR LF. A last line without that ending runs to the end of the text, and
      // the step of two then takes `at` past the size and ends the loop.
      size_t end = h.find("\r\n", at);
      if (end == std::string::npos) end = h.size();
      const std::string line = h.substr(at, end - at);
      // Searching backwards from position 0 can match only at the start of the line. The kept
      // lines end in a bare newline, which is why the expected texts have no carriage return.
      if (line.rfind(prefix, 0) == 0) out += line + "\n";
      at = end + 2;
    }
    return out;
  }

  // A placeholder of one parameter, expanded alone ("<failed>" when it fails).
  std::string Value(const char* name) {
    // Cleared first so that Written() returns nothing but this one expansion.
    Output().clear();
    const int r = Tpl_EmitCommand(pdev(), (std::string("\"%s{SET(") + name + "),-1,,}\"").c_str());
    const std::string out = Written();
    // A failure gets its own word because an empty value can be a valid result: PBTray gives ""
    // with perfect binding off, while an unknown back cover tray gives "<failed>".
    return r ? out : "<failed>";
  }

  // Writes one entry of the printer's paper list. A two-byte count comes first and the entries
  // follow every 100 bytes, so position 1 starts at byte 102. Width and length are in micrometres
  // whatever the unit says; the unit selects how the header states them.
  void Register(int position, int16_t id, int32_t widthUm, int32_t lengthUm, int16_t unit) {
    CustomPaperEntry e{};
    e.nPaperId = id;
    e.nWidth = widthUm;
    e.nLength = lengthUm;
    e.nUnit = unit;
    std::memcpy(pdev()->userPaper + 2 + 100 * position, &e, sizeof e);
  }
  // The count is stored apart from the entries, so a test can make it disagree with what the list
  // holds.
  void SetCount(int16_t n) { std::memcpy(pdev()->userPaper, &n, 2); }

  // A control of the interim form, its value enciphered as the form keeps it.
  MiddleServerAuthItem& Control(int i, const char* id, uint8_t kind) {
    // The item is wiped before use, so no value of an earlier form stays behind. The reference
    // points into the job's stored form, so later Put() calls change what the next header reads.
    // The name is kept in plain text; only values go through the cipher.
    auto& item = reinterpret_cast<MiddleServerAuthRecord*>(pdev()->middleServerAuth)->items[i];
    std::memset(&item, 0, sizeof item);
    std::snprintf(item.szName, sizeof item.szName, "%s", id);
    item.kind = kind;
    return item;
  }
  // Stores one value field of a control. The InterimField gives the field's offset, its capacity
  // and the place of its length. The text must fit the capacity, since it is copied whole into a
  // buffer of that size.
  void Put(MiddleServerAuthItem& item, InterimField f, const std::string& text) {
    auto* base = reinterpret_cast<uint8_t*>(&item);
    std::vector<BYTE> buf(f.capacity, 0);
    std::memcpy(buf.data(), text.data(), text.size());
    // The whole zero-padded field is enciphered in place, and the length stored beside it is the
    // one the cipher returns, not the length of the text.
    const int32_t n = Cipher_EncryptData(nullptr, buf.data(), f.capacity);
    ASSERT_GT(n, 0) << text;
    std::memcpy(base + f.at, buf.data(), f.capacity);
    const int16_t length = static_cast<int16_t>(n);
    std::memcpy(base + f.lengthAt, &length, 2);
  }
  // A model with interim authentication, the interim server chosen and a
  // registered user.
  void InterimModel() {
    // A model with interim authentication offers the interim server.
    ctx()->devCap->bCapInterimAuthenticSetting = 1;
    // The option table is loaded again because Load_DeviceOptionFor works from the capabilities,
    // and the interim capability has just been switched on. The old table is freed before its
    // pointer is replaced, and the model file can be closed once the new table is built.
    QmdFile* model = Qmd_Open(vx::WindowsPath(vx::test::ModuleDir() + "/VORDEX_D.QMD").c_str(), 1, ctx()->instanceName);
    ASSERT_NE(model, nullptr);
    DeviceOption_FreeTable(static_cast<DeviceOptionEntry*>(ctx()->deviceOptionTable));
    ctx()->deviceOptionTable = Load_DeviceOptionFor(ctx(), model, ctx()->devCap);
    Qmd_Close(model);
    // This choice comes after the reload, so that it is made with the table that offers the
    // interim server.
    Select("DevUserAuthentication", "DevUserAuthentic_InterSV");
    ctx()->devCap->bCapUserAuthentication_M = 1;
    oem().nMidSrvUserType = 1;
  }
  // Sets the count and the screen name and leaves the controls alone. The count is taken as given,
  // so a test can claim more controls than it filled in.
  void SetForm(int16_t count, const char* screen) {
    auto* r = reinterpret_cast<MiddleServerAuthRecord*>(pdev()->middleServerAuth);
    std::memcpy(&r->count, &count, 2);
    std::snprintf(r->szSettingName, sizeof r->szSettingName, "%s", screen);
  }

  // A test printer whose device reports user authentication at the device:
  // `reported` holds the options the device reported, `settings` the job's
  // own, `key` the printer's per-user key path.
  struct ReportedOptions {
    DevOption reported;
    DevOption settings;
    // The path is relative to a user's hive: one test opens it under HKEY_CURRENT_USER, another
    // under a user's SID in HKEY_USERS.
    WCHAR key[kPrinterUserKeyChars];
  };
  // The assertions here return from this function alone, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well. VX_SYSROOT must be set in the environment.
  void PrinterWithReportedAuthentication(ReportedOptions& o) {
    vx::test::AddTestDriver(std::string(std::getenv("VX_SYSROOT")) + "/drv", u"Test Driver");
    pdev()->printer = vx::test::AddTestPrinter(u"Office", u"Test Driver");
    ASSERT_NE(pdev()->printer, nullptr);
    devOption().nAutoAcquisition = 1;
    oem().nUserType = 1;
    // Produces two records that differ in the authentication choice. The untouched options are
    // saved, Select() changes the live ones to authentication at the device, and the swap puts the
    // changed record in `reported` and the untouched one back in place. `settings` is then a copy
    // of the untouched record, so USERAUTH=ON can only come from the reported options.
    o.reported = devOption();
    Select("DevUserAuthentication", "DevUserAuthentic_Engin");
    std::swap(o.reported, devOption());
    o.settings = devOption();
    // A context without a vendor key name falls back to a fixed one, so the path can be built in
    // either case.
    const WCHAR* vendor = ctx()->vendorKeyName[0] ? ctx()->vendorKeyName : u"Vordex";
    ASSERT_TRUE(Cmn_BuildPrinterUserKey(pdev()->printer, vendor, o.key, kPrinterUserKeyChars));
  }
  // The USERAUTH line of a job printed from the settings' options.
  std::string UserAuth(const DevOption& settings) {
    // Each job starts from a fresh copy of the settings, so options taken over from the device for
    // one header don't carry into the next.
    devOption() = settings;
    return Lines("@PJL SET USERAUTH");
  }
};

// Number 0 is the job's own size and the registered papers follow from 1 in list order, not in the
// order of their ids.
TEST_F(JobState, RegisteredCustomPapersFollowTheJobsOwn) {
  // After a deletion the ids no longer follow the list order: 513 comes first.
  SetCount(2);
  // 182000 micrometres are 182 mm, which the header states in tenths of a millimetre as 1820.
  Register(0, 513, 182000, 257000, 0);
  // 215900 micrometres divided by 25.4 give 8500 thousandths of an inch, and 279400 give 11000.
  Register(1, 512, 215900, 279400, 1);  // edited in inches: thousandths of an inch
  EXPECT_EQ(Lines("@PJL SET CUSTOMPAPER"),
            "@PJL SET CUSTOMPAPER0=2100,2970,M\n"
            "@PJL SET CUSTOMPAPER1=1820,2570,M\n"
            "@PJL SET CUSTOMPAPER2=8500,11000,I\n");
  // A job on registered paper 512 names the definition of that paper.
  oem().nPaperSize = 512;
  // The same size as paper 512, in tenths of a millimetre. The paper stands second in the list, so
  // the job names CUSTOMPAPER2, and CUSTOMPAPER0 takes over its inch form too.
  oem().sizServerPaper = {2159, 2794};
  EXPECT_EQ(Lines("@PJL SET PAPER="), "@PJL SET PAPER=CUSTOMPAPER2\n");
  EXPECT_EQ(Lines("@PJL SET CUSTOMPAPER0"), "@PJL SET CUSTOMPAPER0=8500,11000,I\n");
  // A code the printer no longer holds is stated as the settings' own size.
  oem().nPaperSize = 514;
  // Id 514 is not in the list, so no PAPER command names a registered definition.
  EXPECT_EQ(Lines("@PJL SET PAPER="), "");
}

TEST_F(JobState, RegisteredPaperCountIsHeldToTheList) {
  // Ten entries are filled whatever count is stored later, so the count alone decides how many are
  // written.
  for (int i = 0; i < 10; ++i) Register(i, static_cast<int16_t>(512 + i), 200000, 300000, 0);
  // Two user interface types hold one paper fewer than the others.
  const int limit = IsUITypeEnabled("_PRP_QUALTY_MFP_C") || IsUITypeEnabled("_PRP_QUALTY_MFP_M") ? 9 : 10;
  // One count above the limit, one negative and one in range: 12 is cut to the limit, -3 counts as
  // an empty list and 4 is taken as it is.
  for (int16_t stored : {int16_t{12}, int16_t{-3}, int16_t{4}}) {
    SetCount(stored);
    const std::string lines = Lines("@PJL SET CUSTOMPAPER");
    const int expected = stored < 0 ? 0 : std::min<int>(stored, limit);
    // The extra line is CUSTOMPAPER0, the job's own size, which is written even with no registered
    // paper. A stored count of 4 therefore gives five lines.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), expected + 1) << stored;
  }
  // Without a job the count is zero.
  EXPECT_EQ(Job_CustomPaperCount(nullptr), 0);
}

TEST_F(JobState, InterimFormCarriesEveryControl) {
  InterimModel();
  // The text holds a line break, a quote and something that looks like a command. In the header
  // the CR and the LF each become a backslash and the quote becomes an apostrophe, so the value
  // stays inside its quotes on one line.
  Put(Control(0, "Project", 1), kInterimText, "North\r\nline\" @PJL SET X=1");
  Put(Control(1, "Cost", 2), kInterimNumber, "-42");
  auto& date = Control(2, "When", 4);
  // The date kind ends up in the type word: 4 gives DATEANDTIME4.
  reinterpret_cast<uint8_t*>(&date)[kInterimDateKind] = 4;
  // Year, month, day, hour, minute, zone hours and zone minutes, in the order of kInterimDate.
  // Single digits are padded to two. The zone "-0" with "30" is half an hour west: the hours print
  // as 00, so the sign has to move to the minutes, giving -30.
  const char* parts[] = {"2026", "3", "7", "9", "5", "-0", "30"};
  for (int k = 0; k < 7; ++k) Put(date, kInterimDate[k], parts[k]);
  Put(Control(3, "Site", 6), kInterimSelection, "B2");
  // A toggle is stored as a number, and 1 is written as the word true.
  Put(Control(4, "Copy", 3), kInterimNumber, "1");
  // The control is still counted and its id is still written, but no type or value follows.
  Control(5, "Note", 7);  // a kind the device has no word for
  SetForm(6, "Screen\"7");
  // Looks in the whole header because these commands must follow one another without a gap, with
  // the empty domain and expense code between the server and the count.
  EXPECT_NE(Header().find("@PJL SET USERAUTH=ON\r\n@PJL SET AUTHSERVER=INTERIM\r\n@PJL SET AUTHDOMAIN=\"\"\r\n"
                          "@PJL SET EXPENSECODE=\"\"\r\n@PJL SET INTERIMCOUNT=6\r\n"),
            std::string::npos);
  EXPECT_EQ(Lines("@PJL SET INTERIM"),
            "@PJL SET INTERIMCOUNT=6\n"
            "@PJL SET INTERIMID1=\"Project\"\n@PJL SET INTERIMTYPE1=STRING\n"
            "@PJL SET INTERIMVALUE1=\"North\\\\line' @PJL SET X=1\"\n"
            "@PJL SET INTERIMID2=\"Cost\"\n@PJL SET INTERIMTYPE2=NUMERIC\n@PJL SET INTERIMVALUE2=-42\n"
            "@PJL SET INTERIMID3=\"When\"\n@PJL SET INTERIMTYPE3=DATEANDTIME4\n"
            "@PJL SET INTERIMYEAR3=2026\n@PJL SET INTERIMMONTH3=03\n@PJL SET INTERIMDAY3=07\n"
            "@PJL SET INTERIMHOUR3=09\n@PJL SET INTERIMMINUTE3=05\n"
            "@PJL SET INTERIMTZHOUR3=00\n@PJL SET INTERIMTZMINUTE3=-30\n"
            "@PJL SET INTERIMID4=\"Site\"\n@PJL SET INTERIMTYPE4=STATICSELECT\n@PJL SET INTERIMVALUE4=\"B2\"\n"
            "@PJL SET INTERIMID5=\"Copy\"\n@PJL SET INTERIMTYPE5=TOGGLE\n@PJL SET INTERIMVALUE5=true\n"
            "@PJL SET INTERIMID6=\"Note\"\n"
            "@PJL SET INTERIMSCREEN=\"Screen'7\"\n");
  // The control of unknown kind must not make the header fail.
  EXPECT_FALSE(Job_HeaderFailed(pdev()));

  // Ten controls at most, whatever the form says; a time zone west of Greenwich.
  for (int i = 0; i < 10; ++i) Put(Control(i, "Field", 1), kInterimText, "x");
  // Replaces the fourth plain field, so its lines carry the number 4. Only the zone is filled in:
  // "-5" and "30" come out as -05 and -30, the minutes taking the sign of the hours.
  auto& zone = Control(3, "Zone", 4);
  reinterpret_cast<uint8_t*>(&zone)[kInterimDateKind] = 4;
  Put(zone, kInterimDate[5], "-5");
  Put(zone, kInterimDate[6], "30");
  // The form claims twelve controls; the header states ten and stops after INTERIMID10.
  SetForm(12, "S");
  const std::string h = Lines("@PJL SET INTERIM");
  EXPECT_NE(h.find("@PJL SET INTERIMCOUNT=10\n"), std::string::npos);
  EXPECT_NE(h.find("@PJL SET INTERIMTZHOUR4=-05\n@PJL SET INTERIMTZMINUTE4=-30\n"), std::string::npos);
  EXPECT_NE(h.find("INTERIMID10="), std::string::npos);
  EXPECT_EQ(h.find("INTERIMID11="), std::string::npos);
}

// Forms as the device describes them, turned into their stored defaults by
// the settings' own builder and read by the header: each kind's default in
// the device's words, the dates clamped and the zones rounded on the way.
TEST_F(JobState, DeviceDefaultsReachTheHeaderThroughTheStoredForm) {
  InterimModel();
  // Fills a fixed-size text field. The parameter is a reference to the array, so sizeof gives the
  // field's own size, and a longer text is cut to leave room for the terminating zero.
  auto put = [](auto& field, const char* text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text, std::min(std::strlen(text), sizeof field - 1));
  };
  struct DateCase {
    int16_t year;
    const char *month, *day, *hour, *minute, *tzHours, *tzMinutes;
    uint8_t noDefault;
    const char* lines;  // the control's date lines
  };
  // Out-of-range parts move to the nearest limit: year 10000 becomes 9999, month 0 becomes 1, day
  // 32 becomes 31, hour 24 becomes 23 and minute 60 becomes 59. Zone hours stop at 13 and -12.
  // Zone minutes come out as 00 or 30 here, so 50 and -15 give 00, while 45 beside -13 hours gives
  // -30 with the sign of the hours.
  const DateCase dates[] = {
      {2026, "12", "14", "9", "30", "+05", "30", 0,
       "YEAR=2026\nMONTH=12\nDAY=14\nHOUR=09\nMINUTE=30\nTZHOUR=05\nTZMINUTE=30\n"},
      {2026, "1", "2", "3", "4", "0", "-30", 0, "YEAR=2026\nMONTH=01\nDAY=02\nHOUR=03\nMINUTE=04\nTZHOUR=00\nTZMINUTE=-30\n"},
      {2026, "1", "2", "3", "4", "-11", "30", 0,
       "YEAR=2026\nMONTH=01\nDAY=02\nHOUR=03\nMINUTE=04\nTZHOUR=-11\nTZMINUTE=-30\n"},
      {2026, "1", "2", "3", "4", "+05", "50", 0, "YEAR=2026\nMONTH=01\nDAY=02\nHOUR=03\nMINUTE=04\nTZHOUR=05\nTZMINUTE=00\n"},
      {10000, "0", "32", "24", "-1", "14", "-15", 0,
       "YEAR=9999\nMONTH=01\nDAY=31\nHOUR=23\nMINUTE=00\nTZHOUR=13\nTZMINUTE=00\n"},
      {-5, "13", "0", "-3", "60", "-13", "45", 0, "YEAR=0000\nMONTH=12\nDAY=01\nHOUR=00\nMINUTE=59\nTZHOUR=-12\nTZMINUTE=-30\n"},
      {2026, "5", "6", "7", "8", "1", "0", 1, ""},  // no default: no parts are sent
  };
  // Two forms: seven dates and the input kinds, then the other kinds.
  auto first = std::make_unique<MidSrvItemList>(), second = std::make_unique<MidSrvItemList>();
  std::memset(first.get(), 0, sizeof *first);
  std::memset(second.get(), 0, sizeof *second);
  put(first->szSettingName, "Branch");
  put(second->szSettingName, "Branch 2");
  // Takes the next free slot and raises the count with it, so the order of the calls is the
  // numbering in the header.
  auto add = [&](MidSrvItemList& list, uint8_t kind, const char* name) -> MidSrvItem& {
    MidSrvItem& item = list.items[list.nCount++];
    item.byKind = kind;
    put(item.szName, name);
    return item;
  };
  // Seven dates and three input kinds make ten, the most controls a header carries.
  std::string want = "@PJL SET INTERIMCOUNT=10\n";
  for (size_t i = 0; i < std::size(dates); ++i) {
    const DateCase& c = dates[i];
    const std::string n = std::to_string(i + 1);
    MidSrvDateValue& d = add(*first, kMidSrvDate, ("D" + n).c_str()).date;
    // The date type is the same for all seven, so the cases differ only in their parts and in the
    // no-default mark.
    d.nYear = c.year, d.byDateType = 4, d.byNoDefault = c.noDefault;
    put(d.szMonth, c.month), put(d.szDay, c.day), put(d.szHour, c.hour), put(d.szMinute, c.minute);
    put(d.szTzHours, c.tzHours), put(d.szTzMinutes, c.tzMinutes);
    want += "@PJL SET INTERIMID" + n + "=\"D" + n + "\"\n@PJL SET INTERIMTYPE" + n + "=DATEANDTIME4\n";
    // Spreads the short form of the table into full commands by putting the control's number
    // before the equals sign: "YEAR=2026" of the first date becomes "@PJL SET INTERIMYEAR1=2026".
    // A case without lines adds nothing after its type.
    const std::string lines = c.lines;
    for (size_t at = 0; at < lines.size();) {
      const size_t end = lines.find('\n', at), eq = lines.find('=', at);
      want += "@PJL SET INTERIM" + lines.substr(at, eq - at) + n + lines.substr(eq, end - eq) + "\n";
      at = end + 1;
    }
  }
  put(add(*first, kMidSrvText, "User").text.szDefault, "alice");
  // The smallest 32-bit value, written as a difference because 2147483648 does not fit an int. It
  // checks that the sign and all ten digits survive the way through the stored form.
  add(*first, kMidSrvNumber, "Cost").number.nDefault = -2147483647 - 1;
  add(*first, kMidSrvChoice, "Color").choice.byDefault = 0;
  want += "@PJL SET INTERIMID8=\"User\"\n@PJL SET INTERIMTYPE8=STRING\n@PJL SET INTERIMVALUE8=\"alice\"\n"
          "@PJL SET INTERIMID9=\"Cost\"\n@PJL SET INTERIMTYPE9=NUMERIC\n@PJL SET INTERIMVALUE9=-2147483648\n"
          "@PJL SET INTERIMID10=\"Color\"\n@PJL SET INTERIMTYPE10=TOGGLE\n@PJL SET INTERIMVALUE10=false\n"
          "@PJL SET INTERIMSCREEN=\"Branch\"\n";

  // Fixed text, selections with a listed and an unlisted default, the two
  // plain text kinds, and the kinds without a value.
  put(add(*second, kMidSrvFixedText, "Note").szFixedText, "Jobs are logged.");
  // The key serves as the control's name and as its default. "HR" is among the two entries and is
  // sent; "GONE" is not, so its value is empty.
  for (const char* key : {"HR", "GONE"}) {
    MidSrvSelectionValue& s = add(*second, kMidSrvSelection, key).selection;
    put(s.szDefault, key);
    s.byCount = 2;
    put(s.entries[0].szKey, "DEV"), put(s.entries[1].szKey, "HR");
  }
  put(add(*second, kMidSrvText9, "Nine").text9.szDefault, "nine");
  put(add(*second, kMidSrvText10, "Ten").text10.szDefault, "ten");
  // The last two kinds add an id line and nothing more, but they count: one fixed text, two
  // selections, two plain texts and these two make seven.
  add(*second, kMidSrvHidden7, "Seven");
  add(*second, kMidSrvHidden8, "Eight");
  const std::string wantSecond =
      "@PJL SET INTERIMCOUNT=7\n"
      "@PJL SET INTERIMID1=\"Note\"\n@PJL SET INTERIMTYPE1=STRING\n@PJL SET INTERIMVALUE1=\"Jobs are logged.\"\n"
      "@PJL SET INTERIMID2=\"HR\"\n@PJL SET INTERIMTYPE2=STATICSELECT\n@PJL SET INTERIMVALUE2=\"HR\"\n"
      "@PJL SET INTERIMID3=\"GONE\"\n@PJL SET INTERIMTYPE3=STATICSELECT\n@PJL SET INTERIMVALUE3=\"\"\n"
      "@PJL SET INTERIMID4=\"Nine\"\n@PJL SET INTERIMTYPE4=STRING\n@PJL SET INTERIMVALUE4=\"nine\"\n"
      "@PJL SET INTERIMID5=\"Ten\"\n@PJL SET INTERIMTYPE5=STRING\n@PJL SET INTERIMVALUE5=\"ten\"\n"
      "@PJL SET INTERIMID6=\"Seven\"\n@PJL SET INTERIMID7=\"Eight\"\n"
      "@PJL SET INTERIMSCREEN=\"Branch 2\"\n";

  const std::pair<const MidSrvItemList*, std::string> forms[] = {{first.get(), want}, {second.get(), wantSecond}};
  for (const auto& [form, expected] : forms) {
    // The builder allocates the descriptions. They are needed until the conversion is done and
    // freed right after it; the header reads the record alone.
    MidSrvItemDesc* descs = nullptr;
    ASSERT_EQ(MidSrv_BuildItemDescs(form, &descs), 1);
    // A new zeroed record for each form keeps the ten controls of the first from showing through
    // in the seven of the second.
    auto record = std::make_unique<MiddleServerAuthRecord>();
    EXPECT_EQ(MidSrv_ConvertItemList(descs, form, record.get(), pdev()->printer), 1);
    MidSrv_FreeItemDescs(descs);
    // Replaces the job's stored form as a whole, count and screen name included.
    std::memcpy(pdev()->middleServerAuth, record.get(), sizeof *record);
    EXPECT_EQ(Lines("@PJL SET INTERIM"), expected);
    EXPECT_FALSE(Job_HeaderFailed(pdev()));
  }
}

TEST_F(JobState, LogonNameFillsTheModelsLoginControl) {
  InterimModel();
  vx::test::AddTestDriver(std::string(std::getenv("VX_SYSROOT")) + "/drv", u"Test Driver");
  pdev()->printer = vx::test::AddTestPrinter(u"Office", u"Test Driver");
  ASSERT_NE(pdev()->printer, nullptr);
  CmnDevCap* cap = ctx()->devCap;
  cap->bCapUserAuthentic_NoPassWord = 1;  // the printer says whether a password is needed
  cap->nCapUserAuthentic_NoPassWordType = 1;
  // The control is matched by its id: the form below has one of this name and one of another, and
  // only the first may be changed.
  std::snprintf(cap->szCapUseDefaultLoginControlID, 32, "LoginName");
  Put(Control(0, "LoginName", 1), kInterimText, "bob");
  Put(Control(1, "Other", 1), kInterimText, "x");
  SetForm(2, "S");
  // Stores the printer's answer on whether a password is needed, then builds the header again, so
  // the same form is read under both answers.
  auto values = [&](DWORD noPassword) {
    EXPECT_EQ(SetPrinterDataW(pdev()->printer, const_cast<LPWSTR>(u"NoPassWord"), REG_DWORD,
                              reinterpret_cast<BYTE*>(&noPassword), 4),
              ERROR_SUCCESS);
    return Lines("@PJL SET INTERIMVALUE");
  };
  // With 1 stored the logon name replaces the form's "bob" in the login control, and the other
  // control keeps its value. With 0 the form's own value stands.
  EXPECT_EQ(values(1), "@PJL SET INTERIMVALUE1=\"alice\"\n@PJL SET INTERIMVALUE2=\"x\"\n");
  EXPECT_EQ(values(0), "@PJL SET INTERIMVALUE1=\"bob\"\n@PJL SET INTERIMVALUE2=\"x\"\n");
}

TEST_F(JobState, DeviceOptionsTheDeviceReportedReplaceTheSettings) {
  ReportedOptions o;
  ASSERT_NO_FATAL_FAILURE(PrinterWithReportedAuthentication(o));
  o.reported.ChkWakeUpDevice = 5;  // ... more than user authentication, past the bytes it stored
  const DevOption& settings = o.settings;
  auto userAuth = [&] { return UserAuth(settings); };

  HKEY key = nullptr;
  // The current user's hive is where a thread that impersonates nobody finds its reported options.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, o.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Stores the first `bytes` bytes of the reported record. A length beyond the record is filled
  // with zeros, so the copy never reads past its end.
  auto store = [&](DWORD bytes) {
    std::vector<BYTE> v(bytes, 0);
    std::memcpy(v.data(), &o.reported, std::min<DWORD>(bytes, sizeof o.reported));
    ASSERT_EQ(RegSetValueExW(key, u"QA521149_HKCU", 0, REG_BINARY, v.data(), bytes), ERROR_SUCCESS);
  };
  // The bytes of the record itself are right, so the length alone must turn the value down and
  // leave the settings' OFF.
  store(sizeof(DevOption) + 1);  // longer than a record: not taken
  EXPECT_EQ(userAuth(), "@PJL SET USERAUTH=OFF\n");
  store(1000);  // the option choices lie in the first bytes; the rest stays the settings'
  EXPECT_EQ(userAuth(), "@PJL SET USERAUTH=ON\n");
  // The mark of 5 set above lies beyond the 1000 stored bytes, so a partial record must leave the
  // settings' value in this field.
  EXPECT_EQ(devOption().ChkWakeUpDevice, settings.ChkWakeUpDevice);

  // On a USB printing device's port the settings' record stands.
  HKEY usb = nullptr;
  // Describes a USB printing device in the registry by its port name, which is how the printer
  // comes to count as a USB one.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\Vid_1234\\7&1\\Device Parameters", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &usb, nullptr),
            ERROR_SUCCESS);
  // Ten bytes are the four characters and the terminating zero in UTF-16.
  ASSERT_EQ(RegSetValueExW(usb, u"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"nul:"), 10), ERROR_SUCCESS);
  EXPECT_EQ(DevCom_IsUsbPrinter(pdev()->printer), 1);
  // The value of 1000 bytes that gave ON is still stored, so the change to OFF comes from the
  // port.
  EXPECT_EQ(userAuth(), "@PJL SET USERAUTH=OFF\n");
  RegCloseKey(usb);
  RegCloseKey(key);
}

// A thread that prints for another user (impersonating its token) reads
// that user's copy of the reported options, not the one of the process's
// own user.
TEST_F(JobState, ReportedDeviceOptionsComeFromThePrintingUsersHive) {
  ReportedOptions o;
  ASSERT_NO_FATAL_FAILURE(PrinterWithReportedAuthentication(o));
  ASSERT_TRUE(vx::SetCurrentUser("Carol", "S-1-5-21-40-50-60-1003"));
  // The token is opened while Carol is the process's user and goes on standing for her after the
  // process's user becomes Dave. This order gives the test two different users.
  HANDLE carol = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &carol));
  ASSERT_TRUE(vx::SetCurrentUser("Dave", "S-1-5-21-40-50-60-1004"));
  HKEY key = nullptr;
  // Written straight into Carol's hive by her SID, so Dave has no copy of the value.
  ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, (std::u16string(u"S-1-5-21-40-50-60-1003\\") + o.key).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"QA521149_HKCU", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&o.reported),
                           sizeof o.reported),
            ERROR_SUCCESS);
  RegCloseKey(key);
  auto userAuth = [&] { return UserAuth(o.settings); };
  ASSERT_TRUE(ImpersonateLoggedOnUser(carol));
  EXPECT_EQ(userAuth(), "@PJL SET USERAUTH=ON\n") << "the printing user's copy";
  // Back to the process's own user before the second header, which then finds nothing reported and
  // keeps the settings' choice.
  ASSERT_TRUE(RevertToSelf());
  EXPECT_EQ(userAuth(), "@PJL SET USERAUTH=OFF\n") << "the process's user has none";
  CloseHandle(carol);
}

TEST_F(JobState, TrayCoverAndFinishingValues) {
  ModelContext* c = ctx();
  CmnDevCap* cap = c->devCap;
  // Tray names of the model's tray table and media names of its lists.
  for (TrayRecord* t = c->trayRecords; t->name[0]; ++t) std::snprintf(t->alias, sizeof t->alias, "%s-name", t->name);
  // The lists are given words the test can recognise at index 1. The setting value 258 selects
  // that entry in the type and weight lists, and the arrangement setting 1 does so in its list.
  std::snprintf(cap->pMediaType2[1].szExtra, 128, "THICK1");
  std::snprintf(cap->pMediaWeight[1].szExtra, 128, "HEAVY");
  std::snprintf(cap->pPaperArrangement[1].szExtra, 128, "BYSIZE");
  OEMDEV& o = oem();
  // Tray values are looked up in the tray table: 258 is InTray2, 259 is InTray3 and 4 is the
  // manual tray.
  o.nDefaultSource = 258;
  o.nFrontCoverTray = 0x7FFF;  // the job's own tray
  o.nBackCoverTray = 259;
  o.nOHPTray = 4;
  // Clears the tray of every media entry, so that entry 1 alone answers, for tray 258. The back
  // cover's tray 259 then has no media entry, and its values fall back to NOSET and OFF.
  for (PaperTypeInfo& p : o.PTInfoEach) p.nValue = 0;
  o.PTInfoEach[1].nValue = 258;
  o.PTInfoEach[1].nPaperType2 = 258;
  o.PTInfoEach[1].nPaperWeight = 258;
  o.PTInfoEach[1].nPaperPrePunched = 1;
  o.PTInfoEach[1].nPaperColor = 99;  // a colour the model does not list
  o.bPaperArrangement = 1;
  // Carbon copies from the trays the model takes them from; a tray it does
  // not (tray 4 here) stays out of the job.
  cap->bCapCC_CopyTray2 = cap->bCapCC_CopyTrayLCT = 1;
  // Tray 4 is chosen in the settings below but not offered by the model, so the capability has to
  // win.
  cap->bCapCC_CopyTray4 = 0;
  o.CarbonCopyTBL.bCopyTray2 = o.CarbonCopyTBL.bCopyTrayLCT = o.CarbonCopyTBL.bCopyTray4 = 1;
  o.bPerfectBinding = 1;
  o.nCoverTray = 2;
  // The front cover values show the route from a setting to a word: 0x7FFF leads to the job's
  // source 258, that to media entry 1, and its type 258 to "THICK1". The paper height is 2970
  // tenths of a millimetre, which is 11693 thousandths of an inch.
  struct Case {
    const char* name;
    std::string value;
  } cases[] = {
      {"FrontCoverTray", "InTray2-name"},
      {"BackCoverTray", "InTray3-name"},
      {"OHPOpTray", "InTrayManual-name"},
      {"FCTrayMediaType", "THICK1"},
      {"FCTrayMediaWeight", "HEAVY"},
      {"FCTrayMediaColor", "NOSET"},
      {"FCTrayMediaPrePunched", "ON"},
      {"BCTrayMediaType", "NOSET"},
      {"BCTrayMediaPrePunched", "OFF"},
      {"MediaWeight", "HEAVY"},
      {"PaperArrangement", "BYSIZE"},
      {"CarbonCopy_Tray", "InTray2-name,InTrayLCT-name"},
      {"PBTray", "TRAY2,THICK1,HEAVY,TRAY2"},
      {"CustomPaperWidthM", "2100"},
      {"CustomPaperHeightI", "11693"},
  };
  for (const Case& k : cases) EXPECT_EQ(Value(k.name), k.value) << k.name;

  o.nBackCoverTray = 999;  // not in the tray table
  EXPECT_EQ(Value("BackCoverTray"), "<failed>");
  // Cover trays 11 and 20 have names of their own but no media entry, so the three fields after
  // the name are NOSET.
  for (auto [tray, word] : {std::pair{11, "PITRAY3,NOSET,NOSET,NOSET"}, std::pair{20, "PBTRAY,NOSET,NOSET,NOSET"}}) {
    o.nCoverTray = static_cast<BYTE>(tray);
    EXPECT_EQ(Value("PBTray"), word);
  }
  EXPECT_EQ(Lines("@PJL SET PBCOVER"),
            "@PJL SET PBCOVER=PBTRAY,NOSET,NOSET,NOSET\n@PJL SET PBCOVERDUPLEX=OFF\n@PJL SET PBCOVERTRIM=OFF\n");
  // With perfect binding off the value is empty but not a failure, and no PB command is written
  // even though a cover tray is still set.
  o.bPerfectBinding = 0;
  EXPECT_EQ(Value("PBTray"), "");
  EXPECT_EQ(Lines("@PJL SET PB"), "");
}

// An entry whose records each write their own name.
struct EchoEntry {
  // The entry points into this vector, so the object has to outlive any list its entry is copied
  // into.
  std::vector<CommandRecord> records;
  JobCommandEntry entry{};
  EchoEntry(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      CommandRecord r{};
      std::snprintf(r.szName, sizeof r.szName, "%s", n);
      // The text is a template in its own quotes with an escaped newline, so expanding the record
      // writes its name and a line end.
      std::snprintf(r.szText, sizeof r.szText, "\"%s\\n\"", n);
      records.push_back(r);
    }
    // A record with an empty name ends the table. It is added before the address is taken, because
    // growing the vector may move the records.
    records.push_back(CommandRecord{});
    std::snprintf(entry.szName, sizeof entry.szName, "%s", name);
    entry.pRecords = records.data();
  }
};

TEST_F(JobState, PageNumberAndStampEntries) {
  EchoEntry date("DateStamp", {"DateStampNone", "DateStampFrntCvr", "DateStampAllPages"});
  EchoEntry numbering("Numbering", {"NumberingNone", "WatermarkNumber", "NumberingFrntCvr", "NumberingAllPages"});
  EchoEntry skip("DPE_PageNumSkipPages", {"DPE_PageNumSkip1st", "DPE_PageNumSkip1stLast", "DPE_PageNumSkipNoPages"});
  EchoEntry number("DPE_PageNumber", {"DPE_PageNumberOFF", "DPE_PageNumPrintNotCover", "DPE_PageNumPrintBCover",
                                      "DPE_PageNumPrintFBCover"});
  EchoEntry position("DPE_PageNumPosition", {"DPE_PageNumTopLeft", "DPE_PageNumBottomRight"});
  EchoEntry colour("DPE_PageNumColor", {"DPE_PageNumBlack", "DPE_PageNumCyan"});
  EchoEntry format("DPE_PN_PageNumFormat", {"DPE_PN_PageNum_Pn", "DPE_PN_PageNum_-n-"});
  EchoEntry chapter("DPE_PN_ChapterNum", {"DPE_PN_ChapterNum"});
  EchoEntry pattern("CPE_CP_Pattern", {"CPE_CP_Pattern1", "CPE_CP_Pattern5"});
  // The array copies the entries but not their records, which stay with the objects above. The
  // empty entry at the end stops the walk.
  JobCommandEntry list[] = {date.entry,  numbering.entry, skip.entry,   number.entry,  position.entry,
                            colour.entry, format.entry,   chapter.entry, pattern.entry, JobCommandEntry{}};
  JobCommandState* s = JobCmd_State(pdev());
  // The model's own list is set aside while the echo list stands in for it, so the header consists
  // of nothing but the names of the chosen records.
  JobCommandEntry* model = s->startCommands;
  s->startCommands = list;
  CmnDevCap* cap = ctx()->devCap;
  OEMDEV& o = oem();
  // The cases build on one another: each changes only some fields and inherits the rest from those
  // before it, so their order matters. The second sets the protocol to 1, for instance, and the
  // third relies on it.
  struct Case {
    const char* what;
    void (*apply)(CmnDevCap*, OEMDEV&);
    const char* out;
  } cases[] = {
      {"nothing on, later protocol",
       [](CmnDevCap* c, OEMDEV&) {
         c->nCapQVPJLVer = 0;
         c->nCapDateTimePage_DlgType = 0;
         c->nCapCopyProtect = 0;
       },
       ""},
      {"first protocol: date and numbering off", [](CmnDevCap* c, OEMDEV&) { c->nCapQVPJLVer = 1; },
       "DateStampNone\nNumberingNone\n"},
      {"header and footer model, date on the cover",
       [](CmnDevCap* c, OEMDEV& x) {
         // The date is switched on with page choice 2, the front cover, and numbering with type 1,
         // the watermark number.
         c->bCapHeaderFooterNumber_HF = 1;
         c->bCapHeaderFooterNumber_Num = 0;
         x.bHeadFooter = x.DateTimePageNo.bDateTime = 1;
         x.DateTimePageNo.nDT_PagetoPrint = 2;
         x.bNumbering = 1;
         x.nNumberingType = 1;
       },
       "DateStampFrntCvr\nWatermarkNumber\n"},
      {"page numbers of the first dialog, back cover",
       [](CmnDevCap* c, OEMDEV& x) {
         // Leaving the first protocol silences the date and numbering entries, although their
         // settings are still on from the case before. Cover choice 2 is the back cover, position
         // 9 the bottom right, colour 7 cyan and format 3 the dashed number.
         c->nCapQVPJLVer = 0;
         c->nCapDateTimePage_DlgType = 1;
         c->nCapPageNumberType = 2;
         x.DateTimePageNo.bPageNo = 1;
         x.DateTimePageNo.bPN_PrintCoverCK = 1;
         x.DateTimePageNo.nPN_PrintCover = 2;
         x.DateTimePageNo.nPN_PrintNumPos = 9;
         x.DateTimePageNo.nPN_PrintNumColor = 7;
         x.DateTimePageNo.bPN_PageNumFormat = 3;
       },
       "DPE_PageNumPrintBCover\nDPE_PageNumBottomRight\nDPE_PageNumCyan\nDPE_PN_PageNum_-n-\nDPE_PN_ChapterNum\n"},
      {"second dialog skips the first page",
       [](CmnDevCap* c, OEMDEV& x) {
         // Page numbers stay on from the case before. The second dialog uses the skip entry
         // instead of the print entry, and with page number type 0 the format and chapter lines
         // drop out.
         c->nCapDateTimePage_DlgType = 2;
         c->nCapPageNumberType = 0;
         x.DateTimePageNo.nPN_PrintCover = 1;
         x.DateTimePageNo.nPN_PrintNumPos = 0;
         x.DateTimePageNo.nPN_PrintNumColor = 0;
       },
       "DPE_PageNumSkip1st\nDPE_PageNumTopLeft\nDPE_PageNumBlack\n"},
      {"copy protection composed on the back pattern",
       [](CmnDevCap* c, OEMDEV& x) {
         // Page numbers are switched off so that the pattern is the only output; back pattern 5
         // selects the record ending in 5.
         c->nCapDateTimePage_DlgType = 0;
         x.DateTimePageNo.bPageNo = 0;
         x.bCopyProtect = x.bStamp = x.bCompositeMethod = 1;
         x.nBackPattern = 5;
       },
       "CPE_CP_Pattern5\n"},
      {"repeatable stamps have no pattern",
       [](CmnDevCap* c, OEMDEV& x) {
         // Copy protection, stamp and composition remain on from the case before, so the new
         // capability and operation are what suppress the pattern.
         c->nCapCopyProtect = 2;
         x.nCSE_CopyProtectOp = 4;
       },
       ""},
  };
  for (const Case& k : cases) {
    k.apply(cap, o);
    // The whole header is compared, so an entry that should stay silent is caught as well as one
    // that is missing.
    EXPECT_EQ(Header(), k.out) << k.what;
  }
  // The model's list goes back before the echo entries leave scope and before the fixture is torn
  // down.
  s->startCommands = model;
}

}  // namespace
}  // namespace jobcmd_test
