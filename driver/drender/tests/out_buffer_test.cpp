// The printer output buffer: batching, direct writes, dropped output while
// cancelled, and the end of output after a failed or empty write.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "output/out_buffer.h"

namespace vx::render {
namespace {

// FakeWrite fills calls in order. Both indexes count from 0 over that list, so the default of -1
// matches no call.
struct Printer {
  std::vector<std::vector<uint8_t>> calls;
  int failAt = -1;        // call index that fails
  int emptyAt = -1;       // call index that reports success with 0 bytes
  DWORD maxPerCall = 0;   // 0: takes all
};
Printer* g_printer = nullptr;

// Takes the place of the printer's write. The index is read before the call is recorded, so a
// failing call still shows up in calls; in that case nothing is stored through written.
BOOL FakeWrite(HANDLE, LPVOID bytes, DWORD length, LPDWORD written) {
  const int index = static_cast<int>(g_printer->calls.size());
  auto* b = static_cast<uint8_t*>(bytes);
  DWORD n = g_printer->maxPerCall && length > g_printer->maxPerCall ? g_printer->maxPerCall : length;
  g_printer->calls.emplace_back(b, b + n);
  if (index == g_printer->failAt) return FALSE;
  *written = index == g_printer->emptyAt ? 0 : n;
  return TRUE;
}

class OutBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The write callback has no context argument, so it reaches the fixture's Printer through this
    // global.
    g_printer = &printer_;
    Out_SetPrinterWrite(FakeWrite);
    pdev_ = std::make_unique<PDEV>();
    // Zeroed flags and counters mean nothing is waiting, stopped or cancelled when a test starts.
    std::memset(pdev_.get(), 0, sizeof(PDEV));
    // outCapacity counts data bytes only; the block is larger by the kOutBufferDataOffset bytes in
    // front of them.
    block_.assign(kOutBufferDataOffset + 512, 0);
    pdev_->outBuffer = block_.data();
    pdev_->outCapacity = 512;
  }
  void TearDown() override {
    Out_SetPrinterWrite(nullptr);
    g_printer = nullptr;
  }
  static std::vector<uint8_t> Fill(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i);
    return v;
  }
  Printer printer_;
  std::unique_ptr<PDEV> pdev_;
  std::vector<uint8_t> block_;
};

TEST_F(OutBuffer, BatchesSmallWritesAndSendsLargeOnesDirectly) {
  auto a = Fill(511, 1);
  // 511 bytes stay one below the capacity of 512, so they wait and the printer sees no call.
  EXPECT_EQ(XL_OutWrite(pdev_.get(), a.data(), 511), 1);
  EXPECT_TRUE(printer_.calls.empty());
  EXPECT_EQ(pdev_->outWaiting, 511u);
  uint8_t one = 0xAB;
  EXPECT_EQ(XL_OutWrite(pdev_.get(), &one, 1), 1);  // reaching the capacity flushes first
  ASSERT_EQ(printer_.calls.size(), 1u);
  EXPECT_EQ(printer_.calls[0], a);
  EXPECT_EQ(pdev_->outWaiting, 1u);

  auto big = Fill(513, 7);
  // 513 bytes are more than the buffer holds. The one waiting byte has to leave first to keep the
  // stream in order, so this write adds two calls to the first one.
  EXPECT_EQ(XL_OutWrite(pdev_.get(), big.data(), 513), 1);
  ASSERT_EQ(printer_.calls.size(), 3u);
  EXPECT_EQ(printer_.calls[1], std::vector<uint8_t>{0xAB});
  EXPECT_EQ(printer_.calls[2], big);  // one call
  // Length 0 succeeds even with a null pointer, and flushing an empty buffer succeeds without a
  // printer call.
  EXPECT_EQ(XL_OutWrite(pdev_.get(), nullptr, 0), 1);
  EXPECT_EQ(XL_OutFlush(pdev_.get()), 1);
  EXPECT_EQ(printer_.calls.size(), 3u);
  EXPECT_TRUE(pdev_->jobFlags & kJobBytesSent);
}

TEST_F(OutBuffer, PartialWritesContinueUntilAllBytesLeave) {
  // At 100 bytes a call, 1000 bytes need 10 calls. Each must resume where the previous one
  // stopped, or the joined bytes would differ from big.
  printer_.maxPerCall = 100;
  auto big = Fill(1000, 3);
  EXPECT_EQ(XL_OutWrite(pdev_.get(), big.data(), 1000), 1);
  std::vector<uint8_t> all;
  for (auto& c : printer_.calls) all.insert(all.end(), c.begin(), c.end());
  EXPECT_EQ(all, big);
  EXPECT_EQ(printer_.calls.size(), 10u);
}

TEST_F(OutBuffer, NoOutputDropsEverything) {
  pdev_->noOutput = 1;
  // 300 + 300 passes the capacity of 512 and 2000 exceeds it alone, so dropping is checked on the
  // batched and the direct path.
  auto a = Fill(300, 1), big = Fill(2000, 2);
  EXPECT_EQ(XL_OutWrite(pdev_.get(), a.data(), 300), 1);
  EXPECT_EQ(XL_OutWrite(pdev_.get(), a.data(), 300), 1);
  EXPECT_EQ(XL_OutWrite(pdev_.get(), big.data(), 2000), 1);
  EXPECT_EQ(XL_OutFlush(pdev_.get()), 1);
  EXPECT_TRUE(printer_.calls.empty());
  // Dropped output is still marked as sent in the job flags.
  EXPECT_TRUE(pdev_->jobFlags & kJobBytesSent);
}

TEST_F(OutBuffer, FailedOrEmptyWriteStopsTheJobsOutput) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "zero bytes written" : "write failed");
    printer_ = Printer{};
    (empty ? printer_.emptyAt : printer_.failAt) = 0;
    // Both passes share one PDEV, so the stop flag left by the first must be cleared before the
    // second.
    pdev_->jobFlags = 0;
    pdev_->outWaiting = 0;
    auto a = Fill(100, 1), big = Fill(600, 2);
    EXPECT_EQ(XL_OutWrite(pdev_.get(), a.data(), 100), 1);
    EXPECT_EQ(XL_OutFlush(pdev_.get()), 0);
    EXPECT_TRUE(pdev_->jobFlags & kJobOutputStopped);
    EXPECT_EQ(pdev_->outWaiting, 0u);  // the waiting bytes are gone
    EXPECT_EQ(XL_OutWrite(pdev_.get(), big.data(), 600), 0);
    // A small write only enters the buffer and still reports success; the stopped output shows at
    // the next flush.
    EXPECT_EQ(XL_OutWrite(pdev_.get(), a.data(), 100), 1);
    EXPECT_EQ(XL_OutFlush(pdev_.get()), 0);
    EXPECT_EQ(printer_.calls.size(), 1u);  // no call after the first failure
  }
}

TEST_F(OutBuffer, EncoderSinkWritesThroughTheBuffer) {
  PdevOutputSink sink(pdev_.get());
  XL_WriteStreamHeader(sink, 2, 0);
  XL_EndSession(sink);
  EXPECT_TRUE(printer_.calls.empty());
  // Both pieces fit in the buffer, so they reach the printer together in this one call.
  XL_OutFlush(pdev_.get());
  ASSERT_EQ(printer_.calls.size(), 1u);
  std::string got(printer_.calls[0].begin(), printer_.calls[0].end());
  EXPECT_EQ(got, std::string(") HP-PCL XL;2;0;\n\x49\x42"));
}

}  // namespace
}  // namespace vx::render
