// Jobs: spooled documents reach the port whole and in order, to a file and
// to a raw TCP listener that is late or slow; jobs can be listed, paused
// and cancelled.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <random>

#include "spl_fixture.h"

using namespace spltest;

namespace {

// Drives the spooler through its public print calls and checks which bytes come out at the far
// end. A typical test installs the driver, adds a printer for a file or loopback port, spools
// documents, waits for the queue to empty and compares the output with what was sent. LateListener
// plays the network device on its own thread, and its Wait must return before the received data is
// read. Two tests named Helper do their work only in a second process, started by the test that
// then examines what that process left in the shared queue. Random documents come from fixed
// seeds, so each run sends the same bytes.
std::string Bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

int FreePort() {
  // The address keeps port 0, which makes bind choose an unused port, and getsockname then reads
  // the choice back. The socket is closed before returning, so the port number is only a number
  // and the caller's listener can bind it later.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// A socket listening on the loopback port with a small receive buffer, or
// -1 when the port cannot be had.
int ListenOn(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  // Lets the port be bound again although connections from an earlier socket on it may still
  // linger in TIME_WAIT.
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  int small = 4096;
  // Set before listen, because accepted connections take their buffer size from the listening
  // socket. A small buffer fills soon, so a sender with a large document has to wait for the
  // reader.
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 4) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// A raw printer on the loopback: starts listening after a delay, accepts
// after another, and reads each connection slowly until it closes.
class LateListener {
 public:
  // The thread starts inside the constructor, so the delays count from here. The arguments are
  // captured by value because the thread outlives the constructor call.
  LateListener(int port, int listen_after_ms, int accept_after_ms, size_t connections)
      : thread_([=, this] { Run(port, listen_after_ms, accept_after_ms, connections); }) {}
  ~LateListener() {
    // The flag is looked at only between connections. A thread waiting in accept or recv sees it
    // after that call returns, at the latest when the 20 second socket timeout ends it.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::vector<std::string> Wait() {
    // Joining first makes it sound to read received_ without a lock, as the thread is its only
    // writer. After the join the thread is no longer joinable, so a second Wait or the destructor
    // skips this step.
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void Run(int port, int listen_after_ms, int accept_after_ms, size_t connections) {
    std::this_thread::sleep_for(std::chrono::milliseconds(listen_after_ms));
    int s = ListenOn(port);
    // When the port cannot be bound, nothing is recorded and Wait returns an empty list, which the
    // callers catch by asserting the number of connections.
    if (s < 0) return;
    // The socket already listens during this delay, so the system completes the sender's
    // connection and buffers some data before anybody accepts it.
    std::this_thread::sleep_for(std::chrono::milliseconds(accept_after_ms));
    timeval tv{20, 0};
    // On Linux a receive timeout on a listening socket also limits accept, so a sender that never
    // connects ends the loop after 20 seconds instead of hanging the test.
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    while (received_.size() < connections && !stop_) {
      int c = accept(s, nullptr, nullptr);
      if (c < 0) break;
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      std::string got;
      char buf[1024];
      for (;;) {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        // Zero means the sender closed the connection, and a negative value means an error or the
        // timeout. Either way the bytes read so far are recorded as one document.
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
        // Slows the reader down. A document of 300000 bytes takes at least 293 reads of up to 1024
        // bytes, so about 88 milliseconds are spent in these pauses alone.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
      close(c);
      received_.push_back(std::move(got));
    }
    close(s);
  }

  // The thread is declared last because members are initialised in order of declaration: the flag
  // and the list must exist before Run can touch them.
  std::atomic<bool> stop_{false};
  std::vector<std::string> received_;
  std::thread thread_;
};

}  // namespace

TEST_F(SpoolerTest, FilePortGetsEveryJobWholeAndInOrder) {
  InstallDriver();
  std::string out = root_->path() + "/out.prn";
  HANDLE h = AddTestPrinter(u"Filer", vx::WindowsPath(out));
  std::string expected;
  for (unsigned i = 0; i < 4; i++) {
    // The sizes are 100000, 177777, 255554 and 333331 bytes, 866662 together, each with its own
    // seed. Lost, repeated or swapped jobs would therefore change the joined result.
    std::string doc = Bytes(100000 + i * 77777, i);
    PrintRaw(h, doc);
    expected += doc;
  }
  ASSERT_TRUE(WaitQueueEmpty(h));
  std::string got = ReadAll(out);
  EXPECT_EQ(got.size(), expected.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not dump the binary data into the log; the
  // size check before it gives the readable hint.
  EXPECT_TRUE(got == expected);

  // A document's own output file wins over the port.
  std::string other = root_->path() + "/other.prn";
  std::u16string other_w = vx::WindowsPath(other);
  PrintRaw(h, "to the side", other_w.c_str());
  ASSERT_TRUE(WaitQueueEmpty(h));
  EXPECT_EQ(ReadAll(other), "to the side");
  // The size is unchanged, so the redirected document added nothing to the port's file.
  EXPECT_EQ(ReadAll(out).size(), expected.size());
  ClosePrinter(h);
}

TEST_F(SpoolerTest, FilePortAsksForAFileName) {
  InstallDriver();
  HANDLE h = AddTestPrinter(u"ToFile", u"FILE:");
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"d"), nullptr, const_cast<LPWSTR>(u"RAW")};
  // This port has no file of its own and the document names none, so starting it yields job id 0
  // and a cancelled error. The same printer accepts the document below, which brings its output
  // name.
  EXPECT_EQ(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
  std::string out = root_->path() + "/named.prn";
  std::u16string out_w = vx::WindowsPath(out);
  PrintRaw(h, "named output", out_w.c_str());
  ASSERT_TRUE(WaitQueueEmpty(h));
  EXPECT_EQ(ReadAll(out), "named output");
  ClosePrinter(h);
}

TEST_F(SpoolerTest, RawTcpJobsArriveWhenTheListenerIsLateOrSlow) {
  InstallDriver();
  // The three timings are a listener ready at once, one that listens but accepts 600 milliseconds
  // later, and one whose port refuses connections for the first 700 milliseconds. The last needs
  // the sender to try again.
  struct Case {
    int listen_after_ms, accept_after_ms;
  } cases[] = {{0, 0}, {0, 600}, {700, 0}};
  int n = 0;
  for (auto& c : cases) {
    SCOPED_TRACE("listen after " + std::to_string(c.listen_after_ms) + " accept after " +
                 std::to_string(c.accept_after_ms));
    int port = FreePort();
    // Each pass adds a printer of its own, Raw0 to Raw2, because its port number is new as well.
    std::u16string name = u"Raw" + U(std::to_string(n++));
    HANDLE h = AddTestPrinter(name, U("127.0.0.1:" + std::to_string(port)));
    // Two connections are expected for two jobs. Comparing got[0] and got[1] separately shows that
    // each job has its own connection and that the order is kept.
    LateListener listener(port, c.listen_after_ms, c.accept_after_ms, 2);
    std::string first = Bytes(300000, 1), second = Bytes(5000, 2);
    PrintRaw(h, first);
    PrintRaw(h, second);
    auto got = listener.Wait();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), first.size());
    EXPECT_TRUE(got[0] == first);
    EXPECT_TRUE(got[1] == second);
    EXPECT_TRUE(WaitQueueEmpty(h));
    ClosePrinter(h);
  }
}

TEST_F(SpoolerTest, JobsCanBeListedPausedAndCancelled) {
  InstallDriver();
  std::string out = root_->path() + "/out.prn";
  HANDLE h = AddTestPrinter(u"Filer", vx::WindowsPath(out));
  // Pausing holds both jobs in the queue, so listing and cancelling do not race with the sender.
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  DWORD j1 = PrintRaw(h, "first");
  DWORD j2 = PrintRaw(h, "second");

  DWORD need = 0, count = 0;
  // The first call passes no buffer: it fails but reports the bytes needed, and the second call
  // uses that size. GetJobW and AddJobW are used the same way below.
  EXPECT_FALSE(EnumJobsW(h, 0, 10, 1, nullptr, 0, &need, &count));
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(EnumJobsW(h, 0, 10, 1, buf.data(), need, &need, &count));
  ASSERT_EQ(count, 2u);
  auto* jobs = reinterpret_cast<JOB_INFO_1W*>(buf.data());
  EXPECT_EQ(jobs[0].JobId, j1);
  EXPECT_EQ(jobs[0].Position, 1u);
  EXPECT_EQ(jobs[1].Position, 2u);
  EXPECT_EQ(jobs[0].TotalPages, 1u);
  EXPECT_EQ(A(jobs[0].pDocument), "doc");
  EXPECT_EQ(A(jobs[0].pPrinterName), "Filer");
  ASSERT_FALSE(GetJobW(h, j2, 2, nullptr, 0, &need));
  std::vector<BYTE> one(need);
  ASSERT_TRUE(GetJobW(h, j2, 2, one.data(), need, &need));
  // Size counts the document's bytes, six for "second".
  EXPECT_EQ(reinterpret_cast<JOB_INFO_2W*>(one.data())->Size, 6u);
  EXPECT_EQ(A(reinterpret_cast<JOB_INFO_2W*>(one.data())->pDriverName), "Test Driver");
  EXPECT_FALSE(GetJobW(h, 99999, 1, one.data(), need, &need));

  // Another user may not cancel the job; its owner may.
  vx::SetSysSetting("spooler.admins", "");
  vx::SetSysSetting("user.name", "mallory");
  // A new handle is opened after each change of user name, since h dates from before the change.
  HANDLE other = Open(u"Filer");
  EXPECT_FALSE(SetJobW(other, j1, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(other);
  // The job was spooled before the name was first changed, so this must be the name that was in
  // force then.
  vx::SetSysSetting("user.name", "User");
  HANDLE owner = Open(u"Filer");
  ASSERT_TRUE(SetJobW(owner, j1, 0, nullptr, JOB_CONTROL_CANCEL));
  ClosePrinter(owner);
  vx::SetSysSetting("spooler.admins", "*");

  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_RESUME));
  ASSERT_TRUE(WaitQueueEmpty(h));
  // The first job was cancelled while the printer was paused, so only the second one reaches the
  // file after the resume.
  EXPECT_EQ(ReadAll(out), "second");

  // Cancelled while still being written: later writes fail, nothing prints.
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"d"), nullptr, nullptr};
  DWORD j3 = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(h, const_cast<char*>("abc"), 3, &written));
  ASSERT_TRUE(SetJobW(h, j3, 0, nullptr, JOB_CONTROL_CANCEL));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(WritePrinter(h, const_cast<char*>("def"), 3, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  // Ending the cancelled document still succeeds, and it frees the handle for the next
  // StartDocPrinterW.
  EXPECT_TRUE(EndDocPrinter(h));
  // An aborted document leaves nothing either.
  StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  WritePrinter(h, const_cast<char*>("ghi"), 3, &written);
  EXPECT_TRUE(AbortPrinter(h));
  // Unlike a cancelled job, whose document stays open and reports ERROR_PRINT_CANCELLED, an
  // aborted one is closed, so a write finds no started document.
  EXPECT_FALSE(WritePrinter(h, const_cast<char*>("x"), 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  ASSERT_TRUE(WaitQueueEmpty(h));
  EXPECT_EQ(ReadAll(out), "second");
  ClosePrinter(h);
}

TEST_F(SpoolerTest, AddJobThenScheduleJob) {
  InstallDriver();
  std::string out = root_->path() + "/out.prn";
  HANDLE h = AddTestPrinter(u"Filer", vx::WindowsPath(out));
  DWORD need = 0;
  EXPECT_FALSE(AddJobW(h, 1, nullptr, 0, &need));
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(AddJobW(h, 1, buf.data(), need, &need));
  auto* info = reinterpret_cast<ADDJOB_INFO_1W*>(buf.data());
  // AddJobW only hands out a job id and a file path. The application writes the file itself, and
  // nothing is due for printing until ScheduleJob is called.
  WriteFile(vx::LinuxPath(info->Path), "spooled by the application");
  ASSERT_TRUE(ScheduleJob(h, info->JobId));
  // A job can be scheduled only once; the second call for the same id fails.
  EXPECT_FALSE(ScheduleJob(h, info->JobId));
  ASSERT_TRUE(WaitQueueEmpty(h));
  EXPECT_EQ(ReadAll(out), "spooled by the application");
  ClosePrinter(h);
}

TEST_F(SpoolerTest, DeletedPrinterStaysUntilItsJobsHavePrinted) {
  InstallDriver();
  std::string out = root_->path() + "/out.prn";
  HANDLE h = AddTestPrinter(u"Going", vx::WindowsPath(out));
  // The pause keeps the job waiting, so the deletion has something to wait for and its
  // intermediate state can be examined.
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  PrintRaw(h, "last words");
  ASSERT_TRUE(DeletePrinter(h));
  // The printer's key under the machine's printer list goes with it.
  auto has_key = [] {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Print\\Printers\\Going", 0,
                      KEY_READ, &k))
      return false;
    RegCloseKey(k);
    return true;
  };
  EXPECT_TRUE(has_key());
  DWORD need = 0;
  std::vector<BYTE> buf(4096);
  // The open handle goes on working after DeletePrinter, and the status shows the deletion as
  // pending.
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), 4096, &need));
  EXPECT_TRUE(reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->Status & PRINTER_STATUS_PENDING_DELETION);
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"d"), nullptr, nullptr};
  // A printer awaiting deletion takes no new documents, otherwise its queue might never run dry.
  EXPECT_EQ(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  // Resuming prints the remaining job, and that completes the deletion: afterwards the name no
  // longer opens and the registry key is gone.
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_RESUME));
  ASSERT_TRUE(WaitQueueEmpty(h));
  EXPECT_EQ(ReadAll(out), "last words");
  HANDLE gone = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Going"), &gone, nullptr));
  EXPECT_FALSE(has_key());
  ClosePrinter(h);
}

// Runs in a second process: spools a job for a port that refuses and ends
// at once, without a chance to send it.
TEST_F(SpoolerTest, HelperLeavesAJobBehind) {
  if (!JoinOtherRoot()) GTEST_SKIP() << "runs only as the other process";
  HANDLE h = Open(u"Raw");
  PrintRaw(h, "left behind by a process that ended");
  // Leaves without running destructors or exit handlers, so no orderly shutdown gets a chance to
  // finish or remove the job.
  _exit(0);
}

TEST_F(SpoolerTest, JobOfAnEndedProcessIsSentByTheNext) {
  InstallDriver();
  int port = FreePort();
  HANDLE h = AddTestPrinter(u"Raw", U("127.0.0.1:" + std::to_string(port)));
  const int status = RunHelper("HelperLeavesAJobBehind");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  DWORD need = 0, count = 0;
  EnumJobsW(h, 0, 10, 1, nullptr, 0, &need, &count);
  // The helper does not check the result of PrintRaw, so its exit status alone would not prove
  // that a job was queued. A non-zero size means there is something to list.
  EXPECT_GT(need, 0u) << "the job should still be queued";
  // Started only after the helper has ended, so the port refused connections for that process's
  // whole life and the job must come from this one.
  LateListener listener(port, 0, 0, 1);
  ClosePrinter(Open(u"Raw"));  // any spooler call wakes the sender
  auto got = listener.Wait();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "left behind by a process that ended");
  EXPECT_TRUE(WaitQueueEmpty(h));
  ClosePrinter(h);
}

// A job is sent while another connection holds the write lock: it arrives
// whole and leaves the queue once the lock goes.  A job stuck on a device
// that takes nothing stops when it is cancelled, and the next job goes on.
TEST_F(SpoolerTest, JobsLeaveTheQueueWhileOthersWriteOrCancel) {
  InstallDriver();
  const std::string out = root_->path() + "/locked.prn";
  HANDLE h = AddTestPrinter(u"Locked", vx::WindowsPath(out));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((root_->path() + "/system.db").c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the database's write lock at once, not at the first write, so the lock is held
  // before the job is spooled.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  const std::string doc = Bytes(70000, 7);
  PrintRaw(h, doc);
  // The thread still uses the connection for its COMMIT, so it must be joined before the
  // connection is closed.
  release.join();
  sqlite3_close(other);
  EXPECT_TRUE(WaitQueueEmpty(h));
  EXPECT_TRUE(ReadAll(out) == doc);
  ClosePrinter(h);

  // A listener that accepts nothing and reads nothing.
  const int port = FreePort();
  // Nobody calls accept, yet the system completes the connection from the backlog. The sender
  // connects and then stalls once the buffers are full.
  const int s = ListenOn(port);
  ASSERT_GE(s, 0);
  HANDLE stuck = AddTestPrinter(u"Stuck", U("127.0.0.1:" + std::to_string(port)));
  // The document is 4 MiB, 4194304 bytes, against a requested receive buffer of 4096, so it is
  // still being sent when the cancel comes.
  const DWORD id = PrintRaw(stuck, Bytes(4 << 20, 8));
  // Being sent (the device holds it), then cancelled.
  bool printing = false;
  // Polls up to 200 times at 25 millisecond intervals, about five seconds, until the job shows as
  // printing. Cancelling earlier would test a waiting job instead of a stuck one.
  for (int i = 0; i < 200 && !printing; ++i) {
    DWORD need = 0, count = 0;
    EnumJobsW(stuck, 0, 1, 1, nullptr, 0, &need, &count);
    std::vector<BYTE> buf(need ? need : 1);
    printing = EnumJobsW(stuck, 0, 1, 1, buf.data(), need, &need, &count) && count == 1 &&
               (reinterpret_cast<JOB_INFO_1W*>(buf.data())->Status & JOB_STATUS_PRINTING);
    if (!printing) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(printing);
  ASSERT_TRUE(SetJobW(stuck, id, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_TRUE(WaitQueueEmpty(stuck, 5));
  // Closed only after the queue was checked, so it is the cancel and not a broken connection that
  // ends the stuck job.
  close(s);
  ClosePrinter(stuck);
}

namespace {

struct JobSeen {
  DWORD status = 0;
  std::string reason;  // pStatus, empty when none
};

// The jobs of a printer as listed, in queue order.
std::vector<JobSeen> Jobs(HANDLE h) {
  DWORD need = 0, count = 0;
  EnumJobsW(h, 0, 100, 2, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need ? need : 1);
  // An empty list is returned both when nothing is queued and when the listing fails.
  if (!need || !EnumJobsW(h, 0, 100, 2, buf.data(), need, &need, &count)) return {};
  std::vector<JobSeen> out;
  auto* jobs = reinterpret_cast<JOB_INFO_2W*>(buf.data());
  // The strings lie inside buf, which goes away on return, so they are copied into the result.
  for (DWORD i = 0; i < count; ++i) out.push_back({jobs[i].Status, jobs[i].pStatus ? A(jobs[i].pStatus) : ""});
  return out;
}

// Waits until the printer's first job shows an error with its reason.
std::vector<JobSeen> WaitForFailure(HANDLE h) {
  for (int i = 0; i < 400; ++i) {
    auto jobs = Jobs(h);
    // Only the head of the queue is examined, so the job expected to fail must be the first one.
    if (!jobs.empty() && !jobs[0].reason.empty()) return jobs;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // After about ten seconds the current list is returned as it stands, and the caller's checks
  // then show what was wrong.
  return Jobs(h);
}

size_t SpoolFiles() {
  size_t n = 0;
  const std::string dir = vx::LinuxPath(u"C:\\Windows\\System32\\spool\\PRINTERS");
  std::error_code ec;
  // With the error code a missing directory gives an empty range and a count of zero instead of an
  // exception. Each comparison adds 1 for a spool file and 0 otherwise.
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) n += e.path().extension() == ".SPL";
  return n;
}

}  // namespace

// A job whose own file cannot be written fails at once, says why, and is
// never sent anywhere else; the jobs behind it go on.
TEST_F(SpoolerTest, JobWhoseFileCannotBeWrittenFails) {
  InstallDriver();
  const std::string port = root_->path() + "/port.prn";
  HANDLE h = AddTestPrinter(u"Filer", vx::WindowsPath(port));
  std::filesystem::create_directories(root_->path() + "/folder");
  WriteFile(root_->path() + "/plain", "a file, not a folder");
  // The first two outputs fail because of their path: one is a folder, the other lies beneath a
  // plain file. The device /dev/full can be opened but refuses the data, so it covers a failure
  // while writing.
  struct Case {
    std::string output;
    const char* reason;
  } cases[] = {
      {root_->path() + "/folder", "Is a directory"},
      {root_->path() + "/plain/job.prn", "Not a directory"},
      {"/dev/full", "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::u16string output = vx::WindowsPath(c.output);
    PrintRaw(h, "undeliverable", output.c_str());
    auto jobs = WaitForFailure(h);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].status & JOB_STATUS_ERROR);
    EXPECT_FALSE(jobs[0].status & JOB_STATUS_PRINTING);
    EXPECT_NE(jobs[0].reason.find(c.reason), std::string::npos) << jobs[0].reason;
    EXPECT_NE(jobs[0].reason.find(c.output), std::string::npos) << jobs[0].reason;
    // The next job is not held behind it, and the failed one stays out of every file.
    const std::string good = root_->path() + "/good.prn";
    const std::u16string good_w = vx::WindowsPath(good);
    PrintRaw(h, "delivered", good_w.c_str());
    PrintRaw(h, "to the port");
    // Waits until only the failed job is left, which means both later jobs have gone past it.
    for (int i = 0; i < 400 && Jobs(h).size() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(Jobs(h).size(), 1u);
    EXPECT_EQ(ReadAll(good), "delivered");
    EXPECT_EQ(ReadAll(port), "to the port");
    // Both files are removed so that the next case cannot pass on output left by this one.
    std::filesystem::remove(good);
    std::filesystem::remove(port);
    // Deleting the failed job empties the queue.
    DWORD need = 0, count = 0;
    EnumJobsW(h, 0, 1, 1, nullptr, 0, &need, &count);
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(EnumJobsW(h, 0, 1, 1, buf.data(), need, &need, &count));
    // The failed job is the only one left, so the first entry is the one to delete.
    ASSERT_TRUE(SetJobW(h, reinterpret_cast<JOB_INFO_1W*>(buf.data())->JobId, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_TRUE(Jobs(h).empty());
  }
  // Deleting the three failed jobs must also have removed their spool files.
  EXPECT_EQ(SpoolFiles(), 0u);
  ClosePrinter(h);
}

// Runs in a second process: starts a document, writes part of it and dies
// before it can finish or abort it.
TEST_F(SpoolerTest, HelperDiesWhileSpooling) {
  if (!JoinOtherRoot()) GTEST_SKIP() << "runs only as the other process";
  HANDLE h = Open(u"Filer");
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"half"), nullptr, nullptr};
  if (!StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc))) _exit(1);
  DWORD written = 0;
  WritePrinter(h, const_cast<char*>("half a job"), 10, &written);
  // The ten bytes are the length of "half a job". Exit status 0 tells the parent that the document
  // was started and written in full.
  _exit(written == 10 ? 0 : 1);
}

TEST_F(SpoolerTest, SpoolingJobOfAnEndedProcessIsRemoved) {
  InstallDriver();
  const std::string out = root_->path() + "/out.prn";
  HANDLE h = AddTestPrinter(u"Filer", vx::WindowsPath(out));
  const int status = RunHelper("HelperDiesWhileSpooling");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  {
    // What the dead process left: its job, still spooling, and the spool file.
    vx::SysStmt q("SELECT COUNT(*) FROM spl_jobs WHERE state=0");
    // The table is read directly because listing the jobs through the spooler would already remove
    // the one left behind, as the check further down shows.
    ASSERT_EQ(q.Step(), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q.get(), 0), 1);
  }
  EXPECT_EQ(SpoolFiles(), 1u);
  // The next look at the queue finds it gone, with its spool file.
  EXPECT_TRUE(Jobs(h).empty());
  EXPECT_EQ(SpoolFiles(), 0u);
  // A job of this process that is still being spooled stays.
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"mine"), nullptr, nullptr};
  // The owner of this job is still running, so the same listing that dropped the dead process's
  // job must keep it.
  ASSERT_TRUE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)));
  EXPECT_EQ(Jobs(h).size(), 1u);
  ASSERT_TRUE(EndDocPrinter(h));
  ASSERT_TRUE(WaitQueueEmpty(h));
  // The second document is empty, so the test accepts a missing output file and insists only that
  // the dead process's bytes are not in it.
  EXPECT_FALSE(std::filesystem::exists(out) && ReadAll(out).find("half") != std::string::npos);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, JobToATcpIpMonitorPortReachesTheLoopbackListener) {
  InstallDriver();
  const int port = FreePort();
  PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE mon = nullptr;
  // The XcvMonitor name opens the port monitor itself instead of a printer, and adding a port
  // through it asks for administer access.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvMonitor Standard TCP/IP Port"), &mon, &admin));
  PORT_DATA_1 pd{};
  const std::u16string name = u"IP_127.0.0.1", host = u"127.0.0.1";
  // The structure was zeroed, so the copied names are already followed by their terminators.
  std::copy(name.begin(), name.end(), pd.sztPortName);
  std::copy(host.begin(), host.end(), pd.sztHostAddress);
  pd.dwVersion = 1;
  pd.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  pd.cbSize = sizeof pd;
  pd.dwPortNumber = static_cast<DWORD>(port);
  // The status starts at 99 so that a zero afterwards proves the call wrote it. The return value
  // and the status are separate results, and both are checked.
  DWORD status = 99, need = 0;
  ASSERT_TRUE(XcvDataW(mon, u"AddPort", reinterpret_cast<BYTE*>(&pd), sizeof pd, nullptr, 0, &need, &status));
  ASSERT_EQ(status, 0u);
  ClosePrinter(mon);
  // The printer refers to the port by name; the address and port number come from the data given
  // to the monitor.
  HANDLE h = AddTestPrinter(u"Loopback", name);
  LateListener listener(port, 0, 0, 1);
  PrintRaw(h, "\x1b%-12345X@PJL\r\nbytes for the device");
  auto got = listener.Wait();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "\x1b%-12345X@PJL\r\nbytes for the device");
  EXPECT_TRUE(WaitQueueEmpty(h));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, PurgeClearsJobsUnlessThePrinterKeepsThem) {
  InstallDriver();
  // The second setting shows how the list is matched: entries are separated by semicolons, the
  // blank before "stuck" is ignored, and so is the difference in case from the printer's name
  // "Stuck".
  struct Case {
    const char16_t* printer;
    const char* keep_setting;
    DWORD jobs_after;
  } cases[] = {{u"Purged", "", 0}, {u"Stuck", "Other; stuck", 2}};
  for (auto& c : cases) {
    SCOPED_TRACE(A(reinterpret_cast<const WCHAR*>(c.printer)));
    vx::SetSysSetting("spooler.purge_keeps_jobs", c.keep_setting);
    HANDLE h = AddTestPrinter(c.printer, u"NUL:");
    // Paused so that both jobs are still queued when the purge comes; otherwise they could print
    // first and the count would prove nothing.
    ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
    PrintRaw(h, "first");
    PrintRaw(h, "second");
    // The purge reports success in both cases, so only the job count read below tells whether the
    // jobs were kept.
    ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PURGE));
    DWORD need = 0;
    GetPrinterW(h, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), need, &need));
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->cJobs, c.jobs_after);
    ClosePrinter(h);
  }
}
