// Fuzzes the word count on any bytes against its rule, written plainly: one
// word, plus one for every blank (0x20) from the second character on.
#include "frasi.h"
#include "modello.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    const std::string frase(reinterpret_cast<const char*>(dati), n);
    const long atteso = paroleAttese(frase);
    const int contate = frasi::contaParole(frase);
    if (contate != atteso) {
        std::fprintf(stderr, "conta_fuzz: %zu bytes: expected %ld words, got %d\n", n, atteso,
                     contate);
        std::abort();
    }
    return 0;
}
