/*
 * Exercises the Win32 thread and synchronisation calls as a program would use them, from critical
 * sections and waitable objects to thread-local storage, interlocked operations and priorities.
 * Second threads are mostly lambdas started with Spawn and collected with Exit, whose return value
 * carries the lambda's verdict back to the test. Those lambdas capture locals by reference, so a
 * test has to wait for its threads before the locals go away. A wait with a zero timeout is used
 * as a poll, but it takes what it finds, so the checks in a test build on each other and their
 * order matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <unistd.h>

#include <vector>

#include "vx/kobject.h"
#include "vx/thread_slot.h"
#include "winbase.h"

namespace {

// Runs fn on a new thread (CreateThread) and answers its handle.
template <class F>
HANDLE Spawn(F* fn, DWORD flags = 0, DWORD* tid = nullptr) {
  // The callable itself travels as the thread parameter, and the captureless lambda turns it back
  // into an F. Only the pointer is passed, so *fn has to outlive the thread.
  return CreateThread(
      nullptr, 0, [](LPVOID p) -> DWORD { return (*static_cast<F*>(p))(); }, fn, flags, tid);
}

// Waits for the thread, then closes the handle, so the caller must not use it afterwards. The
// ten-second limit turns a stuck thread into a failed check instead of a hung run; the code read
// would then still be STILL_ACTIVE.
DWORD Exit(HANDLE thread) {
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  CloseHandle(thread);
  return code;
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  ASSERT_TRUE(TryEnterCriticalSection(&cs));  // the owner enters again
  EXPECT_EQ(cs.RecursionCount, 2);
  EXPECT_EQ(cs.OwningThread, GetCurrentThreadId());

  // Answers 1 if the calling thread could enter. It leaves again at once, so a successful try does
  // not change the state for later checks. It has to run on another thread, because the owner
  // would simply enter again.
  auto try_other = [&]() -> DWORD {
    if (!TryEnterCriticalSection(&cs)) return 0;
    LeaveCriticalSection(&cs);
    return 1;
  };
  EXPECT_EQ(Exit(Spawn(&try_other)), 0u);
  LeaveCriticalSection(&cs);
  EXPECT_EQ(Exit(Spawn(&try_other)), 0u);  // still held once
  LeaveCriticalSection(&cs);
  EXPECT_EQ(cs.OwningThread, 0u);
  EXPECT_EQ(Exit(Spawn(&try_other)), 1u);

  // A plain counter stays exact under the section.
  long counter = 0;
  auto work = [&]() -> DWORD {
    for (int i = 0; i < 20000; ++i) {
      EnterCriticalSection(&cs);
      // Entering twice means the inner leave must not let another thread in. With four threads of
      // 20000 rounds, any lost increment would leave the total below 80000.
      EnterCriticalSection(&cs);
      ++counter;
      LeaveCriticalSection(&cs);
      LeaveCriticalSection(&cs);
    }
    return 0;
  };
  std::vector<HANDLE> threads;
  for (int i = 0; i < 4; ++i) threads.push_back(Spawn(&work));
  // With TRUE the wait succeeds only when all four threads have ended, so counter can then be read
  // without the section.
  EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, 30000), WAIT_OBJECT_0);
  for (HANDLE t : threads) CloseHandle(t);
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&cs);
}

TEST(Events, AutoAndManualResetWithWaitForMultipleObjects) {
  HANDLE autoev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[] = {autoev, manual};

  // FALSE asks for any one of the objects. The result carries the index of the one taken, so the
  // manual event at index 1 is reported as WAIT_OBJECT_0 + 1.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), (DWORD)WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);  // manual stays set
  SetEvent(autoev);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);  // lowest index wins
  EXPECT_EQ(WaitForSingleObject(autoev, 0), (DWORD)WAIT_TIMEOUT);      // and was taken

  // Wait-all takes all or nothing: a set auto event is not consumed while the
  // other is unset.
  ResetEvent(manual);
  SetEvent(autoev);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), (DWORD)WAIT_TIMEOUT);
  // Polling the auto event shows that the timed-out wait-all left it set. This poll takes it,
  // which is why it is set again below.
  EXPECT_EQ(WaitForSingleObject(autoev, 0), WAIT_OBJECT_0);
  SetEvent(autoev);
  SetEvent(manual);
  // Both are set now, so the wait takes both: the auto event is reset by it, while the manual one
  // stays set, as the next two polls show.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoev, 0), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);

  // An auto event set once releases exactly one of two waiters.
  std::atomic<int> woken{0};
  // The 300 ms limit lets the waiter that gets nothing end by itself, so both threads can be
  // joined.
  auto waiter = [&]() -> DWORD {
    if (WaitForSingleObject(autoev, 300) == WAIT_OBJECT_0) ++woken;
    return 0;
  };
  HANDLE w1 = Spawn(&waiter), w2 = Spawn(&waiter);
  Sleep(50);
  // The event stays set until a wait takes it, and that wait resets it, so the count is one even
  // if a waiter arrives only after this call.
  SetEvent(autoev);
  Exit(w1);
  Exit(w2);
  EXPECT_EQ(woken.load(), 1);

  // A wait with INFINITE returns when another thread sets the event.
  auto setter = [&]() -> DWORD {
    Sleep(20);
    SetEvent(autoev);
    return 0;
  };
  HANDLE s = Spawn(&setter);
  EXPECT_EQ(WaitForSingleObject(autoev, INFINITE), WAIT_OBJECT_0);
  Exit(s);
  CloseHandle(autoev);
  CloseHandle(manual);
}

TEST(Events, PulseReleasesOnlyTheThreadsWaitingThen) {
  // Runs the same steps for both kinds: a pulse releases both waiters of a manual event but only
  // one of an auto event.
  for (BOOL manual : {TRUE, FALSE}) {
    HANDLE ev = CreateEventW(nullptr, manual, FALSE, nullptr);
    HANDLE ready = CreateSemaphoreW(nullptr, 0, 2, nullptr);
    HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> released{0};
    auto waiter = [&]() -> DWORD {
      // The two events give different results: index 1 means the pulse released this thread, index
      // 0 that it had to be let go by other. Only the first is counted.
      HANDLE pair[] = {other, ev};
      // Posted just before the wait, so it says only that the thread is about to wait. The test
      // therefore sleeps a little after collecting both posts.
      ReleaseSemaphore(ready, 1, nullptr);
      if (WaitForMultipleObjects(2, pair, FALSE, 5000) == WAIT_OBJECT_0 + 1) ++released;
      return 0;
    };
    HANDLE w1 = Spawn(&waiter), w2 = Spawn(&waiter);
    EXPECT_EQ(WaitForSingleObject(ready, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ready, 5000), WAIT_OBJECT_0);
    Sleep(50);  // both are in their waits
    EXPECT_TRUE(PulseEvent(ev));
    // A manual event, so it stays set and frees a remaining waiter whenever that one looks.
    SetEvent(other);  // lets a waiter the pulse did not release go
    Exit(w1);
    Exit(w2);
    EXPECT_EQ(released.load(), manual ? 2 : 1) << (manual ? "manual" : "auto");
    EXPECT_EQ(WaitForSingleObject(ev, 0), (DWORD)WAIT_TIMEOUT);

    // With nobody waiting a pulse only resets it.
    SetEvent(ev);
    // The event was set beforehand, so the timeout that follows shows that the pulse left it unset
    // rather than signalled for a later wait.
    EXPECT_TRUE(PulseEvent(ev));
    EXPECT_EQ(WaitForSingleObject(ev, 0), (DWORD)WAIT_TIMEOUT);
    for (HANDLE h : {ev, ready, other}) CloseHandle(h);
  }
}

TEST(Events, NamedObjectsShareOneNameSpace) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"vx-test-event");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  HANDLE b = CreateEventW(nullptr, FALSE, TRUE, u"vx-test-event");  // opens: the flags are ignored
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // The second create asked for a signalled auto event. The timeout shows that the first one's
  // unset state was kept, and the two successful waits below show the same for its manual reset.
  EXPECT_EQ(WaitForSingleObject(b, 0), (DWORD)WAIT_TIMEOUT);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // still manual
  HANDLE c = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"vx-test-event");
  EXPECT_NE(c, nullptr);

  SetLastError(0);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"vx-test-event"), nullptr);  // another type
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  SetLastError(0);
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"VX-TEST-EVENT"), nullptr);  // names keep their case
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

  // All three handles refer to the same object, so each has to be closed before the name can go.
  for (HANDLE h : {a, b, c}) CloseHandle(h);
  // With the last handle gone the name is free again.
  HANDLE d = CreateEventW(nullptr, TRUE, FALSE, u"vx-test-event");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(d, 0), (DWORD)WAIT_TIMEOUT);
  CloseHandle(d);
}

TEST(Mutexes, RecursiveOwnershipReleaseByOwnerOnlyAndAbandonment) {
  // TRUE makes the creating thread the owner from the start, with a count of 1.
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // owner again: count 2

  DWORD other_wait = 0, other_release_error = 0;
  // Tries to take the mutex and then to release it from a thread that does not own it. Clearing
  // the last error first makes sure the code recorded comes from ReleaseMutex.
  auto other = [&]() -> DWORD {
    other_wait = WaitForSingleObject(m, 20);
    SetLastError(0);
    if (!ReleaseMutex(m)) other_release_error = GetLastError();
    return 0;
  };
  Exit(Spawn(&other));
  EXPECT_EQ(other_wait, (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(other_release_error, (DWORD)ERROR_NOT_OWNER);

  // Brings the count from 2 to 1, so the other thread still times out; the next release brings it
  // to 0, and a third finds no owner and fails.
  EXPECT_TRUE(ReleaseMutex(m));
  Exit(Spawn(&other));
  EXPECT_EQ(other_wait, (DWORD)WAIT_TIMEOUT);  // still held once
  EXPECT_TRUE(ReleaseMutex(m));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);

  // A thread that ends holding the mutex abandons it: the next wait gets it
  // with WAIT_ABANDONED, the one after that normally.
  auto hold_and_end = [&]() -> DWORD { return WaitForSingleObject(m, 0); };
  // The thread's exit code is its own wait result, which shows that it did get the mutex. Its
  // mutexes are abandoned before it is marked as ended, so the abandonment is in place once Exit
  // returns.
  EXPECT_EQ(Exit(Spawn(&hold_and_end)), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m, 1000), (DWORD)WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));

  // Also when it leaves by ExitThread, and in a wait on several objects.
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // ExitThread does not return, so the lambda needs no return statement. The thread's end still
  // runs the same finishing step, which abandons the mutex and keeps 42 as the exit code.
  auto hold_and_exit = [&]() -> DWORD {
    WaitForSingleObject(m, 0);
    ExitThread(42);
  };
  EXPECT_EQ(Exit(Spawn(&hold_and_exit)), 42u);
  HANDLE pair[] = {ev, m};
  // ev is never set, so only the mutex can end the wait. An abandoned result carries the index
  // too, here 1.
  EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 1000), WAIT_ABANDONED_0 + 1);
  ReleaseMutex(m);
  CloseHandle(ev);
  CloseHandle(m);
}

TEST(Semaphores, CountWithinTheMaximum) {
  HANDLE s = CreateSemaphoreW(nullptr, 1, 2, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), (DWORD)WAIT_TIMEOUT);
  LONG prev = -1;
  // The count is 0 and the maximum 2, so adding 2 just fits; prev receives the count from before
  // the release.
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &prev));
  EXPECT_EQ(prev, 0);
  SetLastError(0);
  // With the count at 2 there is no room for one more. The refused release changes nothing:
  // exactly two waits succeed below.
  EXPECT_FALSE(ReleaseSemaphore(s, 1, &prev));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(CreateSemaphoreW(nullptr, 3, 2, nullptr), nullptr);
  CloseHandle(s);
}

// Derives from KObject directly, without the SyncObject override that makes an object waitable.
struct NotWaitable : vx::KObject {};

TEST(Waits, FailuresAnswerWaitFailed) {
  // Set from the start, so a wait on it would succeed at once. The failures below therefore come
  // from the checks on the arguments, even where ev stands first in the list.
  HANDLE ev = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE plain = vx::NewHandle(std::make_shared<NotWaitable>());
  HANDLE bogus = reinterpret_cast<HANDLE>(uintptr_t{0x7fff0});
  std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, ev);
  struct Case {
    const char* what;
    std::vector<HANDLE> handles;
    DWORD count;
    BOOL all;
    DWORD error;
  } cases[] = {
      {"no handles", {ev}, 0, FALSE, ERROR_INVALID_PARAMETER},
      {"too many", many, MAXIMUM_WAIT_OBJECTS + 1, FALSE, ERROR_INVALID_PARAMETER},
      {"unknown handle", {ev, bogus}, 2, FALSE, ERROR_INVALID_HANDLE},
      {"object that cannot be waited for", {plain}, 1, FALSE, ERROR_INVALID_HANDLE},
      {"one object twice in wait-all", {ev, ev}, 2, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles.data(), c.all, 0), WAIT_FAILED) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // The same object twice is refused only for wait-all; a wait for any one accepts it and reports
  // the first index.
  EXPECT_EQ(WaitForMultipleObjects(2, std::vector<HANDLE>{ev, ev}.data(), FALSE, 0), WAIT_OBJECT_0);
  CloseHandle(plain);
  CloseHandle(ev);
}

TEST(Threads, ExitCodesIdsAndSuspendedStart) {
  // Keeps the thread running until the test has seen STILL_ACTIVE and a timed-out wait on its
  // handle.
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD seen_tid = 0;
  auto body = [&]() -> DWORD {
    seen_tid = GetCurrentThreadId();
    WaitForSingleObject(gate, INFINITE);
    return 7;
  };
  DWORD tid = 0;
  HANDLE t = Spawn(&body, 0, &tid);
  ASSERT_NE(t, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(t, 10), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(GetThreadId(t), tid);
  SetEvent(gate);
  EXPECT_EQ(Exit(t), 7u);
  // Read only after Exit has waited for the thread, so its write to seen_tid is complete.
  EXPECT_EQ(seen_tid, tid);
  EXPECT_NE(tid, GetCurrentThreadId());

  std::atomic<bool> ran{false};
  auto quick = [&]() -> DWORD {
    ran = true;
    return 0;
  };
  HANDLE s = Spawn(&quick, CREATE_SUSPENDED);
  EXPECT_EQ(WaitForSingleObject(s, 30), (DWORD)WAIT_TIMEOUT);
  EXPECT_FALSE(ran.load());
  // ResumeThread answers the suspend count from before the call: 1 here, which drops to 0 and lets
  // the routine start.
  EXPECT_EQ(ResumeThread(s), 1u);
  EXPECT_EQ(Exit(s), 0u);
  EXPECT_TRUE(ran.load());

  EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
  EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
  EXPECT_EQ(GetCurrentProcessId(), (DWORD)getpid());
  CloseHandle(gate);
}

TEST(ThreadLocalStorage, ValuesPerThreadAndFreedSlotsReadEmpty) {
  DWORD i = TlsAlloc();
  ASSERT_NE(i, TLS_OUT_OF_INDEXES);
  int mine = 1, theirs = 2;
  EXPECT_TRUE(TlsSetValue(i, &mine));
  // Starts as a non-null pointer, so finding null later proves that the other thread read an empty
  // slot.
  void* other_before = &mine;
  auto other = [&]() -> DWORD {
    other_before = TlsGetValue(i);
    TlsSetValue(i, &theirs);
    return TlsGetValue(i) == &theirs;
  };
  EXPECT_EQ(Exit(Spawn(&other)), 1u);
  EXPECT_EQ(other_before, nullptr);
  // Plants an error so that the check below can see TlsGetValue clear it. A null value is allowed,
  // so the last error is what tells success from failure.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(TlsGetValue(i), &mine);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);

  EXPECT_TRUE(TlsFree(i));
  // The lowest free slot is handed out, so the same index comes back. Freeing and allocating each
  // raise its generation, say from 1 to 2 to 3, and the value stored under 1 no longer counts.
  DWORD j = TlsAlloc();
  EXPECT_EQ(j, i);                    // the slot is reused...
  EXPECT_EQ(TlsGetValue(j), nullptr);  // ...empty
  EXPECT_TRUE(TlsFree(j));

  // One index lies within the table but has been freed, the other lies beyond its 1088 slots; both
  // must be refused alike.
  for (DWORD bad : {i, DWORD{5000}}) {
    SetLastError(0);
    EXPECT_EQ(TlsGetValue(bad), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(TlsSetValue(bad, &mine));
    EXPECT_FALSE(TlsFree(bad));
  }
}

// The per-thread state of run-time-loaded modules: a value and a block per
// thread, neither touching the thread's last error; a slot given back and
// taken again reads empty.
TEST(ThreadSlot, ValuesAndBlocksPerThread) {
  // Held by pointer so that the slot can be given back in the middle of the test.
  auto slot = std::make_unique<vx::ThreadSlot>();
  int mine = 1;
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(slot->Get(), nullptr);
  slot->Set(&mine);
  EXPECT_EQ(slot->Get(), &mine);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);

  vx::ThreadSlot blocks;
  auto* block = static_cast<unsigned char*>(blocks.Block(64));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0] | block[63], 0);
  block[63] = 7;
  // The block is kept while its generation matches and it is at least as large as asked; a larger
  // request would replace it with a new zeroed one.
  EXPECT_EQ(blocks.Block(64), block);  // the same block on the next ask
  std::atomic<void*> theirs{nullptr};
  std::atomic<bool> clean{false};
  auto other = [&]() -> DWORD {
    auto* b = static_cast<unsigned char*>(blocks.Block(64));
    theirs = b;
    clean = b && b[63] == 0;
    return slot->Get() == nullptr;
  };
  EXPECT_EQ(Exit(Spawn(&other)), 1u);
  // Only the address is compared, since the other thread's block was freed when that thread ended.
  EXPECT_NE(theirs.load(), static_cast<void*>(block));
  EXPECT_TRUE(clean.load());
  EXPECT_EQ(block[63], 7);

  // A module unloaded and loaded again: its new slot starts empty.
  slot.reset();
  // Takes the index that slot has just freed, where this thread's entry still holds &mine from the
  // older generation. The mismatch makes it read as null.
  vx::ThreadSlot again;
  EXPECT_EQ(again.Get(), nullptr);
  auto* fresh = static_cast<unsigned char*>(again.Block(16));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh[0], 0);
}

TEST(Interlocked, AnswersOldOrNewValuesAsWindowsDoes) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  // Increment and decrement answer the new value, exchange and add the old one: v goes 5, 6, 5, 9,
  // 12, and this call answers 9.
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 0), 12);  // no match: unchanged
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
  int a = 0, b = 0;
  PVOID p = &a;
  EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
  // p holds &b, not the expected &a, so nothing is stored and the current &b is answered. The next
  // call expects &b and does swap.
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &a), &b);
  EXPECT_EQ(p, &b);
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &b), &b);
  EXPECT_EQ(p, &a);

  LONG shared = 0;
  auto bump = [&]() -> DWORD {
    for (int i = 0; i < 50000; ++i) InterlockedIncrement(&shared);
    return 0;
  };
  HANDLE t[] = {Spawn(&bump), Spawn(&bump), Spawn(&bump)};
  EXPECT_EQ(WaitForMultipleObjects(3, t, TRUE, 30000), WAIT_OBJECT_0);
  for (HANDLE h : t) CloseHandle(h);
  // Three threads of 50000 increments each; a plain ++ could lose some.
  EXPECT_EQ(shared, 150000);
}

}  // namespace

TEST(Threads, PrioritiesAreKeptPerThreadAndChecked) {
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
  ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
  // A suspended thread takes the priority given before it runs, and sees it
  // through its own pseudo handle.
  HANDLE t = CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD { return static_cast<DWORD>(GetThreadPriority(GetCurrentThread()) + 100); },
      nullptr, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(t, nullptr);
  // Hands on this thread's priority, THREAD_PRIORITY_BELOW_NORMAL, which is -1. The new thread
  // adds 100 to what it sees and so ends with 99, where the default of 0 would give 100.
  ASSERT_TRUE(SetThreadPriority(t, GetThreadPriority(GetCurrentThread())));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
  ResumeThread(t);
  ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 99u);
  // Valid values are -2 to 2 and the two extremes -15 and 15, so these lie just outside the range
  // or next to an extreme.
  for (int bad : {3, -3, 14, 16, -16}) {
    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(t, bad)) << bad;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // The thread has ended, but its handle is still open and keeps the record, so a priority can
  // still be stored and read.
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_TIME_CRITICAL));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_TIME_CRITICAL);
  CloseHandle(t);
  EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
  // The priority belongs to the thread running the tests, so it is put back for tests that run
  // later on it.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}
