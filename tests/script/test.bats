#!/usr/bin/env bats
# shellcheck disable=SC2016,SC2154 # stand-ins run their code later; comune.bash sets copia
# scripts/test [STEP...]: a failing step ends the run at once with status
# 1, naming it and showing its whole log, and no later step runs; with
# CI=true a step skipped for want of its tools fails the run; each test
# that ctest skipped is named, and the last line counts the tests passed
# and skipped apart, or names the steps checked where none ran tests; the
# docs step builds the gcc preset first; a tool that apt cannot install
# skips the steps that need it, and no other. Here on a PATH without
# apt-get, so that nothing is installed, unless a stand-in says otherwise.
load comune

setup() {
    preparaCopia
    senza 'apt*'
}

@test "a failing step ends the run at once, naming it and showing its whole log" {
    cmakeFinto 'echo "cmake: prima riga"; echo "cmake: seconda riga"; exit 3'
    run sh "$copia/scripts/test" gcc docs
    [ "$status" -eq 1 ]
    [[ "$output" == *"cmake: prima riga"*"cmake: seconda riga"*"quarvelo: step gcc failed (status 3, "* ]]
    [[ "$output" != *"docs:"* ]]
    pulito
}

@test "a step skipped for want of its tools is listed, and fails the run under CI=true" {
    senza 'apt*' 'clang-format*'
    run env CI= sh "$copia/scripts/test" format
    [ "$status" -eq 0 ]
    [[ "$output" == *"format: skipped, for want of its tools"*"format: missing clang-format;"* ]]
    [ "${lines[-1]}" = "quarvelo: nothing checked: every step asked for was skipped" ]
    run env CI=true sh "$copia/scripts/test" format
    [ "$status" -eq 1 ]
    [[ "$output" == *"quarvelo: CI runs every step" ]]
    pulito
}

@test "tools that this release lacks end nothing: the first install goes on, and only their steps are skipped" {
    # An apt that can install nothing: every tool's package is unknown.
    finto apt-get 'exit 0'
    finto apt-cache 'exit 0'
    finto dpkg-query 'exit 0'
    finto shellcheck 'exit 0'
    senza 'apt*' 'clang-format*'
    run env CI= sh "$copia/scripts/test" shellcheck format
    [ "$status" -eq 0 ]
    [[ "$output" == *"quarvelo: this system has no package clang-format, for clang-format"* ]]
    [[ "$output" == *"shellcheck: every script is clean ("* ]]
    [[ "$output" == *"format: skipped, for want of its tools"*"format: this system has no package clang-format, for clang-format"* ]]
    pulito
}

@test "each test that ctest skipped is named with its reason, and counted apart" {
    cmakeFinto 'exit 0'
    # Three tests ran: one skipped by GoogleTest, one by its exit status.
    finto ctest 'while [ "$1" != --output-junit ]; do shift; done
cat >"$2" <<XML
<testsuite tests="3" skipped="2">
	<testcase name="dialogo.Uno" status="run"><system-out>[ OK ]</system-out></testcase>
	<testcase name="Casi/dialogo.Due  # GetParam() = due" status="notrun">
		<skipped message="Skip regular expression found in output"/>
		<system-out>[ RUN      ] dialogo.Due
dialogo_test.cpp:9: Skipped
non qui: manca &quot;qualcosa&quot; &amp; altro
[  SKIPPED ] dialogo.Due
</system-out>
	</testcase>
	<testcase name="windows.finestra" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>prima
senza wine
</system-out>
	</testcase>
</testsuite>
XML
echo "100% tests passed, 0 tests failed out of 3"'
    run sh "$copia/scripts/test" gcc
    [ "$status" -eq 0 ]
    [[ "${lines[0]}" == "gcc: 1 tests passed, 2 skipped ("*" s)" ]]
    [ "${lines[-3]}" = 'skipped: Casi/dialogo.Due: non qui: manca "qualcosa" & altro' ]
    [ "${lines[-2]}" = "skipped: windows.finestra: senza wine" ]
    [ "${lines[-1]}" = "quarvelo: 1 passed, 2 skipped" ]
    pulito
}

@test "the last line sums every step's tests, passed and skipped" {
    cmakeFinto 'exit 0'
    # gcc runs three tests and skips one of them; scripts runs five.
    finto ctest 'while [ "$1" != --preset ]; do shift; done
preset=$2
while [ "$1" != --output-junit ]; do shift; done
if [ "$preset" = gcc ]; then
    printf "<testsuite>\n<testcase name=\"a\" status=\"run\"></testcase>\n<testcase name=\"b\" status=\"run\"></testcase>\n<testcase name=\"c\" status=\"notrun\"><system-out>senza\n</system-out>\n</testcase>\n</testsuite>\n" >"$2"
    echo "100% tests passed, 0 tests failed out of 3"
else
    echo "<testsuite></testsuite>" >"$2"
    echo "100% tests passed, 0 tests failed out of 5"
fi'
    run sh "$copia/scripts/test" gcc scripts
    [ "$status" -eq 0 ]
    [[ "${lines[0]}" == "gcc: 2 tests passed, 1 skipped ("*" s)" ]]
    [[ "${lines[1]}" == "scripts: 5 tests passed ("*" s)" ]]
    [ "${lines[-1]}" = "quarvelo: 7 passed, 1 skipped" ]
    pulito
}

@test "steps that run no test suite end with the steps checked; docs builds the gcc preset first" {
    finto shellcheck 'exit 0'
    run sh "$copia/scripts/test" shellcheck
    [ "$status" -eq 0 ]
    [[ "${lines[0]}" == "shellcheck: every script is clean ("*" s)" ]]
    [ "${lines[-1]}" = "quarvelo: checked shellcheck; none of these steps runs a test suite" ]
    # The docs step alone: the gcc preset configured and built, then the
    # check, which here fails on the stand-in's missing program.
    cmakeFinto "echo \"cmake \$*\" >>'$BATS_TEST_TMPDIR/cmake.log'"
    run sh "$copia/scripts/test" docs
    [ "$status" -eq 1 ]
    [[ "$(cat "$BATS_TEST_TMPDIR/cmake.log")" == "cmake --preset gcc"*$'\n'"cmake --build --preset gcc"* ]]
    [[ "$output" == *"check-docs: build/gcc/src/quarvelo is not built"*"quarvelo: step docs failed"* ]]
    pulito
}

@test "a step that is not one is refused" {
    run sh "$copia/scripts/test" nessuno
    [ "$status" -eq 2 ]
    [[ "$output" == "usage: scripts/test [STEP...], each STEP one of: gcc docs "* ]]
}
