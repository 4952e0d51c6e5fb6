// The sentence pair: counts the words of two sentences and writes the verdict.
#ifndef QUARVELO_FRASI_H
#define QUARVELO_FRASI_H

#include "scrittore.h"

#include <string>
#include <utility>

class frasi {
public:
    frasi(std::string a, std::string b)
    {
        A = std::move(a);
        B = std::move(b);
    }

    // Words are counted by blanks alone, from the second character on: a
    // leading blank is not a boundary, but each later blank is, even when
    // blanks stand side by side or at the end.
    // Takes its own copy, as every sentence is passed by value.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    static int contaParole(std::string x)
    {
        int k = 0;
        int conta = 0;
        int aumenta = 0;
        while (k != -1) {
            const std::string::size_type trovato =
                x.find(' ', static_cast<std::string::size_type>(aumenta) + 1);
            k = trovato == std::string::npos ? -1 : static_cast<int>(trovato);
            if (k != -1) {
                aumenta = k;
                conta = conta + 1;
            }
        }
        return conta + 1;
    }

    void stampaContaParole() const
    {
        uscita() << aCapo << aCapo;
        const int paroleA = contaParole(A);
        const int paroleB = contaParole(B);
        if (paroleA > paroleB) {
            uscita() << "la prima frase ha piu' parole:\t" << paroleA << aCapo;
        } else if (paroleB > paroleA) {
            uscita() << "la seconda frase ha piu' parole:\t" << paroleB << aCapo;
        } else {
            uscita() << "le due frasi hanno lo stesso numero di parole:\t" << paroleA << aCapo;
        }
    }

protected:
    std::string A;
    std::string B;
};

#endif
