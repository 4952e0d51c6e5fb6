// Line reader that keeps only the head of each line, so that a line of any
// length costs the same memory; the rest streams past the buffer unstored.
#ifndef QUARVELO_RIGHE_LIMITATE_H
#define QUARVELO_RIGHE_LIMITATE_H

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

class righeLimitate {
public:
    enum class esito {
        riga,   // a line was read, with or without a line feed at the end
        fine,   // the input had ended before a line started
        errore, // read(2) failed; errore() tells why
    };

    // What cat(1) reads at a time: few system calls even for a huge line.
    static constexpr std::size_t capienzaPredefinita = std::size_t{128} * 1024;

    righeLimitate(int fd, std::size_t tieni, std::size_t capienza = capienzaPredefinita)
        : descrittore(fd), massimo(tieni), buffer(std::max<std::size_t>(capienza, 1))
    {
    }

    // Replaces riga with the next line's first `tieni` bytes, without its line
    // feed and without a carriage return right before that line feed. A line
    // longer than `tieni` is therefore cut to exactly `tieni` bytes, which is
    // all a length test needs to see that it is too long.
    [[nodiscard]] esito leggi(std::string& riga)
    {
        riga.clear();
        codice = 0;
        bool iniziata = false;
        // A CR is held back until the next byte shows whether it ends the line.
        bool crSospeso = false;
        for (;;) {
            if (inizio == fine && !riempi()) {
                if (codice != 0) {
                    return esito::errore;
                }
                break;
            }
            iniziata = true;
            const char* da = buffer.data() + inizio;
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
        if (riga.size() < massimo) {
            riga.append(da, std::min(n, massimo - riga.size()));
        }
    }

    // Takes whatever read(2) delivers first, as a terminal or a pipe does line
    // by line, so an interactive user is never kept waiting for a full buffer.
    // False at the end of the input, or on a failure, which sets `codice`.
    bool riempi()
    {
        // Once ended, always ended: a terminal would otherwise wait for more
        // after the user's end-of-file key.
        while (!finito) {
            const ssize_t n = ::read(descrittore, buffer.data(), buffer.size());
            if (n > 0) {
                inizio = 0;
                fine = static_cast<std::size_t>(n);
                return true;
            }
            if (n == 0) {
                finito = true;
                break;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A non-blocking descriptor inherited from the caller: wait
                // for data instead of mistaking "not yet" for a failure.
                pollfd attesa{descrittore, POLLIN, 0};
                if (::poll(&attesa, 1, -1) >= 0 || errno == EINTR) {
                    continue;
                }
            }
            codice = errno;
            break;
        }
        return false;
    }

    int descrittore;
    std::size_t massimo;
    std::vector<char> buffer;
    std::size_t inizio = 0;
    std::size_t fine = 0;
    bool finito = false;
    int codice = 0;
};

#endif
