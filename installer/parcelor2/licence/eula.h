// The licence texts that come with the program: the list in EULA.ini, the
// choice by the system's language, and a text wrapped as the read-only
// page the licence dialog shows.
#pragma once
#include <string>
#include <vector>

#include "windows.h"

namespace parcelor2 {

struct EulaEntry {
  std::string name;  // shown in the drop-down list
  std::string file;  // in the same folder as EULA.ini
  std::string code;  // the language, a LANGID in hexadecimal
};

struct EulaList {
  std::vector<EulaEntry> entries;
  int initialSelection = 0;
};

// True when the primary language of `language` is one of the listed group
// (the right-to-left group of Arabic).
bool IsListedLanguage(LANGID language);
// The text read as a hexadecimal LANGID; 0 when it does not read.
LANGID ParseLangCode(const std::string& text);
// The licences of EULA.ini for a system of `systemLanguage`: only those of
// its language group, the exact language chosen first, then the last of
// the same primary language, else the first.
EulaList LoadEulaList(const std::string& iniPath, LANGID systemLanguage);
// A licence text (ANSI, or UTF-16 LE after FF FE) inside a read-only text
// area of an HTML page, in the text's own encoding.  The text is escaped,
// so markup in a licence stays text.
std::string WrapLicenceHtml(const std::string& text);
// Writes the page of the licence text file to BWUPLIC.htm in the user's
// temporary folder and names the file to show: that page, or the text file
// itself when the page cannot be written.  False when the text file cannot
// be read (nothing to show).
bool WriteLicencePage(const std::string& licencePath, std::string& shownPath);

}  // namespace parcelor2
