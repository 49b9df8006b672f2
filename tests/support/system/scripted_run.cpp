/*
 * Runs a program to its end under a user-interface script and parses what it recorded. Script and
 * record paths travel in two environment variables, which this process holds only around the
 * process start. The record is one line per event with tab-separated, backslash-escaped fields.
 */
#include "scripted_run.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vx::test {

namespace {

std::string Unescaped(const std::string& field) {
  std::string plain;
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash that ends the field has nothing to escape and is kept as it is.
    if (field[i] == '\\' && i + 1 < field.size()) {
      const char e = field[++i];
      plain += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    } else {
      plain += field[i];
    }
  }
  return plain;
}

}  // namespace

ScriptedRun RunScripted(const std::u16string& commandLine, const std::string& script, const std::string& folder) {
  ScriptedRun run;
  const std::string scriptFile = folder + "/ui-script.txt", recordFile = folder + "/ui-record.txt";
  std::ofstream(scriptFile, std::ios::binary | std::ios::trunc) << script;
  // A record left by an earlier run in this folder would otherwise pass for this one's.
  std::remove(recordFile.c_str());
  setenv("VX_UI_SCRIPT", scriptFile.c_str(), 1);
  setenv("VX_UI_RECORD", recordFile.c_str(), 1);
  std::u16string line = commandLine;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  run.started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  unsetenv("VX_UI_SCRIPT");
  unsetenv("VX_UI_RECORD");
  if (!run.started) return run;
  WaitForSingleObject(pi.hProcess, INFINITE);
  GetExitCodeProcess(pi.hProcess, &run.exitCode);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::ifstream in(recordFile, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  run.record = s.str();
  std::istringstream lines(run.record);
  for (std::string rec; std::getline(lines, rec);) {
    std::vector<std::string> f;
    for (size_t at = 0;;) {
      const size_t tab = rec.find('\t', at);
      // Splitting comes before unescaping, so an escaped tab inside a text does not end its field.
      f.push_back(Unescaped(rec.substr(at, tab == std::string::npos ? tab : tab - at)));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    // Fields are kind, caption, type, answer, text: "box", "Save", "4", "6", "Sure?" gives type 4
    // and answer 6.
    if (f.size() == 5 && f[0] == "box")
      run.boxes.push_back({f[1], f[4], unsigned(strtoul(f[2].c_str(), nullptr, 10)), atoi(f[3].c_str())});
  }
  return run;
}

}  // namespace vx::test
