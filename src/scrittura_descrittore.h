// Writing to a file descriptor with write(2), for the sides that have one:
// POSIX systems and WebAssembly.
#ifndef QUARVELO_SCRITTURA_DESCRITTORE_H
#define QUARVELO_SCRITTURA_DESCRITTORE_H

#include <cerrno>
#include <cstddef>

#include <unistd.h>

// Writes all of it to `fd`, going on after a partial write and after a
// signal. When the descriptor would block, `attesa(fd)` says what to do:
// 0 to try again, or the errno value to give up with. 0, or an errno value.
template <class Attesa>
int scriviTutto(int fd, const char* dati, std::size_t quanti, Attesa attesa)
{
    while (quanti > 0) {
        const ssize_t n = ::write(fd, dati, quanti);
        if (n > 0) {
            dati += n;
            quanti -= static_cast<std::size_t>(n);
        } else if (n == 0) {
            return EIO;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const int codice = attesa(fd);
            if (codice != 0) {
                return codice;
            }
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

#endif
