// The line reader on real POSIX descriptors: what read(2) and select(2) say
// about files, directories, closed descriptors, non-blocking pipes and
// terminals.
#include "righe_limitate.h"
#include "sistema_posix.h"

#include "processo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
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

TEST(sistemaPosix, AttesaSuDescrittoreChiusoEUnErrore)
{
    tubo t = apriTubo();
    const int chiuso = t.lettura.get();
    t.lettura.chiudi();
    EXPECT_EQ(ingressoStandard(chiuso).attendi(), EBADF);
}

} // namespace
