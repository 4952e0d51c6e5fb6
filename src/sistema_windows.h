// Standard input and output on Windows, through the C runtime's descriptor
// calls, and the console window that Windows may have opened for the
// program.
#ifndef QUARVELO_SISTEMA_WINDOWS_H
#define QUARVELO_SISTEMA_WINDOWS_H

#include "finestra.h"
#include "lettura.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <string_view>

#include <fcntl.h>
#include <io.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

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
        aInizioRiga = dove[n - 1] == '\n';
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
            const bool inizioRiga = i == 0 ? aInizioRiga : dati[i - 1] == '\n';
            if (inizioRiga && dati[i] == '\x1a') {
                ctrlZ = true;
                return i;
            }
        }
        return n;
    }

    int descrittore;
    bool console;
    bool aInizioRiga = true; // the last byte delivered ended a line
    bool ctrlZ = false;      // the console's input has ended
};

// Writes all of it to `fd`. Standard output and error stay in text mode, as
// in every Windows console program: each LF goes out as CR LF. 0, or an
// errno value.
inline int scriviDescrittore(int fd, const char* dati, std::size_t quanti)
{
    while (quanti > 0) {
        const auto chiesti = static_cast<unsigned int>(std::min<std::size_t>(quanti, INT_MAX));
        const int n = _write(fd, dati, chiesti);
        if (n < 0) {
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        // Counted in the caller's bytes, the CRs added not included.
        const auto scritti = std::min(static_cast<std::size_t>(n), quanti);
        dati += scritti;
        quanti -= scritti;
    }
    return 0;
}

// The last thing a run does, after its verdict or its error line. A console
// that Windows opened for this program alone closes with it, so the window
// waits for Enter, or the end of the input, before the process ends.
inline void attendiChiusura()
{
    HANDLE ingresso = GetStdHandle(STD_INPUT_HANDLE);
    DWORD modo = 0;
    const bool ingressoConsole = GetConsoleMode(ingresso, &modo) != 0;
    const bool uscitaConsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &modo) != 0;
    // Room for two is enough to tell one process from more.
    std::array<DWORD, 2> processi{};
    const DWORD quanti = GetConsoleProcessList(processi.data(), processi.size());
    if (!tieniAperta(quanti, ingressoConsole, uscitaConsole)) {
        return;
    }
    // A line typed ahead of the verdict must not close the window unread.
    FlushConsoleInputBuffer(ingresso);
    const std::string_view avviso = "\npremi invio per chiudere la finestra\n";
    scriviDescrittore(1, avviso.data(), avviso.size());
    char c = 0;
    while (_read(0, &c, 1) == 1 && c != '\n') {
    }
}

#endif
