// The platform's standard input, as a source of bytes for the line reader,
// and what the platform needs done before the program ends.
// Only here does the program know which operating system it runs on.
#ifndef QUARVELO_SISTEMA_H
#define QUARVELO_SISTEMA_H

#if defined(__EMSCRIPTEN__)
#include "sistema_web.h"
#elif defined(_WIN32)
#include "sistema_windows.h"
#else
#include "sistema_posix.h"
#endif

#endif
