#pragma once

// Whether the JPEG decoder takes its hand-written SSE2 paths (defined, then): wherever the target
// has SSE2, the x86-64 baseline, unless the build asks for the plain C++ paths alone
// (CARTEVA_JPEG_PORTABLE, to run the suite over them).
#if defined(__SSE2__) && !defined(CARTEVA_JPEG_PORTABLE)
#define CARTEVA_JPEG_SSE2 1
#endif
