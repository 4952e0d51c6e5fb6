/*
 * Checks that the bounded line reader splits its input into the same lines however the bytes
 * arrive. The tests feed it from a copione, a source that plays back prepared answers, and look in
 * a resoconto for reads made after the end and for waits. One table of cases varies the buffer and
 * read sizes over plain input; another mixes signals, waits and failures into the data. Two
 * separate tests cover a line far longer than the buffer and the memory that reads are given.
 */
#include "righe_limitate.h"

#include "casi.h"
#include "copione.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using lettore = righeLimitate<copione>;
using esito = lettore::esito;
using tipo = lettura::tipo;

// Every line up to the end of the input, then checks the end stays put.
std::vector<std::string> tutteLeRighe(lettore& righe)
{
    std::vector<std::string> lette;
    // Starts non-empty so that, with an input that has no lines at all, the check for "" below
    // proves that leggi itself cleared the string.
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
    // The most bytes of a line that are kept; the rest is dropped up to the line feed. The
    // terminator does not count: with 5, both "abcde\r\n" and "abcdefghij\n" give "abcde".
    std::size_t tieni;
    std::vector<std::string> righe;
    // GoogleTest finds this by name and prints the case's name in its messages, not the raw bytes
    // of the struct.
    friend void PrintTo(const casoRighe& caso, std::ostream* os) { *os << caso.nome; }
};

// Each case runs with every small buffer size and every small read size, so
// that every line feed, carriage return and cut falls once at a buffer or a
// read boundary, and with the default buffer.
class righeLimitateTest : public testing::TestWithParam<casoRighe> {};

TEST_P(righeLimitateTest, StessoRisultatoConOgniCapienzaEOgniLettura)
{
    const casoRighe& caso = GetParam();
    // The default and 1 to 9, each with reads of 1 to 4 bytes, make 40 runs of every case.
    std::vector<std::size_t> capienze{lettore::capienzaPredefinita};
    for (std::size_t c = 1; c <= 9; ++c) {
        capienze.push_back(c);
    }
    for (const std::size_t capienza : capienze) {
        for (std::size_t pezzo = 1; pezzo <= 4; ++pezzo) {
            SCOPED_TRACE("capienza " + std::to_string(capienza) + ", letture di " +
                         std::to_string(pezzo));
            // Declared before the reader and kept outside it, because the copione is handed over
            // to the reader and the counts are still needed afterwards.
            copione::resoconto r;
            lettore righe(copione(copione::aPezzi(caso.ingresso, pezzo), r), caso.tieni, capienza);
            EXPECT_EQ(tutteLeRighe(righe), caso.righe);
            // tutteLeRighe asks once more after the end, so a reader that went back to its source
            // then would be counted here.
            EXPECT_EQ(r.lettureDopoLaFine, 0U);
        }
    }
}

// A carriage return belongs to the terminator only right before a line feed: "ab\r\r\n" keeps one,
// and "ab\r" at the end of the input keeps its own. In "abcde\rx\n" it is the sixth byte of the
// text, so the limit of 5 cuts it off. The case with a NUL gives its length explicitly, since a
// plain literal would stop at that byte.
INSTANTIATE_TEST_SUITE_P(
    Casi, righeLimitateTest,
    testing::Values(
        casoRighe{"vuoto", "", 5, {}}, casoRighe{"rigaVuota", "\n", 5, {""}},
        casoRighe{"piuRighe", "uno\ndue\n\ntre\n", 5, {"uno", "due", "", "tre"}},
        casoRighe{"senzaTerminatore", "uno\ndue", 5, {"uno", "due"}},
        casoRighe{"crlf", "uno\r\ndue\r\n", 5, {"uno", "due"}},
        casoRighe{"soloCrlf", "\r\n", 5, {""}}, casoRighe{"crInterno", "a\rb\n", 5, {"a\rb"}},
        casoRighe{"dueCr", "ab\r\r\n", 5, {"ab\r"}}, casoRighe{"crAllaFine", "ab\r", 5, {"ab\r"}},
        casoRighe{
            "nulEByteAlti", std::string("a\0b\xff\x1a\n", 6), 5, {std::string("a\0b\xff\x1a", 5)}},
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
    copione::resoconto r;
    lettore righe(copione(copione::aPezzi(lunga, 1 << 16), r), 301, 4096);
    std::string riga;
    ASSERT_EQ(righe.leggi(riga), esito::riga);
    EXPECT_EQ(riga, di(301, "x"));
    // The size alone would not show a reader that stored the whole megabyte and then trimmed it,
    // because shortening a string keeps its capacity.
    EXPECT_LE(riga.capacity(), std::size_t{1024});
    ASSERT_EQ(righe.leggi(riga), esito::riga);
    EXPECT_EQ(riga, "corta");
}

// The reads go straight into a page-aligned buffer of the asked size, which
// is what keeps a huge line as fast as cat on some processors.
TEST(righeLimitate, LeggeInUnBufferAllineatoAllaPagina)
{
    struct sorgenteSpia {
        // A pointer to a vector outside the source, so that what is recorded can still be read
        // once the reader has taken the source over.
        std::vector<std::pair<std::uintptr_t, std::size_t>>* viste;
        lettura leggi(char* dove, std::size_t spazio)
        {
            viste->emplace_back(reinterpret_cast<std::uintptr_t>(dove), spazio);
            // Ending at the first read leaves exactly one entry to check.
            return {tipo::fine};
        }
        static int attendi() { return 0; }
    };
    // 1 and 301 are not multiples of the page size, so the alignment cannot come from the capacity
    // itself.
    for (const std::size_t capienza :
         {std::size_t{1}, std::size_t{301}, lettore::capienzaPredefinita}) {
        std::vector<std::pair<std::uintptr_t, std::size_t>> viste;
        using spiato = righeLimitate<sorgenteSpia>;
        spiato righe(sorgenteSpia{&viste}, 301, capienza);
        std::string riga;
        ASSERT_EQ(righe.leggi(riga), spiato::esito::fine);
        ASSERT_EQ(viste.size(), 1U);
        EXPECT_EQ(viste[0].first % 4096, 0U) << "capienza " << capienza;
        EXPECT_EQ(viste[0].second, capienza);
    }
}

// What the operating system may say between the bytes: the reader retries
// after a signal, waits after "not yet", and stops for good at the end of
// the input or at a failure, reading nothing after either.
struct casoCopione {
    const char* nome;
    // One answer per step. A script that runs out counts as the end of the input, while steps
    // placed after an end or a failure are there to show that they are never reached.
    std::deque<copione::passo> passi;
    std::vector<std::string> righe; // read before the end or the failure
    int errore;                     // 0: the input ends normally
    // One for each "not yet"; a read cut short by a signal is retried without waiting.
    std::size_t attese;
    friend void PrintTo(const casoCopione& caso, std::ostream* os) { *os << caso.nome; }
};

class copioneTest : public testing::TestWithParam<casoCopione> {};

TEST_P(copioneTest, RigheFinoAllaFineOAlGuasto)
{
    const casoCopione& caso = GetParam();
    copione::resoconto r;
    lettore righe(copione(caso.passi, r), 301);
    std::vector<std::string> lette;
    std::string riga;
    esito e;
    while ((e = righe.leggi(riga)) == esito::riga) {
        lette.push_back(riga);
    }
    // Also holds after a failure in mid-line: the bytes already gathered must not be left in the
    // string.
    EXPECT_EQ(riga, "");
    EXPECT_EQ(lette, caso.righe);
    EXPECT_EQ(e, caso.errore != 0 ? esito::errore : esito::fine);
    EXPECT_EQ(righe.errore(), caso.errore);
    // Asked again, it answers the same without reading.
    EXPECT_EQ(righe.leggi(riga), e);
    EXPECT_EQ(riga, "");
    EXPECT_EQ(r.lettureDopoLaFine, 0U);
    EXPECT_EQ(r.attese, caso.attese);
}

// An unfinished line is delivered at the end of the input but dropped at a failure: "uno\ndue"
// gives both lines, "uno\ndu" followed by EIO only the first. In the first case a wait falls
// between "\r" and "\n", which must still count as one terminator. A failure that carries code 0
// is reported as EIO, so that it cannot pass for a normal end.
INSTANTIATE_TEST_SUITE_P(
    Casi, copioneTest,
    testing::Values(
        casoCopione{"segnaliENonAncora",
                    {{tipo::interrotta, ""},
                     {tipo::dati, "uno "},
                     {tipo::nonAncora, ""},
                     {tipo::interrotta, ""},
                     {tipo::dati, "due\r"},
                     {tipo::nonAncora, ""},
                     {tipo::dati, "\nfine"}},
                    {"uno due", "fine"},
                    0,
                    2},
        casoCopione{"fineSeguitaDaDati",
                    {{tipo::dati, "uno\ndue"}, {tipo::fine, ""}, {tipo::dati, "tre\n"}},
                    {"uno", "due"},
                    0,
                    0},
        casoCopione{"guastoAMetaRiga",
                    {{tipo::dati, "uno\ndu"}, {tipo::errore, "", EIO}, {tipo::dati, "e\n"}},
                    {"uno"},
                    EIO,
                    0},
        casoCopione{"guastoNellAttesa",
                    {{tipo::dati, "uno\n"}, {tipo::nonAncora, "", EBADF}, {tipo::dati, "due\n"}},
                    {"uno"},
                    EBADF,
                    1},
        casoCopione{"guastoSenzaCodice", {{tipo::errore, "", 0}}, {}, EIO, 0},
        casoCopione{
            "crPrimaDelGuasto", {{tipo::dati, "a\r"}, {tipo::errore, "", EINVAL}}, {}, EINVAL, 0}),
    perNome());

} // namespace
