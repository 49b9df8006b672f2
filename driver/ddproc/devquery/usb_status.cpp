// Status query of a USB-attached device and the mapping of its answer.
#include "usb_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "context/instances.h"
#include "devcap/devcap.h"
#include "devcap/devcap_common.h"
#include "qmd/qmd_file.h"
#include "vx/paths.h"
#include "winspool.h"

namespace {

// Asks a printer for its configuration with a RAW job whose PJL text names a reply file, reads
// that file's section into a DeviceStatusBlock, and translates the key and value pairs into option
// values and tray settings. UsbStat_QueryPrinterStatus hands the block to the caller, who returns
// it through UsbStat_FreeBlock; the mapping functions just read it. Both of them run CheckModel
// first and leave the items untouched when it fails. In series mode that check also yields the
// series that decides which table rows take part; in plain mode the rows are not filtered.
constexpr const char* kSection = "PrinterStatus";

// Folds ASCII letters only, so the result does not depend on the locale. The loop ends at the
// shorter text, and the last comparison then holds only if both ended: "OpHDD" equals "ophdd" but
// not "OpHDD1".
bool FoldEquals(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// Cuts the text to size - 1 characters and always terminates it; with size 32 at most 31 are kept.
// The size must be at least 1, because size - 1 would wrap at 0. Bytes behind the terminator keep
// their old content.
void CopyText(char* dst, size_t size, const char* src) {
  size_t n = strnlen(src, size - 1);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// A folder of this user alone inside the temporary folder, for the reply
// file: nobody else can place a file or a link where the device answers.
bool PrivateReplyFolder(std::string& windowsFolder) {
  char temp[MAX_PATH + 1] = {};
  DWORD n = GetTempPathA(sizeof temp, temp);
  // The margin of 16 leaves room for the 12 characters of the folder name and a terminator. The
  // test also catches the case where the call returns the size it would need instead of a length.
  if (n == 0 || n > MAX_PATH - 16) return false;
  windowsFolder = std::string(temp) + "DeviceStatus";
  std::u16string w(windowsFolder.begin(), windowsFolder.end());
  std::string linux = vx::LinuxPath(w);
  // The result is ignored on purpose: after an earlier query the folder is already there. The
  // lstat below decides whether what stands at the path will do, and it does not follow a link.
  mkdir(linux.c_str(), 0700);
  struct stat st;
  if (lstat(linux.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // A folder left with wider rights is narrowed before use: mode 0755 has 055 in common with 077,
  // so it is set to 0700, and a failure to do so ends the query.
  if ((st.st_mode & 077) && chmod(linux.c_str(), 0700) != 0) return false;
  return true;
}

// The reply is taken only as a regular file of this user (never a link).
bool ReplyReady(const std::string& windowsPath) {
  std::u16string w(windowsPath.begin(), windowsPath.end());
  struct stat st;
  return lstat(vx::LinuxPath(w).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

// Asks for one job without giving a buffer. An empty queue needs no room and the call succeeds;
// only a waiting job makes it fail with ERROR_INSUFFICIENT_BUFFER. It tells that some job is
// queued, not which one.
bool QueueHasJob(HANDLE printer) {
  DWORD need = 0, got = 0;
  return !EnumJobsW(printer, 0, 1, 2, nullptr, 0, &need, &got) && GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// Removes the query's own job from the queue, once the reply has been read or given up. If the
// printer's data can't be read or the queue is empty, nothing is cancelled.
void ClearStatusJob(HANDLE printer, DWORD jobId) {
  DWORD need = 0;
  GetPrinterW(printer, 2, nullptr, 0, &need);
  if (need == 0) return;
  std::vector<BYTE> buf(need);
  if (!GetPrinterW(printer, 2, buf.data(), need, &need)) return;
  DWORD attributes = reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->Attributes;
  if (!QueueHasJob(printer)) return;
  // A printer that keeps printed jobs would hold the status job for good, so the cancel is
  // repeated until it succeeds, at most 30 times with a second between. This can block the caller
  // for about half a minute; other printers get a single attempt.
  if (attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) {
    for (int i = 0; i < 30; ++i) {
      if (SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_CANCEL)) break;
      Sleep(1000);
    }
  } else {
    SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_CANCEL);
  }
}

// The first entry with the key wins, and case counts. The pointer leads into the block, so it is
// valid only until the block is freed; null means the key is absent, which differs from an empty
// value.
const char* Lookup(const DeviceStatusBlock* b, const char* key) {
  for (uint64_t i = 0; i < b->count; ++i)
    if (std::strcmp(b->entries[i].key, key) == 0) return b->entries[i].value;
  return nullptr;
}
// Unlike Lookup, this goes on past the first entry with the key, so a repeated key matches on any
// of its values.
bool Has(const DeviceStatusBlock* b, const char* key, const char* value) {
  for (uint64_t i = 0; i < b->count; ++i)
    if (std::strcmp(b->entries[i].key, key) == 0 && std::strcmp(b->entries[i].value, value) == 0) return true;
  return false;
}

// ---- Tables.
struct Cond {
  // An empty key is skipped by UsbStat_MapOptions and so counts as a condition that holds.
  const char* key;
  const char* value;
};
// Series marks of the series tables: a row of every series, of none in
// particular (the defaults), or of one series.
constexpr const char* kCommon = "seriescommon";
constexpr const char* kSeriesA = "VXC-A";
constexpr const char* kSeriesB = "VXC-B";

// One possible value of an option. All conditions must hold together; a candidate without
// conditions always fits, so it is the default and has to come last in its list.
struct Candidate {
  std::vector<Cond> conds;
  std::string result;
  std::string series;  // series tables only
};

// Whether a row of a series table takes part for the device's series.
bool ForSeries(const std::string& rowSeries, const std::string& series) {
  // An unmarked or common row serves every device, a marked one just its own series: a VXC-B row
  // is left out for VXC-A. A device whose series is kCommon itself gets no row marked for one
  // series.
  return rowSeries.empty() || rowSeries == kCommon || rowSeries == series;
}
// Candidates are tried in order and the first that fits gives the value. If none fits, the value
// stays empty.
struct OptionRule {
  std::string option;
  std::vector<Candidate> candidates;
};

// Which devices the driver serves, and the machine type a device model
// answers as, are the model database's to say; the tables below hold the
// firmware generations and optional units of the product line.

// The series table: {hardware id, series, model text}.  The hardware id is
// the one the driver is installed for (a USB printer-class device id).
struct SeriesRow {
  const char16_t* hardwareId;
  const char* series;
  const char* model;
};
// The order is tied to the results array in BuildOptionMap, which is read with the same index. One
// hardware id covers several model texts, so both columns are needed to tell the rows apart.
const SeriesRow kSeriesRows[10] = {
    {u"VX-C3020", kSeriesA, "VX-C3020"},  {u"VX-C3020", kSeriesA, "VX-C3020e"},
    {u"VX-C4030", kSeriesA, "VX-C4030"},  {u"VX-C4030", kSeriesA, "VX-C4030e"},
    {u"VX-C4030", kSeriesA, "VX-C4030PS"}, {u"VX-C5040", kSeriesB, "VX-C5040"},
    {u"VX-C5040", kSeriesB, "VX-C5040e"}, {u"VX-C6050", kSeriesB, "VX-C6050"},
    {u"VX-C6050", kSeriesB, "VX-C6050e"}, {u"VX-C6050", kSeriesB, "VX-C6050PS"}};

// The option map; `series` builds the series map: conditioned rows of every
// series marked common, the defaults unmarked, unit rows marked with the
// series that have the unit, and two options more.
std::vector<OptionRule> BuildOptionMap(bool series) {
  std::vector<OptionRule> m;
  auto add = [&](std::string opt, std::vector<Candidate> c) { m.push_back({std::move(opt), std::move(c)}); };
  // The mark is dropped for the plain map, so there the unit rows of both series sit side by side
  // and the reported value alone chooses.
  auto on = [series](const char* key, const char* value, std::string result, const char* only = kCommon) {
    return Candidate{{{key, value}}, result, series ? only : ""};
  };
  auto def = [](std::string result) { return Candidate{{}, result, ""}; };
  if (!series) {
    // The empty list still matters: UsbStat_MapOptions needs the rule to find the option before it
    // puts the MachineRows in front.
    add("OpMachine", {});  // the model's machine types (MachineRows)
    add("OpMachinePhase", {on("FWVERSION", "FW1", "OpMPhase1"), on("FWVERSION", "FW2", "OpMPhase2"),
                           on("FWVERSION", "FW3", "OpMPhase3"), on("FWVERSION", "FW4", "OpMPhase4"), def("OpMPhase1")});
  } else {
    std::vector<Candidate> c;
    const char* results[10] = {"OpMachine1",  "OpMachine12", "OpMachine2", "OpMachine13", "OpMachine14",
                               "OpMachine3",  "OpMachine15", "OpMachine9", "OpMachine20", "OpMachine21"};
    // Pairs row i of kSeriesRows with result i: index 2, model VX-C4030, gives OpMachine2, and
    // index 5, VX-C5040, gives OpMachine3. Inserting a row in one list alone would shift all the
    // later results.
    for (int i = 0; i < 10; ++i) c.push_back(on("MODEL", kSeriesRows[i].model, results[i], kSeriesRows[i].series));
    add("OpMachine", c);
    // The fallback differs from the plain map: a firmware value that no row names gives OpMPhase5
    // here and OpMPhase1 there.
    add("OpMachinePhase", {on("FWVERSION", "FW1", "OpMPhase1"), on("FWVERSION", "FW2", "OpMPhase2"),
                           on("FWVERSION", "FW3", "OpMPhase3"), on("FWVERSION", "FW4", "OpMPhase4"),
                           on("FWVERSION", "FW5", "OpMPhase5", kSeriesB), def("OpMPhase5")});
    add("OpMemoryResource", {on("STAMP", "ENABLE", "EnaOpMemoryResource", kSeriesB), def("DisOpMemoryResource")});
  }
  add("OpSimpleAuth", {on("QVCERTSIMPLEAUTHREQ", "ON", "EnaOpSimpleAuth"), def("DisOpSimpleAuth")});
  // This option has no default, so any other TYPE leaves the value empty.
  add("OpBody", {on("TYPE", "MFP", "OpBodyMFP"), on("TYPE", "PRINTER", "OpBodyPrinter")});
  {
    std::vector<Candidate> c;
    static const char* const sizes[] = {"128", "192", "256", "384", "512", "640", "768", "896", "1024"};
    // Sizes are compared as text, so "512" gives 512MB, while a size outside the list leaves the
    // option empty.
    for (const char* s : sizes) c.push_back(on("RAMSIZE", s, std::string(s) + "MB"));
    add("OpMemory", c);
  }
  // Order decides when several keys are present. MEMCARD=ENABLE is met first and gives the plain
  // value whatever the size; the size rows are reached only without it.
  add("OpMemoryCard1", {on("MEMCARD", "ENABLE", "EnaOpMemoryCard1"), on("MEMCARDSIZE", "256", "EnaOpMemoryCard1CNG"),
                        on("MEMCARDSIZE", "1024", "EnaOpMemoryCard1COK"), on("MEMCARD", "DISABLE", "DisOpMemoryCard1"),
                        def("DisOpMemoryCard1")});
  add("OpHDD", {on("HDD", "ENABLE", "EnaOpHDD"), def("DisOpHDD")});
  add("OpManualFeed", {def("EnaOpManualFeed")});
  static const char* const inKeys[] = {"INTRAY1", "INTRAY2", "INTRAY3", "INTRAY4", "INTRAY5"};
  static const char* const outKeys[] = {"OUTTRAY1", "OUTTRAY2", "OUTTRAY3", "OUTTRAY4", "OUTTRAY5"};
  for (int i = 0; i < 5; ++i) {
    std::string n = std::to_string(i + 1);
    add("OpInTray" + n, {on(inKeys[i], "ENABLE", "EnaOpInTray" + n), def("DisOpInTray" + n)});
  }
  for (int i = 0; i < 5; ++i) {
    std::string n = std::to_string(i + 1);
    add("OpOutTray" + n, {on(outKeys[i], "ENABLE", "EnaOpOutTray" + n), def("DisOpOutTray" + n)});
  }
  // The device writes the duplex key with a trailing tab, which the profile
  // reader trims from key names: both spellings are taken.
  add("OpDuplex", {on("DUPLEXUNIT\t", "ENABLE", "EnaOpDuplex"), on("DUPLEXUNIT", "ENABLE", "EnaOpDuplex"),
                   def("DisOpDuplex")});
  if (series) {
    std::vector<Candidate> c;
    static const char* const units[] = {"DB-1", "DB-2", "DB-3", "DB-4", "DB-5", "DB-6"};
    // Units 1 to 3 belong to series A and 4 to 6 to series B: index 3 is DB-4, gives
    // OpInTrayDBUnit4 and is offered to VXC-B only.
    for (int i = 0; i < 6; ++i)
      c.push_back(on("INTRAY", units[i], "OpInTrayDBUnit" + std::to_string(i + 1), i < 3 ? kSeriesA : kSeriesB));
    c.push_back(def("DisOpInTrayDBUnit"));
    add("OpInTrayDBUnit", c);
  }
  add("OpInTrayUnit", {on("INTRAY-LU", "LU-100", "OpInTrayUnit3", kSeriesA),
                       on("INTRAY-LU", "LU-200", "OpInTrayUnit4", kSeriesB), def("DisOpInTrayUnit")});
  add("OpOutTrayUnit", {on("OUTTRAY", "ENABLE", "EnaOpOutTrayUnit"), on("OUTTRAY", "FN-100", "OpOutTrayUnit6", kSeriesA),
                        on("OUTTRAY", "FN-200", "OpOutTrayUnit7", kSeriesB),
                        on("OUTTRAY", "FN-300", "OpOutTrayUnit8", kSeriesB), def("DisOpOutTrayUnit")});
  add("OpMailBinKit", {on("MAILBIN", "ENABLE", "EnaOpMailBinKit"), def("DisOpMailBinKit")});
  {
    std::vector<Candidate> c{on("PUNCHKIT", "ENABLE", "EnaOpPunchKit")};
    static const char* const kits[] = {"PK-5", "PK-6", "PK-7", "PK-8", "PK-9", "PK-10", "PK-11", "PK-12"};
    // Kit numbers start at 5, hence the offset: index 0 is PK-5 and gives OpPunchKit5, index 4 is
    // PK-9, the first kit of series B.
    for (int i = 0; i < 8; ++i)
      c.push_back(on("PUNCHKIT", kits[i], "OpPunchKit" + std::to_string(i + 5), i < 4 ? kSeriesA : kSeriesB));
    c.push_back(def("DisOpPunchKit"));
    add("OpPunchKit", c);
  }
  add("OpSaddleKit", {on("SADDLEKIT", "SD-1", "SaddleKit1", kSeriesA), on("SADDLEKIT", "SD-2", "SaddleKit2", kSeriesB),
                      def("DisSaddleKit")});
  // Options with nothing but a default do not look at the reply. The rule is still needed, since
  // an option without one would come back empty.
  add("OpMultiFoldUnit", {def("DisOpMultiFoldUnit")});
  add("OpStacker", {def("DisOpStacker")});
  add("OpStaplerUnit", {def("DisOpStaplerUnit")});
  add("OpCoverSheetUnit", {on("PI", "ENABLE", "OpCoverSheetUnit1", kSeriesB), def("DisOpCoverSheetUnit")});
  add("OpZFoldUnit", {on("ZFOLDUNIT", "ZU-4", "OpZFoldUnit4", kSeriesB), def("DisOpZFoldUnit")});
  add("OpTrimmerUnit", {def("DisOpTrimmerUnit")});
  add("OpFAXUnit", {on("FAXKIT", "ENABLE", "EnaOpFAXKit"), def("DisOpFAXKit")});
  add("OpCb-FnUnit", {def("DisOpCb-FnUnit")});
  add("OpIOption", {on("I-OPTION", "ENABLE", "EnaIOption"), def("DisIOption")});
  add("DevUserAuthentication", {on("QVCERT", "DEVICE_AUTH", "DevUserAuthentic_Engin"),
                                on("QVCERT", "SERVER_AUTH", "DevUserAuthentic_GeneralSV"),
                                on("QVCERT", "DEVICE_SERVER_AUTH", "DevUserAuthentic_EngineandGSV"),
                                on("QVCERT", "RELAY_SERVER_AUTH", "DevUserAuthentic_InterSV"),
                                on("QVCERT", "DEVICE_RELAY_AUTH", "DevUserAuthentic_EngineandISV"),
                                def("DevUserAuthentic_Dis")});
  add("DevAccountTrack", {on("QVSECTION", "ON", "DevAccountTrack_Ena"), def("DevAccountTrack_Dis")});
  add("OpFixSecurePrint", {on("HOLDPRIVATE", "ENABLE", "EnaOpFixSecurePrint"), def("DisOpFixSecurePrint")});
  add("DevTPMStatus", {on("TPM", "ENABLE", "DevTPMStatus_Ena"), def("DevTPMStatus_Dis")});
  add("DevSingleSignOn", {on("SINGLESIGNON", "ENABLE", "DevSSO_Ena"), def("DevSSO_Dis")});
  add("DevPublicUser", {on("PUBLICUSERAUTH", "ENABLE", "DevPublicUserAccess_OK"), def("DevPublicUserAccess_NG")});
  add("OpAcceleratorUnit", {on("ACCELERATOR", "ENABLE", "EnaOpAcceleratorUnit"), def("DisOpAcceleratorUnit")});
  add("OpWLAN", {on("NETEXADAPTER", "WIRELESS", "EnaOpWLAN"), on("NETEXADAPTER", "WIRED", "DisOpWLAN"), def("DisOpWLAN")});
  add("OpWLAN_ErpRet", {on("NETEXRETFROMERP", "MAGICPACKET", "OpWLAN_ErpRet_MP"),
                        on("NETEXRETFROMERP", "APPUNICAST", "OpWLAN_ErpRet_Uni"),
                        on("NETEXRETFROMERP", "DISABLE", "OpWLAN_ErpRet_NotUse"), def("OpWLAN_ErpRet_NotUse")});
  // Several device modes share one result: the first three rows all give OpWLAN_Mode_ErPOnly, and
  // everything else, an absent key included, ends at OpWLAN_Mode_NotUse.
  add("OpWLAN_Mode", {on("NETEXERPMODE", "ERP", "OpWLAN_Mode_ErPOnly"),
                      on("NETEXERPMODE", "DUAL_ETHERNET_STA", "OpWLAN_Mode_ErPOnly"),
                      on("NETEXERPMODE", "SINGLE_STA", "OpWLAN_Mode_ErPOnly"),
                      on("NETEXERPMODE", "DUAL_ETHERNET_AP", "OpWLAN_Mode_NotUse"),
                      on("NETEXERPMODE", "DISABLE", "OpWLAN_Mode_NotUse"), def("OpWLAN_Mode_NotUse")});
  return m;
}

// The unit rows of "OpMachine" that the model's data gives: each machine
// type of the model's machine information that names the device model
// answering as it ("DeviceModel"), in the model's order.  They answer in
// both maps; the series map's own rows follow for device models of the
// product line that the model's data does not name.
std::vector<Candidate> MachineRows(const CmnDevCap* cap) {
  std::vector<Candidate> rows;
  // Stops at the count or at the first entry with an empty name, whichever comes first. A null cap
  // or missing machine information gives an empty list.
  for (LONG i = 0; cap && cap->pMachineInfo && i < cap->nMachineInfoCount && cap->pMachineInfo[i].name[0]; ++i) {
    const MachineInfoEntry& m = cap->pMachineInfo[i];
    // The length is bounded because a name may fill its array without a terminator.
    const std::string machine(m.name, strnlen(m.name, sizeof m.name));
    // A machine type without a "DeviceModel" text adds no row. The empty series mark lets the row
    // pass ForSeries for every series.
    if (const char* model = DevCap_MachineText(m, "DeviceModel")) rows.push_back({{{"MODEL", model}}, machine, ""});
  }
  return rows;
}

// Both maps are built at the first call, whichever is asked for, and live until the program ends,
// so the returned reference stays valid.
const std::vector<OptionRule>& OptionMap(bool series) {
  static const std::vector<OptionRule> plain = BuildOptionMap(false);
  static const std::vector<OptionRule> bySeries = BuildOptionMap(true);
  return series ? bySeries : plain;
}

struct TrayRow {
  const char* tray;
  int number;
};
// InTrayLCT stands for two device trays, 5 and 6. When the reply describes both, they write to the
// same item and the later entry in the block prevails.
const TrayRow kTrays[7] = {{"InTray1", 1}, {"InTray2", 2}, {"InTray3", 3}, {"InTray4", 4},
                           {"InTrayManual", 7}, {"InTrayLCT", 5}, {"InTrayLCT", 6}};

const char* const kSizeMap[][2] = {
    {"A3", "OutA3"}, {"A4", "OutA4"}, {"A5", "OutA5"}, {"A6", "OutA6"}, {"JISB4", "OutB4_JIS"},
    {"JISB5", "OutB5_JIS"}, {"JISB6", "OutB6"}, {"P12X18", "Out12x18inch"}, {"LEDGER", "Out11x17inch"},
    {"LEGAL", "Out8half14"}, {"LETTER", "Out8half11"}, {"EXECUTIVE", "Out7qtr10half"}, {"INVOICE", "Out5half8half"},
    {"ROC8K", "Out8K"}, {"ROC16K", "Out16K"}, {"B5", "OutEnvelopeB5"}, {"C5", "OutEnvelopeC5"},
    {"DL", "OutEnvelopeDL"}, {"MONARCH", "OutEnvelopeMonarch"}, {"COM10", "OutEnvelope10"},
    {"JPOST", "OutJpnPostcard"}, {"POST4X6", "Out4x6PostCard"}, {"P8X13", "Out8x13"}, {"P8QUATX13", "Out8qtr13"},
    {"P8HALFX13HALF", "OutOficioMexico"}, {"P8HALFX13", "Out8half13"}, {"P220MMX330MM", "Out220330mm"},
    {"P8EIGHTHX13QUAT", "Out8hq13qtr"}, {"WIDEA3", "OutA3W"}, {"WIDEA4", "OutA4W"}, {"WIDEA5", "OutA5W"},
    {"WIDEJISB4", "OutB4W"}, {"WIDEJISB5", "OutB5W"}, {"WIDEP11X17", "Out11x17W"}, {"WIDEP8HALFX11", "Out8half11W"},
    {"WIDEP5HALFX8HALF", "Out5half8halfW"}, {"SRA3", "OutSRA3"}, {"FBA4TAB", "OutA4TAB"},
    {"FBLETTERTAB", "Out8half11TAB"}, {"C4", "OutENV_C4"}, {"C6", "OutEnvelopeC6"}, {"CHOUKEI3", "OutEnvelopeChou3"},
    {"CHOUKEI4", "OutEnvelopeChou4"}, {"YOUKEI3", "OutEnvelopeYou3"}, {"YOUKEI4", "OutEnvelopeYou4"},
    {"KAKU1", "OutJENV_KAKU1"}, {"KAKU2", "OutJENV_KAKU2"}, {"KAKU3", "OutJENV_KAKU3"},
    {"CUSTOMSIZE", "OutUserPaper"}};
static_assert(std::size(kSizeMap) == 49);
// Sizes the series tables offer to one series only.
const char* SizeSeries(const char* status) {
  // In series mode these sizes are dropped for any device outside series B: SRA3 reported by a
  // VXC-A device leaves the tray's size at its unknown text.
  for (const char* s : {"P12X18", "WIDEA3", "WIDEP11X17", "SRA3"})
    if (std::strcmp(s, status) == 0) return kSeriesB;
  return kCommon;
}

struct MediaRow {
  // An empty type, colour or second means that the field is not looked at; keyword is the answer.
  std::string type, colour, second, keyword;
};
// Media types the series tables offer to one series only.
const char* MediaSeries(const std::string& type) { return type == "THIN" || type == "THICK4" ? kSeriesB : kCommon; }
// MapMediaType takes the first row that fits, so rows with more conditions must stand before the
// general row of their type. PAPER with both colour and second side ON gives Color, because that
// row comes first.
std::vector<MediaRow> BuildMediaRows() {
  std::vector<MediaRow> r = {{"PAPER", "ON", "", "Color"},          {"PAPER", "", "ON", "PlainPaper2nd"},
                             {"PAPER", "", "", "Plain"},            {"SPECIAL", "", "", "Special"},
                             {"ENVELOPE", "", "", "Envelope"},      {"LETTERHEAD", "", "", "Letterhead"},
                             {"SINGLESIDEDONLY", "", "", "SingleSided"}};
  const char* const pairs[][2] = {{"THIN", "Thin"}, {"THICK", "Thick1"}, {"THICK2", "Thick2"},
                                  {"THICK3", "Thick3"}, {"THICK4", "Thick4"}};
  for (auto& p : pairs) {
    // The second-side row goes in first; behind the general row it would never be reached.
    r.push_back({p[0], "", "ON", std::string(p[1]) + "_2nd"});
    r.push_back({p[0], "", "", p[1]});
  }
  r.push_back({"TRANSPARENCY", "", "", "OHP"});
  const char* const more[][2] = {{"THICKPLUS", "Thick1Plus"}, {"USERSET1", "User1_Plain"}, {"USERSET2", "User2_Plain"},
                                 {"USERSET3", "User3_Thick1"}, {"USERSET4", "User4_Thick1Plus"},
                                 {"USERSET5", "User5_Thick2"}, {"USERSET6", "User6_Thick3"}};
  for (auto& p : more) {
    r.push_back({p[0], "", "ON", std::string(p[1]) + "_2nd"});
    r.push_back({p[0], "", "", p[1]});
  }
  for (int i = 1; i <= 20; ++i) {
    char kw[32];
    // CUSTOM7 becomes CustomMedia07, or CustomMedia07_2nd with the second side ON. CUSTOM20
    // becomes Recycled, whose text has no place for the number, so the extra argument is ignored.
    std::snprintf(kw, sizeof kw, i == 20 ? "Recycled" : "CustomMedia%02d", i);
    std::string type = "CUSTOM" + std::to_string(i);
    r.push_back({type, "", "ON", std::string(kw) + "_2nd"});
    r.push_back({type, "", "", kw});
  }
  r.push_back({"TAB", "", "", "TAB"});
  return r;
}

// `series` null: the plain table.
const char* MapMediaType(const DeviceStatusBlock* b, int tray, const std::string* series) {
  // The rows are built once and kept, which is why the returned pointer may outlive the call.
  static const std::vector<MediaRow> rows = BuildMediaRows();
  std::string n = std::to_string(tray);
  std::string kType = "TRAY" + n + "PAPERTYPE", kColour = "TRAY" + n + "PAPERCOLOR",
              kSecond = "TRAY" + n + "PAPERSECONDSIDE";
  const char* type = Lookup(b, kType.c_str());
  const char* colour = Lookup(b, kColour.c_str());
  const char* second = Lookup(b, kSecond.c_str());
  // A condition left empty fits even when the key is missing from the reply; otherwise the key
  // must be there and match exactly. As every row names a type, a tray without a PAPERTYPE key
  // gets null.
  auto fits = [](const std::string& want, const char* have) { return want.empty() || (have && want == have); };
  for (auto& r : rows) {
    if (series && !ForSeries(MediaSeries(r.type), *series)) continue;
    if (fits(r.type, type) && fits(r.colour, colour) && fits(r.second, second)) return r.keyword.c_str();
  }
  return nullptr;
}

// The model database of the printer's driver: its data file, in the folder
// of the driver's files unless named with a folder of its own.
bool DriverDatabase(HANDLE printer, std::u16string& path) {
  DWORD need = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &need);
  if (!need) return false;
  std::vector<uint8_t> buffer(need);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), need, &need)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (!info->pDataFile || !info->pDataFile[0]) return false;
  path = info->pDataFile;
  // A data file that already carries a folder is used as it stands. Otherwise the folder is cut
  // from the driver's path with its last separator kept, so the bare name can be joined directly.
  if (path.find_first_of(u"\\/") != std::u16string::npos || !info->pDriverPath) return true;
  const std::u16string driver = info->pDriverPath;
  const size_t cut = driver.find_last_of(u"\\/");
  if (cut != std::u16string::npos) path = driver.substr(0, cut + 1) + path;
  return true;
}

// Whether the model database of the printer's driver names `model` in its
// directory of models (the leading block, which answers any model the
// directory lacks, names none).  A database of one model names the model
// the printer is installed for.
bool DatabaseNamesModel(HANDLE printer, const char* model) {
  // Zero filling supplies the terminator, so at most 63 characters fit. Longer or non-ASCII models
  // are refused, because the copy widens byte by byte and would not give the right characters for
  // them.
  char16_t key[64] = {};
  for (size_t i = 0; model[i]; ++i) {
    if (i + 1 >= std::size(key) || static_cast<unsigned char>(model[i]) >= 0x80) return false;
    key[i] = static_cast<char16_t>(model[i]);
  }
  if (!key[0] || !printer) return false;
  std::u16string path;
  if (!DriverDatabase(printer, path)) return false;
  QmdFile* file = Qmd_OpenFile(path.c_str(), key);
  if (!file) return false;
  bool named = file->base != 0;
  // With base 0 the model was not placed by a directory, so it counts as named only if it equals
  // the printer's installed hardware id, case included.
  if (!named && Qmd_SelectedModelFound(file)) {
    char16_t installed[64];
    named = Inst_PrinterHardwareId(printer, installed) && std::u16string_view(installed) == key;
  }
  Qmd_Close(file);
  return named;
}

// Compares without regard to ASCII case and returns true only when both texts end together. A
// printer whose id can't be read or is empty matches no row.
bool HardwareIdMatches(HANDLE printer, const char16_t* rowId) {
  char16_t id[64];
  if (!Inst_PrinterHardwareId(printer, id) || !id[0]) return false;
  for (size_t i = 0;; ++i) {
    char16_t a = id[i], b = rowId[i];
    if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
    if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
    if (a != b) return false;
    if (!a) return true;
  }
}

// The model check of the active tables; the device's series into `series`
// (series tables only).
bool CheckModel(const UsbStatVariant& v, const DeviceStatusBlock* b, std::string* series) {
  // In plain mode one MODEL entry known to the driver's database is enough and the series is left
  // alone. In series mode an empty series means the device is not served.
  if (!b) return false;
  if (!v.series) {
    for (uint64_t i = 0; i < b->count; ++i)
      if (std::strcmp(b->entries[i].key, "MODEL") == 0 && DatabaseNamesModel(v.printer, b->entries[i].value))
        return true;
    return false;
  }
  *series = UsbStat_SeriesOf(v.printer, b);
  return !series->empty();
}

}  // namespace

// The escape sequence at both ends is PJL's universal exit, so the printer leaves any other
// language before the request and PJL after it. The reply path travels in the COMMENT line.
std::string UsbStat_FormatRequest(const char* replyPath) {
  std::string s = "\x1B%-12345X@PJL \r\n@PJL INFO QVOPTSTATUS\r\n@PJL COMMENT = \"";
  s += replyPath;
  s += "\"\r\n\x1B%-12345X";
  return s;
}

DeviceStatusBlock* UsbStat_ReadStatusFile(const char* path) {
  std::vector<char> names(128);
  for (;;) {
    DWORD got = GetPrivateProfileStringA(kSection, nullptr, "", names.data(), DWORD(names.size()), path);
    // With a null key name the call lists all key names, each with its terminator, and returns
    // size - 2 when the list was cut short. So 126 from the first buffer of 128 means another try
    // with 256.
    if (got != names.size() - 2) break;
    if (names.size() >= (1u << 24)) return nullptr;  // no device lists that many keys
    names.resize(names.size() * 2);
  }
  std::vector<std::string> keys;
  for (const char* k = names.data(); *k && k < names.data() + names.size(); k += std::strlen(k) + 1) keys.emplace_back(k);
  // One allocation holds a 16-byte header and, per key, 256 bytes of key and 256 of value: 3 keys
  // take 1552 bytes. The entries pointer leads into the same memory, so freeing the block frees
  // all. Without keys the result is a block with count 0, not null.
  size_t bytes = 16 + 512 * keys.size();
  auto* block = static_cast<DeviceStatusBlock*>(GlobalAlloc(GPTR, bytes));
  if (!block) return nullptr;
  block->entries = reinterpret_cast<DeviceStatusEntry*>(reinterpret_cast<uint8_t*>(block) + 16);
  block->count = keys.size();
  for (size_t i = 0; i < keys.size(); ++i) {
    CopyText(block->entries[i].key, 256, keys[i].c_str());
    // Asks with the full key name, even if the stored copy was cut to 255 characters.
    GetPrivateProfileStringA(kSection, keys[i].c_str(), "", block->entries[i].value, 256, path);
    block->entries[i].value[255] = 0;
  }
  return block;
}

DeviceStatusBlock* UsbStat_QueryPrinterStatus(HANDLE printer) {
  std::string folder;
  if (!printer || !PrivateReplyFolder(folder)) return nullptr;
  char reply[MAX_PATH + 1] = {};
  if (!GetTempFileNameA(folder.c_str(), "dat", 0, reply)) return nullptr;
  DeleteFileA(reply);  // only the name stays reserved: the device creates the file
  std::string request = UsbStat_FormatRequest(reply);

  WCHAR docName[] = u"Printer Configuration";
  WCHAR dataType[] = u"RAW";
  DOC_INFO_1W doc{docName, nullptr, dataType};
  DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  if (!job) return nullptr;
  DWORD written = 0;
  // A partial write counts as a failure, and then no reply is waited for. The document is ended in
  // either case.
  bool sent = WritePrinter(printer, request.data(), DWORD(request.size()), &written) && written == request.size();
  EndDocPrinter(printer);
  DeviceStatusBlock* block = nullptr;
  if (sent) {
    bool ready = false;
    // Looks for the reply up to five times, a second apart; when none appears the result is null.
    for (int i = 0; i < 5 && !ready; ++i) {
      ready = ReplyReady(reply);
      if (!ready) Sleep(1000);
    }
    if (ready) {
      block = UsbStat_ReadStatusFile(reply);
      DeleteFileA(reply);
    }
  }
  // Runs whether or not a reply came, so that an unanswered request does not stay in the queue.
  ClearStatusJob(printer, job);
  return block;
}

void UsbStat_FreeBlock(DeviceStatusBlock* block) {
  if (block) GlobalFree(block);
}

// Two passes, so that a row of kSeriesRows on any MODEL entry wins over the database fallback. The
// model text must match exactly, the hardware id without regard to case; an empty result means no
// series was found.
std::string UsbStat_SeriesOf(HANDLE printer, const DeviceStatusBlock* b) {
  if (!b) return {};
  for (uint64_t i = 0; i < b->count; ++i) {
    if (std::strcmp(b->entries[i].key, "MODEL") != 0) continue;
    for (const SeriesRow& row : kSeriesRows)
      if (std::strcmp(b->entries[i].value, row.model) == 0 && HardwareIdMatches(printer, row.hardwareId))
        return row.series;
  }
  // A model of the database that no series row names, on a printer
  // installed for it, takes the rows every series shares.
  for (uint64_t i = 0; i < b->count; ++i) {
    if (std::strcmp(b->entries[i].key, "MODEL") != 0 || !DatabaseNamesModel(printer, b->entries[i].value)) continue;
    std::u16string id(b->entries[i].value, b->entries[i].value + strnlen(b->entries[i].value, 255));
    if (HardwareIdMatches(printer, id.c_str())) return kCommon;
  }
  return {};
}

BOOL UsbStat_IsSupportedModel(const UsbStatVariant& v, const DeviceStatusBlock* b) {
  std::string series;
  return CheckModel(v, b, &series) ? TRUE : FALSE;
}

BOOL UsbStat_MapOptions(const UsbStatVariant& v, const DeviceStatusBlock* b, UINT count, MibOptionItem* items) {
  std::string series;
  if (!CheckModel(v, b, &series)) return FALSE;
  for (UINT i = 0; i < count; ++i) {
    MibOptionItem& item = items[i];
    // Cleared first, so an unknown option or one without a fitting candidate comes back empty
    // while the function still returns TRUE.
    std::memset(item.value, 0, sizeof item.value);
    char name[32];
    CopyText(name, sizeof name, item.name);
    for (auto& rule : OptionMap(v.series)) {
      if (!FoldEquals(rule.option.c_str(), name)) continue;
      std::vector<Candidate> machines;
      if (rule.option == "OpMachine") {
        // The model's own machine rows go in front of the built-in ones, so they win when both
        // name the same device model.
        machines = MachineRows(v.cap);
        machines.insert(machines.end(), rule.candidates.begin(), rule.candidates.end());
      }
      for (auto& c : rule.option == "OpMachine" ? machines : rule.candidates) {
        if (v.series && !c.conds.empty() && !ForSeries(c.series, series)) continue;
        bool all = true;
        for (auto& cond : c.conds)
          if (cond.key[0] && !Has(b, cond.key, cond.value)) all = false;
        if (all) {
          CopyText(item.value, sizeof item.value, c.result.c_str());
          break;
        }
      }
      break;
    }
  }
  return TRUE;
}

BOOL UsbStat_MapTrays(const UsbStatVariant& v, const DeviceStatusBlock* b, UINT count, TrayStatusItem* items) {
  std::string series;
  if (!CheckModel(v, b, &series)) return FALSE;
  const std::string* seriesFilter = v.series ? &series : nullptr;
  static const char* const kEndings[7] = {"PAPERSIZE", "PAPERDIRECTION", "PAPERTYPE", "PAPERWEIGHT",
                                          "PAPERCOLOR", "PAPERHOLE", "PAPERSECONDSIDE"};
  for (UINT i = 0; i < count; ++i) {
    TrayStatusItem& item = items[i];
    item.tray[31] = 0;
    // Clears everything behind the 32-byte tray name, which is the input: six texts of 32 bytes
    // and 4 bytes more make 196. The size must change along with the item's layout.
    std::memset(reinterpret_cast<uint8_t*>(&item) + 32, 0, 196);
    // The unknown texts stand until a key of the reply replaces them, so a tray the device does
    // not mention still gets a full set.
    CopyText(item.size, 32, "MediaTypeList_Size_Unknown");
    CopyText(item.orientation, 32, "MediaTypeList_Orient_Unknown");
    CopyText(item.type, 32, "MediaTypeList_Type_Unknown");
    CopyText(item.weight, 32, "MediaTypeList_Weight_Unknown");
    CopyText(item.colour, 32, "MediaTypeList_Color_Unknown");
    CopyText(item.hole, 32, "MediaTypeList_Hole_Unknown");
    item.flag = 1;
    for (uint64_t e = 0; e < b->count; ++e) {
      const char* key = b->entries[e].key;
      for (const TrayRow& row : kTrays) {
        if (!FoldEquals(row.tray, item.tray)) continue;
        std::string prefix = "TRAY" + std::to_string(row.number);
        int which = -1;
        // The whole key must match, so TRAY1PAPERSIZE is not taken for a longer tray number. Keys
        // with other endings are skipped.
        for (int k = 0; k < 7; ++k)
          if (prefix + kEndings[k] == key) which = k;
        if (which < 0) continue;
        const char* value = Lookup(b, key);  // the first entry with the key
        const char* media = nullptr;
        switch (which) {
          case 0:
            for (auto& pair : kSizeMap)
              if (std::strcmp(pair[0], value) == 0 && (!seriesFilter || ForSeries(SizeSeries(pair[0]), series)))
                CopyText(item.size, 32, pair[1]);
            break;
          case 1:
            if (std::strcmp(value, "LEF") == 0) CopyText(item.orientation, 32, "MediaTypeList_Portrait");
            else if (std::strcmp(value, "SEF") == 0) CopyText(item.orientation, 32, "MediaTypeList_Landscape");
            break;
          // Weight and hole use just the presence of the key; the reported value is not looked at.
          case 3: CopyText(item.weight, 32, "NoSettingW"); break;
          // Colour helps to choose the media type, so this key starts the same search as the type
          // and second-side keys. Each search reads all three from the block, so the order of the
          // entries does not change the result for one tray number.
          case 4:
            CopyText(item.colour, 32, "ColorNoSet");
            media = MapMediaType(b, row.number, seriesFilter);
            break;
          case 5: CopyText(item.hole, 32, "Punch_OFF"); break;
          default: media = MapMediaType(b, row.number, seriesFilter); break;  // type and second side
        }
        // A null result keeps the text already there.
        if (media) CopyText(item.type, 32, media);
      }
    }
  }
  return TRUE;
}
