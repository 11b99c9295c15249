// exp, log and sinh for the per-node loops of the Newton step, as the system's maths library
// computes them.
//
// glibc's exp, log and sinh are wrappers: each calls the library's own kernel (__ieee754_exp,
// __ieee754_log, __ieee754_sinh) and then only tests the result to set errno (and, for sinh, to
// return the same infinity through the old error handler). The library exports those kernels
// under the names its headers once gave them for finite-only maths, __exp_finite, __log_finite and
// __sinh_finite (aliases of the kernels, kept as compatibility symbols). The solver never reads
// errno, so where the build found these symbols, and found them equal to exp, log and sinh to the
// bit on a table of arguments (cmake/VeldoLayers.cmake), these functions call the kernels
// directly: the same code of the same library, one call and one test less per value. Elsewhere
// they are std::exp, std::log and std::sinh.
#pragma once

#include <cmath>

#if defined(VELDO_LIBM_KERNELS)
extern "C" double veldo_libm_exp_kernel(double) noexcept;
extern "C" double veldo_libm_log_kernel(double) noexcept;
extern "C" double veldo_libm_sinh_kernel(double) noexcept;
__asm__(".symver veldo_libm_exp_kernel,__exp_finite@GLIBC_2.15");
__asm__(".symver veldo_libm_log_kernel,__log_finite@GLIBC_2.15");
__asm__(".symver veldo_libm_sinh_kernel,__sinh_finite@GLIBC_2.15");

inline double LibmExp(double x) { return veldo_libm_exp_kernel(x); }
inline double LibmLog(double x) { return veldo_libm_log_kernel(x); }
inline double LibmSinh(double x) { return veldo_libm_sinh_kernel(x); }
#else
inline double LibmExp(double x) { return std::exp(x); }
inline double LibmLog(double x) { return std::log(x); }
inline double LibmSinh(double x) { return std::sinh(x); }
#endif
