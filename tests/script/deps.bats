#!/usr/bin/env bats
# shellcheck disable=SC2016,SC2154 # stand-ins run their code later; comune.bash sets copia
# scripts/deps TOOL...: where apt-get exists it installs the Debian packages
# of the missing tools, waiting for a busy lock; elsewhere it names each
# missing tool and exits non-zero.
load comune

@test "without apt-get, each missing tool is named and the status is not 0" {
    senza 'apt*'
    run sh "$copia/scripts/deps" sh strumento-uno strumento-due
    [ "$status" -ne 0 ]
    [[ "$output" == *"missing strumento-uno;"* ]]
    [[ "$output" == *"missing strumento-due;"* ]]
    [[ "$output" != *"missing sh"* ]]
    pulito
}

@test "tools that are all here need nothing, and say nothing" {
    finto apt-get 'echo "$*" >>"$TMPDIR/../apt"'
    run sh "$copia/scripts/deps" sh cat
    [ "$status" -eq 0 ]
    [ -z "$output" ]
    [ ! -e "$BATS_TEST_TMPDIR/apt" ]
    pulito
}

@test "with apt-get, the missing tools' packages are installed, and no others" {
    finto apt-get 'echo "$*" >>"$TMPDIR/../apt"'
    finto dpkg-query 'exit 0'
    run sh "$copia/scripts/deps" sh strumento-uno gtest-finto
    [ "$status" -eq 0 ]
    [[ "$output" == "quarvelo: installing strumento-uno gtest-finto with apt-get" ]]
    grep -q ' update -q$' "$BATS_TEST_TMPDIR/apt"
    grep -q ' install -y -q --no-install-recommends strumento-uno gtest-finto$' "$BATS_TEST_TMPDIR/apt"
    pulito
}

@test "while another apt holds its lock, it waits and then installs" {
    # The first call finds the lock taken, the next ones do not.
    finto apt-get 'if [ ! -e "$TMPDIR/../preso" ]; then
    : >"$TMPDIR/../preso"
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend" >&2
    exit 100
fi
echo "$*" >>"$TMPDIR/../apt"'
    finto dpkg-query 'exit 0'
    run sh "$copia/scripts/deps" strumento-uno
    [ "$status" -eq 0 ]
    [[ "$output" == *"another apt holds its lock; waiting for it"* ]]
    grep -q ' install -y -q --no-install-recommends strumento-uno$' "$BATS_TEST_TMPDIR/apt"
    pulito
}

@test "every 15 s of installing, a line shows apt-get's latest line whole" {
    attesa='Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)'
    finto apt-get "[ \"\$1\" = update ] || [ \"\${3:-}\" = update ] && exit 0
echo '$attesa'; sleep 16"
    finto dpkg-query 'exit 0'
    run sh "$copia/scripts/deps" strumento-uno
    [ "$status" -eq 0 ]
    [[ "$output" == *"quarvelo: still installing, 15 s: $attesa"* ]]
    pulito
}

@test "a failed install shows apt-get's whole log and exits 1" {
    finto apt-get '[ "$1" = update ] || [ "${3:-}" = update ] && exit 0
echo "apt: prima riga"; echo "apt: seconda riga"; exit 100'
    finto dpkg-query 'exit 0'
    run sh "$copia/scripts/deps" strumento-uno
    [ "$status" -eq 1 ]
    [[ "$output" == *"apt: prima riga"*"apt: seconda riga"*"apt-get could not install strumento-uno"* ]]
    pulito
}
