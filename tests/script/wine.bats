#!/usr/bin/env bats
# shellcheck disable=SC2016,SC2154 # stand-ins run their code later; comune.bash sets copia
# cmake/wine.in, the build's way of running a Windows program: wine runs in
# the build's prefix, with the arguments as given, and never sees TMPDIR,
# on which wine 10 (Debian 13) aborts.
load comune

@test "the build's wine hands the program its arguments and wine no TMPDIR" {
    finto wine64 '[ -z "${TMPDIR+x}" ] || { echo "free(): invalid pointer" >&2; exit 134; }
echo "$WINEPREFIX: $*"'
    mkdir "$BATS_TEST_TMPDIR/prefisso"
    : >"$BATS_TEST_TMPDIR/prefisso/system.reg"
    sed "s|@QUARVELO_WINE_PREFIX@|$BATS_TEST_TMPDIR/prefisso|; s|@QUARVELO_WINE64@|$finti/wine64|g" \
        "$copia/cmake/wine.in" >"$BATS_TEST_TMPDIR/wine"
    run env TMPDIR="$TMPDIR" sh "$BATS_TEST_TMPDIR/wine" quarvelo.exe "due parole"
    [ "$status" -eq 0 ]
    [ "$output" = "$BATS_TEST_TMPDIR/prefisso: quarvelo.exe due parole" ]
}
