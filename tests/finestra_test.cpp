// When the console window is held open at the end of a run.
#include "finestra.h"

#include <gtest/gtest.h>

namespace {

TEST(finestra, AttendeSoloSeLaConsoleEraSuaESenzaRedirezioni)
{
    struct caso {
        unsigned long processi;
        bool ingresso;
        bool uscita;
        bool attende;
    };
    const caso casi[] = {
        {1, true, true, true},    // a double-click: Windows made the console for it alone
        {0, true, true, false},   // no console at all (wine from a Unix shell)
        {2, true, true, false},   // started from cmd, PowerShell or a terminal tab
        {3, true, true, false},   // from a script run in a shell
        {1, false, true, false},  // its own console, but standard input redirected
        {1, true, false, false},  // standard output redirected
        {1, false, false, false}, // both redirected
    };
    for (const caso& c : casi) {
        EXPECT_EQ(tieniAperta(c.processi, c.ingresso, c.uscita), c.attende)
            << c.processi << " processes, input " << (c.ingresso ? "" : "not ")
            << "a console, output " << (c.uscita ? "" : "not ") << "a console";
    }
}

} // namespace
