#!/usr/bin/env bats
# shellcheck disable=SC2016,SC2154 # stand-ins run their code later; comune.bash sets copia
# Every check that compares an output fails on a wrong one: the dialogue
# checks (check-run, check-web, check-windows), the examples of the README
# and of the guides, and the man page's. Each is given a stand-in program,
# right and then wrong.
load comune

# controllo FUNCTION ARGS...: runs a check of scripts/comune.sh, in a script
# of its own, as the check scripts do.
controllo() {
    run sh -c '. "$0"/scripts/comune.sh && provvisoria && "$@"' "$copia" "$@"
}

# programma TEXT: a stand-in program that writes TEXT (printf's format) and
# reads its input to the end.
programma() {
    # shellcheck disable=SC2059 # TEXT is a format
    printf "$1" >"$BATS_TEST_TMPDIR/scrive"
    finto quarvelo "cat >/dev/null; cat '$BATS_TEST_TMPDIR/scrive'"
}

@test "the dialogue check: the right bytes pass; one byte off, one missing, one more fail" {
    dialogo="QUARVELO\\n\\ninserisci la frase:\\n\\ninserisci la frase:\\n\\n\\nla prima frase ha piu' parole:\\t3\\n"
    programma "$dialogo"
    controllo controllaDialogo quarvelo
    [ "$status" -eq 0 ]
    for sbagliato in "${dialogo/prima/prime}" "${dialogo%\\n}" "${dialogo}\\n"; do
        programma "$sbagliato"
        controllo controllaDialogo quarvelo
        [ "$status" -ne 0 ]
    done
    # With CR LF, as the Windows build writes.
    programma "${dialogo//\\n/\\r\\n}"
    controllo controllaDialogo --crlf quarvelo
    [ "$status" -eq 0 ]
    controllo controllaDialogo quarvelo
    [ "$status" -ne 0 ]
}

@test "the examples of the README and of the Windows guide: as written they pass; changed, they fail" {
    programma "QUARVELO\\n\\ninserisci la frase:\\n\\ninserisci la frase:\\n\\n\\nla prima frase ha piu' parole:\\t5\\n"
    # The guide as the ZIP has it: CR LF, and indented.
    guida=$BATS_TEST_TMPDIR/LEGGIMI.txt
    sed 's/$/\r/' "$copia/doc/LEGGIMI.txt.in" >"$guida"
    for esempio in "$copia/README.md" "$guida"; do
        controllo controllaEsempio "$esempio" quarvelo
        [ "$status" -eq 0 ]
        cp "$esempio" "$BATS_TEST_TMPDIR/cambiato"
        sed -i 's/^\( *\)inserisci la frase:/\1inserisci una frase:/' "$BATS_TEST_TMPDIR/cambiato"
        controllo controllaEsempio "$BATS_TEST_TMPDIR/cambiato" quarvelo
        [ "$status" -ne 0 ]
        [[ "$output" == *"the example is not what the program writes"* ]]
    done
    # Nor may the program change under a guide that stays.
    programma "QUARVELO\\n\\ninserisci la frase:\\n\\ninserisci la frase:\\n\\nla prima frase ha piu' parole:\\t5\\n"
    controllo controllaEsempio "$copia/README.md" quarvelo
    [ "$status" -ne 0 ]
}

@test "the man page's example, in both locales: as written it passes; a line lost, or another verdict, fails" {
    pagina=$BATS_TEST_TMPDIR/quarvelo.1
    sed 's/@[A-Z_]*@/1/g' "$copia/doc/quarvelo.1.in" >"$pagina"
    programma "QUARVELO\\n\\ninserisci la frase:\\n\\ninserisci la frase:\\n\\n\\nla prima frase ha piu' parole:\\t5\\n"
    controllo controllaEsempioMan "$pagina" quarvelo
    [ "$status" -eq 0 ]
    # The bar that keeps the second empty line outside UTF-8, taken away.
    sed 's/^\(\.  ds Ev\) |$/\1/' "$pagina" >"$BATS_TEST_TMPDIR/senza-barra.1"
    controllo controllaEsempioMan "$BATS_TEST_TMPDIR/senza-barra.1" quarvelo
    [ "$status" -ne 0 ]
    [[ "$output" == *"under LC_ALL=C, man shows the example as"* ]]
    programma "QUARVELO\\n\\ninserisci la frase:\\n\\ninserisci la frase:\\n\\n\\nla seconda frase ha piu' parole:\\t5\\n"
    controllo controllaEsempioMan "$pagina" quarvelo
    [ "$status" -ne 0 ]
}
