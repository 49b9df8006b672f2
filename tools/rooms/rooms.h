// The structure inside each folder ("room") of the source tree: which files
// of a folder use which other files of the same folder, and the circles among
// them.
//
// What counts:
//  - A room is one folder; its files are the .cpp and .h files directly in it
//    (a subfolder is a room of its own).
//  - A file's unit is its path without the extension: foo.cpp and foo.h are
//    one unit "foo", so a source including its own header is no edge.
//  - Unit A uses unit B of the same room when a file of A has a quoted
//    #include naming a file of B.  The include is taken as the compiler takes
//    it: first beside the including file; otherwise, when the include's
//    folder part is the tail of the room's path ("context/x.h" from inside
//    .../context), as the room's own file reached through an include root.
//    Includes that land in another folder are not part of the room's drawing.
//  - Unit A also uses unit B when, given the build folder, A's compiled
//    object refers to a symbol B's object defines (a call, or a use of its
//    data).  This finds the calls between sources that share one header of
//    the room and have none of their own.  Only strong definitions count, so
//    inline functions and templates a header gives every user make no edge.
//    Objects are found the way the build names them:
//    <build>/<folder>/CMakeFiles/<target>.dir/<source path>.o for the
//    source <folder>/<source path>.
//  - A circle is a group of two or more units of one room that reach each
//    other through these edges (a strongly connected component).
//
// The folders of one library are also checked against each other (ScanFolders):
// each folder directly below the library's folder, with everything under it
// but its tests/ folders, is one unit of a room named "<library>/*".
// Folder A uses folder B when an object compiled from A's sources refers to a
// symbol an object of B's defines.  Includes make no edge here: the folders
// of a library share their record types through each other's headers.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rooms {

// One include line that makes an edge: from file (name within the room) to
// the named file of the room.
struct Include {
  std::string from;
  std::string to;
  std::string fromUnit;  // the units of the two files
  std::string toUnit;
  bool call = false;  // a symbol reference between objects, not an #include
  std::string symbol;  // for a call: the first symbol referred to (demangled)
};

struct Room {
  std::string path;                                 // folder, as scanned
  std::map<std::string, std::set<std::string>> uses;  // unit -> units it uses
  std::vector<Include> includes;                    // the lines behind the edges
};

struct Circle {
  std::string room;
  std::vector<std::string> units;     // sorted
  std::vector<Include> includes;      // the include lines among them
};

// Every room under each of the given folders (the folders themselves too),
// below the source root `root`; with `build` (the build folder of `root`, or
// empty) the calls between compiled objects count too.
std::vector<Room> ScanTree(const std::string& root, const std::vector<std::string>& tops, const std::string& build);

// The library folder `library` (below `root`) as one room whose units are its
// folders, with the calls between their objects in the build folder `build`.
Room ScanFolders(const std::string& root, const std::string& library, const std::string& build);

// The circles of one room, in the order of their first unit's name.
std::vector<Circle> FindCircles(const Room& room);

}  // namespace rooms
