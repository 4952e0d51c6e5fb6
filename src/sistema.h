// The platform's standard input, as a source of bytes for the line reader,
// its two output streams, and what the platform needs done before the
// program ends.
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

#include <cstddef>

// The program's two streams, descriptors 1 and 2 on every side, each written
// whole by the side's own scriviDescrittore. 0, or an errno value.
inline int scriviUscita(const char* dati, std::size_t quanti)
{
    return scriviDescrittore(1, dati, quanti);
}

inline int scriviErrori(const char* dati, std::size_t quanti)
{
    return scriviDescrittore(2, dati, quanti);
}

#if defined(QUARVELO_PAGINA)
// The page's console fails no read and no write, so the page's build, which
// every visit downloads, does without the C library's table of messages
// (2 KB): whatever failed there was input or output.
inline const char* motivo(int /*errore*/)
{
    return "I/O error";
}
#else
#include <cstring>

// The system's words for an errno value.
inline const char* motivo(int errore)
{
    return std::strerror(errore);
}
#endif

#endif
