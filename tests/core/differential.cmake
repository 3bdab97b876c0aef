# Differential runs of the conversion core against two independent
# references: MPFR and, on x86, the hardware's 80-bit long double.
#
# The ordinary run checks a few hundred thousand seeded cases. The
# environment variables ZEMBRA_DIFF_CASES (a multiplier of every count) and
# ZEMBRA_DIFF_SEED change the run; ZEMBRA_DIFF_ALL_SINGLES=1 turns on the
# check of all 2^32 single-precision patterns through the writer, and
# ZEMBRA_ROUNDTRIP_ALL=1 that of their anatomy's roundtrip texts.
find_library(ZEMBRA_MPFR_LIBRARY mpfr)
find_library(ZEMBRA_GMP_LIBRARY gmp)
find_path(ZEMBRA_MPFR_INCLUDE_DIR mpfr.h)
find_package(Threads REQUIRED)

if(NOT ZEMBRA_MPFR_LIBRARY OR NOT ZEMBRA_GMP_LIBRARY OR NOT ZEMBRA_MPFR_INCLUDE_DIR)
  message(WARNING "MPFR or GMP not found (Debian: libmpfr-dev libgmp-dev): "
                  "core_differential_test is not built")
  return()
endif()

zembra_add_gtest(core_differential_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/reference_common.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reference_mpfr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reference_x87.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reference_inputs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/differential_reference_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/differential_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/anatomy_differential_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wide_reader_differential_test.cpp
  LIBS zembra::core_internal ${ZEMBRA_MPFR_LIBRARY} ${ZEMBRA_GMP_LIBRARY} Threads::Threads)
target_include_directories(core_differential_test PRIVATE ${ZEMBRA_MPFR_INCLUDE_DIR})

if(ZEMBRA_EXHAUSTIVE)
  # The long runs: every seeded differential test with 40 times the cases
  # (about 10^7 in all), and all 2^32 single-precision patterns.
  add_test(NAME core_differential_long
           COMMAND core_differential_test --gtest_filter=Differential*
                                          --gtest_brief=1)
  set_tests_properties(core_differential_long PROPERTIES
                       ENVIRONMENT "ZEMBRA_DIFF_CASES=40" TIMEOUT 14400)
  add_test(NAME core_differential_all_singles
           COMMAND core_differential_test --gtest_filter=*AllSinglePatterns*)
  set_tests_properties(core_differential_all_singles PROPERTIES
                       ENVIRONMENT "ZEMBRA_DIFF_ALL_SINGLES=1" TIMEOUT 14400)
  add_test(NAME core_differential_read_all_singles
           COMMAND core_differential_test --gtest_filter=ExhaustiveReader.*)
  set_tests_properties(core_differential_read_all_singles PROPERTIES
                       ENVIRONMENT "ZEMBRA_READ_ALL_SINGLES=1" TIMEOUT 86400)
  add_test(NAME core_anatomy_all_singles
           COMMAND core_differential_test --gtest_filter=AnatomyExhaustive.*)
  set_tests_properties(core_anatomy_all_singles PROPERTIES
                       ENVIRONMENT "ZEMBRA_ROUNDTRIP_ALL=1" TIMEOUT 86400)
endif()
