#!/usr/bin/env bats
# shellcheck disable=SC2016,SC2154 # stand-ins run their code later; comune.bash sets copia
# Every script stopped by SIGINT, SIGTERM or SIGHUP (a terminal's Ctrl-C,
# kill or timeout, a closed terminal) exits 128 + the signal, and leaves no
# process of its own and no scratch file. Each is stopped while a stand-in
# of the tool it runs is at work.
load comune

setup() {
    preparaCopia
    senza 'apt*'
    # The tool at work: it says so, then takes 3 s.
    lavora=": >'$BATS_TEST_TMPDIR/iniziato'; sleep 3"
    cmakeFinto "$lavora"
    finto apt-get "$lavora"
    finto dpkg-query 'exit 0'
    finto dpkg-shlibdeps 'exit 0'
}

# ferma CHI SIGNAL SCRIPT ARGS...: starts scripts/SCRIPT ARGS in a process
# group of its own, with SIGINT as a terminal's foreground job has it (a
# background job of this shell would ignore it), and once its tool is at
# work sends SIGNAL to the whole group (CHI "gruppo"), as a terminal and
# timeout do, or to the script alone ("script"), as kill does. Then checks
# its status, that nothing of the group runs 10 s later, and that no
# scratch file is left.
ferma() {
    local chi=$1 segnale=$2 script=$3 numero stato=0 i=0
    shift 3
    numero=$(kill -l "$segnale")
    perl -e '$SIG{INT} = "DEFAULT"; setpgrp(0, 0); exec @ARGV or die "$ARGV[0]: $!\n"' \
        sh "$copia/scripts/$script" "$@" >"$BATS_TEST_TMPDIR/log" 2>&1 &
    local gruppo=$!
    until [ -e "$BATS_TEST_TMPDIR/iniziato" ]; do
        i=$((i + 1))
        [ "$i" -le 600 ] || { cat "$BATS_TEST_TMPDIR/log"; return 1; }
        sleep 0.1
    done
    if [ "$chi" = gruppo ]; then
        kill -"$segnale" -"$gruppo"
    else
        kill -"$segnale" "$gruppo"
    fi
    wait "$gruppo" || stato=$?
    [ "$stato" -eq $((128 + numero)) ] || {
        echo "scripts/$script exited $stato after SIG$segnale, not $((128 + numero))"
        cat "$BATS_TEST_TMPDIR/log"
        return 1
    }
    i=0
    while kill -0 -"$gruppo" 2>/dev/null; do
        i=$((i + 1))
        [ "$i" -le 100 ] || { ps -eo pgid=,pid=,args= | awk -v g="$gruppo" '$1 == g'; return 1; }
        sleep 0.1
    done
    pulito
}

@test "scripts/run" {
    for segnale in INT TERM HUP; do
        ferma gruppo "$segnale" run
        rm "$BATS_TEST_TMPDIR/iniziato"
    done
    ferma script TERM run
}

@test "scripts/test" {
    for segnale in INT TERM HUP; do
        ferma gruppo "$segnale" test gcc
        rm "$BATS_TEST_TMPDIR/iniziato"
    done
    ferma script TERM test gcc
}

@test "scripts/package" {
    for segnale in INT TERM HUP; do
        ferma gruppo "$segnale" package "$BATS_TEST_TMPDIR/albero"
        rm "$BATS_TEST_TMPDIR/iniziato"
    done
    ferma script TERM package "$BATS_TEST_TMPDIR/albero"
}

@test "scripts/deps, installing" {
    PATH=$finti:$PATH
    for segnale in INT TERM HUP; do
        ferma gruppo "$segnale" deps strumento-mancante
        rm "$BATS_TEST_TMPDIR/iniziato"
    done
    ferma script TERM deps strumento-mancante
}
