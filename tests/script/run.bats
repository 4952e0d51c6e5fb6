#!/usr/bin/env bats
# shellcheck disable=SC2016,SC2154 # stand-ins run their code later; comune.bash sets copia
# scripts/run: builds quietly and starts the program, with standard output
# the program's alone; a failed build shows its whole log and starts
# nothing; without cmake, or with one older than 3.25, it stops before
# building, in a line that says why; it leaves no scratch file.
load comune


# A build that makes, as the program, a script that says it ran.
costruisce() {
    printf '#!/bin/sh\necho "programma avviato: $*"\n' >"$BATS_TEST_TMPDIR/programma"
    cmakeFinto 'case "$*" in
--build*) mkdir -p build/release/src && cp "$TMPDIR/../programma" build/release/src/quarvelo ;;
esac'
    chmod +x "$BATS_TEST_TMPDIR/programma"
}

@test "a build is quiet, then the program runs with the arguments and nothing else on standard output" {
    costruisce
    run --separate-stderr sh "$copia/scripts/run" uno due
    [ "$status" -eq 0 ]
    [ "$output" = "programma avviato: uno due" ]
    [ "$stderr" = "quarvelo: building build/release/src/quarvelo, once (a few seconds)" ]
    pulito
    # With the program built, nothing of its own.
    run --separate-stderr sh "$copia/scripts/run"
    [ "$status" -eq 0 ]
    [ -z "$stderr" ]
    pulito
}

@test "a failed build shows its whole log and starts nothing" {
    costruisce
    sh "$copia/scripts/run" </dev/null
    cmakeFinto 'case "$*" in
--build*) echo "main.cpp:1: error: prima riga"; echo "seconda riga"; echo "terza riga"; exit 2 ;;
esac'
    run --separate-stderr sh "$copia/scripts/run"
    [ "$status" -ne 0 ]
    [ -z "$output" ]
    [[ "$stderr" == *"main.cpp:1: error: prima riga"*"seconda riga"*"terza riga"* ]]
    pulito
}

@test "without cmake, or with one older than 3.25, it stops before building, saying why" {
    senza 'apt*' cmake
    run --separate-stderr sh "$copia/scripts/run"
    [ "$status" -ne 0 ]
    [ -z "$output" ]
    [[ "$stderr" == "quarvelo: missing cmake; README.md (Install) says how to get it" ]]
    finto cmake 'echo "cmake version 3.22.1"'
    run --separate-stderr sh "$copia/scripts/run"
    [ "$status" -eq 1 ]
    [ -z "$output" ]
    [ "$stderr" = "quarvelo: found cmake 3.22.1, but the build needs 3.25 or later; README.md (Install) says how to get it" ]
    [ ! -e "$copia/build" ]
    pulito
}
