#!/usr/bin/env bash
# Makes the small media files the demo server ships (tools/demo-server/media), with ffmpeg only:
#   filme.mkv   2:30 movie, 320x180, two audio tracks (por, eng) and two subtitle tracks (por, eng);
#               the first 30 s are marked "INTRO" so intro skipping can be seen
#   filme.mp4   the same movie in MP4 (subtitles as mov_text), moov atom first
#   live.m3u8   + live_<n>.ts: an 8 s loop cut into 2 s MPEG-TS segments; the server turns it into an
#               endless live stream (and a live HLS playlist) by shifting the timestamps of each lap
# The output is deterministic enough to commit; rerun only to change the media.
# Usage: scripts/make-demo-media.sh [output-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/tools/demo-server/media}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

font="$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)"
if [[ -z "$font" || ! -f "$font" ]]; then
  echo "no font found for drawtext (install fonts-dejavu-core)" >&2
  exit 1
fi

ff=(ffmpeg -hide_banner -loglevel error -y)
movie_seconds=150
intro_seconds=30

# Subtitles: one cue every 10 s, numbered so the track in use is obvious.
srt_time() { printf '00:%02d:%02d,%03d' $(($1 / 60)) $(($1 % 60)) "${2:-0}"; }
: > "$tmp/por.srt"
: > "$tmp/eng.srt"
n=1
for ((s = 2; s < movie_seconds; s += 10)); do
  e=$((s + 6))
  {
    echo "$n"; echo "$(srt_time $s) --> $(srt_time $e)"
    if ((s < intro_seconds)); then echo "Abertura do filme de demonstração"; else echo "Legenda em português nº $n"; fi
    echo "Minuto $((s / 60)), segundo $((s % 60))"; echo
  } >> "$tmp/por.srt"
  {
    echo "$n"; echo "$(srt_time $s) --> $(srt_time $e)"
    if ((s < intro_seconds)); then echo "Opening of the demo movie"; else echo "English subtitle no. $n"; fi
    echo "Minute $((s / 60)), second $((s % 60))"; echo
  } >> "$tmp/eng.srt"
  n=$((n + 1))
done

draw_movie="drawtext=fontfile=$font:text='PELMOX DEMO':x=12:y=10:fontsize=18:fontcolor=white:box=1:boxcolor=black@0.5"
draw_movie+=",drawtext=fontfile=$font:text='%{pts\\:hms}':x=w-tw-12:y=10:fontsize=16:fontcolor=yellow:box=1:boxcolor=black@0.5"
draw_movie+=",drawtext=fontfile=$font:text='INTRO':enable='lt(t,$intro_seconds)':x=(w-tw)/2:y=h-th-40:fontsize=28:fontcolor=white:box=1:boxcolor=red@0.7"

"${ff[@]}" \
  -f lavfi -i "testsrc2=size=320x180:rate=15:duration=$movie_seconds" \
  -f lavfi -i "sine=frequency=440:beep_factor=2:sample_rate=48000:duration=$movie_seconds" \
  -f lavfi -i "sine=frequency=660:beep_factor=3:sample_rate=48000:duration=$movie_seconds" \
  -i "$tmp/por.srt" -i "$tmp/eng.srt" \
  -map 0:v -map 1:a -map 2:a -map 3:s -map 4:s \
  -vf "$draw_movie" \
  -c:v libx264 -preset veryslow -profile:v high -pix_fmt yuv420p -crf 36 -g 150 -bf 3 \
  -c:a aac -b:a 20k -ac 1 \
  -c:s srt \
  -metadata title="Pelmox - filme de demonstração" \
  -metadata:s:a:0 language=por -metadata:s:a:0 title="Português" \
  -metadata:s:a:1 language=eng -metadata:s:a:1 title="English" \
  -metadata:s:s:0 language=por -metadata:s:s:0 title="Português" \
  -metadata:s:s:1 language=eng -metadata:s:s:1 title="English" \
  -disposition:a:0 default -disposition:s:0 0 -disposition:s:1 0 \
  "$out/filme.mkv"

"${ff[@]}" -i "$out/filme.mkv" -map 0 -c copy -c:s mov_text -movflags +faststart "$out/filme.mp4"

# Live loop: 8 s at 25 fps, a key frame every 2 s, so each 2 s segment starts clean and the loop
# length is an exact number of frames (the server shifts timestamps by 8 s per lap). The AAC encoder
# puts 1024 priming samples in front, so the audio is cut 1024 samples short: 375 frames, exactly 8 s.
draw_live="drawtext=fontfile=$font:text='AO VIVO':x=12:y=10:fontsize=20:fontcolor=white:box=1:boxcolor=red@0.8"
draw_live+=",drawtext=fontfile=$font:text='Pelmox demo':x=(w-tw)/2:y=h-th-16:fontsize=18:fontcolor=white:box=1:boxcolor=black@0.5"
rm -f "$out"/live_*.ts "$out/live.m3u8"
"${ff[@]}" \
  -f lavfi -i "testsrc=size=320x180:rate=25:duration=8" \
  -f lavfi -i "sine=frequency=520:beep_factor=4:sample_rate=48000:duration=8" \
  -map 0:v -map 1:a -vf "$draw_live" -af "atrim=end_sample=$((384000 - 1024))" \
  -c:v libx264 -preset veryslow -pix_fmt yuv420p -crf 34 -g 50 -keyint_min 50 -sc_threshold 0 -bf 0 \
  -c:a aac -b:a 24k -ac 1 \
  -f hls -hls_time 2 -hls_list_size 0 -hls_segment_type mpegts \
  -hls_segment_filename "$out/live_%d.ts" "$out/live.m3u8"

ls -l "$out"
du -ch "$out"/* | tail -1
