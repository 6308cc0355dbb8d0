#pragma once
// Which form the software drawing's inner loops take: SSE2 (part of every
// x86-64) unless the build sets BRANNOC_SCALAR_DRAWING, the scalar form
// elsewhere. The scalar forms are built either way, as the reference the
// tests hold the SSE2 ones to.
#if defined(__SSE2__) && !defined(BRANNOC_SCALAR_DRAWING)
#define BRANNOC_SSE2_DRAWING 1
#else
#define BRANNOC_SSE2_DRAWING 0
#endif

// The normal blit's rows onto a destination with its own alpha also have
// AVX2 and AVX-512 forms, picked at run time where the processor has them:
// x86-64 builds with g++ or clang that build the SSE2 form.
#if BRANNOC_SSE2_DRAWING && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BRANNOC_AVX2_DRAWING 1
#else
#define BRANNOC_AVX2_DRAWING 0
#endif
