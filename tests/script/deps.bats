#!/usr/bin/env bats
# shellcheck disable=SC2016,SC2154 # stand-ins run their code later; comune.bash sets copia
# scripts/deps TOOL...: where apt-get exists it installs the Debian packages
# of the missing tools, waiting for a busy lock, and fails on a package that
# does not bring its tool; elsewhere it names each missing tool and exits
# non-zero. scripts/check-deps: every package it may install is named in
# Debian 12 and in Debian 13, and every tool that Debian installed here
# came from the packages named for it.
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

# aptCacheFinto [NAME...]: an apt-cache whose policy gives every package a
# candidate but the NAMEs, which this release does not have.
aptCacheFinto() {
    printf '%s\n' "$@" >"$BATS_TEST_TMPDIR/assenti"
    cat >"$finti/apt-cache" <<FINE
#!/bin/sh
[ "\$1" = policy ] || exit 0
shift
for p; do
    grep -qxF "\$p" '$BATS_TEST_TMPDIR/assenti' || printf '%s:\\n  Candidate: 1.0\\n' "\$p"
done
FINE
    chmod +x "$finti/apt-cache"
}

# aptGetFinto: an apt-get that logs its arguments in $BATS_TEST_TMPDIR/apt
# and, installing, makes each package a command of that name: the tool, for
# a tool whose package bears its name; and an apt-cache that knows every
# package.
aptGetFinto() {
    aptCacheFinto
    finto apt-get "echo \"\$*\" >>'$BATS_TEST_TMPDIR/apt'
case \"\$*\" in *install*)
    for p; do case \$p in -*|install) ;; *) printf '#!/bin/sh\\n' >'$finti/'\$p; chmod +x '$finti/'\$p ;; esac; done ;;
esac"
}

@test "with apt-get, the missing tools' packages are installed, and no others" {
    aptGetFinto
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
echo "$*" >>"$TMPDIR/../apt"
printf "#!/bin/sh\n" >"$(dirname "$0")/strumento-uno"; chmod +x "$(dirname "$0")/strumento-uno"'
    aptCacheFinto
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
echo '$attesa'; sleep 16; printf '#!/bin/sh\\n' >'$finti/strumento-uno'; chmod +x '$finti/strumento-uno'"
    aptCacheFinto
    finto dpkg-query 'exit 0'
    run sh "$copia/scripts/deps" strumento-uno
    [ "$status" -eq 0 ]
    [[ "$output" == *"quarvelo: still installing, 15 s: $attesa"* ]]
    pulito
}

@test "a package that installs without its tool is named, and the status is 1" {
    # WebKitWebDriver's package makes a command of its own name instead.
    senza 'apt*' 'WebKitWebDriver*'
    aptGetFinto
    finto dpkg-query 'exit 0'
    run sh "$copia/scripts/deps" strumento-uno WebKitWebDriver
    [ "$status" -eq 1 ]
    [[ "$output" == *"quarvelo: webkit2gtk-driver installed, but WebKitWebDriver is still missing"* ]]
    [[ "$output" != *"strumento-uno is still missing"* ]]
    pulito
}

@test "a package this release lacks is named with its tool; the rest is installed, and the status is 1" {
    aptGetFinto
    aptCacheFinto assente
    finto dpkg-query 'exit 0'
    run sh "$copia/scripts/deps" strumento-uno assente
    [ "$status" -eq 1 ]
    [[ "$output" == *"quarvelo: this system has no package assente, for assente"* ]]
    grep -q ' install -y -q --no-install-recommends strumento-uno$' "$BATS_TEST_TMPDIR/apt"
    [ -x "$finti/strumento-uno" ]
    pulito
}

@test "of a tool's names a|b, the one that this release has is installed" {
    senza 'apt*' 'WebKitWebDriver*'
    aptGetFinto
    aptCacheFinto webkit2gtk-driver
    finto dpkg-query 'exit 0'
    run sh "$copia/scripts/deps" WebKitWebDriver
    grep -q ' install -y -q --no-install-recommends webkitgtk-webdriver$' "$BATS_TEST_TMPDIR/apt"
    [[ "$output" == *"quarvelo: webkitgtk-webdriver installed, but WebKitWebDriver is still missing"* ]]
    pulito
}

@test "a failed install shows apt-get's whole log and exits 1" {
    finto apt-get '[ "$1" = update ] || [ "${3:-}" = update ] && exit 0
echo "apt: prima riga"; echo "apt: seconda riga"; exit 100'
    aptCacheFinto
    finto dpkg-query 'exit 0'
    run sh "$copia/scripts/deps" strumento-uno
    [ "$status" -eq 1 ]
    [[ "$output" == *"apt: prima riga"*"apt: seconda riga"*"apt-get could not install strumento-uno"* ]]
    pulito
}

# archiviFinti KNOWN12 KNOWN13 [RELEASE KNOWN]: apt-get, apt-cache, dpkg and
# dpkg-query stand-ins for check-deps, over an archive whose bookworm holds
# the packages KNOWN12 and whose trixie the packages KNOWN13, on a system
# that installs from bookworm (or from RELEASE, which holds KNOWN), where
# Debian installed nothing (until a test says otherwise in
# $BATS_TEST_TMPDIR/proprietari, "PACKAGE: FILE" lines, and in
# $BATS_TEST_TMPDIR/dipendenze, apt-cache's "depends" answer).
archiviFinti() {
    echo "$1" >"$BATS_TEST_TMPDIR/noti-bookworm"
    echo "$2" >"$BATS_TEST_TMPDIR/noti-trixie"
    echo "${4:-}" >"$BATS_TEST_TMPDIR/noti-qui"
    : >"$BATS_TEST_TMPDIR/proprietari"
    : >"$BATS_TEST_TMPDIR/dipendenze"
    finto dpkg '[ "$1" = --print-architecture ] && echo amd64'
    finto apt-get 'exit 0'
    finto dpkg-query "case \$1 in
-S) shift; for f; do grep \": \$f\\\$\" '$BATS_TEST_TMPDIR/proprietari'; done ;;
-W) shift 3; for p; do echo \"\$p \$(cat '$BATS_TEST_TMPDIR/fornisce-'\$p 2>/dev/null)\"; done ;;
esac"
    cat >"$finti/apt-cache" <<FINE
#!/bin/sh
if [ "\$1" = policy ] && [ \$# -eq 1 ]; then
    echo '     500 http://archivio.invalid/debian-security ${3:-bookworm}-security/main amd64 Packages'
    echo '     500 http://archivio.invalid/debian ${3:-bookworm}/main amd64 Packages'
    exit 0
fi
[ "\$1" = depends ] && exec cat '$BATS_TEST_TMPDIR/dipendenze'
# The release is the one that the sources list apt-cache is handed names.
for a; do case \$a in Dir::Etc::SourceList=*) lista=\${a#*=} ;; esac; done
case \$(cat "\$lista") in
*bookworm*) noti=\$(cat '$BATS_TEST_TMPDIR/noti-bookworm') ;;
*trixie*) noti=\$(cat '$BATS_TEST_TMPDIR/noti-trixie') ;;
*) noti=\$(cat '$BATS_TEST_TMPDIR/noti-qui') ;;
esac
for a; do case " \$noti " in *" \$a "*) printf '%s:\\n  Candidate: 1.0\\n' "\$a" ;; esac; done
FINE
    chmod +x "$finti/apt-cache"
}

@test "check-deps: every package named in both releases passes; each one missing is named, by release" {
    archiviFinti "cmake libclang-rt-dev libgtest-dev" "cmake libclang-rt-dev libgtest-dev"
    run --separate-stderr sh "$copia/scripts/check-deps" cmake clang-rt gtest
    [ "$status" -eq 0 ]
    [ "$output" = "check-deps: Debian 12 and 13 both have the 3 packages that scripts/deps installs for 3 tools, and the 0 tools that Debian installed here came from them" ]
    # Debian 12's clang runtimes by their versioned name, which 13 lacks;
    # gtest's package, which neither has by that name.
    sed -i 's/    clang-rt) echo libclang-rt-dev ;;/    clang-rt) echo libclang-rt-14-dev ;;/; s/    gtest) echo libgtest-dev ;;/    gtest) echo libgtest ;;/' \
        "$copia/scripts/deps"
    archiviFinti "cmake libclang-rt-14-dev libgtest-dev" "cmake libclang-rt-19-dev libgtest-dev"
    run --separate-stderr sh "$copia/scripts/check-deps" cmake clang-rt gtest
    [ "$status" -eq 1 ]
    [ "$stderr" = "check-deps: Debian 12 (bookworm) has no package libgtest, which scripts/deps installs for gtest
check-deps: Debian 13 (trixie) has no package libclang-rt-14-dev, which scripts/deps installs for clang-rt
check-deps: Debian 13 (trixie) has no package libgtest, which scripts/deps installs for gtest" ]
    pulito
}

@test "check-deps: of a|b, one in each release; the release in hand is named in what it lacks, without failing" {
    sed -i 's/    gtest) echo libgtest-dev ;;/    gtest) echo "libgtest-dev|libgtest-nuovo" ;;/' "$copia/scripts/deps"
    archiviFinti "cmake libgtest-dev" "cmake libgtest-nuovo" forky "libgtest-nuovo"
    run --separate-stderr sh "$copia/scripts/check-deps" cmake gtest
    [ "$status" -eq 0 ]
    [ "${lines[0]}" = "check-deps: Debian's forky, here has no package cmake, which scripts/deps installs for cmake: the steps that need it are skipped here" ]
    [ "${lines[1]}" = "check-deps: Debian 12 and 13 both have, and forky all but 1 of, the 2 packages that scripts/deps installs for 2 tools, and the 0 tools that Debian installed here came from them" ]
    archiviFinti "cmake libgtest-dev" "cmake libgtest-nuovo" forky "cmake libgtest-nuovo"
    run --separate-stderr sh "$copia/scripts/check-deps" cmake gtest
    [ "$status" -eq 0 ]
    [ "$output" = "check-deps: Debian 12, 13 and forky all have the 2 packages that scripts/deps installs for 2 tools, and the 0 tools that Debian installed here came from them" ]
    # A name that only one of 12 and 13 has still fails.
    archiviFinti "cmake" "cmake libgtest-nuovo" forky "cmake libgtest-nuovo"
    run --separate-stderr sh "$copia/scripts/check-deps" cmake gtest
    [ "$status" -eq 1 ]
    [ "$stderr" = "check-deps: Debian 12 (bookworm) has no package libgtest-dev or libgtest-nuovo, which scripts/deps installs for gtest" ]
    pulito
}

@test "check-deps: a tool here from a package not named for it is named; its package, a dependency or a stand-in passes" {
    for n in uno due tre quattro cinque; do finto "strumento-$n" 'exit 0'; done
    tutti="strumento-uno strumento-due strumento-tre strumento-quattro strumento-cinque"
    archiviFinti "$tutti altro-pacchetto" "$tutti altro-pacchetto"
    # uno from its own package; due from another; tre from what its package
    # depends on; quattro from a package that provides it; cinque from no
    # package at all.
    cat >"$BATS_TEST_TMPDIR/proprietari" <<FINE
strumento-uno: $finti/strumento-uno
altro-pacchetto: $finti/strumento-due
dipendenza-tre:amd64: $finti/strumento-tre
fornitore, altro: $finti/strumento-quattro
FINE
    printf 'strumento-tre\n  Depends: dipendenza-tre\n  Suggests: altro-pacchetto\nstrumento-due\n  Suggests: altro-pacchetto\n' \
        >"$BATS_TEST_TMPDIR/dipendenze"
    echo 'strumento-quattro (= 1.0), altro-ancora' >"$BATS_TEST_TMPDIR/fornisce-fornitore"
    # shellcheck disable=SC2086 # one word per tool
    run --separate-stderr sh "$copia/scripts/check-deps" $tutti
    [ "$status" -eq 1 ]
    [ "$stderr" = "check-deps: scripts/deps installs strumento-due for strumento-due, but $finti/strumento-due here came from altro-pacchetto" ]
    # Named rightly, it passes.
    sed -i 's/^    \*) echo "\$1" ;;/    strumento-due) echo altro-pacchetto ;;\n&/' "$copia/scripts/deps"
    # shellcheck disable=SC2086 # one word per tool
    run --separate-stderr sh "$copia/scripts/check-deps" $tutti
    [ "$status" -eq 0 ]
    [ "$output" = "check-deps: Debian 12 and 13 both have the 5 packages that scripts/deps installs for 5 tools, and the 4 tools that Debian installed here came from them" ]
    pulito
}
