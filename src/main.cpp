// quarvelo: asks for two sentences and tells which one has more words.
#include <cstdlib>
#include <string>

#include "frasi.h"
#include "righe_limitate.h"
#include "scrittore.h"
#include "sistema.h"

namespace {

const std::string::size_type massimo = 300;

using lettore = righeLimitate<ingressoStandard>;

[[noreturn]] void muori(const char* cosa, int errore)
{
    // Whatever the dialogue wrote comes before the error line.
    uscita().svuota();
    scrittore errori(scriviErrori);
    errori << "quarvelo: " << cosa;
    if (errore != 0) {
        errori << ": " << motivo(errore);
    }
    errori << aCapo;
    attendiChiusura();
    std::exit(EXIT_FAILURE);
}

} // namespace

scrittore& uscita()
{
    // One writer for the whole run, so that a failed write is still known
    // when main checks it at the end.
    static scrittore standard(scriviUscita);
    return standard;
}

std::string InserisciControllaLunghezza()
{
    // Standard input has one reader for the whole run, as std::cin would;
    // keeping one byte past the limit is enough to refuse a line.
    static lettore ingresso(ingressoStandard(), massimo + 1);
    const auto leggi = [](std::string& x) {
        if (ingresso.leggi(x) == lettore::esito::errore) {
            muori("errore di lettura dallo standard input", ingresso.errore());
        }
    };

    std::string x;
    uscita() << aCapo << "inserisci la frase:" << aCapo;
    leggi(x);
    bool valid = false;
    while (!valid) {
        if (x.length() > massimo) {
            uscita() << aCapo << "inserisci massimo 300 caratteri:" << aCapo;
            leggi(x);
        } else {
            valid = true;
        }
    }
    return x;
}

int main()
{
    std::string a;
    std::string b;

    uscita() << "QUARVELO" << aCapo;
    a = InserisciControllaLunghezza();
    b = InserisciControllaLunghezza();
    frasi x(a, b);
    x.stampaContaParole();

    if (!uscita().svuota()) {
        muori("errore di scrittura sullo standard output", uscita().errore());
    }
    attendiChiusura();
    return 0;
}
