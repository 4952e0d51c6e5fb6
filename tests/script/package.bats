#!/usr/bin/env bats
# shellcheck disable=SC2016,SC2154 # stand-ins run their code later; comune.bash sets copia
# scripts/package [KIND] [TREE]: prints the package's path; reuses a tree
# whose tools are still there, starts afresh when they are gone, and exits
# non-zero with one line when it made no package.
load comune

# A configure that sets the tree up with the compiler $COMPILATORE, as
# CMake records it; a build that does nothing; a cpack that makes the .deb
# unless $NIENTE is set.
setup() {
    preparaCopia
    senza 'apt*'
    albero=$BATS_TEST_TMPDIR/albero
    export COMPILATORE NIENTE=
    COMPILATORE=$(command -v sh)
    cmakeFinto 'albero=
while [ $# -gt 0 ]; do
    [ "$1" = -B ] && albero=$2
    shift
done
[ -n "$albero" ] || exit 0
mkdir -p "$albero/CMakeFiles/3.25.1"
echo "CMAKE_PROJECT_VERSION:STATIC=1.0.0" >"$albero/CMakeCache.txt"
echo "set(CMAKE_CXX_COMPILER \"$COMPILATORE\")" >"$albero/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake"'
    finto cpack '[ -n "$NIENTE" ] || : >quarvelo_1.0.0_amd64.deb'
    finto dpkg-shlibdeps 'exit 0'
}

@test "it prints the package's path, and only that" {
    run --separate-stderr sh "$copia/scripts/package" "$albero"
    [ "$status" -eq 0 ]
    [ "$output" = "$albero/quarvelo_1.0.0_amd64.deb" ]
    [ -z "$stderr" ]
    pulito
}

@test "a tree whose compiler is still there is built again as it is" {
    sh "$copia/scripts/package" "$albero"
    : >"$albero/segno"
    run --separate-stderr sh "$copia/scripts/package" "$albero"
    [ "$status" -eq 0 ]
    [ -e "$albero/segno" ]
    [ -z "$stderr" ]
}

@test "a tree whose compiler is gone starts afresh, saying so" {
    COMPILATORE=$BATS_TEST_TMPDIR/sparito/g++
    sh "$copia/scripts/package" "$albero"
    : >"$albero/segno"
    COMPILATORE=$(command -v sh)
    run --separate-stderr sh "$copia/scripts/package" "$albero"
    [ "$status" -eq 0 ]
    [ ! -e "$albero/segno" ]
    [[ "$stderr" == "quarvelo: $albero was set up with $BATS_TEST_TMPDIR/sparito/g++, which is gone; building it afresh" ]]
}

@test "no package made: one line on standard error, nothing on standard output, status 1" {
    NIENTE=si
    run --separate-stderr sh "$copia/scripts/package" "$albero"
    [ "$status" -eq 1 ]
    [ -z "$output" ]
    [ "$stderr" = "quarvelo: cpack made no $albero/quarvelo_1.0.0_*.deb" ]
    pulito
}
