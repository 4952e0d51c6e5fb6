#!/bin/sh
# Draws the site's icons from icona.svg, the one source of the mark. Run it
# after changing the drawing, and commit what it writes: the build uses the
# committed files, so building needs neither tool. Needs rsvg-convert
# (librsvg2-bin) and ImageMagick's convert (imagemagick).
set -eu
cd "$(dirname "$0")"
for lato in 512 192; do
    rsvg-convert -w "$lato" -h "$lato" icona.svg -o "icona-$lato.png"
done
rsvg-convert -w 180 -h 180 icona.svg -o apple-touch-icon.png
for lato in 16 32 48; do
    rsvg-convert -w "$lato" -h "$lato" icona.svg -o "favicon-$lato.png"
done
convert favicon-16.png favicon-32.png favicon-48.png favicon.ico
rm favicon-16.png favicon-32.png favicon-48.png
