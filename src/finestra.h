// Whether the program holds its console window open once it is done. Only
// Windows can close the window that shows the verdict: when it made that
// console for this program alone (a double-click, a shortcut, the Start
// menu), the window goes with the process. From a shell, which owns the
// window and outlives the program, or with either stream redirected, the
// output stays where the user put it, and nothing must change.
#ifndef QUARVELO_FINESTRA_H
#define QUARVELO_FINESTRA_H

// processi: the processes attached to the console, 0 when there is none.
constexpr bool tieniAperta(unsigned long processi, bool ingressoConsole, bool uscitaConsole)
{
    return processi == 1 && ingressoConsole && uscitaConsole;
}

#endif
