#include "processo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void fallisci(const char* cosa)
{
    throw std::system_error(errno, std::generic_category(), cosa);
}

// The exit status in what waitpid reported, or 128 plus the signal that
// ended the child.
int esitoDi(int stato)
{
    return WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato);
}

// `esito`, unless the child was stopped for the processor time it used:
// then the test fails, saying so, and the result is -1.
int nonFermato(int esito, long millisecondi)
{
    if (esito == 128 + SIGXCPU || esito == 128 + SIGPROF) {
        segnalaFallimento("quarvelo used " + std::to_string(millisecondi) +
                          " ms of processor time, and was stopped");
        return -1;
    }
    return esito;
}

// The exit status of the child `figlio`, or 128 plus the signal that ended it.
int attendiFiglio(pid_t figlio)
{
    int stato = 0;
    while (::waitpid(figlio, &stato, 0) < 0) {
        if (errno != EINTR) {
            fallisci("waitpid");
        }
    }
    return esitoDi(stato);
}

// Appends to `letto` what the non-blocking `fd` holds now; false once its
// writers have all closed it.
bool leggiDisponibile(int fd, std::string& letto)
{
    char blocco[65536];
    for (;;) {
        const ssize_t n = ::read(fd, blocco, sizeof blocco);
        if (n > 0) {
            letto.append(blocco, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return false;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return true;
        } else if (errno != EINTR) {
            fallisci("read");
        }
    }
}

// Whether `parte` is the start of `tutto`.
bool eInizioDi(const std::string& parte, const std::string& tutto)
{
    return tutto.size() >= parte.size() && tutto.compare(0, parte.size(), parte) == 0;
}

} // namespace

descrittore& descrittore::operator=(descrittore&& altro) noexcept
{
    if (this != &altro) {
        chiudi();
        valore = altro.rilascia();
    }
    return *this;
}

descrittore::~descrittore()
{
    chiudi();
}

int descrittore::rilascia()
{
    const int fd = valore;
    valore = -1;
    return fd;
}

void descrittore::chiudi()
{
    if (valore >= 0) {
        ::close(valore);
        valore = -1;
    }
}

namespace {

// POSIX has no pipe2 or mkostemp everywhere; the tests start no threads that
// fork, so setting the flag afterwards cannot leak a descriptor.
descrittore chiusoAllExec(int fd)
{
    descrittore d(fd);
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        fallisci("fcntl");
    }
    return d;
}

} // namespace

tubo apriTubo()
{
    int fd[2];
    if (::pipe(fd) != 0) {
        fallisci("pipe");
    }
    return {chiusoAllExec(fd[0]), chiusoAllExec(fd[1])};
}

terminale apriTerminale()
{
    descrittore utente(::posix_openpt(O_RDWR | O_NOCTTY));
    if (utente.get() < 0) {
        fallisci("posix_openpt");
    }
    if (::grantpt(utente.get()) != 0 || ::unlockpt(utente.get()) != 0) {
        fallisci("grantpt");
    }
    const char* nome = ::ptsname(utente.get());
    if (nome == nullptr) {
        fallisci("ptsname");
    }
    descrittore programma(::open(nome, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (programma.get() < 0) {
        fallisci("open");
    }
    return {chiusoAllExec(utente.rilascia()), std::move(programma)};
}

bool limiteMemoriaApplicato()
{
    // A child under the limit tries to take four times as much.
    constexpr rlim_t limite = rlim_t{64} << 20;
    const pid_t figlio = ::fork();
    if (figlio < 0) {
        fallisci("fork");
    }
    if (figlio == 0) {
        const rlimit r{limite, limite};
        if (::setrlimit(RLIMIT_AS, &r) != 0) {
            ::_exit(2);
        }
        // volatile, so that the compiler cannot leave the allocation out.
        void* volatile preso = std::malloc(4 * limite);
        ::_exit(preso == nullptr ? 0 : 1);
    }
    return attendiFiglio(figlio) == 0;
}

bool esisteDevFull()
{
    return ::access("/dev/full", W_OK) == 0;
}

descrittore fileTemporaneo(const std::string& contenuto)
{
    const char* cartella = std::getenv("TMPDIR");
    std::string modello = std::string(cartella != nullptr ? cartella : "/tmp") + "/quarvelo.XXXXXX";
    const int creato = ::mkstemp(modello.data());
    if (creato < 0) {
        fallisci("mkstemp");
    }
    descrittore fd = chiusoAllExec(creato);
    ::unlink(modello.c_str());
    scriviTutto(fd.get(), contenuto);
    if (::lseek(fd.get(), 0, SEEK_SET) != 0) {
        fallisci("lseek");
    }
    return fd;
}

std::string leggiTutto(int fd)
{
    std::string dati;
    char blocco[65536];
    for (;;) {
        const ssize_t n = ::read(fd, blocco, sizeof blocco);
        if (n > 0) {
            dati.append(blocco, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return dati;
        } else if (errno != EINTR) {
            fallisci("read");
        }
    }
}

void scriviTutto(int fd, const std::string& dati)
{
    std::size_t fatto = 0;
    while (fatto < dati.size()) {
        const ssize_t n = ::write(fd, dati.data() + fatto, dati.size() - fatto);
        if (n > 0) {
            fatto += static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            fallisci("write");
        }
    }
}

processo::processo(const std::vector<std::string>& argomenti, int in, int out, int err,
                   rlim_t limiteMemoria, std::size_t daLeggere)
{
    const programma& p = programmaInProva();
    std::vector<std::string> parole;
    if (!p.emulatore.empty()) {
        parole.push_back(p.emulatore);
    }
    parole.push_back(p.eseguibile);
    parole.insert(parole.end(), argomenti.begin(), argomenti.end());
    std::vector<char*> argv;
    for (auto& parola : parole) {
        argv.push_back(parola.data());
    }
    argv.push_back(nullptr);

    // The writing side of a test must see EPIPE, not die of SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    const bool nativo = p.emulatore.empty();
    const long millisecondi =
        (nativo ? QUARVELO_PROCESSORE_MS : QUARVELO_PROCESSORE_EMULATORE_S * 1000L) +
        static_cast<long>(daLeggere / 1000 * 8 / 1000);
    limiteProcessore = millisecondi;
    itimerval timer{};
    timer.it_value.tv_sec = millisecondi / 1000;
    timer.it_value.tv_usec = static_cast<suseconds_t>(millisecondi % 1000 * 1000);
    // Natively the limit is a backstop, for a program that blocks SIGPROF;
    // an emulator's, in whole seconds, is the limit itself.
    const auto secondi =
        static_cast<rlim_t>(nativo ? millisecondi / 1000 + 2 : (millisecondi + 999) / 1000);
    const rlimit processore{secondi, secondi + 1};

    pid = ::fork();
    if (pid < 0) {
        fallisci("fork");
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec. Sources go above 2
        // first, so that placing one stream cannot overwrite another's source.
        const int sorgenti[3] = {in, out, err};
        int alte[3];
        for (int i = 0; i < 3; ++i) {
            alte[i] = sorgenti[i] < 0 ? -1 : ::fcntl(sorgenti[i], F_DUPFD_CLOEXEC, 3);
        }
        for (int i = 0; i < 3; ++i) {
            if (alte[i] < 0) {
                ::close(i);
            } else if (::dup2(alte[i], i) < 0) {
                ::_exit(126);
            }
        }
        struct sigaction predefinita = {};
        predefinita.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &predefinita, nullptr);
        // A child that spins without writing is stopped by the processor
        // time it uses, which a busy machine does not eat into as it does
        // into the wall clock's limit: natively to the millisecond (the
        // timer outlives exec), under an emulator in whole seconds.
        if ((nativo && ::setitimer(ITIMER_PROF, &timer, nullptr) != 0) ||
            ::setrlimit(RLIMIT_CPU, &processore) != 0) {
            ::_exit(126);
        }
        if (limiteMemoria != RLIM_INFINITY) {
            const rlimit limite{limiteMemoria, limiteMemoria};
            if (::setrlimit(RLIMIT_AS, &limite) != 0) {
                ::_exit(126);
            }
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
}

processo::~processo()
{
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        attendiFiglio(pid);
    }
}

int processo::attendi()
{
    std::string niente;
    return attendi(-1, niente, niente);
}

int processo::attendi(int fd, std::string& letto, const std::string& atteso)
{
    const pid_t figlio = pid;
    pid = -1;
    if (fd >= 0 && ::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        fallisci("fcntl");
    }
    // A child still running then is killed, and the test told so, rather
    // than left spinning behind a test that its time limit ends.
    const auto limite =
        std::chrono::steady_clock::now() + std::chrono::seconds(QUARVELO_ATTESA_MASSIMA);
    auto pausa = std::chrono::milliseconds(1);
    bool aperto = fd >= 0;
    for (;;) {
        const std::size_t prima = letto.size();
        aperto = aperto && leggiDisponibile(fd, letto);
        if (!eInizioDi(letto, atteso)) {
            ::kill(figlio, SIGKILL);
            attendiFiglio(figlio);
            // A test shows what differs, not all that a loop wrote after it.
            std::size_t uguali = 0;
            while (uguali < atteso.size() && letto[uguali] == atteso[uguali]) {
                ++uguali;
            }
            letto.resize(std::min(letto.size(), uguali + 100));
            return -1;
        }
        int stato = 0;
        const pid_t finito = ::waitpid(figlio, &stato, WNOHANG);
        if (finito == figlio) {
            // What it wrote just before it ended. Not to the pipe's end: a
            // helper process of an emulator may hold the pipe open after
            // the program has ended.
            if (aperto) {
                leggiDisponibile(fd, letto);
            }
            return eInizioDi(letto, atteso) ? nonFermato(esitoDi(stato), limiteProcessore) : -1;
        }
        if (finito < 0 && errno != EINTR) {
            fallisci("waitpid");
        }
        if (std::chrono::steady_clock::now() > limite) {
            ::kill(figlio, SIGKILL);
            attendiFiglio(figlio);
            segnalaFallimento("quarvelo had not ended after " +
                              std::to_string(QUARVELO_ATTESA_MASSIMA) + " s, and was killed");
            return -1;
        }
        pausa = letto.size() > prima ? std::chrono::milliseconds(1)
                                     : std::min(pausa * 2, std::chrono::milliseconds(50));
        // Wakes as soon as more output comes, or the pipe closes; with no
        // pipe to watch, a pause.
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, aperto ? 1 : 0, static_cast<int>(pausa.count()));
    }
}

const programma& programmaInProva()
{
    static const programma p = [] {
        const char* eseguibile = std::getenv("QUARVELO_PROGRAMMA");
        const char* emulatore = std::getenv("QUARVELO_EMULATORE");
        programma scelto;
        scelto.eseguibile =
            eseguibile != nullptr && *eseguibile != '\0' ? eseguibile : QUARVELO_ESEGUIBILE;
        scelto.emulatore = emulatore != nullptr ? emulatore : QUARVELO_EMULATORE;
        const auto finisceCon = [&scelto](const std::string& coda) {
            return scelto.eseguibile.size() >= coda.size() &&
                   scelto.eseguibile.compare(scelto.eseguibile.size() - coda.size(), coda.size(),
                                             coda) == 0;
        };
        scelto.windows = finisceCon(".exe");
        scelto.node = finisceCon(".js");
        return scelto;
    }();
    return p;
}

std::string righe(const std::string& testo)
{
    if (!programmaInProva().windows) {
        return testo;
    }
    std::string convertito;
    for (const char c : testo) {
        if (c == '\n') {
            convertito += '\r';
        }
        convertito += c;
    }
    return convertito;
}

esito esegui(const std::string& ingresso, const std::string& atteso,
             const std::vector<std::string>& argomenti)
{
    descrittore in = fileTemporaneo(ingresso);
    tubo out = apriTubo();
    descrittore err = fileTemporaneo();
    esito risultato;
    processo p(argomenti, in.get(), out.scrittura.get(), err.get());
    out.scrittura.chiudi();
    risultato.stato = p.attendi(out.lettura.get(), risultato.out, atteso);
    ::lseek(err.get(), 0, SEEK_SET);
    risultato.err = leggiTutto(err.get());
    return risultato;
}
