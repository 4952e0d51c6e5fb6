#!/bin/sh
# web/test/lettore.sh: the page heard through a real screen reader. Starts,
# inside a virtual X server and a D-Bus session of its own, what a blind
# user's desktop has (the accessibility bus with the screen reader turned on,
# a window manager, Orca), then runs lettore.test.js, which opens the page in
# real Firefox ESR and Chromium windows, types at them with xdotool and reads
# what Orca speaks from its debug log. Orca's speech needs no audio: what it
# would say is logged all the same.
#   QUARVELO_PAGINA, QUARVELO_FIREFOX, QUARVELO_CHROMIUM, NODE_PATH: as for
#   the other page tests
#   QUARVELO_ORCA_COPIA: where to keep a copy of Orca's whole log, if set
set -eu
cd "$(dirname "$0")"

if [ -z "${LETTORE_SESSIONE:-}" ]; then
    # Once more, inside a display and a session bus of its own.
    LETTORE_SESSIONE=1 exec xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- "$0" "$@"
fi

# shellcheck source=scripts/comune.sh
. ../../scripts/comune.sh
processi=
registratore=
allaFine() {
    # Orca ignores SIGTERM; it is ended outright, and waited for, so that
    # no Orca outlives the test (a later one would refuse to start).
    if [ -s "$scratch/orca.pid" ]; then
        kill -9 "$(cat "$scratch/orca.pid")" 2>/dev/null || true
    fi
    if [ -n "$registratore" ]; then
        wait "$registratore" 2>/dev/null || true
    fi
    for pid in $processi; do
        kill -9 "$pid" 2>/dev/null || true
    done
    for pid in $processi; do
        wait "$pid" 2>/dev/null || true
    done
    # The accessibility bus's own daemon outlives its launcher; it is known
    # by its socket in the scratch home.
    for proc in /proc/[0-9]*; do
        if grep -q "$scratch" "$proc/cmdline" 2>/dev/null; then
            kill -9 "${proc#/proc/}" 2>/dev/null || true
        fi
    done
    if [ -n "${QUARVELO_ORCA_COPIA:-}" ]; then
        cp "$scratch/orca.log" "$QUARVELO_ORCA_COPIA" 2>/dev/null || true
    fi
}
provvisoria

# A home of its own: Orca's and the browsers' settings start from nothing.
HOME=$scratch/casa
mkdir -p "$HOME"
# And temporary files of its own: a browser ended outright leaves its lock
# folder behind, and the sound library its own.
TMPDIR=$scratch/tmp
mkdir "$TMPDIR"
export TMPDIR
export HOME
export GNOME_ACCESSIBILITY=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
processi="$processi $!"
# Screen-reader mode, as a desktop turns it on: without it the browsers
# expose nothing to the accessibility bus.
i=0
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; do
    i=$((i + 1))
    [ "$i" -le 100 ] || { echo "lettore: the accessibility bus never started" >&2; exit 1; }
    sleep 0.1
done
gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true
gsettings set org.gnome.desktop.interface toolkit-accessibility true
# The accessibility bus of Debian testing has no ScreenReaderEnabled: the
# settings above stand for it there.
for proprieta in IsEnabled ScreenReaderEnabled; do
    if ! errore=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status "string:$proprieta" variant:boolean:true 2>&1 >/dev/null); then
        case $proprieta:$errore in
        ScreenReaderEnabled:*"No such property"*) ;;
        *)
            echo "$errore" >&2
            exit 1
            ;;
        esac
    fi
done
# Without a window manager, the browser's window does not take the focus as
# a desktop gives it, and Orca stays in browse mode.
openbox >/dev/null 2>&1 &
processi="$processi $!"

# Orca will not start while any other Orca of the same user runs on the
# machine (a contributor's own screen reader, another checkout's test): it
# asks pgrep. The pgrep it finds first looks only in Orca's own session,
# which script(1) starts for it.
mkdir "$scratch/bin"
printf '#!/bin/sh\nexec %s -s 0 "$@"\n' "$(command -v pgrep)" >"$scratch/bin/pgrep"
chmod +x "$scratch/bin/pgrep"
# Orca's log is written through a terminal, so that it is flushed line by
# line and can be read while Orca runs. Debian's own python3, which has
# pyatspi, runs it.
export QUARVELO_ORCA_LOG="$scratch/orca.log"
script -qfc "echo \$\$ >'$scratch/orca.pid'; PATH='$scratch/bin':\$PATH exec /usr/bin/python3 /usr/bin/orca --debug-file=/dev/stdout" \
    "$QUARVELO_ORCA_LOG" >/dev/null 2>&1 &
registratore=$!
i=0
until grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$QUARVELO_ORCA_LOG" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le 300 ] || { echo "lettore: Orca never started" >&2; tail -n 20 "$QUARVELO_ORCA_LOG" >&2; exit 1; }
    sleep 0.1
done

node --test lettore.test.js
