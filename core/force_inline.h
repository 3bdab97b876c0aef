// ZEMBRA_FORCE_INLINE marks a stage of a conversion that the compiler must
// inline into its caller. The reader and the writer are written as small
// functions, one a step, so that they read top to bottom; inlined, they cost
// what one long function costs, where a call would pass their state through
// memory.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define ZEMBRA_FORCE_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define ZEMBRA_FORCE_INLINE __forceinline
#else
#define ZEMBRA_FORCE_INLINE inline
#endif
