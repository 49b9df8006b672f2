// A job of the sample model for the job-command tests: a model context with
// the sample's capability record, device options, default settings and
// cipher setting, a PDEV holding those settings and the model's command
// lists, and the bytes the job writes.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "jobcmd/lists/command_lists.h"
#include "jobcmd/job_commands.h"
#include "jobcmd/templates.h"
#include "model_defaults/model_defaults.h"
#include "output/out_buffer.h"
#include "pdev.h"
#include "qmd/qmd_file.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/sysroot.h"

namespace jobcmd_test {

using namespace vx::render;

// Builds a complete print job around one model context and captures in memory what the job would
// send to the printer. SetUp loads the model's data into a context and makes that context current,
// then copies its defaults into a zeroed PDEV and points the output layer at CaptureWrite. Tests
// change the settings through oem() and devOption(), then read the result with Header() or
// Written(). The byte buffer is one static shared by every test in the process, so it has to be
// cleared between jobs.
inline std::vector<uint8_t>& Output() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

// Reports the full length as written, so the output layer never sees a short write or a failure.
inline BOOL CaptureWrite(HANDLE, LPVOID bytes, DWORD length, LPDWORD written) {
  auto* p = static_cast<uint8_t*>(bytes);
  Output().insert(Output().end(), p, p + length);
  *written = length;
  return TRUE;
}

class SampleJob : public ::testing::Test {
 protected:
  void SetUp() override { Open(u"VX-C4030"); }

  void Open(const std::u16string& model) {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    // The header tests expect this name in USERNAME="alice".
    ASSERT_TRUE(vx::SetSysSetting("user.name", "alice"));
    keyFile_ = vx::WindowsPath(vx::test::ModuleDir() + "/VORDEX_K.DAT");
    CipherKeys_SetFile(keyFile_.c_str());
    dPath_ = vx::WindowsPath(vx::test::ModuleDir() + "/VORDEX_D.QMD");
    mPath_ = vx::WindowsPath(vx::test::ModuleDir() + "/VORDEX_M.QMD");

    previous_ = Ctx_Current();
    block_ = CtxHeap_Alloc(Ctx_BlockBytes());
    slot_.context = static_cast<ModelContext*>(block_);
    Ctx_InitDefaults(&slot_);
    ctx_ = slot_.context;
    Ctx_SetCurrent(ctx_);
    // Size plus one carries the terminator along: 9 units, 18 bytes, for "VX-C4030". The name must
    // be in place before Qmd_Open, which takes it from the context.
    std::memcpy(ctx_->instanceName, model.c_str(), (model.size() + 1) * 2);
    file_ = Qmd_Open(dPath_.c_str(), 1, ctx_->instanceName);
    ASSERT_NE(file_, nullptr);
    ctx_->devCap = Load_CmnDevCap(file_);
    ASSERT_NE(ctx_->devCap, nullptr);
    ctx_->deviceOptionTable = Load_DeviceOptionFor(ctx_, file_, ctx_->devCap);
    Cipher_LoadEncryptionSetting(file_);
    Qmd_BuildDefaultDevModeFor(ctx_, file_, ctx_->devCap, 1, nullptr, nullptr, nullptr);

    pdev_ = std::make_unique<PDEV>();
    PDEV* p = pdev_.get();
    std::memset(p, 0, sizeof(PDEV));
    p->signature = p->signature2 = kPdevSignature;
    p->size = kPdevSize;
    // Copies, so a test can change the job's settings and still compare them with the context's
    // defaults.
    p->settings.docDMode.oemDev = ctx_->defaultOEMDEV;
    p->settings.devDMode.devOption = ctx_->defaultDevOption;
    // Points into the PDEV itself, which therefore must stay at its address.
    p->settingsPtr = &p->settings;
    p->modelContext = ctx_;
    Job_LoadCommandListsFrom(p, mPath_.c_str());
    Job_LoadColorSettingListFrom(p, dPath_.c_str());
    Output().clear();
    Out_SetPrinterWrite(CaptureWrite);
  }

  void TearDown() override {
    Out_SetPrinterWrite(nullptr);
    // A test may already have freed the lists, so this can be the second call on the same PDEV.
    if (pdev_) Job_FreeCommandLists(pdev_.get());
    if (ctx_) {
      DeviceOption_FreeTable(static_cast<DeviceOptionEntry*>(ctx_->deviceOptionTable));
      // Cleared so that Ctx_Release below finds no freed pointer in the context.
      ctx_->deviceOptionTable = nullptr;
      Delete_CmnDevCap(ctx_->devCap);
      ctx_->devCap = nullptr;
    }
    Qmd_Close(file_);
    // Done before the block is freed, so the current context never points at released memory.
    Ctx_SetCurrent(previous_);
    if (block_) {
      Ctx_Release(&slot_);
      CtxHeap_Free(block_);
    }
    CipherKeys_SetFile(nullptr);
  }

  PDEV* pdev() { return pdev_.get(); }
  OEMDEV& oem() { return pdev_->settings.docDMode.oemDev; }
  DevOption& devOption() { return pdev_->settings.devDMode.devOption; }
  ModelContext* ctx() { return ctx_; }

  // Flushes first, since bytes may still wait in the output buffer. Captured bytes are kept, so
  // header, stream and trailer written in turn read back as one job.
  std::string Written() {
    XL_OutFlush(pdev());
    return std::string(Output().begin(), Output().end());
  }
  std::string Header() {
    Output().clear();
    Tpl_WriteJobHeader(pdev());
    return Written();
  }

  // Stores a password as the settings store it: UTF-16, enciphered.
  void StorePassword(BYTE* field, size_t fieldSize, WORD* length, const std::u16string& text) {
    // Enciphering works in place, so the buffer has the field's full size with zeros after the
    // text; the text must fit in it.
    std::vector<BYTE> buf(fieldSize, 0);
    std::memcpy(buf.data(), text.data(), text.size() * 2);
    const int32_t n = Cipher_EncryptBinary(nullptr, buf.data(), static_cast<DWORD>(fieldSize),
                                           static_cast<DWORD>(text.size() * 2));
    ASSERT_GT(n, 0);
    std::memcpy(field, buf.data(), fieldSize);
    const WORD w = static_cast<WORD>(n);
    // Copied bytewise because a packed field may be unaligned.
    std::memcpy(length, &w, 2);
  }

  // Selects value `option` of the device option `feature` for the job.
  void Select(const char* feature, const char* option) {
    auto* table = static_cast<const DeviceOptionEntry*>(ctx_->deviceOptionTable);
    ASSERT_NE(table, nullptr);
    // An empty keyword ends the table, and k also indexes nOptionChoice.
    for (size_t k = 0; table[k].head.keyword[0]; ++k) {
      if (std::strcmp(table[k].head.keyword, feature) != 0) continue;
      const auto* p = reinterpret_cast<const uint8_t*>(table[k].list);
      for (long i = 0;; ++i) {
        const auto* r = reinterpret_cast<const OptionRecord*>(p);
        ASSERT_TRUE(r->keyword[0]) << option;
        if (std::strcmp(r->keyword, option) == 0) {
          // The choice is the record's position in the list, from 0: the third record stores 2.
          devOption().nOptionChoice[k] = i;
          return;
        }
        // Records vary in length, so each gives the byte distance to the next.
        p += r->size;
      }
    }
    FAIL() << feature;
  }

  // Puts a wide text into a packed settings field.
  template <size_t N>
  static void SetWide(WCHAR (&field)[N], const std::u16string& text) {
    std::memset(field, 0, sizeof field);
    // Cuts at N - 1 units so that a terminator remains: a field of 4 keeps "J12" of "J1234".
    std::memcpy(field, text.data(), std::min(N - 1, text.size()) * 2);
  }

 private:
  // Declared first, so it is destroyed last, after the PDEV.
  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::u16string keyFile_, dPath_, mPath_;
  ModelContext* previous_ = nullptr;
  void* block_ = nullptr;
  ModelInstanceSlot slot_{};
  ModelContext* ctx_ = nullptr;
  QmdFile* file_ = nullptr;
  std::unique_ptr<PDEV> pdev_;
};

}  // namespace jobcmd_test
