# Included by CTest in the sanitizer build before any test runs: every test
# inherits the leak checker's options set here.
#
# The leak checker scans every thread's storage for roots.  That needs the
# modules loaded at run time to keep no thread-locals of their own (see
# vx/thread_slot.h): the checker misreads the heap block the C library gives
# such a module in each thread when the block starts 16 bytes into a page,
# and faults at exit.  The outside libraries whose per-thread blocks it
# takes for leaks are named in lsan.supp.
set(vx_lsan "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
if(DEFINED ENV{LSAN_OPTIONS} AND NOT "$ENV{LSAN_OPTIONS}" STREQUAL "")
  set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:${vx_lsan}")
else()
  set(ENV{LSAN_OPTIONS} "${vx_lsan}")
endif()
