// The room scanner and circle finder (see rooms.h for what counts).
#include "rooms.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace rooms {
namespace {

// Source files larger than this are not real sources of this tree; their
// includes are read from the first part only.
constexpr std::streamsize kMaxRead = 8 << 20;

// The match is exact and case-sensitive, so a .cc, .hpp or .H file is no part of a room and an
// include of one makes no edge.
bool IsSource(const fs::path& p) {
  auto ext = p.extension().string();
  return ext == ".cpp" || ext == ".h";
}

// __cxa_demangle turns "_Z3Onev" into "One()" and fails on a plain C name, which is then returned
// as it stands. Its result comes from malloc, hence the free, which also accepts the null of a
// failed call.
std::string Demangled(const std::string& name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  std::string out = status == 0 && text ? text : name;
  std::free(text);
  return out;
}

// Only the last extension goes: "a.b.cpp" gives "a.b", so it pairs with "a.b.h" and not with
// "a.h".
std::string UnitOf(const std::string& file) {
  return fs::path(file).stem().string();
}

// The quoted includes of a file, in order.
std::vector<std::string> QuotedIncludes(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::streamsize seen = 0;
  while (seen < kMaxRead && std::getline(in, line)) {
    // The 1 stands for the newline getline drops. The limit is tested before each read, so the
    // line that crosses it is still read whole.
    seen += static_cast<std::streamsize>(line.size()) + 1;
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') continue;
    i = line.find_first_not_of(" \t", i + 1);
    // Only the first seven letters are compared. A longer word such as include_next passes here
    // but is dropped below, because the next character is not a quote.
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
    size_t open = line.find_first_not_of(" \t", i + 7);
    if (open == std::string::npos || line[open] != '"') continue;
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos) continue;
    out.push_back(line.substr(open + 1, close - open - 1));
  }
  return out;
}

// The file of the room an include names, or "" when it lands elsewhere.
std::string ResolveInRoom(const fs::path& dir, const std::set<std::string>& files, const std::string& inc) {
  fs::path beside = (dir / inc).lexically_normal();
  // The include points straight into the room, so the answer is final: a name that is not among
  // the room's files gives "" and no include root is tried.
  if (beside.parent_path() == dir.lexically_normal()) {
    std::string name = beside.filename().string();
    return files.count(name) ? name : "";
  }
  if (fs::exists(beside)) return "";  // a file of another folder
  // "a/b/f.h" through an include root: the room itself when its path ends in a/b.
  fs::path rel(inc);
  fs::path want = rel.parent_path().lexically_normal();
  if (want.empty() || want.string().find("..") != std::string::npos) return "";
  std::string roomPath = dir.lexically_normal().generic_string();
  // The leading slash makes the tail match whole folder names: "text/x.h" does not match a room
  // ending in "/context". From room /s/src/q, "q/x.h" first tries /s/src/q/q/x.h; when that does
  // not exist, the tail "/q" matches and x.h is looked up in the room.
  std::string tail = "/" + want.generic_string();
  if (roomPath.size() < tail.size() || roomPath.compare(roomPath.size() - tail.size(), tail.size(), tail) != 0) {
    return "";
  }
  std::string name = rel.filename().string();
  return files.count(name) ? name : "";
}

// Source file (normalized absolute path) -> the objects the build made of it.
using ObjectMap = std::map<std::string, std::vector<std::string>>;

// Works back from an object's path to its source. The keys are normalized generic strings because
// ScanRoom looks them up by exact text and ScanFolders by prefix. A source built into several
// targets gets several objects under one key. A build folder that cannot be opened gives an empty
// map.
ObjectMap FindObjects(const fs::path& root, const fs::path& build) {
  ObjectMap out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(build, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file() || it->path().extension() != ".o") continue;
    std::string rel = it->path().lexically_relative(build).generic_string();
    size_t cm = rel.find("CMakeFiles/");
    if (cm == std::string::npos) continue;
    size_t dir = rel.find(".dir/", cm);
    if (dir == std::string::npos) continue;
    // Takes what follows ".dir/" without the final ".o". For
    // "tools/rooms/CMakeFiles/t.dir/rooms.cpp.o" that is "rooms.cpp", and the part before
    // "CMakeFiles/" supplies "tools/rooms/".
    std::string src = rel.substr(dir + 5, rel.size() - 2 - (dir + 5));
    // CMake writes a ".." folder in an object's path as "__". Turning it back lets
    // lexically_normal below resolve it to the real source.
    for (size_t p; (p = src.find("__/")) != std::string::npos;) src.replace(p, 2, "..");
    fs::path source = (root / rel.substr(0, cm) / src).lexically_normal();
    // An object the build kept of a source since moved or deleted is no
    // part of the tree.
    if (!fs::exists(source, ec)) continue;
    out[source.generic_string()].push_back(it->path().string());
  }
  return out;
}

struct Symbols {
  std::set<std::string> defined;    // strong global definitions
  std::set<std::string> undefined;  // references to other objects
};

// The symbols of each object, read with nm (one run for the lot).
std::map<std::string, Symbols> ReadSymbols(const std::vector<std::string>& objects) {
  std::map<std::string, Symbols> out;
  if (objects.empty()) return out;
  // -P gives the one-line portable format and -A puts the object's path before each symbol, which
  // tells the objects apart in a single run.
  std::string cmd = "nm -P -A";
  for (const auto& o : objects) cmd += " '" + o + "'";
  cmd += " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[8192];
  while (std::fgets(buf, sizeof buf, p)) {
    // "object: name type [value size]"
    std::string line(buf);
    size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    size_t nameEnd = line.find(' ', colon + 2);
    if (nameEnd == std::string::npos || nameEnd + 1 >= line.size()) continue;
    std::string name = line.substr(colon + 2, nameEnd - colon - 2);
    char type = line[nameEnd + 1];
    // The key is the path as it was passed to nm, so callers can look it up in their own object
    // maps.
    Symbols& s = out[line.substr(0, colon)];
    if (type == 'U') {
      s.undefined.insert(name);
    } else if (type == 'T' || type == 'D' || type == 'B' || type == 'R') {
      s.defined.insert(name);
    }
  }
  pclose(p);
  return out;
}

// Builds one room in two passes: include edges from the text of its files, then call edges from
// its objects. Both add to the same uses sets, so a pair of files can have an include entry and a
// call entry.
Room ScanRoom(const fs::path& root, const fs::path& dir, const ObjectMap& objects) {
  Room room;
  room.path = dir.lexically_relative(root).generic_string();
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && IsSource(e.path())) files.insert(e.path().filename().string());
  }
  for (const auto& f : files) {
    // Creates the entry even when the unit uses nothing. ScanTree takes an empty map to mean a
    // folder without sources.
    room.uses[UnitOf(f)];
    for (const auto& inc : QuotedIncludes(dir / f)) {
      std::string to = ResolveInRoom(dir, files, inc);
      if (to.empty() || UnitOf(to) == UnitOf(f)) continue;
      room.uses[UnitOf(f)].insert(UnitOf(to));
      room.includes.push_back({f, to, UnitOf(f), UnitOf(to), false, ""});
    }
  }
  // The calls between the room's objects.
  std::map<std::string, std::string> fileOf;  // object -> source file name
  std::vector<std::string> roomObjects;
  for (const auto& f : files) {
    auto it = objects.find((dir / f).lexically_normal().generic_string());
    if (it == objects.end()) continue;
    for (const auto& o : it->second) {
      fileOf[o] = f;
      roomObjects.push_back(o);
    }
  }
  if (roomObjects.size() < 2) return room;
  auto symbols = ReadSymbols(roomObjects);
  // A set of files, since separate programs may each define the same symbol, such as main. A
  // reference then makes an edge to each of them.
  std::map<std::string, std::set<std::string>> definedBy;  // symbol -> files
  for (const auto& [o, s] : symbols) {
    for (const auto& d : s.defined) definedBy[d].insert(fileOf[o]);
  }
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& [o, s] : symbols) {
    const std::string& from = fileOf[o];
    for (const auto& u : s.undefined) {
      auto it = definedBy.find(u);
      if (it == definedBy.end()) continue;
      for (const auto& to : it->second) {
        // The unit test comes first, so only pairs that make an edge enter seen. One entry is kept
        // per ordered file pair, however many symbols or objects link them, and it names the first
        // symbol met.
        if (UnitOf(to) == UnitOf(from) || !seen.insert({from, to}).second) continue;
        room.uses[UnitOf(from)].insert(UnitOf(to));
        room.includes.push_back({from, to, UnitOf(from), UnitOf(to), true, Demangled(u)});
      }
    }
  }
  return room;
}

}  // namespace

std::vector<Room> ScanTree(const std::string& rootName, const std::vector<std::string>& tops,
                           const std::string& build) {
  fs::path root = fs::absolute(rootName).lexically_normal();
  ObjectMap objects;
  if (!build.empty()) objects = FindObjects(root, fs::absolute(build).lexically_normal());
  std::vector<Room> out;
  for (const auto& top : tops) {
    // The recursive iterator does not yield its starting folder, so that is put in by hand.
    std::vector<fs::path> dirs{root / top};
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      if (e.is_directory()) dirs.push_back(e.path());
    }
    // Directory iteration has no set order; sorting keeps the result the same from run to run.
    std::sort(dirs.begin(), dirs.end());
    for (const auto& d : dirs) {
      Room r = ScanRoom(root, d, objects);
      if (!r.uses.empty()) out.push_back(std::move(r));
    }
  }
  return out;
}

// Here the from and to of an entry are paths within the library, such as "b/deep/b.cpp", and the
// units are folder names.
Room ScanFolders(const std::string& rootName, const std::string& library, const std::string& build) {
  const fs::path root = fs::absolute(rootName).lexically_normal();
  const fs::path dir = (root / library).lexically_normal();
  Room room;
  room.path = dir.lexically_relative(root).generic_string() + "/*";
  if (build.empty() || !fs::is_directory(dir)) return room;
  const ObjectMap objects = FindObjects(root, fs::absolute(build).lexically_normal());
  // Each object of a folder's sources (its tests left out), with the
  // folder and the source's path within the library.
  std::map<std::string, std::pair<std::string, std::string>> placeOf;
  std::vector<std::string> libraryObjects;
  // The closing slash keeps "src/lib" from also taking in "src/library/...".
  const std::string prefix = dir.generic_string() + "/";
  for (const auto& [source, objs] : objects) {
    if (source.compare(0, prefix.size(), prefix) != 0) continue;
    const fs::path rel(source.substr(prefix.size()));
    auto part = rel.begin();
    if (std::next(part) == rel.end()) continue;  // a file of the library's own folder
    // Compares whole path parts, so a tests folder at any depth is left out. A reference to a
    // symbol only a test defines then finds no definer below and makes no edge.
    if (std::find(rel.begin(), rel.end(), fs::path("tests")) != rel.end()) continue;
    const std::string folder = part->string();
    room.uses[folder];
    for (const auto& o : objs) {
      placeOf[o] = {folder, rel.generic_string()};
      libraryObjects.push_back(o);
    }
  }
  auto symbols = ReadSymbols(libraryObjects);
  std::map<std::string, std::vector<std::string>> definedBy;  // symbol -> objects
  for (const auto& [o, s] : symbols) {
    for (const auto& d : s.defined) definedBy[d].push_back(o);
  }
  std::set<std::pair<std::string, std::string>> seen;  // source file pairs
  for (const auto& [o, s] : symbols) {
    const auto& [fromFolder, fromFile] = placeOf[o];
    for (const auto& u : s.undefined) {
      auto it = definedBy.find(u);
      if (it == definedBy.end()) continue;
      for (const auto& d : it->second) {
        const auto& [toFolder, toFile] = placeOf[d];
        if (toFolder == fromFolder || !seen.insert({fromFile, toFile}).second) continue;
        room.uses[fromFolder].insert(toFolder);
        room.includes.push_back({fromFile, toFile, fromFolder, toFolder, true, Demangled(u)});
      }
    }
  }
  return room;
}

std::vector<Circle> FindCircles(const Room& room) {
  // Tarjan's strongly connected components over the room's units.
  std::map<std::string, int> index, low;
  std::set<std::string> onStack;
  std::vector<std::string> stack;
  std::vector<std::vector<std::string>> groups;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& u) {
    // index is the order of discovery; low is the smallest index the unit is known to reach among
    // units still on the stack.
    index[u] = low[u] = next++;
    stack.push_back(u);
    onStack.insert(u);
    auto it = room.uses.find(u);
    if (it != room.uses.end()) {
      for (const auto& v : it->second) {
        if (!index.count(v)) {
          visit(v);
          low[u] = std::min(low[u], low[v]);
        } else if (onStack.count(v)) {
          // A visited unit that has left the stack belongs to a finished group and must not lower
          // low, or separate groups would merge.
          low[u] = std::min(low[u], index[v]);
        }
      }
    }
    // The unit reaches nothing earlier, so it and all above it on the stack form one group. With a
    // and b using each other and c using a: a gets 0, b gets 1 and low 0, so a closes {b, a}. Then
    // c gets 2, finds a off the stack, and closes alone.
    if (low[u] == index[u]) {
      std::vector<std::string> group;
      std::string v;
      do {
        v = stack.back();
        stack.pop_back();
        onStack.erase(v);
        group.push_back(v);
      } while (v != u);
      // A unit alone is no circle.
      if (group.size() > 1) groups.push_back(std::move(group));
    }
  };
  for (const auto& [u, _] : room.uses) {
    if (!index.count(u)) visit(u);
  }
  std::vector<Circle> out;
  for (auto& g : groups) {
    std::sort(g.begin(), g.end());
    Circle c{room.path, g, {}};
    std::set<std::string> in(g.begin(), g.end());
    for (const auto& i : room.includes) {
      if (in.count(i.fromUnit) && in.count(i.toUnit)) c.includes.push_back(i);
    }
    out.push_back(std::move(c));
  }
  // Groups share no unit, so the first names always differ and decide the order.
  std::sort(out.begin(), out.end(), [](const Circle& a, const Circle& b) { return a.units < b.units; });
  return out;
}

}  // namespace rooms
