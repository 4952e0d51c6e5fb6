// The program's writer: what reaches its destination, and when.
#include "scrittore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// Each call that reached the destination, and what the next one answers.
std::vector<std::string>& chiamate()
{
    // Shared by the whole file, since registra is a plain function with no object to keep them in;
    // SetUp empties it before each test.
    static std::vector<std::string> fatte;
    return fatte;
}
int risposta = 0;

// Records the call before answering, so a call that fails is listed too. The answer is 0 for
// success or an errno value.
int registra(const char* dati, std::size_t quanti)
{
    chiamate().emplace_back(dati, quanti);
    return risposta;
}

class scrittoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        chiamate().clear();
        risposta = 0;
    }
    scrittore s{registra};
};

TEST_F(scrittoreTest, OgniFineRigaMandaLaRigaInUnaVolta)
{
    s << "QUARVELO" << aCapo;
    // The text after the last aCapo stays in the writer, so only the empty line goes out here.
    s << aCapo << "inserisci la frase:";
    EXPECT_EQ(chiamate(), (std::vector<std::string>{"QUARVELO\n", "\n"}))
        << "a line sent before its end, or an empty one held back";
    s << aCapo;
    EXPECT_EQ(chiamate(), (std::vector<std::string>{"QUARVELO\n", "\n", "inserisci la frase:\n"}));
    EXPECT_TRUE(s.svuota());
    EXPECT_EQ(chiamate().size(), 3U) << "an empty flush wrote something";
}

TEST_F(scrittoreTest, NumeriInDecimaleSenzaRiempimento)
{
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int.
    s << "a:\t" << 0 << ' ' << 3 << ' ' << -7 << ' ' << 2147483647 << ' ' << (-2147483647 - 1)
      << aCapo;
    EXPECT_EQ(chiamate(), std::vector<std::string>{"a:\t0 3 -7 2147483647 -2147483648\n"});
}

TEST_F(scrittoreTest, TestoPiuLungoDelBufferArrivaIntero)
{
    std::string lungo;
    for (int i = 0; i < 1000; ++i) {
        lungo += static_cast<char>('a' + i % 26);
    }
    s << lungo << aCapo;
    std::string arrivato;
    // The pieces are joined because only their order and completeness matter, not where the writer
    // splits them.
    for (const std::string& c : chiamate()) {
        arrivato += c;
    }
    EXPECT_EQ(arrivato, lungo + "\n");
}

TEST_F(scrittoreTest, UnGuastoResta)
{
    risposta = ENOSPC;
    s << "uno" << aCapo;
    EXPECT_FALSE(s.svuota());
    EXPECT_EQ(s.errore(), ENOSPC);
    // What follows a failure is dropped, as a failed stream drops it.
    risposta = 0;
    s << "due" << aCapo;
    // The one entry is the call that failed; "due" never got there, although the destination would
    // now accept it.
    EXPECT_EQ(chiamate(), std::vector<std::string>{"uno\n"});
    EXPECT_FALSE(s.svuota());
    EXPECT_EQ(s.errore(), ENOSPC);
}

} // namespace
