#include "lookup_misses/lookup_misses.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>


namespace {

struct Record {
  std::mutex lock;
  std::vector<LookupMiss> misses;
  std::set<std::tuple<std::string, std::string, std::string, std::string>> seen;
  std::vector<std::pair<HGLOBAL, const char*>> blocks;
};

// The module's record: made at its first use, and freed with the module
// when it is unloaded (a module loaded again starts a new one).
Record& TheRecord() {
  static Record record;
  return record;
}

// How many misses the record keeps.
constexpr size_t kKept = 1 << 16;

std::string (*g_modelNamer)() = nullptr;

std::string CurrentModel() { return g_modelNamer ? g_modelNamer() : std::string(); }

// Whether another open of the file holds it for writing: a job being written
// into it (the spooler's lock while it writes, a print run's hold on its job
// file for the whole run).
bool HeldByWriter(int fd) {
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return true;
  return flock(fd, LOCK_SH | LOCK_NB) != 0;
}

// One line for each miss, written at once so that lines of several writers
// never mix.  The record never waits: a FIFO no one reads, or one that is
// full, loses the line; and it never writes into a file a job is being
// written to.
void AppendToFile(const LookupMiss& m) {
  const char* path = std::getenv("VX_LOOKUP_MISSES");
  if (!path || !*path) return;
  const std::string line = m.node + "\t" + m.key + "\t" + m.place + "\t" + m.model + "\n";
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return;
  struct stat st;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The shared hold on a regular file (taken by the probe) keeps a job
  // writer out until the line is written.
  if (!regular || !HeldByWriter(fd)) {
    [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
  }
  close(fd);
}

}  // namespace

std::string Lookup_Place(const CodePlace& where) {
  const std::string file = where.file_name();
  size_t cut = file.rfind('/');
  if (cut != std::string::npos && cut > 0) cut = file.rfind('/', cut - 1);
  return (cut == std::string::npos ? file : file.substr(cut + 1)) + ":" + std::to_string(where.line());
}

void Lookup_Miss(const char* node, const char* key, const CodePlace& where) {
  LookupMiss m{node ? node : "", key ? key : "", Lookup_Place(where), CurrentModel()};
  Record& r = TheRecord();
  {
    std::lock_guard<std::mutex> hold(r.lock);
    // Every miss is in the record, in the order they happened, so that a
    // reader of what came after a step finds a miss seen before it too; the
    // shared list takes each once.  A long-lived process keeps the latest.
    if (r.misses.size() >= kKept) r.misses.erase(r.misses.begin(), r.misses.begin() + kKept / 2);
    r.misses.push_back(m);
    if (!r.seen.emplace(m.node, m.key, m.place, m.model).second) return;
  }
  AppendToFile(m);
}

void Lookup_MissNumber(const char* node, long number, const CodePlace& where) {
  Lookup_Miss(node, std::to_string(number).c_str(), where);
}

std::vector<LookupMiss> Lookup_Misses() {
  Record& r = TheRecord();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.misses;
}

void Lookup_NameTextBlock(HGLOBAL block, const char* node) {
  if (!block) return;
  Record& r = TheRecord();
  std::lock_guard<std::mutex> hold(r.lock);
  for (auto it = r.blocks.begin(); it != r.blocks.end(); ++it)
    if (it->first == block) {
      r.blocks.erase(it);
      break;
    }
  if (node) r.blocks.emplace_back(block, node);
}

const char* Lookup_TextBlockNode(HGLOBAL block) {
  if (!block) return nullptr;
  Record& r = TheRecord();
  std::lock_guard<std::mutex> hold(r.lock);
  for (const auto& b : r.blocks)
    if (b.first == block) return b.second;
  return nullptr;
}

void Lookup_SetModelNamer(std::string (*namer)()) { g_modelNamer = namer; }
