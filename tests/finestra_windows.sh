#!/bin/sh
# tests/finestra_windows.sh WINE WINESERVER QUARVELO.EXE PREFIX: quarvelo.exe
# started as a double-click starts it, in a console window of its own
# (wineconsole under Xvfb), typed at with real key events. After the verdict
# the window must stay, showing the verdict and the closing line, until Enter,
# even with Enters typed ahead of the verdict;
# then it must be gone with status 0. Started from a pipe, the same program
# must end with the verdict and write no closing line.
#
# What the program writes in its window is read from wine's console trace,
# which logs every piece of text it hands the console (the echo of the typed
# keys, drawn by the console itself, is not in it).
# Exits 77 (skipped) when Xvfb or xdotool is missing, unless CI=true.
set -eu
# shellcheck source=scripts/comune.sh
. "$(dirname "$0")/../scripts/comune.sh"

wine=$1 wineserver=$2 exe=$3 prefisso=$4

for strumento in xvfb-run xauth xdotool; do
    if ! command -v "$strumento" >/dev/null 2>&1; then
        echo "finestra_windows: no $strumento" >&2
        [ "${CI:-}" = true ] && exit 1
        exit 77
    fi
done

if [ -z "${FINESTRA_DISPLAY:-}" ]; then
    # Once more, inside a display of its own.
    FINESTRA_DISPLAY=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi

# The build's prefix, whose wine server must be one started with this
# display: a server started without one serves no windows. ctest runs this
# test alone, so ending the server ends no other test's program.
# Wine 10 (Debian 13) and its server abort ("free(): invalid pointer")
# whenever TMPDIR is set: the scratch folder takes it, wine never sees it.
pid=
allaFine() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    "$wineserver" -k 2>/dev/null || true
}
provvisoria
unset TMPDIR
WINEPREFIX=$prefisso
WINEDEBUG=-all
WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
[ -f "$prefisso/system.reg" ] || "$wine" wineboot -i >/dev/null 2>&1

fallisci() {
    echo "finestra_windows: $*" >&2
    printf 'finestra_windows: the program had written: %s\n' "$(schermo)" >&2
    exit 1
}

# What the program has written in the window so far, escapes as wine logs them.
schermo() {
    sed -n 's/^.*:console:write_console L"\(.*\)"$/\1/p' "$scratch/traccia" | tr -d '\n'
}

# aspetta WHAT TEXT: waits, up to three minutes (a new wine prefix starts in
# about 10 s when the machine is idle), until the window has drawn TEXT, all
# that it should hold by then. Anything but the start of TEXT fails at once.
aspetta() {
    i=0
    until [ "$(schermo)" = "$2" ]; do
        case $2 in
        "$(schermo)"*) ;;
        *) fallisci "the window drew other text while waiting for $1" ;;
        esac
        i=$((i + 1))
        [ "$i" -le 1800 ] || fallisci "waited three minutes for $1"
        kill -0 "$pid" 2>/dev/null || fallisci "the window closed while waiting for $1"
        sleep 0.1
    done
}

# Each of wine's processes, the program among them, under the tests'
# processor-time limit (limite.sh): a program that spins fails in seconds,
# not at the three minutes above.
WINEDEBUG=+console "$(dirname "$0")/limite.sh" "$wine" wineconsole "$exe" 2>"$scratch/traccia" &
pid=$!

titolo='QUARVELO\r\n'
domanda='\r\ninserisci la frase:\r\n'
verdetto="\\r\\n\\r\\nla prima frase ha piu' parole:\\t3\\r\\n"
chiusura='\r\npremi invio per chiudere la finestra\r\n'
aspetta "the first prompt" "$titolo$domanda"
# The window's title is the program's path.
finestra=$(xdotool search --name quarvelo | head -n 1)
[ -n "$finestra" ] || fallisci "no window named after quarvelo"
# Keys go where the focus is, as a user's do; there is no window manager.
xdotool windowfocus "$finestra"
xdotool type --delay 20 'uno due tre'
xdotool key Return
aspetta "the second prompt" "$titolo$domanda$domanda"
# Two more Enters typed ahead of the verdict, as a hurried user does, in the
# same burst as the line: they must not close the window unread.
xdotool key --delay 0 u n o Return Return Return
aspetta "the verdict and the closing line" "$titolo$domanda$domanda$verdetto$chiusura"
# Time enough for a window that was going to close to have closed.
sleep 2
kill -0 "$pid" 2>/dev/null || fallisci "the window closed after the verdict, before Enter"
xdotool search --name quarvelo >/dev/null || fallisci "the window is gone, its process still running"
[ "$(schermo)" = "$titolo$domanda$domanda$verdetto$chiusura" ] ||
    fallisci "the window holds more than the dialogue and the closing line"

xdotool key Return
i=0
while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le 300 ] || fallisci "the window stayed after Enter"
    sleep 0.1
done
stato=0
wait "$pid" || stato=$?
pid=
[ "$stato" -eq 0 ] || fallisci "the program ended with status $stato"
if xdotool search --name quarvelo >/dev/null; then
    fallisci "a window named after quarvelo is still there"
fi

# From a pipe there is no window to hold: the output ends with the verdict.
controllaDialogo --crlf "$wine" "$exe"

echo "finestra_windows: the window held the verdict and the closing line until Enter, then closed with status 0; from a pipe, no closing line"
