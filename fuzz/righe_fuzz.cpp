// Fuzzes the line reader. The input is both the bytes and a script of what
// each read returns; the reader's answers are compared with a plain model of
// what it promises: lines split at LF, one CR before the LF removed, each line
// kept to its first `tieni` bytes, the last unterminated piece a line too,
// the end or the failure reported where it happened and nothing read after.
//
// Layout of an input:
//   byte 0   bytes kept of a line: 0 to 11, or 301 from 200 up
//   byte 1   buffer size: 1 to 16, or the default from 200 up
//   then a script of steps, each an opcode byte `op`:
//     op % 8 == 0..2  data: the 1 + op / 8 bytes that follow
//     op % 8 == 3     data: all that follows
//     op % 8 == 4     interrupted by a signal
//     op % 8 == 5     not yet; the wait then succeeds
//     op % 8 == 6     the end (steps after it must never be read)
//     op % 8 == 7     a failure, code op / 16 (0 is a failure without a code):
//                     of the read when op & 8 is clear, else of the wait
#include "copione.h"
#include "modello.h"
#include "righe_limitate.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

using tipo = lettura::tipo;
using lettore = righeLimitate<copione>;

struct prova {
    std::size_t tieni = 0;
    std::size_t capienza = 0;
    std::deque<copione::passo> passi;
};

prova decodifica(const std::uint8_t* dati, std::size_t n)
{
    prova p;
    std::size_t i = 0;
    const auto prossimo = [&]() -> unsigned { return i < n ? dati[i++] : 0U; };
    const unsigned t = prossimo();
    p.tieni = t >= 200 ? 301 : t % 12;
    const unsigned c = prossimo();
    p.capienza = c >= 200 ? lettore::capienzaPredefinita : 1 + c % 16;
    while (i < n) {
        const unsigned op = dati[i++];
        switch (op % 8) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const std::size_t resto = n - i;
            const std::size_t quanti =
                op % 8 == 3 ? resto : std::min<std::size_t>(1 + op / 8, resto);
            if (quanti > 0) {
                p.passi.push_back(
                    {tipo::dati, std::string(reinterpret_cast<const char*>(dati + i), quanti)});
            }
            i += quanti;
            break;
        }
        case 4:
            p.passi.push_back({tipo::interrotta, ""});
            break;
        case 5:
            p.passi.push_back({tipo::nonAncora, "", 0});
            break;
        case 6:
            p.passi.push_back({tipo::fine, ""});
            break;
        default: {
            const int codice = static_cast<int>(op / 16);
            if ((op & 8U) == 0) {
                p.passi.push_back({tipo::errore, "", codice});
            } else {
                // A failing wait always has a reason: 0 would mean "ready".
                p.passi.push_back({tipo::nonAncora, "", codice != 0 ? codice : EIO});
            }
            break;
        }
        }
    }
    return p;
}

struct risultato {
    std::vector<std::string> righe;
    int errore = 0;
    bool operator==(const risultato& altro) const
    {
        return righe == altro.righe && errore == altro.errore;
    }
};

// What the reader promises, written as plainly as possible.
risultato modello(const prova& p)
{
    std::string flusso;
    risultato r;
    for (const copione::passo& passo : p.passi) {
        if (passo.tipo == tipo::dati) {
            flusso += passo.dati;
        } else if (passo.tipo == tipo::fine) {
            break;
        } else if (passo.tipo == tipo::errore) {
            r.errore = passo.codice != 0 ? passo.codice : EIO;
            break;
        } else if (passo.tipo == tipo::nonAncora && passo.codice != 0) {
            r.errore = passo.codice;
            break;
        }
    }
    r.righe = lineeAttese(flusso);
    // Bytes after the last LF are a line at the end of the input, but only
    // half a line before a failure.
    if (r.errore != 0 && !flusso.empty() && flusso.back() != '\n') {
        r.righe.pop_back();
    }
    for (std::string& riga : r.righe) {
        riga.resize(std::min(riga.size(), p.tieni));
    }
    return r;
}

std::string mostra(const risultato& r)
{
    std::string s = "errore " + std::to_string(r.errore) + ", righe:";
    for (const std::string& riga : r.righe) {
        s += " [";
        for (const char c : riga) {
            char esadecimale[5];
            std::snprintf(esadecimale, sizeof esadecimale, "%02x", static_cast<unsigned char>(c));
            s += esadecimale;
        }
        s += "]";
    }
    return s;
}

[[noreturn]] void diverge(const char* cosa, const risultato& atteso, const risultato& ottenuto)
{
    std::fprintf(stderr, "righe_fuzz: %s\n  expected %s\n  got      %s\n", cosa,
                 mostra(atteso).c_str(), mostra(ottenuto).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    const prova p = decodifica(dati, n);
    const risultato atteso = modello(p);

    copione::resoconto conto;
    lettore righe(copione(p.passi, conto), p.tieni, p.capienza);
    risultato ottenuto;
    std::string riga;
    lettore::esito e;
    while ((e = righe.leggi(riga)) == lettore::esito::riga) {
        ottenuto.righe.push_back(riga);
    }
    ottenuto.errore = righe.errore();
    if (!(ottenuto == atteso) || (e == lettore::esito::errore) != (atteso.errore != 0)) {
        diverge("the lines differ", atteso, ottenuto);
    }
    if (!riga.empty()) {
        diverge("the end or the failure left text behind", atteso, ottenuto);
    }
    // Asked again, the reader answers the same, without reading.
    if (righe.leggi(riga) != e || !riga.empty() || conto.lettureDopoLaFine != 0) {
        diverge("read on after the end or the failure", atteso, ottenuto);
    }
    return 0;
}
