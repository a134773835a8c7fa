#!/usr/bin/env bash
# Renders the raster artwork from its SVG sources in assets/source (needs rsvg-convert, from
# librsvg2-bin, and the Noto fonts; only when the artwork changes). The application icon has its own
# script, render-icons.sh.
set -euo pipefail
cd "$(dirname "$0")/../assets"
mkdir -p numeros streaming
rsvg-convert -h 300 source/logo.svg -o logo.png
rsvg-convert -w 400 -h 600 source/capa-generica.svg -o capa-generica.png
rsvg-convert -w 1600 -h 900 source/login-fundo.svg -o login-fundo.png
rsvg-convert -w 800 -h 900 source/mascote.svg -o mascote.png
for k in 1 2 3 4 5 6 7 8 9 10; do
  rsvg-convert source/numeros/n$k.svg -o numeros/n$k.png
done
# 240 pixels high: the largest the provider logos are drawn (68 canvas units on a 2560-wide window
# at 1.5× pixel density). They are all decoded at start-up, where 400 took four times as long.
for f in source/streaming/*.svg; do
  name="$(basename "$f" .svg)"
  rsvg-convert -h 240 "$f" -o "streaming/$name.png"
done
