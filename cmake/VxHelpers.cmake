# vx_add_tests(<name> <dir> [LIBS ...])
# Builds every *.cpp of <dir> into one GoogleTest program <name> and registers
# its tests with CTest.  Each test gets a fresh temporary system root through
# the test support library, so tests never share state through the disk.
function(vx_add_tests name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vx_testsupport GTest::gtest GTest::gtest_main GTest::gmock pthread)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Where a test finds the files beside it and the tree's sources, whatever
  # form the compiler was given the paths in.
  target_compile_definitions(${name} PRIVATE VX_TESTS_DIR="${dir}" VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(VX_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Under the sanitizers' instrumentation gcc can no longer see that
    # std::regex, with which tests read the sources and the sample models,
    # sets its own states, and guesses they may be read unset.
    target_compile_options(${name} PRIVATE -Wno-maybe-uninitialized)
  endif()
  # Each test is labelled with its program, so that a run can pick programs.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "VX_MODULE_DIR=${VX_MODULE_DIR}"
                       LABELS ${name})
endfunction()

# vx_add_module(<target> <FILE.DLL> sources...)
# A driver module: a shared object named as the driver's file, exporting only
# what it marks for export, bound to its own copies of shared code.
function(vx_add_module target filename)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${filename}
    LIBRARY_OUTPUT_DIRECTORY ${VX_MODULE_DIR}
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Under clang's sanitizers a shared object takes the sanitizer runtime from
  # the program that loads it, so its references stay open until then.
  if((VX_FUZZ OR VX_CHECK_FUNCTION_TYPES OR VX_CHECK_UB) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  else()
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined)
  endif()
  target_link_libraries(${target} PRIVATE vxplatform)
endfunction()
