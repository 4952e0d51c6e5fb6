#!/usr/bin/env bash
# Reading speed and memory on one huge line, beside wc -l and cat, and the
# start-up on a two-line input, beside cat's.
#
# Makes a file of one line of QUARVELO_BENCH_MIB MiB (default 1024) followed
# by two short lines, then times, alternating, RUNS rounds (default 5) of
#   quarvelo < FILE      wc -l FILE      cat FILE > /dev/null
#   quarvelo < TWO-LINE FILE             cat TWO-LINE FILE > /dev/null
# and prints the medians, the ratios and the peak resident memory of quarvelo
# on both inputs. Needs GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/comune.sh

mib=${QUARVELO_BENCH_MIB:-1024}
runs=${RUNS:-5}
provvisoria
work=$scratch

scripts/deps cmake make c++ gnu-time
cmake --preset release >/dev/null
cmake --build --preset release -j "$(lavori)" >/dev/null
quarvelo=build/release/src/quarvelo

data=$work/huge.txt
head -c "$((mib * 1024 * 1024))" /dev/zero | tr '\0' x >"$data"
printf '\nuno\nuno due\n' >>"$data"
printf 'uno\nuno due\n' >"$work/small.txt"

# The program must still be right on the huge line before its time means anything.
dialogoAtteso $'\n' 1 $'la seconda frase ha piu\' parole:\t2' >"$work/atteso"
"$quarvelo" <"$data" | cmp -s - "$work/atteso" || { echo "bench: wrong output on the huge line" >&2; exit 1; }

# run NAME COMMAND...: appends "seconds peak-KiB" for one run to $work/NAME.
run() {
    local name=$1 start end
    shift
    start=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$work/rss" "$@"
    end=$EPOCHREALTIME
    echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }') $(cat "$work/rss")" >>"$work/$name"
}

cat "$data" >/dev/null # into the page cache
# The commands take their files as $0 and $1, unexpanded here.
# shellcheck disable=SC2016
for _ in $(seq "$runs"); do
    run quarvelo sh -c '"$0" <"$1" >/dev/null' "$quarvelo" "$data"
    run wc sh -c 'wc -l "$0" >/dev/null' "$data"
    run cat sh -c 'cat "$0" >/dev/null' "$data"
    run small sh -c '"$0" <"$1" >/dev/null' "$quarvelo" "$work/small.txt"
    run catsmall sh -c 'cat "$0" >/dev/null' "$work/small.txt"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
col() { cut -d' ' -f"$2" "$work/$1" | median; }

q=$(col quarvelo 1) w=$(col wc 1) c=$(col cat 1) s=$(col small 1) cs=$(col catsmall 1)
qm=$(col quarvelo 2) sm=$(col small 2)

printf 'file: one line of %d MiB, then two short lines; %d alternating runs, medians\n' "$mib" "$runs"
printf '%-28s %10s %12s\n' command 'wall (s)' 'peak (KiB)'
printf '%-28s %10s %12s\n' 'quarvelo < FILE' "$q" "$qm" 'wc -l FILE' "$w" "$(col wc 2)" \
    'cat FILE > /dev/null' "$c" "$(col cat 2)" 'quarvelo, two-line input' "$s" "$sm" \
    'cat, two-line input' "$cs" "$(col catsmall 2)"
awk -v q="$q" -v w="$w" -v c="$c" -v qm="$qm" -v sm="$sm" -v s="$s" -v cs="$cs" 'BEGIN {
    printf "quarvelo / wc -l: %.2f (target <= 1)   %s\n", q / w, q <= w ? "met" : "MISSED"
    printf "quarvelo / cat:   %.2f (target <= 1.5) %s\n", q / c, q <= 1.5 * c ? "met" : "MISSED"
    printf "peak memory over the two-line run: %d KiB (target <= 1536) %s\n", qm - sm, qm - sm <= 1536 ? "met" : "MISSED"
    printf "start-up, quarvelo / cat on two lines: %.2f\n", s / cs
}'
