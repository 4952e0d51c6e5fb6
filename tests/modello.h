// The program's rules written as plainly as possible, apart from its own
// code: the references that the fuzzers and the random dialogues hold it to.
#ifndef QUARVELO_TEST_MODELLO_H
#define QUARVELO_TEST_MODELLO_H

#include <cstddef>
#include <string>
#include <vector>

// The lines of `flusso`: cut at each LF, less one CR right before it; the
// bytes after the last LF, if any, are a last line, CR and all.
inline std::vector<std::string> lineeAttese(const std::string& flusso)
{
    std::vector<std::string> linee;
    for (std::size_t inizio = 0; inizio < flusso.size();) {
        std::size_t lf = flusso.find('\n', inizio);
        if (lf == std::string::npos) {
            lf = flusso.size();
        }
        std::string linea = flusso.substr(inizio, lf - inizio);
        if (lf < flusso.size() && !linea.empty() && linea.back() == '\r') {
            linea.pop_back();
        }
        linee.push_back(linea);
        inizio = lf + 1;
    }
    return linee;
}

// One word, plus one for every blank (0x20) from the second byte on.
inline long paroleAttese(const std::string& frase)
{
    long parole = 1;
    for (std::size_t i = 1; i < frase.size(); ++i) {
        parole += frase[i] == ' ' ? 1 : 0;
    }
    return parole;
}

#endif
