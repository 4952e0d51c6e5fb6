// Linked into every native test binary: the process is stopped once it has
// used QUARVELO_PROCESSORE_MS of processor time, so that a case that spins
// fails in a moment, not at its time limit. Processor time, unlike the wall
// clock, is not eaten into by a busy machine.
#include <csignal>
#include <cstddef>
#include <cstdio>

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

char avviso[160];
std::size_t lunghezza = 0;

extern "C" void fermato(int /*segnale*/)
{
    // Only async-signal-safe calls here.
    const ssize_t scritti = ::write(2, avviso, lunghezza);
    static_cast<void>(scritti);
    ::_exit(1);
}

const bool limitato = [] {
    constexpr long millisecondi = QUARVELO_PROCESSORE_MS;
    lunghezza = static_cast<std::size_t>(
        std::snprintf(avviso, sizeof avviso,
                      "\nthe test used %ld ms of processor time, and was stopped\n", millisecondi));
    struct sigaction azione = {};
    azione.sa_handler = fermato;
    sigemptyset(&azione.sa_mask);
    ::sigaction(SIGPROF, &azione, nullptr);
    itimerval limite{};
    limite.it_value.tv_sec = millisecondi / 1000;
    limite.it_value.tv_usec = (millisecondi % 1000) * 1000;
    ::setitimer(ITIMER_PROF, &limite, nullptr);
    // A test that blocks SIGPROF still meets this, a second or two later.
    // Only the soft limit: a child may be allowed more.
    rlimit processore{};
    const auto secondi = static_cast<rlim_t>(millisecondi / 1000 + 2);
    if (::getrlimit(RLIMIT_CPU, &processore) == 0 && secondi < processore.rlim_cur) {
        processore.rlim_cur = secondi;
        ::setrlimit(RLIMIT_CPU, &processore);
    }
    return true;
}();

} // namespace
