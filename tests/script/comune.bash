# shellcheck shell=bash
# What the scripts' tests share: a copy of the tree to run the scripts in,
# stand-ins in front on the PATH, and a look at what a script left behind.
bats_require_minimum_version 1.5.0

radice=$(cd "$BATS_TEST_DIRNAME/../.." && pwd)

# A copy of the tracked tree in $copia; an empty TMPDIR; stand-ins, made by
# finto, in $finti, in front on the PATH. Each test's setup, unless its file
# has a setup of its own that calls it.
preparaCopia() {
    copia=$BATS_TEST_TMPDIR/quarvelo
    finti=$BATS_TEST_TMPDIR/finti
    mkdir "$copia" "$finti" "$BATS_TEST_TMPDIR/tmp"
    (cd "$radice" && git ls-files -z | xargs -0 tar cf -) | (cd "$copia" && tar xf -)
    export TMPDIR=$BATS_TEST_TMPDIR/tmp
    PATH=$finti:$PATH
}
setup() { preparaCopia; }

# senza COMMAND...: the PATH has this machine's commands but those named
# (shell patterns), behind the stand-ins.
senza() {
    rm -rf "$BATS_TEST_TMPDIR/sistema"
    (PATH=$(command -p getconf PATH) && . "$radice/scripts/comune.sh" &&
        comandiTranne "$BATS_TEST_TMPDIR/sistema" "$@")
    PATH=$finti:$BATS_TEST_TMPDIR/sistema
}

# finto NAME BODY: a stand-in command NAME that runs the sh code BODY.
finto() {
    printf '#!/bin/sh\n%s\n' "$2" >"$finti/$1"
    chmod +x "$finti/$1"
}

# cmakeFinto BODY: a stand-in cmake that reports version 3.25.1 and
# otherwise runs BODY.
cmakeFinto() {
    finto cmake "[ \"\$1\" = --version ] && { echo 'cmake version 3.25.1'; exit 0; }
$1"
}

# pulito: fails if the scripts left a scratch file in TMPDIR.
pulito() {
    local rimasti
    rimasti=$(ls -A "$TMPDIR")
    [ -z "$rimasti" ] || {
        echo "left in TMPDIR: $rimasti"
        return 1
    }
}
