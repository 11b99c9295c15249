// Hot loops of the solver compiled twice: for processors with the three-operand vector instructions
// and for any x86-64 (or any other processor), the version picked when the program starts. Both run
// the same operations on the same values in the same order (no fused multiply-add, nothing
// reassociated), so each value has the same bits either way; the newer encoding only saves the
// register copies and spills the older one needs.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define VELDO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELDO_VECTOR_CLONES
#endif
