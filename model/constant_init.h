// `constinit` on the large global records: set by the compiler, so that their zero pages are not
// touched at start-up. clang 14 does not take libstdc++ 12's std::string as constant-initialised;
// built with it the records are initialised at start-up as any other global (the same values).
#pragma once

#if defined(__clang__) && __clang_major__ < 15
#define VELDO_CONSTINIT
#else
#define VELDO_CONSTINIT constinit
#endif
