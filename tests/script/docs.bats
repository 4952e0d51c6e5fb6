#!/usr/bin/env bats
# shellcheck disable=SC2016,SC2154 # stand-ins run their code later; comune.bash sets copia
# scripts/check-docs: the docs as the tree has them pass; a filter or a
# ctest -R that selects nothing, a preset, script or link that is not there,
# a stale example and a text of the program misquoted, in an example or in
# prose, each fail, named by file and line, all of them in one run.
load comune

# The real program, built once from the tree's sources, as the docs' example
# and texts must be checked against what it writes.
setup_file() {
    c++ -std=c++17 -I"$radice/src" "$radice/src/main.cpp" -o "$BATS_FILE_TMPDIR/quarvelo"
}

# A copy of the tree with the program built where the gcc preset puts it, a
# unit-test binary that lists a test for any filter but one that names
# "Nessuno" (printing, as GoogleTest does, a line either way), and a ctest
# that finds tests for any -R but "Nessuno".
setup() {
    preparaCopia
    mkdir -p "$copia/build/gcc/src" "$copia/build/gcc/tests"
    cp "$BATS_FILE_TMPDIR/quarvelo" "$copia/build/gcc/src/quarvelo"
    printf '%s\n' '#!/bin/sh' 'echo "Running main() from gtest_main.cc"' \
        'case "$*" in *Nessuno*) ;; *) printf "verdettoTest.\n  Uno\n" ;; esac' \
        >"$copia/build/gcc/tests/quarvelo_unit"
    chmod +x "$copia/build/gcc/tests/quarvelo_unit"
    finto ctest 'case "$*" in *Nessuno*) echo "Total Tests: 0" ;; *) echo "Total Tests: 3" ;; esac'
}

# controlla: runs check-docs in the copy.
controlla() {
    run --separate-stderr sh "$copia/scripts/check-docs"
}

# dice LINE...: fails, showing what check-docs said, unless it said each LINE.
dice() {
    local riga
    for riga; do
        grep -qxF -- "$riga" <<<"$stderr" || {
            echo "missing: $riga"
            echo "$stderr"
            return 1
        }
    done
}

@test "the docs as they are pass, in one line naming every file checked" {
    controlla
    [ "$status" -eq 0 ]
    [ -z "$stderr" ]
    [[ "$output" == "check-docs: every filter, preset, script, link, example and quoted text in README.md"* ]]
    [[ "$output" == *"doc/quarvelo.1.in doc/LEGGIMI.txt.in doc/LEGGIMI-web.txt.in holds" ]]
    pulito
}

@test "each wrong command or link fails, named, all of them in one run" {
    printf '%s\n' '' \
        "build/gcc/tests/quarvelo_unit --gtest_filter='*Nessuno*'" \
        'ctest --preset gcc -R Nessuno' \
        'cmake --preset mancante' \
        'scripts/mancante' \
        '[a](doc/mancante.md) [b](README.md#mancante)' >>"$copia/CONTRIBUTING.md"
    controlla
    [ "$status" -eq 1 ]
    [ -z "$output" ]
    n=$(grep -c '^' "$copia/CONTRIBUTING.md")
    dice "check-docs: CONTRIBUTING.md:$((n - 4)): --gtest_filter='*Nessuno*' selects no test of build/gcc/tests/quarvelo_unit" \
        "check-docs: CONTRIBUTING.md:$((n - 3)): ctest --preset gcc -R Nessuno selects no test" \
        "check-docs: --preset mancante: no such preset in CMakePresets.json" \
        "check-docs: scripts/mancante is named but not in the tree" \
        "check-docs: CONTRIBUTING.md: a link to ./doc/mancante.md, which is not in the tree" \
        "check-docs: CONTRIBUTING.md: no heading in ./README.md for #mancante"
    [ "$(grep -c '^' <<<"$stderr")" -eq 6 ]
    pulito
}

@test "a misquoted text, in an example or in prose, fails, named by file, line and text" {
    # The README's prose quotes the refusal across a line break.
    sed -i 's/^number. A refused line brings an empty line and `inserisci massimo 300$/number. A refused line brings an empty line and `inserisci massimo 30/' \
        "$copia/README.md"
    sed -i 's/^\.B "inserisci massimo 300 caratteri:"$/.B "inserisci al massimo 300 caratteri:"/' \
        "$copia/doc/quarvelo.1.in"
    sed -i 's/^    la prima frase ha piu. parole:/    la prima frase ha piu parole:/' "$copia/doc/LEGGIMI.txt.in"
    sed -i 's/`inserisci la frase:`/`inserisci la tua frase:`/' "$copia/doc/lettori-di-schermo.md"
    controlla
    [ "$status" -eq 1 ]
    [ -z "$output" ]
    # check-docs: FILE:LINE: `TEXT` is not a text of the program, for the
    # first line of FILE that PATTERN matches.
    citazione() {
        echo "check-docs: $1:$(grep -n "$2" "$copia/$1" | head -n 1 | cut -d: -f1): \`$3\` is not a text of the program"
    }
    dice "$(citazione README.md 'inserisci massimo 30$' 'inserisci massimo 30 caratteri:')" \
        "$(citazione doc/quarvelo.1.in 'inserisci al massimo' 'inserisci al massimo 300 caratteri:')" \
        "$(citazione doc/LEGGIMI.txt.in 'piu parole' 'la prima frase ha piu parole:')" \
        "$(citazione doc/lettori-di-schermo.md 'la tua frase' 'inserisci la tua frase:')"
    [ "$(grep -c 'is not a text of the program' <<<"$stderr")" -eq 4 ]
}

@test "a fact stated in prose fails when wrong: the length limit, the key that closes the window, a package's path" {
    # The man page refusing the longest line taken; the Windows guide
    # misquoting the closing line, with any key closing the window; the
    # README naming a .deb that scripts/package never makes.
    sed -i 's/^Una riga di 301 byte o pi/Una riga di 300 byte o pi/' "$copia/doc/quarvelo.1.in"
    sed -i 's/`premi invio per chiudere la finestra`/`premi un tasto per chiudere la finestra`/' "$copia/doc/windows.md"
    sed -i 's|build/release/quarvelo_1.0.0_amd64.deb|build/quarvelo_1.0.0_amd64.deb|' "$copia/README.md"
    controlla
    [ "$status" -eq 1 ]
    [ -z "$output" ]
    riga() { grep -n "$2" "$copia/$1" | head -n 1 | cut -d: -f1; }
    # The man page's paragraph starts a line above the sentence.
    dice "check-docs: doc/quarvelo.1.in:$(($(riga doc/quarvelo.1.in 'Una riga di 300 byte') - 2)): says a line of 300 is refused; the program takes it, and refuses 301" \
        "check-docs: doc/windows.md:$(riga doc/windows.md 'premi un tasto'): \`premi un tasto per chiudere la finestra\` is not a text of the program" \
        "check-docs: doc/windows.md:$(riga doc/windows.md 'premi un tasto'): the window closes with Enter alone, as its closing line says" \
        "check-docs: build/quarvelo_1.0.0_amd64.deb is named, but scripts/package makes no such package (version 1.0.0)"
    [ "$(grep -c '^' <<<"$stderr")" -eq 4 ]
}

@test "a file that holds a text of the program and is not in CONTRIBUTING's list of where the texts live fails, named" {
    printf '%s\n' '"use strict";' 'const DOMANDA = "inserisci la frase:";' >"$copia/web/test/nuovo.test.js"
    controlla
    [ "$status" -eq 1 ]
    dice "check-docs: CONTRIBUTING.md: web/test/nuovo.test.js holds a text of the program, and is not in the list of where the texts live"
    [ "$(grep -c '^' <<<"$stderr")" -eq 1 ]
}

@test "a text changed in the program but not in the docs fails at each stale quote, and the README's example" {
    sed 's/le due frasi hanno lo stesso/le frasi hanno lo stesso/' "$radice/src/frasi.h" >"$copia/src/frasi.h"
    sed -i 's/la prima frase ha piu/la prima frase ne ha piu/' "$copia/src/frasi.h"
    c++ -std=c++17 -I"$copia/src" "$copia/src/main.cpp" -o "$copia/build/gcc/src/quarvelo"
    controlla
    [ "$status" -eq 1 ]
    [[ "$stderr" == *"check-docs: README.md: the example is not what the program writes"* ]]
    # Every place that quotes either text, and nothing else.
    quote=$(grep -c -e 'is not a text of the program' <<<"$stderr")
    attese=$(cd "$copia" && grep -c -e 'le due frasi hanno lo stesso numero di parole:' -e 'la prima frase ha piu.* parole:' \
        README.md CONTRIBUTING.md doc/*.md doc/quarvelo.1.in doc/LEGGIMI.txt.in doc/LEGGIMI-web.txt.in |
        awk -F: '{ n += $2 } END { print n }')
    [ "$attese" -ge 5 ]
    [ "$quote" -eq "$attese" ]
    grep -q '^check-docs: doc/LEGGIMI.txt.in:[0-9]*: `le due frasi hanno lo stesso numero di parole:`' <<<"$stderr"
    grep -q '^check-docs: doc/quarvelo.1.in:[0-9]*: `le due frasi hanno lo stesso numero di parole:`' <<<"$stderr"
}

@test "without the gcc preset's program it stops in one line that says what to run" {
    rm "$copia/build/gcc/src/quarvelo"
    controlla
    [ "$status" -eq 1 ]
    [ "$stderr" = "check-docs: build/gcc/src/quarvelo is not built: run scripts/test docs, which builds it" ]
    pulito
}
