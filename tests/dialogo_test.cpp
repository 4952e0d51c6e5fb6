// The whole program, run as a user or a script would run it. The expected
// texts are written with LF; righe() turns them into what the program under
// test writes, so the same cases check the Windows build under wine.
#include "casi.h"
#include "modello.h"
#include "processo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const std::string titolo = "QUARVELO\n";
const std::string domanda = "\ninserisci la frase:\n";
const std::string ancora = "\ninserisci massimo 300 caratteri:\n";
const std::string prima = "\n\nla prima frase ha piu' parole:\t";
const std::string seconda = "\n\nla seconda frase ha piu' parole:\t";
const std::string pari = "\n\nle due frasi hanno lo stesso numero di parole:\t";

// An exit status as expected, or -1: the test stopped a program whose
// output went astray, and the check of that output already says what
// differed, which a status the program never had would only blur.
testing::AssertionResult statoSeArrivato(int stato, int atteso)
{
    if (stato == -1 || stato == atteso) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "exit status " << stato << ", expected " << atteso;
}

struct casoDialogo {
    const char* nome;
    std::string ingresso;
    std::string uscita;
    friend void PrintTo(const casoDialogo& caso, std::ostream* os) { *os << caso.nome; }
};

class dialogoTest : public testing::TestWithParam<casoDialogo> {};

TEST_P(dialogoTest, UscitaEsattaStatoZeroNienteSuStderr)
{
    const std::string atteso = righe(GetParam().uscita);
    const esito r = esegui(GetParam().ingresso, atteso);
    EXPECT_EQ(r.out, atteso);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(statoSeArrivato(r.stato, 0));
}

// 300 bytes with 100 blanks: 101 words, so the verdict shows that the whole
// line was kept.
const std::string trecento = di(100, "ab ");

INSTANTIATE_TEST_SUITE_P(
    Casi, dialogoTest,
    testing::Values(
        casoDialogo{"esempio", "uno due tre\nuno\n", titolo + domanda + domanda + prima + "3\n"},
        casoDialogo{"secondaPiuLunga", "uno\nuno due\n",
                    titolo + domanda + domanda + seconda + "2\n"},
        casoDialogo{"ingressoVuoto", "", titolo + domanda + domanda + pari + "1\n"},
        casoDialogo{"trecentoAccettati", trecento + "\nx\n",
                    titolo + domanda + domanda + prima + "101\n"},
        casoDialogo{"trecentounoRifiutati", trecento + "b\nuno\ndue\n",
                    titolo + domanda + ancora + domanda + pari + "1\n"},
        casoDialogo{"treRifiutiDiFila",
                    di(301) + "\n" + di(5000) + "\n" + di(302) + "\nuno due\nuno\n",
                    titolo + domanda + ancora + ancora + ancora + domanda + prima + "2\n"},
        casoDialogo{"rifiutoNellaSecondaFrase", "uno\n" + di(400) + "\nuno due tre\n",
                    titolo + domanda + domanda + ancora + seconda + "3\n"},
        casoDialogo{"trecentoConCrlf", trecento + "\r\nx\r\n",
                    titolo + domanda + domanda + prima + "101\n"},
        casoDialogo{"crNonFinaleConta", di(150) + "\r" + di(150) + "\nuno\nuno\n",
                    titolo + domanda + ancora + domanda + pari + "1\n"},
        casoDialogo{"soloUnCrTolto", di(300) + "\r\r\nuno\nuno\n",
                    titolo + domanda + ancora + domanda + pari + "1\n"},
        casoDialogo{"lunghezzaInByte", di(151, "\xc3\xa8") + "\nuno\nuno due\n",
                    titolo + domanda + ancora + domanda + seconda + "2\n"},
        casoDialogo{"fineDopoLaPrimaFrase", "uno due\n",
                    titolo + domanda + domanda + prima + "2\n"},
        casoDialogo{"fineSenzaTerminatore", "uno due", titolo + domanda + domanda + prima + "2\n"},
        casoDialogo{"lungaAllaFineSenzaTerminatore", di(301),
                    titolo + domanda + ancora + domanda + pari + "1\n"},
        casoDialogo{"lungaAllaFineConTerminatore", "uno due\n" + di(301) + "\n",
                    titolo + domanda + domanda + ancora + prima + "2\n"},
        casoDialogo{"soloBlankRestano", "   \na b\n", titolo + domanda + domanda + prima + "3\n"},
        casoDialogo{"tabNonSepara", "uno\tdue\nuno due\n",
                    titolo + domanda + domanda + seconda + "2\n"},
        // Windows reads pipes in binary mode: Ctrl-Z there is only a byte.
        casoDialogo{"ctrlZNelTubo", "uno\x1a due\x1a\nuno\n",
                    titolo + domanda + domanda + prima + "2\n"},
        casoDialogo{"byteQualsiasi", std::string("a\0b c\xff\n\n", 8),
                    titolo + domanda + domanda + prima + "2\n"}),
    perNome());

TEST(dialogo, ArgomentiIgnorati)
{
    const std::string atteso = righe(titolo + domanda + domanda + prima + "2\n");
    for (const std::vector<std::string>& argomenti :
         {std::vector<std::string>{}, {"--help"}, {"-x", "frase", ""}, {"--version"}}) {
        const esito r = esegui("uno due\nuno\n", atteso, argomenti);
        EXPECT_EQ(r.out, atteso);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(statoSeArrivato(r.stato, 0));
        // The first run gone wrong is the one to read.
        if (HasFailure()) {
            return;
        }
    }
}

// The dialogue that the program must hold on `ingresso`, worked out from its
// rules alone: lines end at LF, one CR right before it dropped; a line of
// more than 300 bytes is refused; past the end of the input every sentence is
// empty; a sentence has one word plus one per blank from its second byte on.
std::string dialogoAtteso(const std::string& ingresso)
{
    const std::vector<std::string> linee = lineeAttese(ingresso);
    std::string uscita = titolo;
    std::size_t prossima = 0;
    const auto frase = [&] {
        uscita += domanda;
        for (;;) {
            const std::string linea = prossima < linee.size() ? linee[prossima++] : "";
            if (linea.size() <= 300) {
                return linea;
            }
            uscita += ancora;
        }
    };
    const long a = paroleAttese(frase());
    const long b = paroleAttese(frase());
    if (a > b) {
        return uscita + prima + std::to_string(a) + "\n";
    }
    if (b > a) {
        return uscita + seconda + std::to_string(b) + "\n";
    }
    return uscita + pari + std::to_string(a) + "\n";
}

// Lines of every kind that matters: short, around the limit and far past it,
// of blanks, tabs, CRs, NULs, 0x1A and bytes that are not UTF-8, ended by LF or
// CR LF, the last one sometimes by nothing at all.
std::string ingressoCasuale(std::mt19937& caso)
{
    static const std::string alfabeto("ab  \t\r\0\xff\xc3\xa8\x1a", 11);
    const auto tra = [&caso](std::size_t da, std::size_t a) {
        return std::uniform_int_distribution<std::size_t>(da, a)(caso);
    };
    std::string ingresso;
    const std::size_t quante = tra(0, 5);
    for (std::size_t l = 0; l < quante; ++l) {
        const std::size_t tipo = tra(0, 9);
        const std::size_t lunghezza = tipo < 3   ? tra(0, 12)
                                      : tipo < 8 ? tra(295, 305)
                                                 : tra(306, 700);
        for (std::size_t i = 0; i < lunghezza; ++i) {
            ingresso += alfabeto[tra(0, alfabeto.size() - 1)];
        }
        if (l + 1 < quante || tra(0, 4) != 0) {
            ingresso += tra(0, 1) == 0 ? "\n" : "\r\n";
        }
    }
    return ingresso;
}

// The random dialogues come in parts, each a test of its own, so that each
// stays far within its time limit on a busy machine and the parts can run
// side by side.
constexpr int partiCasuali = 6;

class casualeTest : public testing::TestWithParam<int> {};

TEST_P(casualeTest, DialoghiCasualiComeIlModello)
{
    // A new seed every run, unless QUARVELO_SEME repeats one; each part
    // draws its own dialogues from it.
    const char* dato = std::getenv("QUARVELO_SEME");
    const auto seme = dato != nullptr ? static_cast<std::uint32_t>(std::strtoul(dato, nullptr, 10))
                                      : std::random_device{}();
    RecordProperty("seme", std::to_string(seme));
    SCOPED_TRACE("QUARVELO_SEME=" + std::to_string(seme) + " repeats this run");
    std::seed_seq semi{seme, static_cast<std::uint32_t>(GetParam())};
    std::mt19937 caso(semi);
    // Each dialogue is a process; under an emulator each costs far more.
    const int dialoghi = (programmaInProva().emulatore.empty() ? 300 : 60) / partiCasuali;
    for (int d = 0; d < dialoghi; ++d) {
        const std::string ingresso = ingressoCasuale(caso);
        const std::string atteso = righe(dialogoAtteso(ingresso));
        const esito r = esegui(ingresso, atteso);
        ASSERT_EQ(r.out, atteso) << "dialogue " << d << ", input "
                                 << testing::PrintToString(ingresso);
        ASSERT_EQ(r.err, "");
        ASSERT_TRUE(statoSeArrivato(r.stato, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Parte, casualeTest, testing::Range(0, partiCasuali));

// Reads the child's output until it is `atteso`, the whole output expected so
// far. Output that is not the start of `atteso`, or the end of the output,
// fails at once: a program that wrote something else waits for input that
// will never come. A program that waits for input without flushing its
// prompt never gets there; the generous limit only turns that deadlock into
// a failure.
bool attendiUscita(int fd, std::string& letto, const std::string& atteso)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (letto != atteso) {
        if (letto.size() > atteso.size() || atteso.compare(0, letto.size(), letto) != 0) {
            return false;
        }
        const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(
            limite - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (resto.count() <= 0 || ::poll(&p, 1, static_cast<int>(resto.count())) <= 0) {
            return false;
        }
        char blocco[4096];
        const ssize_t n = ::read(fd, blocco, sizeof blocco);
        if (n <= 0) {
            return false;
        }
        letto.append(blocco, static_cast<std::size_t>(n));
    }
    return true;
}

class tuboTest : public testing::TestWithParam<bool> {};

TEST_P(tuboTest, OgniRichiestaArrivaPrimaDellaLettura)
{
    tubo in = apriTubo();
    tubo out = apriTubo();
    if (GetParam()) {
        ASSERT_EQ(::fcntl(in.lettura.get(), F_SETFL, O_NONBLOCK), 0);
    }
    processo p({}, in.lettura.get(), out.scrittura.get(), STDERR_FILENO);
    in.lettura.chiudi();
    out.scrittura.chiudi();

    std::string letto;
    ASSERT_TRUE(attendiUscita(out.lettura.get(), letto, righe(titolo + domanda))) << letto;
    scriviTutto(in.scrittura.get(), di(301) + "\n");
    ASSERT_TRUE(attendiUscita(out.lettura.get(), letto, righe(titolo + domanda + ancora))) << letto;
    scriviTutto(in.scrittura.get(), "uno due tre\n");
    ASSERT_TRUE(attendiUscita(out.lettura.get(), letto, righe(titolo + domanda + ancora + domanda)))
        << letto;
    scriviTutto(in.scrittura.get(), "uno\n");
    in.scrittura.chiudi();
    // Read up to the verdict, not to the end of the pipe: a helper process of
    // an emulator may hold the pipe open after the program has ended.
    const std::string atteso = righe(titolo + domanda + ancora + domanda + prima + "3\n");
    EXPECT_TRUE(attendiUscita(out.lettura.get(), letto, atteso));
    EXPECT_EQ(letto, atteso);
    EXPECT_EQ(p.attendi(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tubo, tuboTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& istanza) {
                             return istanza.param ? "NonBloccante" : "Bloccante";
                         });

// A standard output that the caller left non-blocking, and that is full
// when the program starts: the program waits for room, asleep, and writes
// the whole dialogue once it is read, as it would to a blocking pipe.
TEST(dialogo, UscitaNonBloccantePienaAttende)
{
    tubo out = apriTubo();
    ASSERT_EQ(::fcntl(out.scrittura.get(), F_SETFL, O_NONBLOCK), 0);
    std::string riempitivo;
    const std::string blocco(4096, '.');
    while (::write(out.scrittura.get(), blocco.data(), blocco.size()) > 0) {
        riempitivo += blocco;
    }
    ASSERT_EQ(errno, EAGAIN);
    rusage primaDelFiglio{};
    ::getrusage(RUSAGE_CHILDREN, &primaDelFiglio);
    descrittore in = fileTemporaneo("uno due tre\nuno\n");
    processo p({}, in.get(), out.scrittura.get(), STDERR_FILENO);
    out.scrittura.chiudi();
    // Held full for a while: a program that spins meanwhile burns it all.
    const auto attesa = std::chrono::seconds(1);
    std::this_thread::sleep_for(attesa);
    const std::string letto = leggiTutto(out.lettura.get());
    const int stato = p.attendi();
    rusage dopo{};
    ::getrusage(RUSAGE_CHILDREN, &dopo);
    ASSERT_GE(letto.size(), riempitivo.size());
    EXPECT_EQ(letto.substr(riempitivo.size()), righe(titolo + domanda + domanda + prima + "3\n"));
    EXPECT_EQ(stato, 0);
    const auto secondi = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    const double usati = secondi(dopo.ru_utime) + secondi(dopo.ru_stime) -
                         secondi(primaDelFiglio.ru_utime) - secondi(primaDelFiglio.ru_stime);
    EXPECT_LT(usati, 0.5) << "the program used " << usati
                          << " s of processor time while its output was full";
}

TEST(dialogo, RigaEnormeConMemoriaLimitata)
{
#if defined(QUARVELO_SANITIZE)
    GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#else
    if (!programmaInProva().emulatore.empty()) {
        GTEST_SKIP() << "an emulator reserves far more address space than the limit";
    }
    if (!limiteMemoriaApplicato()) {
        GTEST_SKIP() << "this system does not enforce RLIMIT_AS";
    }
    // 256 MiB through a pipe into a process allowed 64 MiB of address space:
    // only a reader that lets the refused text stream past can finish.
    constexpr std::size_t megabyte = 1 << 20;
    tubo in = apriTubo();
    tubo out = apriTubo();
    descrittore err = fileTemporaneo();
    processo p({}, in.lettura.get(), out.scrittura.get(), err.get(), 64 * megabyte, 256 * megabyte);
    in.lettura.chiudi();
    out.scrittura.chiudi();
    std::thread scrittore([&in] {
        const std::string blocco(megabyte, 'x');
        try {
            for (int i = 0; i < 256; ++i) {
                scriviTutto(in.scrittura.get(), blocco);
            }
            scriviTutto(in.scrittura.get(), "\nuno\nuno due\n");
        } catch (const std::exception&) {
            // The child died early; its status tells the test.
        }
        in.scrittura.chiudi();
    });
    const std::string atteso = righe(titolo + domanda + ancora + domanda + seconda + "2\n");
    std::string letto;
    const int stato = p.attendi(out.lettura.get(), letto, atteso);
    scrittore.join();
    ::lseek(err.get(), 0, SEEK_SET);
    EXPECT_EQ(letto, atteso);
    EXPECT_EQ(leggiTutto(err.get()), "");
    EXPECT_TRUE(statoSeArrivato(stato, 0));
#endif
}

struct casoErrore {
    const char* nome;
    int (*ingresso)(); // the child's standard input; -1 closed
    int (*uscita)();   // the child's standard output; -1 closed
    std::string out;
    std::string err; // the line on standard error, up to its reason
    // The errno value whose text ends that line, as the POSIX and the
    // Windows C runtimes report the failure; 0 for a line with no reason.
    int motivo;
    int motivoWindows;
    friend void PrintTo(const casoErrore& caso, std::ostream* os) { *os << caso.nome; }
};

int fileConDueFrasi()
{
    return fileTemporaneo("uno\nuno due\n").rilascia();
}
int cartella()
{
    return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
int chiuso()
{
    return -1;
}
int devFull()
{
    return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
}
// Ten refused lines before the two sentences: far more than the writer's
// buffer holds is still to be written after the first write fails.
int fileConDieciRifiuti()
{
    return fileTemporaneo(di(10, di(301) + "\n") + "uno\nuno due\n").rilascia();
}
int catturata()
{
    return fileTemporaneo().rilascia();
}

// Why `caso` cannot run here, or nothing if it can.
std::string nonQui(const casoErrore& caso)
{
    if (caso.uscita == devFull && !esisteDevFull()) {
        return "this system has no /dev/full";
    }
    if ((caso.ingresso == chiuso || caso.uscita == chiuso) && programmaInProva().node) {
        return "node opens /dev/null in place of a closed standard stream";
    }
    return {};
}

void controllaErrore(const casoErrore& caso)
{
    SCOPED_TRACE(caso.nome);
    descrittore in(caso.ingresso());
    descrittore out(caso.uscita());
    descrittore err = fileTemporaneo();
    const int stato = processo({}, in.get(), out.get(), err.get()).attendi();
    ::lseek(err.get(), 0, SEEK_SET);
    const std::string scritto = leggiTutto(err.get());
    const int motivo = programmaInProva().windows ? caso.motivoWindows : caso.motivo;
    EXPECT_EQ(stato, 1);
    EXPECT_EQ(scritto, caso.err + (motivo != 0 ? std::string(": ") + std::strerror(motivo) : "") +
                           righe("\n"));
    if (out.get() >= 0 && caso.uscita == catturata) {
        ::lseek(out.get(), 0, SEEK_SET);
        EXPECT_EQ(leggiTutto(out.get()), righe(caso.out));
    }
}

class erroreTest : public testing::TestWithParam<casoErrore> {};

TEST_P(erroreTest, UnaRigaSuStderrEStatoUno)
{
    const std::string perche = nonQui(GetParam());
    if (!perche.empty()) {
        GTEST_SKIP() << perche;
    }
    controllaErrore(GetParam());
}

const casoErrore errori[] = {
    {"ingressoCartella", cartella, catturata, titolo + domanda,
     "quarvelo: errore di lettura dallo standard input", EISDIR, EINVAL},
    {"ingressoChiuso", chiuso, catturata, titolo + domanda,
     "quarvelo: errore di lettura dallo standard input", EBADF, EINVAL},
    {"uscitaPiena", fileConDueFrasi, devFull, "",
     "quarvelo: errore di scrittura sullo standard output", ENOSPC, ENOSPC},
    {"uscitaPienaConMoltoDaScrivere", fileConDieciRifiuti, devFull, "",
     "quarvelo: errore di scrittura sullo standard output", ENOSPC, ENOSPC},
    {"uscitaChiusa", fileConDueFrasi, chiuso, "",
     "quarvelo: errore di scrittura sullo standard output", EBADF, EBADF},
};

INSTANTIATE_TEST_SUITE_P(Casi, erroreTest, testing::ValuesIn(errori), perNome());

#if defined(__GLIBC__)
// An Italian locale, made for the test in a folder of its own (LOCPATH is
// the GNU C library's), named by every locale variable for the processes
// started while it lives; the variables come back as they were.
class localeItaliano {
public:
    localeItaliano()
    {
        std::string modello =
            (std::filesystem::temp_directory_path() / "quarvelo-locale.XXXXXX").string();
        if (::mkdtemp(modello.data()) == nullptr) {
            return;
        }
        cartella = modello;
        // localedef takes well over a second of processor time on a slow
        // machine, more than the test's own limit lets a child have: it
        // gets the hard limit instead.
        const std::string comando =
            "ulimit -St \"$(ulimit -Ht)\" && localedef -i it_IT -f UTF-8 '" + cartella +
            "/it_IT.UTF-8' >/dev/null 2>&1";
        if (std::system(comando.c_str()) != 0) {
            return;
        }
        for (const char* nome : {"LOCPATH", "LANG", "LC_ALL", "LC_MESSAGES"}) {
            const char* valore = std::getenv(nome);
            prima.push_back({nome, valore != nullptr, valore != nullptr ? valore : ""});
        }
        ::setenv("LOCPATH", cartella.c_str(), 1);
        for (const char* nome : {"LANG", "LC_ALL", "LC_MESSAGES"}) {
            ::setenv(nome, "it_IT.UTF-8", 1);
        }
        // The locale is real only if it translates the C library's messages.
        // Tried here and put back at once (newlocale would do without the
        // global switch, but leaks its search path in this C library).
        const std::string inglese = std::strerror(ENOSPC);
        if (std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr) {
            pronto = std::strerror(ENOSPC) != inglese;
            std::setlocale(LC_ALL, "C");
        }
    }
    localeItaliano(const localeItaliano&) = delete;
    localeItaliano& operator=(const localeItaliano&) = delete;
    ~localeItaliano()
    {
        for (const variabile& v : prima) {
            if (v.cEra) {
                ::setenv(v.nome, v.valore.c_str(), 1);
            } else {
                ::unsetenv(v.nome);
            }
        }
        if (!cartella.empty()) {
            std::filesystem::remove_all(cartella);
        }
    }

    // Whether the C library here speaks Italian in this locale.
    bool traduce() const { return pronto; }

private:
    struct variabile {
        const char* nome;
        bool cEra;
        std::string valore;
    };
    std::string cartella;
    std::vector<variabile> prima;
    bool pronto = false;
};

#endif

TEST(dialogo, UgualeInOgniLocale)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the test makes its locale as the GNU C library does";
#else
    const localeItaliano italiano;
    if (!italiano.traduce()) {
        const char* ci = std::getenv("CI");
        // CI's machine has what scripts/deps installs for this test.
        if (ci != nullptr && std::string(ci) == "true") {
            FAIL() << "no Italian locale: scripts/deps installs locales and libc-l10n";
        }
        GTEST_SKIP() << "no locale here in which the C library's messages are translated";
    }
    // The dialogue's bytes, and the reasons of the error lines, stay the
    // C locale's: the program reads no environment.
    const std::string atteso = righe(titolo + domanda + domanda + prima + "2\n");
    const esito r = esegui("uno due\nuno\n", atteso);
    EXPECT_EQ(r.out, atteso);
    EXPECT_EQ(r.err, "");
    for (const casoErrore& caso : errori) {
        if (HasFailure()) {
            return;
        }
        if (nonQui(caso).empty()) {
            controllaErrore(caso);
        }
    }
#endif
}

} // namespace
