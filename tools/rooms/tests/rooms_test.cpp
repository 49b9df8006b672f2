// The room scanner on small source trees: which includes and calls make an
// edge inside a folder, and which groups of units it reports as circles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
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

  // Compiles each source (path below the root) into the build folder as
  // target t of src/ names its object.
  void Compile(const std::vector<std::string>& sources) {
    for (const auto& f : sources) {
      fs::path object = root_ / "build/src/CMakeFiles/t.dir" / (fs::path(f).lexically_relative("src").string() + ".o");
      fs::create_directories(object.parent_path());
      std::string cmd = std::string(ROOMS_CXX) + " -std=c++20 -O0 -c " + (root_ / f).string() + " -o " + object.string();
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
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

TEST_F(RoomsTest, FoldersOfALibraryByTheCallsBetweenThem) {
  // a and b (through a file deeper in b) call each other; c calls a only;
  // c's tests call a and are called by a, and b includes c's header both
  // ways round: neither makes an edge.
  Write("src/lib/a/a.cpp", "int B(); int TestHook();\nint A() { return B(); }\nint A2() { return TestHook(); }\n");
  Write("src/lib/b/deep/b.cpp", "#include \"../../c/c.h\"\nint A2();\nint B() { return A2(); }\n");
  Write("src/lib/c/c.h", "#pragma once\n#include \"../b/deep/b.h\"\n");
  Write("src/lib/b/deep/b.h", "#pragma once\n#include \"../../c/c.h\"\n");
  Write("src/lib/c/c.cpp", "#include \"c.h\"\nint A();\nint C() { return A(); }\n");
  Write("src/lib/c/tests/c_test.cpp", "int C();\nint TestHook() { return C(); }\n");
  Compile({"src/lib/a/a.cpp", "src/lib/b/deep/b.cpp", "src/lib/c/c.cpp", "src/lib/c/tests/c_test.cpp"});
  rooms::Room room = rooms::ScanFolders(root_.string(), "src/lib", (root_ / "build").string());
  EXPECT_EQ(room.path, "src/lib/*");
  EXPECT_EQ(room.uses["c"], (std::set<std::string>{"a"}));
  auto circles = rooms::FindCircles(room);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].units, (std::vector<std::string>{"a", "b"}));
  std::set<std::string> lines;
  for (const auto& i : circles[0].includes) lines.insert(i.from + " -> " + i.to + ": " + i.symbol);
  EXPECT_EQ(lines, (std::set<std::string>{"a/a.cpp -> b/deep/b.cpp: B()", "b/deep/b.cpp -> a/a.cpp: A2()"}));
  // Without the build folder there is nothing to go by.
  EXPECT_TRUE(rooms::FindCircles(rooms::ScanFolders(root_.string(), "src/lib", "")).empty());
  // An object the build kept of a source since deleted counts for nothing.
  fs::remove(root_ / "src/lib/b/deep/b.cpp");
  EXPECT_TRUE(rooms::FindCircles(rooms::ScanFolders(root_.string(), "src/lib", (root_ / "build").string())).empty());
}

}  // namespace
