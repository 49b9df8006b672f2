// The room scanner on small source trees: which includes and calls make an
// edge inside a folder, and which groups of units it reports as circles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "rooms.h"

namespace fs = std::filesystem;

namespace {

class RoomsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("rooms_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  // The circles of every room under src/, as "room: unit unit ...".
  std::vector<std::string> Circles(const std::string& build = "") {
    std::vector<std::string> out;
    for (const auto& room : rooms::ScanTree(root_.string(), {"src"}, build)) {
      for (const auto& c : rooms::FindCircles(room)) {
        std::string s = c.room + ":";
        for (const auto& u : c.units) s += " " + u;
        out.push_back(s);
      }
    }
    return out;
  }

  fs::path root_;
};

TEST_F(RoomsTest, IncludesBetweenUnitsOfOneFolder) {
  // a and b use each other through their headers; c uses a but nothing uses
  // c; a source including its own header makes no edge.
  Write("src/r/a.h", "#pragma once\n");
  Write("src/r/a.cpp", "#include \"a.h\"\n#include \"b.h\"\n");
  Write("src/r/b.h", "#pragma once\n");
  Write("src/r/b.cpp", "#include \"b.h\"\n  #  include \"a.h\"\n");
  Write("src/r/c.cpp", "#include \"a.h\"\n#include \"c.h\"\n");
  Write("src/r/c.h", "#pragma once\n");
  // Include roots: "q/x.h" from inside q is q's own x; "../r/..." and an
  // include of another folder's same-named file are not inside the room.
  Write("src/q/x.h", "#pragma once\n#include \"q/y.h\"\n");
  Write("src/q/y.h", "#pragma once\n#include \"q/x.h\"\n");
  Write("src/q/s/z.h", "#pragma once\n#include \"../w.h\"\n#include \"r/a.h\"\n");
  Write("src/q/s/w.h", "#pragma once\n#include \"s/z.h\"\n");
  Write("src/q/w.h", "#pragma once\n");
  // An include inside a comment or system brackets is no edge.
  Write("src/p/m.h", "#pragma once\n// #include \"n.h\"\n#include <n.h>\n");
  Write("src/p/n.h", "#pragma once\n#include \"m.h\"\n");
  EXPECT_EQ(Circles(), (std::vector<std::string>{"src/q: x y", "src/r: a b"}));
}

TEST_F(RoomsTest, CallsBetweenObjectsSharingOneHeader) {
  // Two sources declared by one shared header call each other; a third only
  // shares an inline function of that header, which makes no edge.
  Write("src/k/shared.h", "#pragma once\nint One();\nint Two();\ninline int Three() { return 3; }\n");
  Write("src/k/one.cpp", "#include \"shared.h\"\nint One() { return Two() + Three(); }\n");
  Write("src/k/two.cpp", "#include \"shared.h\"\nint Two() { return 0; }\nint Late() { return One(); }\n");
  Write("src/k/three.cpp", "#include \"shared.h\"\nint Other() { return Three() + One(); }\n");
  fs::path objects = root_ / "build/src/CMakeFiles/t.dir/k";
  fs::create_directories(objects);
  for (const char* f : {"one", "two", "three"}) {
    std::string cmd = std::string(ROOMS_CXX) + " -std=c++20 -O0 -c " + (root_ / "src/k" / f).string() + ".cpp -o " +
                      (objects / f).string() + ".cpp.o";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  EXPECT_TRUE(Circles().empty());
  EXPECT_EQ(Circles((root_ / "build").string()), (std::vector<std::string>{"src/k: one two"}));
}

}  // namespace
