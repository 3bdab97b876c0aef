// Checked preconditions. ZEMBRA_ASSERT(condition) stops the program with the
// condition's text, file and line when the condition is false; it is active
// in builds without NDEBUG (Debug, the sanitizer build) or with
// ZEMBRA_CHECK_CONTRACTS defined, and costs nothing otherwise. It may be used
// in constexpr functions: a failed check in a constant expression is a
// compile error.
#pragma once

#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(ZEMBRA_CHECK_CONTRACTS)
#define ZEMBRA_CONTRACTS_CHECKED 1
#else
#define ZEMBRA_CONTRACTS_CHECKED 0
#endif

namespace zembra::contract {

[[noreturn]] inline void fail(const char* condition, const char* file, int line) noexcept {
  std::fprintf(stderr, "%s:%d: precondition failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace zembra::contract

#if ZEMBRA_CONTRACTS_CHECKED
#define ZEMBRA_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::zembra::contract::fail(#condition, __FILE__, __LINE__))
#else
#define ZEMBRA_ASSERT(condition) static_cast<void>(0)
#endif

// ZEMBRA_ASSUME(condition): a precondition that is checked as ZEMBRA_ASSERT
// checks it, and that builds without the checks hand to the optimizer
// instead, for a fact it cannot see (a loop's largest count). A false
// condition there is undefined behaviour, so it is used only where the
// checked builds and the differential tests prove it.
#if ZEMBRA_CONTRACTS_CHECKED
#define ZEMBRA_ASSUME(condition) ZEMBRA_ASSERT(condition)
#elif defined(__clang__)
#define ZEMBRA_ASSUME(condition) __builtin_assume(condition)
#elif defined(__GNUC__)
#define ZEMBRA_ASSUME(condition) ((condition) ? static_cast<void>(0) : __builtin_unreachable())
#elif defined(_MSC_VER)
#define ZEMBRA_ASSUME(condition) __assume(condition)
#else
#define ZEMBRA_ASSUME(condition) static_cast<void>(0)
#endif
