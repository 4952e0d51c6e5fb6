#include "frasi.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct casoConta {
    const char* frase;
    int parole;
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

INSTANTIATE_TEST_SUITE_P(Casi, contaParoleTest,
                         testing::Values(casoConta{"", 1}, casoConta{"parola", 1},
                                         casoConta{"tre parole qui", 3}, casoConta{"due  blank", 3},
                                         casoConta{" iniziale", 1}, casoConta{"  iniziali", 2},
                                         casoConta{"finale ", 2}, casoConta{" ", 1},
                                         casoConta{"  ", 2}, casoConta{"tab\tnon separa", 2},
                                         casoConta{"a\nb\rc\vd\fe", 1},
                                         casoConta{"x y z w v u t s r q", 10}));

// Redirects std::cout into a string for the lifetime of the fixture.
class catturaCout : public testing::Test {
protected:
    void SetUp() override { vecchio = std::cout.rdbuf(catturato.rdbuf()); }
    void TearDown() override { std::cout.rdbuf(vecchio); }

    std::ostringstream catturato;

private:
    std::streambuf* vecchio = nullptr;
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

class verdettoTest : public catturaCout, public testing::WithParamInterface<casoVerdetto> {};

TEST_P(verdettoTest, DueRigheVuoteEUnaSolaRigaDiVerdetto)
{
    const frasi x(GetParam().a, GetParam().b);
    x.stampaContaParole();
    EXPECT_EQ(catturato.str(), std::string("\n\n") + GetParam().riga + "\n");
}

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
