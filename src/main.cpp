// quarvelo: asks for two sentences and tells which one has more words.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "frasi.h"
#include "righe_limitate.h"
#include "sistema.h"

namespace {

const std::string::size_type massimo = 300;

using lettore = righeLimitate<ingressoStandard>;

[[noreturn]] void muori(const char* cosa, int errore)
{
    std::cerr << "quarvelo: " << cosa;
    if (errore != 0) {
        std::cerr << ": " << std::strerror(errore);
    }
    std::cerr << std::endl;
    attendiChiusura();
    std::exit(EXIT_FAILURE);
}

} // namespace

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
    std::cout << std::endl << "inserisci la frase:" << std::endl;
    leggi(x);
    bool valid = false;
    while (!valid) {
        if (x.length() > massimo) {
            std::cout << std::endl << "inserisci massimo 300 caratteri:" << std::endl;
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

    std::cout << "QUARVELO" << std::endl;
    a = InserisciControllaLunghezza();
    b = InserisciControllaLunghezza();
    frasi x(a, b);
    x.stampaContaParole();

    if (!std::cout.flush()) {
        muori("errore di scrittura sullo standard output", 0);
    }
    attendiChiusura();
    return 0;
}
