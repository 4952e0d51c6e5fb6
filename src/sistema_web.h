// Standard input in WebAssembly: the page's terminal, or node's descriptor 0
// for the command-line build. Both answer asynchronously, so the program
// waits on a JavaScript promise (Asyncify) instead of blocking the page.
#ifndef QUARVELO_SISTEMA_WEB_H
#define QUARVELO_SISTEMA_WEB_H

#include "lettura.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include <emscripten.h>

// Module.leggiIngresso(quanti) resolves to 1 to `quanti` bytes, to no bytes
// at the end of the input, or to the name of an errno code when the read
// failed.
// clang-format off
EM_ASYNC_JS(int, quarveloLeggi, (char* dove, int spazio), {
    const letto = await Module.leggiIngresso(spazio);
    if (typeof letto === "string") {
        return -(ERRNO_CODES[letto] || ERRNO_CODES.EIO);
    }
    HEAPU8.set(letto, dove);
    return letto.length;
});
// clang-format on

class ingressoStandard {
public:
    [[nodiscard]] static lettura leggi(char* dove, std::size_t spazio)
    {
        const int n = quarveloLeggi(dove, static_cast<int>(std::min<std::size_t>(spazio, INT_MAX)));
        if (n > 0) {
            return {lettura::tipo::dati, static_cast<std::size_t>(n)};
        }
        if (n == 0) {
            return {lettura::tipo::fine};
        }
        return {lettura::tipo::errore, 0, -n};
    }

    // The promise above resolves only once there is something to say.
    [[nodiscard]] static int attendi() { return 0; }
};

// The page keeps the transcript after the run, and node's output is the
// shell's: nothing to hold open at the end.
inline void attendiChiusura() {}

#endif
