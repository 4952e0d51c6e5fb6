// The program's writer: text and numbers, and an end of line that sends the
// line on at once, as each prompt must be seen before the program waits for
// input. It asks the operating system for one thing only, through the seam
// that `destinazione` names; each platform's side is in the sistema*.h
// family.
#ifndef QUARVELO_SCRITTORE_H
#define QUARVELO_SCRITTORE_H

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

// Writes all of `quanti` bytes from `dati`: 0 once they are written, else
// the errno value of the failure.
using destinazione = int (*)(const char* dati, std::size_t quanti);

// Ends a line and sends it on, as std::endl does for a stream.
struct fineRiga {};
constexpr fineRiga aCapo{};

class scrittore {
public:
    explicit scrittore(destinazione verso) : scrivi(verso) {}

    scrittore& operator<<(std::string_view testo)
    {
        while (!testo.empty()) {
            if (usati == buffer.size()) {
                svuota();
            }
            const std::size_t n = testo.copy(buffer.data() + usati, buffer.size() - usati);
            usati += n;
            testo.remove_prefix(n);
        }
        return *this;
    }

    // A character is text, not its code.
    scrittore& operator<<(char c) { return *this << std::string_view(&c, 1); }

    scrittore& operator<<(int numero)
    {
        // A sign and the ten digits of the largest int.
        constexpr std::size_t cifreMassime = 11;
        std::array<char, cifreMassime> cifre{};
        const auto fatto = std::to_chars(cifre.data(), cifre.data() + cifre.size(), numero);
        return *this << std::string_view(cifre.data(),
                                         static_cast<std::size_t>(fatto.ptr - cifre.data()));
    }

    scrittore& operator<<(fineRiga /*unused*/)
    {
        *this << "\n";
        svuota();
        return *this;
    }

    // Sends on what is held; true when everything written so far has
    // reached its destination. After a failure the rest is dropped, as a
    // failed stream drops it, and the failure stays.
    bool svuota()
    {
        if (codice == 0 && usati > 0) {
            codice = scrivi(buffer.data(), usati);
        }
        usati = 0;
        return codice == 0;
    }

    // The errno value of the first failure, 0 if none.
    [[nodiscard]] int errore() const { return codice; }

private:
    // Room for the longest line the program writes, with some to spare.
    static constexpr std::size_t capienza = 256;

    destinazione scrivi;
    std::array<char, capienza> buffer{};
    std::size_t usati = 0;
    int codice = 0;
};

// The program's standard output, defined once where the platform is known.
scrittore& uscita();

#endif
