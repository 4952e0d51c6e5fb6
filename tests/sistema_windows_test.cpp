// The line reader on Windows descriptors, through the C runtime.
#include "righe_limitate.h"
#include "sistema_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

namespace {

using lettore = righeLimitate<ingressoStandard>;
using esito = lettore::esito;

// A pipe already holding `dati` and closed for writing; its reading end.
int tuboCon(const std::string& dati)
{
    int fd[2];
    if (_pipe(fd, 65536, _O_BINARY) != 0) {
        return -1;
    }
    const int scritti = _write(fd[1], dati.data(), static_cast<unsigned int>(dati.size()));
    _close(fd[1]);
    if (scritti != static_cast<int>(dati.size())) {
        _close(fd[0]);
        return -1;
    }
    return fd[0];
}

std::vector<std::string> righeDa(const std::string& dati, bool console)
{
    const int fd = tuboCon(dati);
    EXPECT_GE(fd, 0);
    lettore righe(ingressoStandard(fd, console), 301);
    std::vector<std::string> lette;
    std::string riga;
    while (righe.leggi(riga) == esito::riga) {
        lette.push_back(riga);
    }
    EXPECT_EQ(righe.errore(), 0);
    _close(fd);
    return lette;
}

// At a console a Ctrl-Z opening a line ends the input there; anywhere else,
// and in any pipe or file, it is a byte. A pipe stands in for the console.
TEST(sistemaWindows, CtrlZAInizioRigaChiudeSoloLaConsole)
{
    const std::string dati = "uno\r\n\x1a\r\ndue\r\n";
    EXPECT_EQ(righeDa(dati, true), (std::vector<std::string>{"uno"}));
    EXPECT_EQ(righeDa(dati, false), (std::vector<std::string>{"uno", "\x1a", "due"}));
    EXPECT_EQ(righeDa("\x1a\r\n", true), (std::vector<std::string>{}));
    EXPECT_EQ(righeDa("a\x1a b\r\n", true), (std::vector<std::string>{"a\x1a b"}));
}

// What the console hands over in reads of `passo` bytes, to the end.
std::string lettoAPassi(const std::string& dati, std::size_t passo)
{
    const int fd = tuboCon(dati);
    EXPECT_GE(fd, 0);
    ingressoStandard ingresso(fd, true);
    std::string letto;
    std::string blocco(passo, '\0');
    for (;;) {
        const lettura l = ingresso.leggi(blocco.data(), passo);
        if (l.esito != lettura::tipo::dati) {
            EXPECT_EQ(l.esito, lettura::tipo::fine);
            break;
        }
        letto.append(blocco, 0, l.quanti);
    }
    _close(fd);
    return letto;
}

// A long console line comes in several reads: whether a Ctrl-Z opens a
// line depends on the byte before it, which the previous read delivered.
TEST(sistemaWindows, CtrlZAInizioLetturaContaSoloAInizioRiga)
{
    struct caso {
        std::string dati;
        std::size_t passo;
        std::string letto;
    };
    const std::vector<caso> casi = {
        {"ab\x1az\r\n", 2, "ab\x1az\r\n"},             // mid-line, at a read's start
        {"abc\r\n\x1a\r\ndue\r\n", 5, "abc\r\n"},      // a line's start, at a read's start
        {"ab\r\nc\x1a\r\n\x1a", 1, "ab\r\nc\x1a\r\n"}, // byte by byte
    };
    for (const caso& c : casi) {
        EXPECT_EQ(lettoAPassi(c.dati, c.passo), c.letto) << "reads of " << c.passo;
    }
}

TEST(sistemaWindows, ModoBinarioCrEByteQualsiasi)
{
    const std::string dati("a\rb\r\n\x1a\0c\n", 9);
    EXPECT_EQ(righeDa(dati, false), (std::vector<std::string>{"a\rb", std::string("\x1a\0c", 3)}));
}

} // namespace
