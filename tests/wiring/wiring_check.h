// The checks that every step is wired where the system runs it: the service
// slots a module's start-up must fill, and the context fields production
// reads but only tests write.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "module_symbols.h"

namespace wiring {

// A pointer a module calls through: `offset` bytes into the object `symbol`
// (demangled) of source file `file` (its name only).
struct Slot {
  std::string name;
  std::string file;
  std::string symbol;
  size_t offset;
};

// A slot that may stay empty in a module, or a field that only tests write
// ("*" for every module), and why; a name ending in "*" covers every name
// that starts with the rest.
struct Exception {
  std::string module;
  std::string name;
  std::string reason;
};

// The driver's slots, and the one list of reasoned exceptions the slot and
// field checks share.
const std::vector<Slot>& DriverSlots();
const std::vector<Exception>& Exceptions();

struct SlotReport {
  std::vector<std::string> empty;     // slots of the module left empty, not excepted
  std::vector<std::string> linked;    // slots whose holder the module links
  std::vector<std::string> problems;  // symbols that could not be read
};
// Whether `name` may stay empty (or only tests write it) in `module`.
bool Excepted(const std::vector<Exception>& exceptions, const std::string& module, const std::string& name);
// The holder of `slot` when `symbols` has it, noted as linked; problems
// (several holders, an offset past its end) go to `report`.
const ModuleSymbol* LinkedHolder(const ModuleSymbols& symbols, const Slot& slot, SlotReport& report);
// Reads each slot whose holder `module` links (named `moduleName` in the
// exceptions) after its start-up.
SlotReport CheckSlots(HMODULE module, const std::string& moduleName, const std::vector<Slot>& slots,
                      const std::vector<Exception>& exceptions);

// The slots of the installer programs (their holders are the programs' own
// data), and the reader that the program slot check puts into a program.
const std::vector<Slot>& InstallerSlots();
// Runs the program at `program` (a Linux path) as its host starts it, with
// `arguments` after its name, from `folder` (a Windows path), and reads each
// slot whose holder it links as its run ends (through the reader library at
// `reader`, preloaded into it).
SlotReport CheckProgramSlots(const std::string& program, const std::string& arguments, const std::string& folder,
                             const std::string& reader, const std::string& programName,
                             const std::vector<Slot>& slots, const std::vector<Exception>& exceptions);

// A field of `structure` in `header` (relative to `root`).
struct FieldSource {
  std::string header;
  std::string structure;
};
struct FieldReport {
  std::vector<std::string> checked;      // every field looked at, as Structure.field
  std::vector<std::string> onlyTests;    // read by production, written only by tests, not excepted
};
// Scans the C++ sources under `root`: production is every file outside a
// tests folder (and outside the tree's top-level tests, tools, bench and fuzz
// folders); tests are the files of tests folders.
FieldReport CheckFields(const std::string& root, const std::vector<FieldSource>& sources,
                        const std::vector<Exception>& exceptions);

}  // namespace wiring
