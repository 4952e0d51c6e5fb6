// Standard input on Windows, through the C runtime's descriptor calls.
#ifndef QUARVELO_SISTEMA_WINDOWS_H
#define QUARVELO_SISTEMA_WINDOWS_H

#include "lettura.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>

#include <fcntl.h>
#include <io.h>

class ingressoStandard {
public:
    ingressoStandard() : ingressoStandard(0, _isatty(0) != 0) {}

    // Binary mode, so that piped bytes arrive as they are: a lone CR or a
    // 0x1A inside a line is text, and the reader itself drops the CR of a
    // CR LF.
    ingressoStandard(int fd, bool daConsole) : descrittore(fd), console(daConsole)
    {
        _setmode(descrittore, _O_BINARY);
    }

    [[nodiscard]] lettura leggi(char* dove, std::size_t spazio)
    {
        if (ctrlZ) {
            return {lettura::tipo::fine};
        }
        const auto chiesti = static_cast<unsigned int>(std::min<std::size_t>(spazio, INT_MAX));
        const int letti = _read(descrittore, dove, chiesti);
        if (letti < 0) {
            return {lettura::tipo::errore, 0, errno};
        }
        auto n = static_cast<std::size_t>(letti);
        if (console) {
            n = primaDelCtrlZ(dove, n);
        }
        if (n == 0) {
            return {lettura::tipo::fine};
        }
        aCapo = dove[n - 1] == '\n';
        return {lettura::tipo::dati, n};
    }

    // _read blocks until data come, so it never answers "not yet".
    [[nodiscard]] static int attendi() { return 0; }

private:
    // At a console, Ctrl-Z then Enter at the start of a line ends the input,
    // as Ctrl-D does at a Unix terminal. Some consoles report that as a read
    // of nothing, others hand over the Ctrl-Z itself: then the input ends
    // right before it.
    std::size_t primaDelCtrlZ(const char* dati, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            const bool inizioRiga = i == 0 ? aCapo : dati[i - 1] == '\n';
            if (inizioRiga && dati[i] == '\x1a') {
                ctrlZ = true;
                return i;
            }
        }
        return n;
    }

    int descrittore;
    bool console;
    bool aCapo = true;  // the last byte delivered ended a line
    bool ctrlZ = false; // the console's input has ended
};

#endif
