// Inlining hints for the converters' hot paths.
#pragma once

#if defined(__GNUC__)
#define MORVAD_INLINE inline __attribute__((always_inline))
#define MORVAD_NOINLINE __attribute__((noinline))
#else
#define MORVAD_INLINE inline
#define MORVAD_NOINLINE
#endif
