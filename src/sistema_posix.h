// Standard input and output on POSIX systems: read(2) and write(2), and
// select(2) for a descriptor that the caller left non-blocking. Not poll(2):
// macOS's poll does not support terminals and would answer at once, and the
// program would spin.
#ifndef QUARVELO_SISTEMA_POSIX_H
#define QUARVELO_SISTEMA_POSIX_H

#include "lettura.h"
#include "scrittura_descrittore.h"

#include <cerrno>
#include <cstddef>

#include <sys/select.h>
#include <unistd.h>

// 0 once `fd` may be read (or, with `scrittura`, written) without
// blocking, or a signal cut the wait short; else an errno value.
inline int attendiDescrittore(int fd, bool scrittura)
{
    // An fd_set cannot name a descriptor past FD_SETSIZE.
    if (fd < 0 || fd >= FD_SETSIZE) {
        return EBADF;
    }
    fd_set pronti;
    FD_ZERO(&pronti);
    FD_SET(fd, &pronti);
    if (::select(fd + 1, scrittura ? nullptr : &pronti, scrittura ? &pronti : nullptr, nullptr,
                 nullptr) >= 0 ||
        errno == EINTR) {
        return 0;
    }
    return errno;
}

class ingressoStandard {
public:
    ingressoStandard() = default;
    // The POSIX-side tests read other descriptors the same way.
    explicit ingressoStandard(int fd) : descrittore(fd) {}

    [[nodiscard]] lettura leggi(char* dove, std::size_t spazio) const
    {
        const ssize_t n = ::read(descrittore, dove, spazio);
        if (n > 0) {
            return {lettura::tipo::dati, static_cast<std::size_t>(n)};
        }
        if (n == 0) {
            return {lettura::tipo::fine};
        }
        if (errno == EINTR) {
            return {lettura::tipo::interrotta};
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return {lettura::tipo::nonAncora};
        }
        return {lettura::tipo::errore, 0, errno};
    }

    [[nodiscard]] int attendi() const { return attendiDescrittore(descrittore, false); }

private:
    int descrittore = STDIN_FILENO;
};

// Writes all of it to `fd`: after a signal, and on a descriptor that the
// caller left non-blocking, it waits and goes on. 0, or an errno value.
inline int scriviDescrittore(int fd, const char* dati, std::size_t quanti)
{
    return scriviTutto(fd, dati, quanti, [](int f) { return attendiDescrittore(f, true); });
}

// A terminal's window belongs to the shell that started the program, which
// outlives it: nothing to hold open at the end.
inline void attendiChiusura() {}

#endif
