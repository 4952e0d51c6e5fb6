// Line reader that keeps only the head of each line, so that a line of any
// length costs the same memory; the rest streams past the buffer unstored.
#ifndef QUARVELO_RIGHE_LIMITATE_H
#define QUARVELO_RIGHE_LIMITATE_H

#include "lettura.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

// Sorgente: a source of input bytes, as lettura.h describes it.
template <class Sorgente>
class righeLimitate {
public:
    enum class esito {
        riga,   // a line was read, with or without a line feed at the end
        fine,   // the input had ended before a line started
        errore, // the input failed; errore() tells why
    };

    // What cat(1) reads at a time: few system calls even for a huge line.
    static constexpr std::size_t capienzaPredefinita = std::size_t{128} * 1024;
    // Some processors copy from the kernel several times slower into a buffer
    // that starts a few bytes into a page, as the allocator's header leaves it.
    static constexpr std::size_t allineamento = 4096;

    righeLimitate(Sorgente da, std::size_t tieni, std::size_t capienza = capienzaPredefinita)
        : sorgente(std::move(da)), taglio(tieni), spazio(std::max<std::size_t>(capienza, 1)),
          buffer(static_cast<char*>(::operator new[](spazio, std::align_val_t{allineamento})))
    {
    }

    // Replaces riga with the next line's first `tieni` bytes, without its line
    // feed and without a carriage return right before that line feed. A line
    // longer than `tieni` is therefore cut to exactly `tieni` bytes, which is
    // all a length test needs to see that it is too long.
    [[nodiscard]] esito leggi(std::string& riga)
    {
        riga.clear();
        bool iniziata = false;
        // A CR is held back until the next byte shows whether it ends the line.
        bool crSospeso = false;
        for (;;) {
            if (inizio == fine && !riempi()) {
                if (codice != 0) {
                    // Half a line is no line.
                    riga.clear();
                    return esito::errore;
                }
                break;
            }
            iniziata = true;
            const char* da = buffer.get() + inizio;
            const std::size_t disponibili = fine - inizio;
            const auto* lf = static_cast<const char*>(std::memchr(da, '\n', disponibili));
            const std::size_t n = lf != nullptr ? static_cast<std::size_t>(lf - da) : disponibili;
            if (n > 0) {
                if (crSospeso) {
                    aggiungi(riga, "\r", 1);
                }
                crSospeso = da[n - 1] == '\r';
                aggiungi(riga, da, crSospeso ? n - 1 : n);
            }
            if (lf != nullptr) {
                inizio += n + 1;
                return esito::riga;
            }
            inizio = fine;
        }
        // A CR at the very end of the input ends no line: it is text.
        if (crSospeso) {
            aggiungi(riga, "\r", 1);
        }
        return iniziata ? esito::riga : esito::fine;
    }

    [[nodiscard]] int errore() const { return codice; }

private:
    void aggiungi(std::string& riga, const char* da, std::size_t n) const
    {
        if (riga.size() < taglio) {
            riga.append(da, std::min(n, taglio - riga.size()));
        }
    }

    // Takes whatever the source delivers first, as a terminal or a pipe does
    // line by line, so an interactive user is never kept waiting for a full
    // buffer. False at the end of the input and after a failure, which sets
    // `codice`. Both are final: a terminal would otherwise wait for more after
    // the user's end-of-file key, and nothing read after a failure can be
    // trusted to follow what came before it.
    bool riempi()
    {
        while (!finito) {
            const lettura l = sorgente.leggi(buffer.get(), spazio);
            switch (l.esito) {
            case lettura::tipo::dati:
                inizio = 0;
                fine = std::min(l.quanti, spazio);
                return true;
            case lettura::tipo::interrotta:
                continue;
            case lettura::tipo::nonAncora:
                // A non-blocking input inherited from the caller: wait for
                // data instead of mistaking "not yet" for a failure.
                codice = sorgente.attendi();
                break;
            case lettura::tipo::errore:
                // A failure must stay a failure even when it gives no reason.
                codice = l.codice != 0 ? l.codice : EIO;
                break;
            case lettura::tipo::fine:
                finito = true;
                break;
            }
            finito = finito || codice != 0;
        }
        return false;
    }

    struct liberaAllineato {
        void operator()(char* p) const { ::operator delete[](p, std::align_val_t{allineamento}); }
    };

    Sorgente sorgente;
    std::size_t taglio;
    std::size_t spazio;
    std::unique_ptr<char, liberaAllineato> buffer;
    std::size_t inizio = 0;
    std::size_t fine = 0;
    bool finito = false;
    int codice = 0;
};

#endif
