// The line reader on real POSIX descriptors: what read(2) and select(2) say
// about files, directories, closed descriptors, non-blocking pipes and
// terminals.
#include "righe_limitate.h"
#include "sistema_posix.h"

#include "processo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using lettore = righeLimitate<ingressoStandard>;
using esito = lettore::esito;

TEST(sistemaPosix, DopoLaFineNonLeggePiu)
{
    // A file that grows after its end was seen behaves like a terminal after
    // the end-of-file key: the end must stay the end.
    descrittore file = fileTemporaneo("uno");
    lettore righe(ingressoStandard(file.get()), 301);
    std::string riga;
    ASSERT_EQ(righe.leggi(riga), esito::riga);
    EXPECT_EQ(riga, "uno");
    ASSERT_EQ(::lseek(file.get(), 0, SEEK_END), 3);
    scriviTutto(file.get(), "due\n");
    ::lseek(file.get(), 3, SEEK_SET);
    EXPECT_EQ(righe.leggi(riga), esito::fine);
    EXPECT_EQ(riga, "");
}

TEST(sistemaPosix, ErroriDiLetturaNonSonoLaFine)
{
    descrittore cartella(::open(".", O_RDONLY | O_DIRECTORY));
    ASSERT_GE(cartella.get(), 0);
    lettore daCartella(ingressoStandard(cartella.get()), 301);
    std::string riga;
    EXPECT_EQ(daCartella.leggi(riga), esito::errore);
    EXPECT_EQ(daCartella.errore(), EISDIR);

    tubo t = apriTubo();
    const int chiuso = t.lettura.get();
    t.lettura.chiudi();
    lettore daChiuso(ingressoStandard(chiuso), 301);
    EXPECT_EQ(daChiuso.leggi(riga), esito::errore);
    EXPECT_EQ(daChiuso.errore(), EBADF);
}

TEST(sistemaPosix, DescrittoreNonBloccanteAttendeIDati)
{
    tubo t = apriTubo();
    ASSERT_EQ(::fcntl(t.lettura.get(), F_SETFL, O_NONBLOCK), 0);
    lettore righe(ingressoStandard(t.lettura.get()), 301);
    std::thread scrittore([&t] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        scriviTutto(t.scrittura.get(), "uno ");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        scriviTutto(t.scrittura.get(), "due\n");
        t.scrittura.chiudi();
    });
    std::string riga;
    EXPECT_EQ(righe.leggi(riga), esito::riga);
    EXPECT_EQ(riga, "uno due");
    EXPECT_EQ(righe.leggi(riga), esito::fine);
    scrittore.join();
}

// Standard input, counting the reads that the reader asks for.
class contata {
public:
    contata(int fd, int& conto) : dentro(fd), letture(&conto) {}
    lettura leggi(char* dove, std::size_t spazio)
    {
        ++*letture;
        return dentro.leggi(dove, spazio);
    }
    [[nodiscard]] int attendi() const { return dentro.attendi(); }

private:
    ingressoStandard dentro;
    int* letture;
};

TEST(sistemaPosix, TerminaleNonBloccanteAttendeSenzaGirareAVuoto)
{
    // A wait that returns at once (as poll(2) does for a terminal on macOS)
    // turns the pause before the user types into thousands of reads.
    terminale t = apriTerminale();
    ASSERT_EQ(::fcntl(t.programma.get(), F_SETFL, O_NONBLOCK), 0);
    int letture = 0;
    righeLimitate<contata> righe(contata(t.programma.get(), letture), 301);
    std::thread utente([&t] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        scriviTutto(t.utente.get(), "uno due\n");
    });
    std::string riga;
    EXPECT_EQ(righe.leggi(riga), righeLimitate<contata>::esito::riga);
    EXPECT_EQ(riga, "uno due");
    EXPECT_LE(letture, 3);
    utente.join();
}

// Standard input, telling when a signal cut its read or its wait short.
class interrompibile {
public:
    interrompibile(int fd, std::atomic<bool>& visto) : dentro(fd), interrotto(&visto) {}
    lettura leggi(char* dove, std::size_t spazio)
    {
        const lettura l = dentro.leggi(dove, spazio);
        if (l.esito == lettura::tipo::interrotta || l.codice == EINTR) {
            *interrotto = true;
        }
        return l;
    }
    [[nodiscard]] int attendi() const
    {
        // select(2) leaves errno alone when it succeeds.
        errno = 0;
        const int codice = dentro.attendi();
        if (errno == EINTR) {
            *interrotto = true;
        }
        return codice;
    }

private:
    ingressoStandard dentro;
    std::atomic<bool>* interrotto;
};

// A handler installed without SA_RESTART, as a program's caller or a library
// may leave one: the calls it interrupts fail with EINTR instead of going on.
class segnaleSenzaRiavvio {
public:
    segnaleSenzaRiavvio()
    {
        struct sigaction azione = {};
        azione.sa_handler = [](int) {};
        sigemptyset(&azione.sa_mask);
        azione.sa_flags = 0;
        sigaction(SIGUSR1, &azione, &prima);
    }
    segnaleSenzaRiavvio(const segnaleSenzaRiavvio&) = delete;
    segnaleSenzaRiavvio& operator=(const segnaleSenzaRiavvio&) = delete;
    ~segnaleSenzaRiavvio() { sigaction(SIGUSR1, &prima, nullptr); }

private:
    struct sigaction prima = {};
};

class segnaleTest : public testing::TestWithParam<bool> {};

TEST_P(segnaleTest, UnSegnaleNonInterrompeLaRiga)
{
    segnaleSenzaRiavvio segnale;
    tubo t = apriTubo();
    if (GetParam()) {
        // The wait, then, is select(2)'s.
        ASSERT_EQ(::fcntl(t.lettura.get(), F_SETFL, O_NONBLOCK), 0);
    }
    std::atomic<bool> interrotto{false};
    righeLimitate<interrompibile> righe(interrompibile(t.lettura.get(), interrotto), 301);
    const pthread_t chiLegge = ::pthread_self();
    std::thread altro([&] {
        // Signals until one has cut the reader's wait short, however late
        // a busy machine lets it start waiting.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!interrotto && std::chrono::steady_clock::now() < limite) {
            ::pthread_kill(chiLegge, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        scriviTutto(t.scrittura.get(), "uno due\n");
        t.scrittura.chiudi();
    });
    std::string riga;
    const auto primo = righe.leggi(riga);
    altro.join();
    EXPECT_TRUE(interrotto) << "no signal reached the reader while it waited";
    EXPECT_EQ(primo, righeLimitate<interrompibile>::esito::riga) << "errno " << righe.errore();
    EXPECT_EQ(riga, "uno due");
    EXPECT_EQ(righe.leggi(riga), righeLimitate<interrompibile>::esito::fine);
}

INSTANTIATE_TEST_SUITE_P(Segnale, segnaleTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& istanza) {
                             return istanza.param ? "NonBloccante" : "Bloccante";
                         });

// A pipe that fills up under a slow reader, its writer signalled all along:
// every byte must arrive, whether the pipe blocks or was left non-blocking.
TEST_P(segnaleTest, LaScritturaArrivaIntera)
{
    segnaleSenzaRiavvio segnale;
    tubo t = apriTubo();
    if (GetParam()) {
        ASSERT_EQ(::fcntl(t.scrittura.get(), F_SETFL, O_NONBLOCK), 0);
    }
    std::string dati(std::size_t{1} << 20, 'x');
    for (std::size_t i = 0; i < dati.size(); i += 4096) {
        dati[i] = static_cast<char>('a' + i / 4096 % 26);
    }
    const pthread_t chiScrive = ::pthread_self();
    std::string letto;
    std::thread altro([&] {
        // First signals only, while the pipe stays full: a write that has
        // written nothing yet is cut short with EINTR.
        for (int i = 0; i < 50; ++i) {
            ::pthread_kill(chiScrive, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        char blocco[4096];
        for (;;) {
            ::pthread_kill(chiScrive, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const ssize_t n = ::read(t.lettura.get(), blocco, sizeof blocco);
            if (n <= 0) {
                return;
            }
            letto.append(blocco, static_cast<std::size_t>(n));
        }
    });
    const int codice = scriviDescrittore(t.scrittura.get(), dati.data(), dati.size());
    t.scrittura.chiudi();
    altro.join();
    EXPECT_EQ(codice, 0);
    EXPECT_TRUE(letto == dati) << letto.size() << " of " << dati.size() << " bytes arrived";
}

// A non-blocking pipe that is full before the writer starts, and no signal
// to wake it: its first write finds no room, so it must wait on every run,
// and only a wait for room (not for anything else) ends when the reader
// drains the pipe. The writer is a child process, so that a wait that never
// ends is killed rather than left behind.
TEST(sistemaPosix, TuboNonBloccantePienoAttendeIlLettore)
{
    tubo t = apriTubo();
    ASSERT_EQ(::fcntl(t.scrittura.get(), F_SETFL, O_NONBLOCK), 0);
    std::size_t riempito = 0;
    for (;;) {
        const ssize_t n = ::write(t.scrittura.get(), "-", 1);
        if (n < 0) {
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
            break;
        }
        riempito += static_cast<std::size_t>(n);
    }
    std::string dati(std::size_t{256} << 10, 'x');
    for (std::size_t i = 0; i < dati.size(); i += 4096) {
        dati[i] = static_cast<char>('a' + i / 4096 % 26);
    }
    const pid_t figlio = ::fork();
    ASSERT_GE(figlio, 0);
    if (figlio == 0) {
        ::_exit(scriviDescrittore(t.scrittura.get(), dati.data(), dati.size()));
    }
    t.scrittura.chiudi();

    // Everything, or whatever came before 20 s passed without a byte.
    std::string letto;
    char blocco[65536];
    for (;;) {
        pollfd p{t.lettura.get(), POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) {
            break;
        }
        const ssize_t n = ::read(t.lettura.get(), blocco, sizeof blocco);
        if (n <= 0) {
            break;
        }
        letto.append(blocco, static_cast<std::size_t>(n));
    }
    ::kill(figlio, SIGKILL);
    int stato = 0;
    ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
    EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0)
        << "the writer did not end by itself with status 0";
    EXPECT_EQ(letto.size(), riempito + dati.size());
    EXPECT_TRUE(letto == std::string(riempito, '-') + dati)
        << letto.size() - std::min(letto.size(), riempito) << " of " << dati.size()
        << " bytes arrived";
}

TEST(sistemaPosix, ScritturaSuDescrittoreGuasto)
{
    tubo t = apriTubo();
    const int chiuso = t.scrittura.get();
    t.scrittura.chiudi();
    EXPECT_EQ(scriviDescrittore(chiuso, "uno\n", 4), EBADF);
    if (esisteDevFull()) {
        descrittore pieno(::open("/dev/full", O_WRONLY));
        EXPECT_EQ(scriviDescrittore(pieno.get(), "uno\n", 4), ENOSPC);
    }
}

TEST(sistemaPosix, AttesaSuDescrittoreChiusoEUnErrore)
{
    tubo t = apriTubo();
    const int chiuso = t.lettura.get();
    t.lettura.chiudi();
    EXPECT_EQ(ingressoStandard(chiuso).attendi(), EBADF);
}

} // namespace
