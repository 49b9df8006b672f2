// A model database damaged after its model was loaded: the pages of the next
// sheet and the next print read the file again, so each of them checks it
// whole again, refuses it by name and reads none of it; whole again, both
// work.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qmd/qmd_file.h"
#include "records/prndev.h"
#include "sample_printer.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
};

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  ASSERT_LE(at + 4, bytes.size());
  std::memcpy(bytes.data() + at, &value, 4);
}

// Damages of model VX-C4030's block of VORDEX_D.QMD: a cut inside it, its
// chain of nodes looping, a node's entry table leading beyond it, and a text
// file in the file's place.
std::vector<Damage> Damages(const std::vector<uint8_t>& whole) {
  QmdFile* f = Qmd_OpenImage(whole.data(), whole.size(), u"VX-C4030");
  const size_t base = f ? f->base : 0, size = f ? f->blockSize : 0;
  std::vector<uint32_t> nodes;
  for (DWORD at = 8; f && at && nodes.size() < 100000;) {
    nodes.push_back(at);
    DWORD next = 0;
    if (!Qmd_ReadU32(f, at + offsetof(QmdNodeHeader, next), &next) || next <= at || next >= size) break;
    at = next;
  }
  Qmd_Close(f);
  EXPECT_GT(nodes.size(), 4u);
  const uint32_t middle = nodes.empty() ? 8 : nodes[nodes.size() / 2];
  return {
      {"cut at 90% of the model's block", [=](auto& b) { b.resize(base + size * 9 / 10); }},
      {"chain looping back to the first node",
       [=](auto& b) { Put32(b, base + middle + offsetof(QmdNodeHeader, next), 8); }},
      {"entry table beyond the block",
       [=](auto& b) {
         Put32(b, base + middle + sizeof(QmdNodeHeader) + offsetof(QmdNodeDescriptor, entryTable),
               static_cast<uint32_t>(size + 64));
       }},
      {"a text file in its place", [](auto& b) {
         const std::string text = "Notes of the printer's set-up.\n";
         b.assign(text.begin(), text.end());
       }},
  };
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class LoadedModelDamage : public testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(env_.installed());
    printer_ = env_.Add(name_);
    ASSERT_NE(printer_, nullptr);
    file_ = vx::LinuxPath(env_.DriverDir() + u"\\VORDEX_D.QMD");
    whole_ = vx::test::ReadFileBytes(file_);
    ASSERT_FALSE(whole_.empty());
  }
  void TearDown() override { vx::ui::ResetScript(); }

  // The last message box said that VORDEX_D.QMD is damaged, by its path.
  void ExpectToldSince(size_t boxes) {
    const auto& shown = vx::ui::MessageBoxes();
    ASSERT_GT(shown.size(), boxes) << "nothing was said";
    const std::u16string& text = shown.back().text;
    EXPECT_EQ(text.find(u"The printer driver's model data "), 0u) << vx::ToUtf8(text);
    EXPECT_NE(text.find(env_.DriverDir() + u"\\VORDEX_D.QMD is damaged"), std::u16string::npos) << vx::ToUtf8(text);
  }

  vx::test::SamplePrinters env_;
  std::u16string name_ = u"Loaded";
  HANDLE printer_ = nullptr;
  std::string file_;
  std::vector<uint8_t> whole_;
};

// The document sheet, opened once while a print holds the model, then again
// after the file was damaged: it stays closed and names the file.
TEST_F(LoadedModelDamage, TheNextSheetIsRefusedByName) {
  // Each open starts a fresh script: its message boxes are the open's own.
  auto open = [&](bool* opened) {
    vx::ui::ResetScript();
    *opened = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      *opened = true;
      vx::ui::Press(IDCANCEL)(sheet);
    })});
    auto out = std::make_unique<DocDMode>();
    std::u16string name = name_;
    const LONG r = DocumentPropertiesW(nullptr, printer_, name.data(), &out->dmPublic, nullptr,
                                       DM_IN_PROMPT | DM_OUT_BUFFER);
    return r;
  };
  // A print holds the model meanwhile.
  HDC held = CreateDCW(nullptr, name_.c_str(), nullptr, nullptr);
  ASSERT_NE(held, nullptr);
  bool opened = false;
  ASSERT_EQ(open(&opened), IDCANCEL);
  ASSERT_TRUE(opened);
  for (const Damage& d : Damages(whole_)) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bytes = whole_;
    d.apply(bytes);
    WriteBytes(file_, bytes);
    EXPECT_EQ(open(&opened), -1);
    EXPECT_FALSE(opened);
    ExpectToldSince(0);
  }
  WriteBytes(file_, whole_);
  EXPECT_EQ(open(&opened), IDCANCEL);
  EXPECT_TRUE(opened);
  DeleteDC(held);
}

// A print started while another holds the model: its device context is
// refused by name, and the held one is not disturbed.
TEST_F(LoadedModelDamage, TheNextPrintIsRefusedByName) {
  HDC held = CreateDCW(nullptr, name_.c_str(), nullptr, nullptr);
  ASSERT_NE(held, nullptr);
  for (const Damage& d : Damages(whole_)) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bytes = whole_;
    d.apply(bytes);
    WriteBytes(file_, bytes);
    const size_t boxes = vx::ui::MessageBoxes().size();
    HDC dc = CreateDCW(nullptr, name_.c_str(), nullptr, nullptr);
    EXPECT_EQ(dc, nullptr);
    if (dc) DeleteDC(dc);
    ExpectToldSince(boxes);
  }
  WriteBytes(file_, whole_);
  HDC dc = CreateDCW(nullptr, name_.c_str(), nullptr, nullptr);
  EXPECT_NE(dc, nullptr);
  if (dc) DeleteDC(dc);
  DeleteDC(held);
}

}  // namespace
