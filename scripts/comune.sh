# shellcheck shell=sh
# Sourced by the scripts that build: what they need to know of this system,
# asked in ways that every POSIX system answers (no nproc on macOS or BSD),
# and the one dialogue that the checks hold their builds to.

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

# zitto COMMAND...: runs COMMAND with its output kept aside, and shows that
# output on standard error only if COMMAND fails; returns its status.
zitto() {
    registro=$(mktemp "${TMPDIR:-/tmp}/quarvelo-log.XXXXXX")
    esito=0
    "$@" >"$registro" 2>&1 || esito=$?
    [ "$esito" -eq 0 ] || cat "$registro" >&2
    rm -f "$registro"
    return "$esito"
}

# comandiTranne FOLDER PATTERN...: for the checks. Fills FOLDER with links
# to every command of this machine except those whose names match a PATTERN
# (case patterns), for a PATH on which they are missing.
comandiTranne() {
    cartellaComandi=$1
    shift
    mkdir -p "$cartellaComandi"
    for cartella in /usr/local/bin /usr/bin /bin; do
        for comando in "$cartella"/*; do
            nome=${comando##*/}
            escluso=false
            for modello in "$@"; do
                # shellcheck disable=SC2254 # the pattern is the caller's
                case $nome in
                $modello) escluso=true ;;
                esac
            done
            "$escluso" || [ -e "$cartellaComandi/$nome" ] || ln -s "$comando" "$cartellaComandi/$nome"
        done
    done
}

# zipComeUtente KIND FOLDER: for the checks. Builds the ZIP of KIND (windows
# or web) as a user does, with scripts/package on a PATH without clang-tidy,
# in a fresh build/zip-KIND, and prints its path. Fails if that build looked
# for clang-tidy, built the tests or installed the npm packages that only
# the tests need. FOLDER is scratch space.
zipComeUtente() {
    comandiTranne "$2/senza-clang-tidy" 'clang-tidy*'
    rm -rf "build/zip-$1"
    zip=$(PATH=$2/senza-clang-tidy scripts/package "$1")
    [ -f "$zip" ] || {
        echo "${0##*/}: scripts/package $1 made no ZIP: $zip" >&2
        exit 1
    }
    # CMake finds programs in the system's folders too, whatever the PATH:
    # the cache tells whether the build looked for clang-tidy at all.
    if grep -q '^CLANG_TIDY_EXE:' "build/zip-$1/CMakeCache.txt"; then
        echo "${0##*/}: scripts/package $1 needs clang-tidy" >&2
        exit 1
    fi
    if [ -e "build/zip-$1/tests" ] || [ -e "build/zip-$1/web/npm/node_modules/playwright-core" ]; then
        echo "${0##*/}: scripts/package $1 built the tests" >&2
        exit 1
    fi
    echo "$zip"
}

# controllaDialogo FOLDER COMMAND...: for the checks. Fails unless COMMAND,
# given two sentences (the first ended by CR LF, which every build drops),
# writes the whole dialogue byte for byte. Its files go in FOLDER.
controllaDialogo() {
    cartella=$1
    shift
    printf 'uno due tre\r\nuno\n' >"$cartella/frasi"
    printf "QUARVELO\n\ninserisci la frase:\n\ninserisci la frase:\n\n\nla prima frase ha piu' parole:\t3\n" \
        >"$cartella/atteso"
    "$@" <"$cartella/frasi" >"$cartella/uscita" || {
        echo "${0##*/}: $* exited with status $?" >&2
        exit 1
    }
    cmp -s "$cartella/uscita" "$cartella/atteso" || {
        echo "${0##*/}: $* answered: $(od -c "$cartella/uscita")" >&2
        exit 1
    }
}

# controllaGuida FILE VERSION: for the checks. Fails unless FILE is an Italian
# guide as Notepad should show it: UTF-8 with a byte-order mark, CR LF line
# ends, version VERSION named on its first line, and accents written as
# accents (only the program's own "piu'" keeps its apostrophe).
controllaGuida() {
    guida=$1
    [ "$(head -c 3 "$guida" | od -An -tx1 | tr -d ' \n')" = efbbbf ] || {
        echo "${0##*/}: $guida does not start with UTF-8's byte-order mark" >&2
        exit 1
    }
    iconv -f UTF-8 -t UTF-8 "$guida" >/dev/null 2>&1 || {
        echo "${0##*/}: $guida is not UTF-8" >&2
        exit 1
    }
    tail -c +4 "$guida" | head -n 1 | grep -q "^quarvelo $2 " || {
        echo "${0##*/}: $guida does not name version $2 on its first line" >&2
        exit 1
    }
    awk '!/\r$/ { n++ } END { exit n > 0 }' "$guida" || {
        echo "${0##*/}: $guida has lines that do not end in CR LF" >&2
        exit 1
    }
    if grep -n "[aeiouAEIOU]'\([^a-zA-Z]\|\$\)" "$guida" | grep -v "piu' parole" >&2; then
        echo "${0##*/}: $guida writes accents as apostrophes (above)" >&2
        exit 1
    fi
}
