/*
 * Sorts the program's arguments into the fields of SetwrightCmdLineInfoC. ParseCommandLine takes
 * them in order and hands each to ParseParam, a switch without its leading character; a plain
 * argument is unescaped into name. Nothing is reported as wrong, so a later value simply replaces
 * an earlier one, except that each SSDLL= adds to a list.
 */
#include "cmdline.h"

#include <strings.h>

#include <cstring>

namespace setwright {

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, which is therefore not matched again: "%%%%"
  // becomes "%%", not "%".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool IsWord(const char* param, const char* word) { return strcasecmp(param, word) == 0; }

// The text after `prefix` when `param` starts with it (any case).
bool TakePrefix(const char* param, const char* prefix, std::string& out) {
  const size_t n = strlen(prefix);
  if (strncasecmp(param, prefix, n) != 0) return false;
  out = param + n;
  return true;
}

}  // namespace

std::string UnescapeArgument(const std::string& text) {
  std::string out = text;
  ReplaceAll(out, "%d", "\"");
  ReplaceAll(out, "%%", "%");
  return out;
}

void SetwrightCmdLineInfoC::ParseParam(const char* param, bool isFlag, bool /*isLast*/) {
  if (!param) return;
  if (!isFlag) {
    name = UnescapeArgument(param);
    return;
  }
  std::string value;
  // Words must match as a whole: "AB" is not taken for "A" and falls through to the end.
  if (IsWord(param, "A")) {
    mode = kModeAdd;
  } else if (IsWord(param, "U")) {
    mode = kModeUpdate;
  } else if (IsWord(param, "D")) {
    mode = kModeDelete;
  } else if (IsWord(param, "S")) {
    mode = kModeSettings;
  } else if (IsWord(param, "MON=P2P")) {
    monitorFlag = 1;
  } else if (IsWord(param, "W")) {
    parameterFile = 1;
  } else if (TakePrefix(param, "LOG=", value)) {
    logPath = value;
  } else if (TakePrefix(param, "PARWND=", value)) {
    reportWindow = value.substr(0, 8);
  } else if (TakePrefix(param, "SPRT=", value)) {
    printer = value;
  } else if (TakePrefix(param, "SPATH=", value)) {
    settingsPath = value;
  } else if (TakePrefix(param, "SDLL=", value)) {
    settingsDll = value;
  } else if (TakePrefix(param, "SSDLL=", value)) {
    settingsSubDlls.push_back(value);
  }
  // Any other switch belongs to the framework and changes nothing here.
}

void SetwrightCmdLineInfoC::ParseCommandLine(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument counts as plain and empties name; a name starting with "/" or "-" would be
    // read as a switch.
    const bool flag = !a.empty() && (a[0] == '/' || a[0] == '-');
    ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == args.size());
  }
}

}  // namespace setwright
