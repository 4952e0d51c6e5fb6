/*
 * Checks word counting and the verdict printed from it, within the test process itself. Printed
 * text goes through uscita(), defined here over a writer whose sink appends to one string shared
 * by all the tests. A verdict test therefore starts from an emptied string, prints, then compares
 * everything captured; the counting cases call contaParole directly and read no output.
 */
#include "frasi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// The program's standard output, kept here in a string: the program
// itself defines uscita() where the platform is known.
std::string& scritto()
{
    static std::string testo;
    return testo;
}

// Appends by length, so a NUL byte would be kept rather than end the text.
int cattura(const char* dati, std::size_t quanti)
{
    scritto().append(dati, quanti);
    return 0;
}

} // namespace

// Outside the unnamed namespace, because code in other translation units must link to it.
scrittore& uscita()
{
    static scrittore perLeProve(cattura);
    return perLeProve;
}

namespace {

struct casoConta {
    const char* frase;
    int parole;
    // Found by GoogleTest through argument-dependent lookup; PrintToString escapes tabs and
    // control characters, so they show in a failure.
    friend void PrintTo(const casoConta& caso, std::ostream* os)
    {
        *os << testing::PrintToString(std::string(caso.frase));
    }
};

class contaParoleTest : public testing::TestWithParam<casoConta> {};

TEST_P(contaParoleTest, ContaUnaParolaPiuOgniBlankDalSecondoCarattere)
{
    EXPECT_EQ(frasi::contaParole(GetParam().frase), GetParam().parole)
        << "frase: \"" << GetParam().frase << '"';
}

// Two blanks in "due  blank" give 1 + 2 = 3, while the one in " iniziale" is the first byte and
// adds nothing.
INSTANTIATE_TEST_SUITE_P(Casi, contaParoleTest,
                         testing::Values(casoConta{"", 1}, casoConta{"parola", 1},
                                         casoConta{"tre parole qui", 3}, casoConta{"due  blank", 3},
                                         casoConta{" iniziale", 1}, casoConta{"  iniziali", 2},
                                         casoConta{"finale ", 2}, casoConta{" ", 1},
                                         casoConta{"  ", 2}, casoConta{"tab\tnon separa", 2},
                                         casoConta{"a\nb\rc\vd\fe", 1},
                                         casoConta{"x y z w v u t s r q", 10}));

// Each test sees only what it wrote itself, all of it sent on.
class catturaUscita : public testing::Test {
protected:
    // The string outlives each test, so without this a case would also see the previous verdict.
    void SetUp() override { scritto().clear(); }
    static std::string catturato() { return scritto(); }
};

struct casoVerdetto {
    const char* a;
    const char* b;
    const char* riga;
    friend void PrintTo(const casoVerdetto& caso, std::ostream* os)
    {
        *os << testing::PrintToString(std::string(caso.a)) << ", "
            << testing::PrintToString(std::string(caso.b));
    }
};

// WithParamInterface adds only the parameter: TestWithParam would bring in a second testing::Test
// base.
class verdettoTest : public catturaUscita, public testing::WithParamInterface<casoVerdetto> {};

TEST_P(verdettoTest, DueRigheVuoteEUnaSolaRigaDiVerdetto)
{
    const frasi x(GetParam().a, GetParam().b);
    x.stampaContaParole();
    // Every line already sent on: nothing waits for a flush.
    EXPECT_EQ(catturato(), std::string("\n\n") + GetParam().riga + "\n");
}

// "uno  due" counts 3 through its double blank, hence the tie with three real words.
INSTANTIATE_TEST_SUITE_P(
    Casi, verdettoTest,
    testing::Values(
        casoVerdetto{"uno due tre", "uno", "la prima frase ha piu' parole:\t3"},
        casoVerdetto{"uno", "uno due", "la seconda frase ha piu' parole:\t2"},
        casoVerdetto{"uno due", "tre quattro", "le due frasi hanno lo stesso numero di parole:\t2"},
        casoVerdetto{"", "", "le due frasi hanno lo stesso numero di parole:\t1"},
        casoVerdetto{"uno  due", "uno due tre",
                     "le due frasi hanno lo stesso numero di parole:\t3"},
        // The first sentence stays A even when it is the shorter one.
        casoVerdetto{"a b", "a b c d e f g h i j k l", "la seconda frase ha piu' parole:\t12"}));

} // namespace
