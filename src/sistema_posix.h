// Standard input on POSIX systems: read(2), and select(2) for a descriptor
// that the caller left non-blocking. Not poll(2): macOS's poll does not
// support terminals and would answer at once, and the reader would spin.
#ifndef QUARVELO_SISTEMA_POSIX_H
#define QUARVELO_SISTEMA_POSIX_H

#include "lettura.h"

#include <cerrno>
#include <cstddef>

#include <sys/select.h>
#include <unistd.h>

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

    [[nodiscard]] int attendi() const
    {
        // An fd_set cannot name a descriptor past FD_SETSIZE.
        if (descrittore < 0 || descrittore >= FD_SETSIZE) {
            return EBADF;
        }
        fd_set leggibili;
        FD_ZERO(&leggibili);
        FD_SET(descrittore, &leggibili);
        if (::select(descrittore + 1, &leggibili, nullptr, nullptr, nullptr) >= 0 ||
            errno == EINTR) {
            return 0;
        }
        return errno;
    }

private:
    int descrittore = STDIN_FILENO;
};

// A terminal's window belongs to the shell that started the program, which
// outlives it: nothing to hold open at the end.
inline void attendiChiusura() {}

#endif
