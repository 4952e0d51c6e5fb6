// Standard input and output in WebAssembly. The input is the page's
// terminal, or node's descriptor 0 for the command-line build; both answer
// asynchronously, so the program waits on a JavaScript promise (Asyncify)
// instead of blocking the page. The output goes through write(2), which the
// page's build hands to its console a line at a time, and node's to its
// descriptors.
#ifndef QUARVELO_SISTEMA_WEB_H
#define QUARVELO_SISTEMA_WEB_H

#include "lettura.h"
#include "scrittura_descrittore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

#include <emscripten.h>
#include <unistd.h>

// Module["leggiIngresso"](quanti) resolves to 1 to `quanti` bytes, to no
// bytes at the end of the input, or to the name of an errno code when the
// read failed: that name goes to `nome` (room for 16 bytes), and the result
// is -1. The bytes are copied by hand: emscripten's own helpers differ from
// one version to the next.
// clang-format off
EM_ASYNC_JS(int, quarveloLeggi, (char* dove, int spazio, char* nome), {
    const letto = await Module["leggiIngresso"](spazio);
    if (typeof letto === "string") {
        const bytes = new TextEncoder().encode(letto).subarray(0, 15);
        HEAPU8.set(bytes, nome);
        HEAPU8[nome + bytes.length] = 0;
        return -1;
    }
    HEAPU8.set(letto, dove);
    return letto.length;
});
// clang-format on

class ingressoStandard {
public:
    [[nodiscard]] static lettura leggi(char* dove, std::size_t spazio)
    {
        std::array<char, 16> nome{};
        const int n = quarveloLeggi(dove, static_cast<int>(std::min<std::size_t>(spazio, INT_MAX)),
                                    nome.data());
        if (n > 0) {
            return {lettura::tipo::dati, static_cast<std::size_t>(n)};
        }
        if (n == 0) {
            return {lettura::tipo::fine};
        }
        return {lettura::tipo::errore, 0, codice(nome.data())};
    }

    // The promise above resolves only once there is something to say.
    [[nodiscard]] static int attendi() { return 0; }

private:
    // The errno value that node names, as this C library numbers it: the
    // glue of the page's build, which has no file system, knows no names.
    static int codice(const char* nome)
    {
        struct voce {
            const char* nome;
            int codice;
        };
        static constexpr std::array<voce, 8> noti{{{"EISDIR", EISDIR},
                                                   {"EBADF", EBADF},
                                                   {"EINVAL", EINVAL},
                                                   {"EACCES", EACCES},
                                                   {"ENOENT", ENOENT},
                                                   {"ENXIO", ENXIO},
                                                   {"ENOTCONN", ENOTCONN},
                                                   {"EPIPE", EPIPE}}};
        for (const voce& v : noti) {
            if (std::strcmp(v.nome, nome) == 0) {
                return v.codice;
            }
        }
        return EIO;
    }
};

// Node has no poll of its own: a descriptor that the caller left
// non-blocking, and that would block, is tried again after 10 ms asleep,
// not spinning. The page's console never would block.
// clang-format off
EM_JS(void, quarveloDormi, (), {
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10);
});
// clang-format on

// Writes all of it to `fd`, waiting while it would block. 0, or an errno
// value.
inline int scriviDescrittore(int fd, const char* dati, std::size_t quanti)
{
    return scriviTutto(fd, dati, quanti, [](int) {
        quarveloDormi();
        return 0;
    });
}

// The page keeps the transcript after the run, and node's output is the
// shell's: nothing to hold open at the end.
inline void attendiChiusura() {}

#endif
