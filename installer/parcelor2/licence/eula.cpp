/*
 * Builds the list of licences from EULA.ini and turns a chosen text into an HTML page on disk.
 * LoadEulaList keeps the complete entries on the system's side of the language group and works out
 * the initial selection. WriteLicencePage reads a text, has WrapLicenceHtml escape and frame it,
 * and reports which file to show. Languages are compared by the low ten bits of a LANGID, which
 * hold the primary language.
 */
#include "licence/eula.h"

#include <cstdio>

#include "file/inst_file.h"
#include "ini/ini_file.h"
#include "utils/inst_utils.h"

namespace parcelor2 {

namespace {

constexpr LANGID kListedLanguages[] = {0x0401};
constexpr const char kHeader[] =
    "<html><body style=\"margin:0px\" scroll=no><textarea style=\"width:100%; height:100%; border-width:0px; "
    "font-family:sans-serif\" readonly>\r\n";
constexpr const char kTrailer[] = "\r\n</textarea></body></html>\r\n";
static_assert(sizeof kHeader - 1 == 136);
static_assert(sizeof kTrailer - 1 == 29);

// Strips quotes and blanks from both ends. A value made up of nothing else comes back empty, which
// makes LoadEulaList skip its entry.
std::string Trimmed(const std::string& value) {
  const size_t first = value.find_first_not_of("\" ");
  if (first == std::string::npos) return "";
  return value.substr(first, value.find_last_not_of("\" ") - first + 1);
}

const char* Escape(unsigned ch) {
  switch (ch) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
  }
}

// Puts a zero byte after each character, which is UTF-16 LE for ASCII text: "A" becomes 41 00.
// Other characters would come out wrong.
void AppendWide(std::string& out, const char* ascii) {
  for (; *ascii; ++ascii) out += *ascii, out += '\0';
}

}  // namespace

// The mask drops the sublanguage, so 0x0801 matches the listed 0x0401: both leave 1.
bool IsListedLanguage(LANGID language) {
  for (LANGID listed : kListedLanguages)
    if ((listed & 0x3ff) == (language & 0x3ff)) return true;
  return false;
}

LANGID ParseLangCode(const std::string& text) {
  unsigned value = 0;
  // At most four digits are read and whatever follows them is ignored: "0409" gives 0x0409.
  if (std::sscanf(text.c_str(), "%04x", &value) != 1 && std::sscanf(text.c_str(), "%04X", &value) != 1) return 0;
  return static_cast<LANGID>(value);
}

EulaList LoadEulaList(const std::string& iniPath, LANGID systemLanguage) {
  EulaList list;
  if (GetFileAttributesA(iniPath.c_str()) == INVALID_FILE_ATTRIBUTES) return list;
  const bool group = IsListedLanguage(systemLanguage);
  int exact = -1, primary = -1;
  const int count = inst::INIfileC::ReadIntFromFile(iniPath.c_str(), "Common", "Num", 0);
  // Keys are numbered from 1, as in Eula1, File1 and EulaCode1. An incomplete entry is skipped
  // without ending the loop, so gaps in the numbering do no harm.
  for (int k = 1; k <= count; ++k) {
    auto read = [&](const char* key) {
      std::string value;
      inst::INIfileC::ReadStringFromFile(iniPath.c_str(), "Common", (key + std::to_string(k)).c_str(), "", value);
      return Trimmed(value);
    };
    EulaEntry entry{read("Eula"), read("File"), read("EulaCode")};
    if (entry.name.empty() || entry.file.empty() || entry.code.empty()) continue;
    const LANGID code = ParseLangCode(entry.code);
    // The two sides must agree: a system outside the group gets only licences outside it. A code
    // that does not read is 0 and counts as outside.
    if (IsListedLanguage(code) != group) continue;
    const int index = static_cast<int>(list.entries.size());
    list.entries.push_back(entry);
    // Indexes refer to the filtered list, and a later match replaces an earlier one. For system
    // 0x0409 with entries 0x0809 and 0x0409, primary is 0 and exact is 1, so 1 is selected.
    if (code == systemLanguage) exact = index;
    else if ((code & 0x3ff) == (systemLanguage & 0x3ff)) primary = index;
  }
  list.initialSelection = exact >= 0 ? exact : primary >= 0 ? primary : 0;
  return list;
}

std::string WrapLicenceHtml(const std::string& text) {
  std::string out;
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) {
    // The byte order mark has to stay the first two bytes of the page, ahead of the header; the
    // loop therefore starts at 2.
    out = text.substr(0, 2);
    AppendWide(out, kHeader);
    for (size_t i = 2; i + 1 < text.size(); i += 2) {
      // Joins the low byte and the high byte before testing, so 3C 00 is "<" and gets escaped,
      // while 3C 04 is the letter 0x043C and is copied.
      const unsigned unit = static_cast<unsigned char>(text[i]) | static_cast<unsigned char>(text[i + 1]) << 8;
      if (const char* entity = Escape(unit)) AppendWide(out, entity);
      else out.append(text, i, 2);
    }
    if (text.size() % 2) out += text.back();  // an odd last byte stays as it was
    AppendWide(out, kTrailer);
    return out;
  }
  out = kHeader;
  for (size_t i = 0; i < text.size();) {
    // Moving by whole characters keeps a byte inside a wider character from being taken for
    // markup. The loop needs a width of at least 1 to advance.
    const size_t width = inst::AnsiCharWidth(text, i);
    const char* entity = width == 1 ? Escape(static_cast<unsigned char>(text[i])) : nullptr;
    if (entity) out += entity;
    else out.append(text, i, width);
    i += width;
  }
  out += kTrailer;
  return out;
}

bool WriteLicencePage(const std::string& licencePath, std::string& shownPath) {
  std::string text;
  if (!inst::ReadWholeFile(licencePath.c_str(), text)) return false;
  const std::string page = WrapLicenceHtml(text);
  char temp[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  // Set before the steps that can fail, so each early return below still names a file to show.
  shownPath = licencePath;
  if (n == 0 || n > MAX_PATH) return true;
  std::string path = temp;
  if (path.back() != '\\') path += "\\";
  path += "BWUPLIC.htm";
  // CREATE_ALWAYS replaces the page left by an earlier selection, as they all share one file name.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  DWORD written = 0;
  // A short write counts as failure, so a truncated page is not shown; the plain text file is
  // named instead.
  const bool ok = WriteFile(file, page.data(), static_cast<DWORD>(page.size()), &written, nullptr) && written == page.size();
  CloseHandle(file);
  if (ok) shownPath = path;
  return true;
}

}  // namespace parcelor2
