# shellcheck shell=sh
# Sourced by the scripts: what they need to know of this system, asked in
# ways that every POSIX system answers (no nproc on macOS or BSD), and what
# they share: the scratch folder, the quiet step, the version, and the one
# dialogue that the checks hold every build to.

# provvisoria: a scratch folder in $scratch, deleted when the script ends,
# on Ctrl-C and kill too: a shell runs no EXIT trap on a signal by itself.
# A script stopped by SIGHUP, SIGINT or SIGTERM exits 128 + the signal.
# The foreground command has the terminal's Ctrl-C as well, and ends first;
# whatever read this script's output may have ended too (SIGPIPE). First
# runs allaFine, which a script may define anew. rm comes from the system's
# own PATH: a check runs scripts on a PATH in its scratch folder, which may
# be gone by then.
allaFine() { :; }
provvisoria() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarvelo-${0##*/}.XXXXXX")
    trap 'allaFine; command -p rm -rf "$scratch"' EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 141' PIPE
    trap 'exit 143' TERM
}

# fail MESSAGE: one line on standard error, named after the script, and the end.
fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# cmakeRecente: ends the script, with one line on standard error, where the
# cmake on PATH is older than 3.25, whose presets the build uses. Without a
# cmake it says nothing: scripts/deps names what is missing.
cmakeRecente() {
    command -v cmake >/dev/null 2>&1 || return 0
    trovata=$(cmake --version 2>/dev/null | sed -n 's/^cmake version \([0-9][0-9.]*\).*/\1/p')
    maggiore=${trovata%%.*}
    minore=${trovata#*.}
    minore=${minore%%.*}
    if [ "${maggiore:-0}" -lt 3 ] || { [ "$maggiore" -eq 3 ] && [ "${minore:-0}" -lt 25 ]; }; then
        echo "quarvelo: found cmake ${trovata:-of an unknown version}, but the build needs 3.25 or later; README.md (Install) says how to get it" >&2
        exit 1
    fi
}

# How many jobs to build with: one per processor.
lavori() {
    getconf _NPROCESSORS_ONLN 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2
}

# The CMake generator for a system whose make is not GNU make (the BSDs):
# ninja, or GNU make under the name gmake. Nothing where make is GNU's.
generatore() {
    if command -v make >/dev/null 2>&1 && make --version 2>/dev/null | grep -q GNU; then
        return 0
    elif command -v ninja >/dev/null 2>&1; then
        echo "-G Ninja"
    elif command -v gmake >/dev/null 2>&1; then
        echo "-DCMAKE_MAKE_PROGRAM=gmake"
    fi
}

# zitto COMMAND...: runs COMMAND with its output kept aside in $registro,
# in $scratch, and returns its status. With $avviso set, every 15 s while
# COMMAND works a line on standard error says "$avviso, N s:" and the latest
# line COMMAND wrote.
# COMMAND runs in the foreground, where Ctrl-C reaches it; the clock that
# speaks meanwhile ends with it, or within a second of this script.
zitto() {
    registro=$scratch/zitto.log
    orologio=
    if [ -n "${avviso:-}" ]; then
        (
            secondi=0
            while sleep 1 && kill -0 $$ 2>/dev/null; do
                secondi=$((secondi + 1))
                if [ $((secondi % 15)) -eq 0 ]; then
                    echo "$avviso, $secondi s: $(tail -n 1 "$registro")" >&2
                fi
            done
        ) &
        orologio=$!
    fi
    esito=0
    "$@" >"$registro" 2>&1 || esito=$?
    [ -z "$orologio" ] || kill "$orologio" 2>/dev/null || true
    return "$esito"
}

# passo COMMAND...: a build step, quiet unless it fails; then its whole log
# and the command are shown, and the script ends.
passo() {
    zitto "$@" || {
        cat "$registro" >&2
        echo "quarvelo: failed: $*" >&2
        exit 1
    }
}

# versione TREE: the version that the build tree TREE was configured with.
versione() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# comandiTranne FOLDER PATTERN...: for the checks. Fills FOLDER with links
# to every command of this machine except those whose names match a PATTERN
# (case patterns), for a PATH on which they are missing. One ln for them
# all: one for each would take seconds.
comandiTranne() {
    mkdir -p "$1"
    cartellaComandi=$(cd "$1" && pwd)
    shift
    for cartella in /usr/local/bin /usr/bin /bin; do
        for comando in "$cartella"/*; do
            for modello in "$@"; do
                # shellcheck disable=SC2254 # the pattern is the caller's
                case ${comando##*/} in
                $modello) continue 2 ;;
                esac
            done
            printf '%s\n' "$comando"
        done
    done | awk -F/ '!visto[$NF]++' | (cd "$cartellaComandi" && xargs sh -c 'ln -s "$@" .' sh)
}

# comeDiSolito COMMAND...: for the checks. Runs COMMAND in UTC, under
# umask 022 and in C.UTF-8: the usual builder, whom stessiByte's differs
# from in each.
comeDiSolito() {
    (umask 022 && TZ=UTC0 LC_ALL=C.UTF-8 "$@")
}

# stessiByte KIND PACKAGE [CMAKE ARGS...]: for the checks. Fails unless
# scripts/package KIND (deb, windows or web), run on a copy of this
# checkout's files in a folder whose path holds a blank and a non-ASCII
# letter, 14 hours east of UTC, under umask 077 and LC_ALL=C, gives
# PACKAGE's bytes; says both checksums. Both builds take their file times
# from the last commit. Needs $scratch.
stessiByte() {
    tipo=$1 primo=$2
    shift 2
    [ "$tipo" != deb ] || tipo=
    altrove="$scratch/perché sì/quarvelo"
    mkdir -p "$altrove"
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | (cd "$altrove" && tar -xf -)
    SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
    export SOURCE_DATE_EPOCH
    # shellcheck disable=SC2086 # no kind, or one
    secondo=$(cd "$altrove" && umask 077 && TZ='<+14>-14' LC_ALL=C scripts/package $tipo build/altrove "$@") ||
        fail "scripts/package ${tipo:-deb} failed in $altrove"
    somma1=$(sha256sum <"$primo" | cut -d' ' -f1)
    somma2=$(sha256sum <"$altrove/$secondo" | cut -d' ' -f1)
    echo "${0##*/}: sha256 $somma1 (here) and $somma2 (elsewhere)"
    [ "$somma1" = "$somma2" ] ||
        fail "$(basename "$primo") built in another folder, time zone, umask and locale has other bytes"
}

# archiviPresi MAP: for the checks. The archives of others (named by an
# absolute path) from which GNU ld's link map MAP says members were taken,
# each once.
archiviPresi() {
    awk '/^Archive member included/ { dentro = 1; next }
        /^(Discarded input sections|Allocating common symbols|Memory Configuration)/ { dentro = 0 }
        dentro && /^\// { sub(/\(.*/, ""); print }' "$1" | sort -u
}

# candidati: of `apt-cache policy NAME...` on standard input, the names that
# apt can install, one a line: it says nothing of a name it does not know,
# and "(none)" for one it cannot install.
candidati() {
    awk '/^[^ ].*:$/ { sub(/:$/, ""); nome = $0 } /^  Candidate: / && $2 != "(none)" { print nome }'
}

# contiene FILE PART: for the checks. FILE, less its CRs, holds the whole
# text of the file PART.
contiene() {
    awk -v RS='\001' 'NR == FNR { parte = $0; next } { gsub(/\r/, ""); exit !index($0, parte) }' "$2" "$1"
}

# ricollega FOLDER TARGET DRIVER ARGS...: for the checks. Links the CMake
# target TARGET of the build folder FOLDER again, as its link rule has it
# (CMakeFiles/TARGET.dir/link.txt, one line) but with the compiler driver
# DRIVER (- for the rule's own) and ARGS added, its output where ARGS say:
# how a check asks the linker what goes into a program.
ricollega() {
    cartella=$1 regola=$1/CMakeFiles/$2.dir/link.txt driver=$3
    shift 3
    [ "$driver" != - ] || driver=$(sed 's/ .*//' "$regola")
    resto=$(sed 's/^[^ ]* //; s/ -o [^ ]*//' "$regola")
    (cd "$cartella" && eval "\"\$driver\" $resto \"\$@\"")
}

# zipComeUtente KIND: for the checks. Builds the ZIP of KIND (windows or
# web) as a user does, with scripts/package on a PATH without clang-tidy,
# in a fresh tree of the check's own, build/controlli/zip-KIND, and prints
# its path. Fails if that build looked for clang-tidy, built the tests or
# installed the npm packages that only the tests need, into an npm tree of
# its own (from npm's cache, which the tests' build has filled). Needs
# $scratch.
zipComeUtente() {
    comandiTranne "$scratch/senza-clang-tidy" 'clang-tidy*'
    albero=build/controlli/zip-$1
    rm -rf "$albero"
    npm=
    if [ "$1" = web ]; then
        npm=-DQUARVELO_NPM_DIR=$scratch/npm
    fi
    # shellcheck disable=SC2086 # no word, or one
    zip=$(PATH=$scratch/senza-clang-tidy comeDiSolito scripts/package "$1" "$albero" $npm)
    [ -f "$zip" ] || fail "scripts/package $1 made no ZIP: $zip"
    # CMake finds programs in the system's folders too, whatever the PATH:
    # the cache tells whether the build looked for clang-tidy at all.
    grep -q '^CLANG_TIDY_EXE:' "$albero/CMakeCache.txt" && fail "scripts/package $1 needs clang-tidy"
    if [ -e "$albero/tests" ] || [ -e "$scratch/npm/node_modules/playwright-core" ]; then
        fail "scripts/package $1 built the tests"
    fi
    echo "$zip"
}

# dialogoAtteso EOL [REFUSED VERDICT]: the whole dialogue, each line ended
# by EOL (a line feed, or CR LF as on Windows): for the two sentences of
# controllaDialogo, or with REFUSED over-long lines before the first
# sentence and VERDICT as the last line.
dialogoAtteso() {
    rifiuti=${2:-0}
    verdetto=${3:-"la prima frase ha piu' parole:$(printf '\t')3"}
    printf 'QUARVELO%s%sinserisci la frase:%s' "$1" "$1" "$1"
    while [ "$rifiuti" -gt 0 ]; do
        printf '%sinserisci massimo 300 caratteri:%s' "$1" "$1"
        rifiuti=$((rifiuti - 1))
    done
    printf '%sinserisci la frase:%s%s%s%s%s' "$1" "$1" "$1" "$1" "$verdetto" "$1"
}

# controllaDialogo [--crlf] COMMAND...: for the checks. Fails unless
# COMMAND, given two sentences (the first ended by CR LF, which every build
# drops), writes the whole dialogue byte for byte, its lines ended by CR LF
# with --crlf. Its files go in $scratch.
controllaDialogo() {
    eol='
'
    if [ "$1" = --crlf ]; then
        eol=$(printf '\r\n_')
        eol=${eol%_}
        shift
    fi
    printf 'uno due tre\r\nuno\n' >"$scratch/frasi"
    dialogoAtteso "$eol" >"$scratch/atteso"
    "$@" <"$scratch/frasi" >"$scratch/uscita" || fail "$* exited with status $?"
    cmp -s "$scratch/uscita" "$scratch/atteso" || fail "$* answered: $(od -c "$scratch/uscita")"
}

# controllaEsempio FILE COMMAND...: for the checks. Fails unless the example
# dialogue that FILE shows (from the title's line to the verdict, less
# that line's indent and any CR) is what COMMAND writes, less any CR, when
# the lines typed there (each the line after a prompt, a line that ends in
# a colon: the terminal's echo) are its input. Its files go in $scratch.
controllaEsempio() {
    esempio=$1
    shift
    # The program's title, as it writes it. The example ends with the
    # verdict, a tab and a number; a prompt is a line that ends in a colon.
    titolo=$(printf '' | "$@" | tr -d '\r' | sed -n 1p)
    tr -d '\r' <"$esempio" | awk -v titolo="$titolo" '
        !dentro && $0 ~ "^ *" titolo "$" { dentro = 1; match($0, /^ */); rientro = RLENGTH }
        dentro { print substr($0, rientro + 1) }
        dentro && /\t[0-9]+$/ { exit }' >"$scratch/esempio"
    awk 'eco { print } { eco = /:$/ }' "$scratch/esempio" >"$scratch/righe"
    awk 'eco { eco = 0; next } { print; eco = /:$/ }' "$scratch/esempio" >"$scratch/atteso"
    [ -s "$scratch/righe" ] || fail "$esempio: no example dialogue from a line '$titolo' with a line typed after a prompt"
    "$@" <"$scratch/righe" | tr -d '\r' >"$scratch/scritto" || fail "$* exited with status $?"
    cmp -s "$scratch/scritto" "$scratch/atteso" ||
        fail "$esempio: the example is not what the program writes for $(paste -sd '|' "$scratch/righe"); it writes:
$(cat "$scratch/scritto")"
}

# controllaEsempioMan PAGE PROGRAM: for the checks. Fails unless the example
# in the man page PAGE, as man shows it (from the command to the verdict's
# number), is the dialogue that PROGRAM holds
# for the two sentences typed there (their lines are the terminal's echo),
# in a UTF-8 locale and in one without an invisible character for the
# second of two empty lines, where each line has a bar before it. Tabs and
# indents are man's own, so runs of blanks are compared as one.
controllaEsempioMan() {
    dialogo=$(printf 'il gatto dorme sul divano\nciao mondo\n' | "$2" | tr -s ' \t' ' ')
    for locale in C.UTF-8 C; do
        esempio=$(LC_ALL=$locale MANWIDTH=80 man -l "$1" |
            sed -n '/^ *[|]* *[$] quarvelo$/,/[[:space:]][0-9][0-9]*$/p' | sed '1d; s/^ *//; s/^| \{0,1\}//; s/\xe2\x80\x8b//' |
            grep -v -x -e 'il gatto dorme sul divano' -e 'ciao mondo' | tr -s ' \t' ' ')
        [ "$esempio" = "$dialogo" ] || fail "under LC_ALL=$locale, man shows the example as
$esempio
but the program writes
$dialogo"
    done
}

# controllaGuida FILE VERSION: for the checks. Fails unless FILE is an Italian
# guide as Notepad should show it: UTF-8 with a byte-order mark, CR LF line
# ends, version VERSION named on its first line, and accents written as
# accents (only the program's own "piu'" keeps its apostrophe).
controllaGuida() {
    guida=$1
    [ "$(head -c 3 "$guida" | od -An -tx1 | tr -d ' \n')" = efbbbf ] ||
        fail "$guida does not start with UTF-8's byte-order mark"
    iconv -f UTF-8 -t UTF-8 "$guida" >/dev/null 2>&1 || fail "$guida is not UTF-8"
    # Each reader here reads to the end, so that no writer meets a closed
    # pipe, which a caller's pipefail would count as a failure.
    head -n 1 "$guida" | tail -c +4 | grep "^quarvelo $2 " >/dev/null ||
        fail "$guida does not name version $2 on its first line"
    awk '!/\r$/ { n++ } END { exit n > 0 }' "$guida" || fail "$guida has lines that do not end in CR LF"
    if grep -n "[aeiouAEIOU]'\([^a-zA-Z]\|\$\)" "$guida" | grep -v "piu' parole" >&2; then
        fail "$guida writes accents as apostrophes (above)"
    fi
}
