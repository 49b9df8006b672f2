# Included by CTest in the sanitizer build before any test runs: every test
# inherits the leak checker's options set here.
#
# The leak checker scans every thread's storage for roots.  It misreads the
# heap block the C library gives a module loaded at run time for its
# thread-locals when the block starts 16 bytes into a page, and faults at
# exit ("Tracer caught signal 11").  The driver's modules keep no
# thread-locals of their own (see vx/thread_slot.h), but an outside library
# such a module brings in may: the JPEG library of the JPEG encoder module
# has one.  So the checker is told not to follow the C library's hand-out of
# those blocks (intercept_tls_get_addr=0): it then takes them for heap blocks
# like any other, so a leak can still be reported, not hidden.  The outside
# libraries whose per-thread blocks it takes for leaks are named in
# lsan.supp.
set(vx_lsan "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:intercept_tls_get_addr=0")
if(DEFINED ENV{LSAN_OPTIONS} AND NOT "$ENV{LSAN_OPTIONS}" STREQUAL "")
  set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:${vx_lsan}")
else()
  set(ENV{LSAN_OPTIONS} "${vx_lsan}")
endif()
