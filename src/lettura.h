// What the line reader asks of the operating system, and what it gets back:
// the seam between the reader and each platform's input calls.
#ifndef QUARVELO_LETTURA_H
#define QUARVELO_LETTURA_H

#include <cstddef>

// The outcome of one request for input bytes.
struct lettura {
    enum class tipo {
        dati,       // `quanti` bytes, at least one, were delivered
        fine,       // the input has ended
        interrotta, // a signal cut the wait short; ask again
        nonAncora,  // a non-blocking input has nothing yet; wait, then ask again
        errore,     // the read failed with `codice`, an errno value
    };
    tipo esito;
    std::size_t quanti = 0;
    int codice = 0;
};

// A source of input bytes is any class with
//   lettura leggi(char* dove, std::size_t spazio); // spazio > 0
//   int attendi(); // after nonAncora: 0 once data may have come, else an errno value
// sistema.h picks the one for the platform's standard input.

#endif
