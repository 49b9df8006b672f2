// The slot check of a program: run as its host runs it, its slots read as
// its run ends.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "operations.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "wiring_check.h"

namespace fs = std::filesystem;

namespace wiring {

namespace {

// The symbol is spelled as the demangler writes it, anonymous namespace included, because Find
// compares whole names. The slot of entry 1, for example, is the run pointer one
// sizeof(OperationEntry) further into the table than that of entry 0.
std::vector<Slot> MakeInstallerSlots() {
  std::vector<Slot> s;
  // Setwright's operations by mode (/A, /U, /D).
  for (int i = 0; i < 3; ++i)
    s.push_back({"setwright operation " + std::to_string(i), "operations.cpp",
                 "setwright::(anonymous namespace)::kOperations",
                 size_t(i) * sizeof(setwright::OperationEntry) + offsetof(setwright::OperationEntry, run)});
  return s;
}

}  // namespace

const std::vector<Slot>& InstallerSlots() {
  static const std::vector<Slot> slots = MakeInstallerSlots();
  return slots;
}

// Locates the slots in the program's file, runs the program with the reader preloaded, and matches
// the lines the reader wrote to the slots by offset.
SlotReport CheckProgramSlots(const std::string& program, const std::string& arguments, const std::string& folder,
                             const std::string& reader, const std::string& programName,
                             const std::vector<Slot>& slots, const std::vector<Exception>& exceptions) {
  SlotReport report;
  // Read by path, the addresses carry no load offset, so they serve as the offsets to which the
  // reader adds the program's load address.
  ModuleSymbols symbols(program);
  if (!symbols.error().empty()) {
    report.problems.push_back(symbols.error());
    return report;
  }
  // The places of the slots whose holders the program links.
  std::vector<std::pair<const Slot*, size_t>> places;
  std::string offsets;
  for (const Slot& slot : slots) {
    const ModuleSymbol* holder = LinkedHolder(symbols, slot, report);
    if (!holder) continue;
    places.push_back({&slot, holder->address + slot.offset});
    char hex[32];
    std::snprintf(hex, sizeof hex, "%zx", holder->address + slot.offset);
    offsets += (offsets.empty() ? "" : ",") + std::string(hex);
  }
  if (places.empty()) return report;

  char made[] = "/tmp/vxslots-XXXXXX";
  const int fd = mkstemp(made);
  if (fd < 0) {
    report.problems.push_back("no file for the reading");
    return report;
  }
  // The file now exists and just its name is passed on, so the descriptor is not needed.
  close(fd);
  const std::string out = made;
  const std::u16string request = vx::FromUtf8(program + "|" + out + "|" + offsets);
  // The child inherits these variables, as CreateProcessW is given no environment block. They are
  // removed right after the start, successful or not, so that later children do not load the
  // reader.
  SetEnvironmentVariableW(u"VX_SLOT_READ", request.c_str());
  SetEnvironmentVariableW(u"LD_PRELOAD", vx::FromUtf8(reader).c_str());
  // A program built with the address sanitizer takes the reader after its
  // runtime.
  SetEnvironmentVariableW(u"ASAN_OPTIONS", u"verify_asan_link_order=0");
  std::u16string command = u"\"" + vx::WindowsPath(program) + u".exe\"" + (arguments.empty() ? u"" : u" ") +
                           vx::FromUtf8(arguments);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, vx::FromUtf8(folder).c_str(), &si, &pi);
  for (const char16_t* name : {u"VX_SLOT_READ", u"LD_PRELOAD", u"ASAN_OPTIONS"}) SetEnvironmentVariableW(name, nullptr);
  if (!started) {
    report.problems.push_back("the program could not be started");
    fs::remove(out);
    return report;
  }
  CloseHandle(pi.hThread);
  // The wait is limited to 120000 ms, two minutes. After a timeout the output file is still read,
  // so slots without a line in it are reported too.
  if (WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);
    report.problems.push_back("the program did not end");
  }
  CloseHandle(pi.hProcess);

  std::map<size_t, unsigned long long> values;
  std::ifstream in(out);
  std::string line;
  // Both words are hexadecimal: the line "4010 0" stores the value 0 for the place 0x4010.
  while (std::getline(in, line)) {
    std::istringstream words(line);
    size_t at = 0;
    unsigned long long value = 0;
    if (words >> std::hex >> at >> value) values[at] = value;
  }
  fs::remove(out);
  for (const auto& [slot, at] : places) {
    const auto found = values.find(at);
    // No line at all is a problem of the run; a line with a zero is an empty slot.
    if (found == values.end()) {
      report.problems.push_back(slot->name + ": the program's run left no reading");
      continue;
    }
    if (!found->second && !Excepted(exceptions, programName, slot->name)) report.empty.push_back(slot->name);
  }
  return report;
}

}  // namespace wiring
