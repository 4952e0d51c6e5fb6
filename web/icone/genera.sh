#!/bin/sh
# Draws the site's icons from icona.svg, the one source of the mark. Run it
# after changing the drawing, and commit what it writes: the build uses the
# committed files, so building needs none of these tools. Every byte is
# downloaded, so each PNG is recompressed losslessly, and the favicon holds
# its three sizes as those PNGs, not as bitmaps. Needs rsvg-convert
# (librsvg2-bin), optipng and icotool (icoutils).
set -eu
cd "$(dirname "$0")"
for lato in 512 192; do
    rsvg-convert -w "$lato" -h "$lato" icona.svg -o "icona-$lato.png"
done
rsvg-convert -w 180 -h 180 icona.svg -o apple-touch-icon.png
for lato in 16 32 48; do
    rsvg-convert -w "$lato" -h "$lato" icona.svg -o "favicon-$lato.png"
done
optipng -quiet -o7 -strip all icona-512.png icona-192.png apple-touch-icon.png \
    favicon-16.png favicon-32.png favicon-48.png
icotool -c --raw=favicon-16.png --raw=favicon-32.png --raw=favicon-48.png -o favicon.ico
rm favicon-16.png favicon-32.png favicon-48.png
