// A source of input bytes that plays back a script: what each read delivers,
// where a signal or a "not yet" comes, where the input ends or fails. It lets
// the line reader be tested on any platform and at every read boundary.
#ifndef QUARVELO_TEST_COPIONE_H
#define QUARVELO_TEST_COPIONE_H

#include "lettura.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

class copione {
public:
    struct passo {
        lettura::tipo tipo;
        std::string dati; // for dati: delivered over as many reads as the space asks
        int codice = 0;   // for errore, the failure; for nonAncora, what the wait returns
    };

    // What the reader did with the script; shared by copies of the source.
    struct resoconto {
        std::size_t letture = 0;
        std::size_t attese = 0;
        std::size_t lettureDopoLaFine = 0; // asked for more after an end or a failure
    };

    copione(std::deque<passo> passi, resoconto& r) : restanti(std::move(passi)), conto(&r) {}

    // `testo` in reads of at most `pezzo` bytes, then the end.
    static std::deque<passo> aPezzi(const std::string& testo, std::size_t pezzo)
    {
        std::deque<passo> passi;
        for (std::size_t i = 0; i < testo.size(); i += pezzo) {
            passi.push_back({lettura::tipo::dati, testo.substr(i, pezzo)});
        }
        return passi;
    }

    lettura leggi(char* dove, std::size_t spazio)
    {
        ++conto->letture;
        if (finito) {
            ++conto->lettureDopoLaFine;
        }
        // A read delivers at least one byte, so an empty piece is no read.
        while (!restanti.empty() && restanti.front().tipo == lettura::tipo::dati &&
               restanti.front().dati.empty()) {
            restanti.pop_front();
        }
        if (restanti.empty()) {
            finito = true;
            return {lettura::tipo::fine};
        }
        passo& p = restanti.front();
        if (p.tipo == lettura::tipo::dati) {
            const std::size_t n = std::min(spazio, p.dati.size());
            std::memcpy(dove, p.dati.data(), n);
            p.dati.erase(0, n);
            if (p.dati.empty()) {
                restanti.pop_front();
            }
            return {lettura::tipo::dati, n};
        }
        const lettura l{p.tipo, 0, p.codice};
        attesa = p.codice;
        finito = p.tipo == lettura::tipo::fine || p.tipo == lettura::tipo::errore;
        restanti.pop_front();
        return l;
    }

    int attendi()
    {
        ++conto->attese;
        finito = attesa != 0;
        return attesa;
    }

private:
    std::deque<passo> restanti;
    resoconto* conto;
    int attesa = 0;
    bool finito = false;
};

#endif
