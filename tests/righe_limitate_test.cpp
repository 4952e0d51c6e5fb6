#include "righe_limitate.h"

#include "casi.h"
#include "processo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using esito = righeLimitate::esito;

// Every line up to the end of the input, then checks the end stays put.
std::vector<std::string> tutteLeRighe(righeLimitate& righe)
{
    std::vector<std::string> lette;
    std::string riga = "residuo";
    esito e;
    while ((e = righe.leggi(riga)) == esito::riga) {
        lette.push_back(riga);
    }
    EXPECT_EQ(e, esito::fine);
    EXPECT_EQ(riga, "");
    EXPECT_EQ(righe.leggi(riga), esito::fine);
    return lette;
}

struct casoRighe {
    const char* nome;
    std::string ingresso;
    std::size_t tieni;
    std::vector<std::string> righe;
    friend void PrintTo(const casoRighe& caso, std::ostream* os) { *os << caso.nome; }
};

// Each case runs with every small buffer size, so that every line feed,
// carriage return and cut falls once at a buffer boundary, and with the
// default size.
class righeLimitateTest : public testing::TestWithParam<casoRighe> {};

TEST_P(righeLimitateTest, StessoRisultatoConOgniCapienza)
{
    const casoRighe& caso = GetParam();
    std::vector<std::size_t> capienze{righeLimitate::capienzaPredefinita};
    for (std::size_t c = 1; c <= 9; ++c) {
        capienze.push_back(c);
    }
    for (const std::size_t capienza : capienze) {
        SCOPED_TRACE("capienza " + std::to_string(capienza));
        descrittore file = fileTemporaneo(caso.ingresso);
        righeLimitate righe(file.get(), caso.tieni, capienza);
        EXPECT_EQ(tutteLeRighe(righe), caso.righe);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, righeLimitateTest,
    testing::Values(
        casoRighe{"vuoto", "", 5, {}}, casoRighe{"rigaVuota", "\n", 5, {""}},
        casoRighe{"piuRighe", "uno\ndue\n\ntre\n", 5, {"uno", "due", "", "tre"}},
        casoRighe{"senzaTerminatore", "uno\ndue", 5, {"uno", "due"}},
        casoRighe{"crlf", "uno\r\ndue\r\n", 5, {"uno", "due"}},
        casoRighe{"soloCrlf", "\r\n", 5, {""}}, casoRighe{"crInterno", "a\rb\n", 5, {"a\rb"}},
        casoRighe{"dueCr", "ab\r\r\n", 5, {"ab\r"}}, casoRighe{"crAllaFine", "ab\r", 5, {"ab\r"}},
        casoRighe{"nulEByteAlti", std::string("a\0b\xff\n", 5), 5, {std::string("a\0b\xff", 4)}},
        casoRighe{"esattamenteTieni", "abcde\nf\n", 5, {"abcde", "f"}},
        casoRighe{"tieniPiuCrlf", "abcde\r\nf\n", 5, {"abcde", "f"}},
        casoRighe{"tagliata", "abcdefghij\nk\n", 5, {"abcde", "k"}},
        casoRighe{"tagliataPrimaDelCr", "abcde\rx\n", 5, {"abcde"}},
        casoRighe{"tagliataSenzaTerminatore", "abcdefghij", 5, {"abcde"}},
        casoRighe{"trecento", di(300) + "\n", 301, {di(300)}},
        casoRighe{"trecentouno", di(301) + "\n", 301, {di(301)}},
        casoRighe{"trecentodue", di(302) + "\nx\n", 301, {di(301), "x"}},
        casoRighe{"trecentoCrlf", di(300) + "\r\n", 301, {di(300)}},
        casoRighe{"trecentounoCrlf", di(301) + "\r\n", 301, {di(301)}},
        casoRighe{"lungaSenzaTerminatore", di(5000), 301, {di(301)}}),
    perNome());

TEST(righeLimitate, RigaPiuLungaDelBufferRestaLimitata)
{
    const std::string lunga = di(1 << 20, "x") + "\ncorta\n";
    descrittore file = fileTemporaneo(lunga);
    righeLimitate righe(file.get(), 301, 4096);
    std::string riga;
    ASSERT_EQ(righe.leggi(riga), esito::riga);
    EXPECT_EQ(riga, di(301, "x"));
    EXPECT_LE(riga.capacity(), std::size_t{1024});
    ASSERT_EQ(righe.leggi(riga), esito::riga);
    EXPECT_EQ(riga, "corta");
}

TEST(righeLimitate, DopoLaFineNonLeggePiu)
{
    // A file that grows after its end was seen behaves like a terminal after
    // the end-of-file key: the end must stay the end.
    descrittore file = fileTemporaneo("uno");
    righeLimitate righe(file.get(), 301);
    std::string riga;
    ASSERT_EQ(righe.leggi(riga), esito::riga);
    EXPECT_EQ(riga, "uno");
    ASSERT_EQ(::lseek(file.get(), 0, SEEK_END), 3);
    scriviTutto(file.get(), "due\n");
    ::lseek(file.get(), 3, SEEK_SET);
    EXPECT_EQ(righe.leggi(riga), esito::fine);
    EXPECT_EQ(riga, "");
}

TEST(righeLimitate, ErroriDiLetturaNonSonoLaFine)
{
    descrittore cartella(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(cartella.get(), 0);
    righeLimitate daCartella(cartella.get(), 301);
    std::string riga;
    EXPECT_EQ(daCartella.leggi(riga), esito::errore);
    EXPECT_EQ(daCartella.errore(), EISDIR);

    tubo t = apriTubo();
    const int chiuso = t.lettura.get();
    t.lettura.chiudi();
    righeLimitate daChiuso(chiuso, 301);
    EXPECT_EQ(daChiuso.leggi(riga), esito::errore);
    EXPECT_EQ(daChiuso.errore(), EBADF);
}

TEST(righeLimitate, DescrittoreNonBloccanteAttendeIDati)
{
    tubo t = apriTubo();
    ASSERT_EQ(::fcntl(t.lettura.get(), F_SETFL, O_NONBLOCK), 0);
    righeLimitate righe(t.lettura.get(), 301);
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

} // namespace
