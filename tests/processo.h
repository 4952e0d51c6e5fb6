// Runs the built quarvelo as a child process with chosen standard streams.
#ifndef QUARVELO_TEST_PROCESSO_H
#define QUARVELO_TEST_PROCESSO_H

#include <cstddef>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

// A file descriptor that closes itself.
class descrittore {
public:
    descrittore() = default;
    explicit descrittore(int fd) : valore(fd) {}
    descrittore(descrittore&& altro) noexcept : valore(altro.rilascia()) {}
    descrittore& operator=(descrittore&& altro) noexcept;
    descrittore(const descrittore&) = delete;
    descrittore& operator=(const descrittore&) = delete;
    ~descrittore();

    int get() const { return valore; }
    int rilascia();
    void chiudi();

private:
    int valore = -1;
};

struct tubo {
    descrittore lettura;
    descrittore scrittura;
};

tubo apriTubo();

// A pseudo-terminal in its default, canonical mode: what is written on the
// user's side reaches the program's side a line at a time, as typed keys do.
struct terminale {
    descrittore utente;
    descrittore programma;
};
terminale apriTerminale();

// Whether this system enforces RLIMIT_AS (macOS does not).
bool limiteMemoriaApplicato();
// Whether this system has /dev/full, a device that is always full.
bool esisteDevFull();
descrittore fileTemporaneo(const std::string& contenuto = {});
std::string leggiTutto(int fd);
void scriviTutto(int fd, const std::string& dati);

// Fails the running test, saying `perche`, from whatever thread; the test
// goes on (tests/segnala.cpp).
void segnalaFallimento(const std::string& perche);

// The program under test: the build of quarvelo that these tests were
// configured for, run through an emulator if they were given one (wine for
// quarvelo.exe, node for quarvelo.js). QUARVELO_PROGRAMMA and
// QUARVELO_EMULATORE in the environment override both.
struct programma {
    std::string eseguibile;
    std::string emulatore;
    bool windows = false; // a .exe: its standard output ends lines in CR LF
    bool node = false;    // a .js, the WebAssembly build for node
};
const programma& programmaInProva();

// Text as the program under test writes it: LF becomes CR LF on Windows.
std::string righe(const std::string& testo);

// The child's standard streams are the given descriptors; -1 leaves one closed.
// The processor time it may use stops a program that spins, and holds no
// correct one to a speed: a run takes milliseconds of it, and a child that
// reads `daLeggere` bytes is allowed 8 ns more for each, several times what
// this program takes (0.14 s natively for a 256 MiB line).
class processo {
public:
    processo(const std::vector<std::string>& argomenti, int in, int out, int err,
             rlim_t limiteMemoria = RLIM_INFINITY, std::size_t daLeggere = 0);
    processo(const processo&) = delete;
    processo& operator=(const processo&) = delete;
    ~processo();

    // The exit status, or 128 plus the signal that ended the child. A child
    // stopped for the processor time it used, or killed after half the
    // tests' time limit, fails the test, saying so, and the result is -1: in
    // whatever thread this runs, nothing is thrown.
    int attendi();
    // The same, reading the child's standard output from `fd` into `letto`
    // meanwhile. A child whose output stops being the start of `atteso` (a
    // byte that differs, or one past its end) is killed at once, and the
    // result is -1: a program gone astray fails its test as soon as it
    // writes something else, not when the time limit ends.
    int attendi(int fd, std::string& letto, const std::string& atteso);

private:
    pid_t pid = -1;
    long limiteProcessore = 0; // milliseconds
};

struct esito {
    std::string out;
    std::string err;
    int stato = -1;
};

// The usual run: standard input is a file holding `ingresso`; standard
// output, a pipe read as attendi above reads it, expecting `atteso`.
esito esegui(const std::string& ingresso, const std::string& atteso,
             const std::vector<std::string>& argomenti = {});

#endif
