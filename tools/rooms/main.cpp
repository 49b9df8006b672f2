// rooms: draws the structure inside each folder of the given trees and
// reports the circles among the files of one folder (see rooms.h for what
// counts).  Exits 1 when a circle is found.
//   rooms [--draw] [--build DIR [--folders LIBRARY]...] [--known FILE] ROOT TOP...
//     ROOT     the source root; TOP: folders below it to scan (driver platform)
//     --build  the build folder of ROOT: calls between objects count too
//     --draw   also prints every room's edges: "room: unit -> used units"
//     --folders LIBRARY  also checks the folders of the library folder
//              LIBRARY (below ROOT) against each other, by the calls between
//              their objects (needs --build)
//     --known  a file of circles still to break, one a line as the report
//              names them ("room: unit unit ..."; # starts a comment): they
//              are reported but do not fail, and one that is gone fails, so
//              the list only shrinks
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "rooms.h"

constexpr char kUsage[] = "usage: rooms [--draw] [--build DIR [--folders LIBRARY]...] [--known FILE] ROOT TOP...\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  bool draw = false;
  std::string build;
  std::string knownFile;
  std::vector<std::string> args;
  std::vector<std::string> libraries;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--draw") == 0) {
      draw = true;
    } else if (std::strcmp(argv[i], "--known") == 0 && i + 1 < argc) {
      knownFile = argv[++i];
    } else if (std::strcmp(argv[i], "--build") == 0 && i + 1 < argc) {
      build = argv[++i];
    } else if (std::strcmp(argv[i], "--folders") == 0 && i + 1 < argc) {
      libraries.push_back(argv[++i]);
    } else {
      args.push_back(argv[i]);
    }
  }
  if (args.size() < 2 || (!libraries.empty() && build.empty())) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<std::string> tops(args.begin() + 1, args.end());
  std::set<std::string> known;
  if (!knownFile.empty()) {
    std::ifstream in(knownFile);
    if (!in) {
      std::fprintf(stderr, "rooms: cannot read %s\n", knownFile.c_str());
      return 2;
    }
    std::string line;
    while (known.size() < 10000 && std::getline(in, line)) {
      if (!line.empty() && line[0] != '#') known.insert(line);
    }
  }
  int circles = 0;
  std::vector<rooms::Room> all = rooms::ScanTree(args[0], tops, build);
  for (const auto& library : libraries) all.push_back(rooms::ScanFolders(args[0], library, build));
  for (const auto& room : all) {
    if (draw) {
      for (const auto& [unit, used] : room.uses) {
        if (used.empty()) continue;
        std::printf("%s: %s ->", room.path.c_str(), unit.c_str());
        for (const auto& u : used) std::printf(" %s", u.c_str());
        std::printf("\n");
      }
    }
    for (const auto& c : rooms::FindCircles(room)) {
      std::string name = c.room + ":";
      for (const auto& u : c.units) name += " " + u;
      const bool listed = known.erase(name) > 0;
      if (!listed) ++circles;
      std::printf("%scircle in %s\n", listed ? "known " : "", name.c_str());
      for (const auto& i : c.includes) {
        std::printf("  %s %s %s%s%s\n", i.from.c_str(), i.call ? "calls" : "includes", i.to.c_str(),
                    i.call ? ": " : "", i.symbol.c_str());
      }
    }
  }
  for (const auto& k : known) std::printf("listed circle no longer found (take it off the list): %s\n", k.c_str());
  if (circles) std::printf("%d new circle(s)\n", circles);
  return circles || !known.empty() ? 1 : 0;
}
