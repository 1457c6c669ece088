#!/usr/bin/env bash
# Makes the small test movies in this folder and the reference pictures of
# three of their frames, decoded by ffmpeg itself. The made files are
# committed; run this again only to change them (apt-get install ffmpeg).
#
# movie_tone.mpg: 80 x 60 (not whole macroblocks), 25 frames a second, one
# second of moving colours over a 440 Hz tone, as an MPEG-1 system stream.
# movie_silent.mpg: the same pictures for 0.8 second (20 frames), no sound.
# movie_sound_only.mpg: a fifth of a second of the tone and no pictures.
# movie_tone_fNN.png: frame NN of movie_tone.mpg as 24-bit pixels.
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C
pictures="testsrc2=size=80x60:rate=25"
ffmpeg -v error -y -f lavfi -i "$pictures:duration=1" \
  -f lavfi -i "sine=frequency=440:duration=1:sample_rate=22050" \
  -c:v mpeg1video -q:v 3 -c:a mp2 -b:a 64k -fflags +bitexact -f mpeg movie_tone.mpg
ffmpeg -v error -y -f lavfi -i "$pictures:duration=0.8" \
  -c:v mpeg1video -q:v 3 -fflags +bitexact -f mpeg movie_silent.mpg
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=0.2:sample_rate=22050" \
  -c:a mp2 -b:a 64k -fflags +bitexact -f mpeg movie_sound_only.mpg
for n in 0 7 19; do
  ffmpeg -v error -y -i movie_tone.mpg -vf "select=eq(n\\,$n)" -frames:v 1 \
    -pix_fmt rgb24 "movie_tone_f$(printf %02d "$n").png"
done
