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

TEST(sistemaWindows, ModoBinarioCrEByteQualsiasi)
{
    const std::string dati("a\rb\r\n\x1a\0c\n", 9);
    EXPECT_EQ(righeDa(dati, false), (std::vector<std::string>{"a\rb", std::string("\x1a\0c", 3)}));
}

} // namespace
