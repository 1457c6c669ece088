#!/usr/bin/env bash
# Makes the sample game's pictures, music, voices and opening movie in
# sample/media with ImageMagick, sox, espeak-ng and ffmpeg. Its output is
# committed, so neither the build nor the tests need these tools; run it
# again only to change the media (apt-get install imagemagick sox espeak-ng
# ffmpeg fonts-ipafont-gothic).
#
# Pictures are PNG here; tvo-sample turns them into the game's BMP members.
# Keyed pictures (the standing figure, the cursor) are drawn on black, the
# colour the game leaves out.
set -euo pipefail
cd "$(dirname "$0")/media"
export LC_ALL=C

# Visual 0: a room at dusk (640 x 480).
convert -size 640x480 gradient:'#f0a060-#503868' -posterize 12 \
  -fill '#2b2238' -draw 'rectangle 0,380 639,479' \
  -fill '#3c3050' -draw 'rectangle 0,372 639,380' \
  -fill '#ffd8a0' -draw 'rectangle 60,70 250,300' -draw 'rectangle 390,70 580,300' \
  -fill '#503868' -draw 'rectangle 150,70 160,300' -draw 'rectangle 480,70 490,300' \
  -draw 'rectangle 60,180 250,188' -draw 'rectangle 390,180 580,188' \
  -fill '#6a4a3a' -draw 'rectangle 40,410 300,430' -draw 'rectangle 340,410 600,430' \
  -strip PNG24:bg_room.png

# Visual 1: the sky outside (640 x 480).
convert -size 640x480 gradient:'#2050a0-#a0d0f0' -posterize 12 \
  -fill '#fff4c0' -draw 'circle 480,150 480,200' \
  -fill '#4a8a50' -draw 'ellipse 160,520 360,160 0,360' \
  -fill '#3a7040' -draw 'ellipse 520,540 300,150 0,360' \
  -strip PNG24:bg_sky.png

# The standing figure (220 x 400) on black.
convert -size 220x400 xc:black \
  -fill '#283c78' -draw 'polygon 40,399 180,399 160,190 60,190' \
  -fill '#f0f0f0' -draw 'polygon 80,190 140,190 110,250' \
  -fill '#c03040' -draw 'polygon 100,200 120,200 110,230' \
  -fill '#f4d0b8' -draw 'rectangle 98,150 122,195' \
  -fill '#f4d0b8' -draw 'ellipse 110,105 44,54 0,360' \
  -fill '#402018' -draw 'ellipse 110,80 50,36 180,360' -draw 'rectangle 60,80 72,170' -draw 'rectangle 148,80 160,170' \
  -fill '#202040' -draw 'ellipse 94,110 5,7 0,360' -draw 'ellipse 126,110 5,7 0,360' \
  -fill '#c07070' -draw 'ellipse 110,135 8,3 0,360' \
  -strip PNG24:st_mina.png

# The message window's frame marks: nine 8 x 8 cells side by side, added
# onto the window, so black adds nothing.
convert -size 72x8 xc:black -fill '#30a080' \
  -draw 'rectangle 0,0 7,1' -draw 'rectangle 0,0 1,7' \
  -draw 'rectangle 8,0 15,1' -draw 'rectangle 22,0 23,7' \
  -draw 'rectangle 16,0 23,1' -draw 'rectangle 16,0 17,7' \
  -draw 'rectangle 24,6 31,7' -draw 'rectangle 24,0 25,7' \
  -draw 'rectangle 32,0 39,7' -draw 'rectangle 40,0 47,7' \
  -draw 'rectangle 48,6 55,7' -draw 'rectangle 54,0 55,7' \
  -draw 'rectangle 56,6 63,7' -draw 'rectangle 62,0 63,7' \
  -fill '#80f0c0' -draw 'rectangle 66,2 69,5' \
  -strip PNG24:message.png

# The mouse cursor (16 x 16), its point at the top left, on black.
convert -size 16x16 xc:black -fill '#f8f8f8' -stroke '#606060' \
  -draw 'polygon 0,0 0,13 4,10 7,15 9,14 6,9 11,9' -strip PNG24:cursor.png

# The music: a four-second phrase that loops, 11,025 Hz 8-bit mono.
notes=(262 330 392 523 440 392 330 294)
parts=()
for i in "${!notes[@]}"; do
  sox -n -r 11025 -c 1 -b 16 "note$i.wav" synth 0.5 pluck "${notes[$i]}" \
    synth 0.5 sine mix "$((notes[i] / 2))" fade 0 0.5 0.2 vol 0.7
  parts+=("note$i.wav")
done
sox "${parts[@]}" -b 8 bgm.wav
rm -f "${parts[@]}"

# The voices of the two messages, 8,000 Hz 16-bit mono.
voice() {
  espeak-ng -v ja -s 140 -w voice.tmp.wav "$2"
  sox voice.tmp.wav -r 8000 -c 1 -b 16 "$1" norm -1
  rm -f voice.tmp.wav
}
voice 0001.wav "ほうかごのきょうしつは、いつもより しずかだった。"
voice 0002.wav "そろそろ、かえろうか。あしたも、きっと はれるよ。"

# The opening movie: three seconds of drifting dusk colours with the
# scene's first word fading in over a chord, 320 x 240 at 25 frames a
# second, as an MPEG-1 system stream with 22,050 Hz mono sound.
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
ffmpeg -v error -y \
  -f lavfi -i "gradients=s=320x240:r=25:d=3:c0=0xf0a060:c1=0x503868:c2=0x2050a0:nb_colors=3:speed=0.02:seed=7" \
  -f lavfi -i "aevalsrc=0.25*sin(2*PI*262*t)+0.2*sin(2*PI*330*t)+0.15*sin(2*PI*392*t):s=22050:d=3" \
  -vf "drawtext=fontfile=$font:text='放課後':fontsize=48:fontcolor=white:x=(w-tw)/2:y=(h-th)/2:alpha='min(1,t/1.5)',fade=t=in:st=0:d=0.5,fade=t=out:st=2.5:d=0.5" \
  -af "afade=t=in:d=0.5,afade=t=out:st=2.4:d=0.6" \
  -c:v mpeg1video -b:v 400k -c:a mp2 -b:a 64k -ac 1 -fflags +bitexact -f mpeg opening.mpg

# The screens' pictures. Sets drawn with the additive blend are on black,
# which adds nothing; keyed ones are on black, the colour the game leaves
# out. The cells' places are fixed by tvo-sample's layouts.
jfont=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf

# "SelectMenu.ani" (328 x 32): the choice plate's left end (82), the
# overlay's left end (82), the plate's and the overlay's joins (3 each),
# their repeated middles (16 each), their right ends (3 each), then the
# number cells 1-5 (24 x 16 each, in the lower half).
convert -size 328x32 xc:black \
  -fill '#1c4a3c' -draw 'rectangle 0,0 81,31' -fill '#38b385' -draw 'rectangle 0,0 81,1' \
  -draw 'rectangle 0,30 81,31' -draw 'rectangle 0,0 1,31' \
  -fill '#0c2820' -draw 'rectangle 6,4 75,27' \
  -fill '#2a6a58' -draw 'rectangle 82,4 163,27' \
  -fill '#38b385' -draw 'rectangle 164,0 166,31' \
  -fill '#60d0a8' -draw 'rectangle 167,6 169,25' \
  -fill '#1c4a3c' -draw 'rectangle 170,0 185,31' -fill '#38b385' -draw 'rectangle 170,0 185,1' \
  -draw 'rectangle 170,30 185,31' \
  -fill '#204c40' -draw 'rectangle 186,8 201,23' \
  -fill '#38b385' -draw 'rectangle 202,0 204,31' \
  -fill '#60d0a8' -draw 'rectangle 205,6 207,25' \
  -fill '#f0f000' -font "$jfont" -pointsize 15 \
  -draw 'text 215,31 "1"' -draw 'text 239,31 "2"' -draw 'text 263,31 "3"' \
  -draw 'text 287,31 "4"' -draw 'text 311,31 "5"' \
  -strip PNG24:selectmenu.png

# "Detail.ani" (640 x 24): the detail window's title tab (120 x 18), its
# underline (306 x 6), the corner mark (40 x 8) and the side bar (6 x 24).
convert -size 640x24 xc:black \
  -fill '#38b385' -draw 'rectangle 0,0 119,17' -fill '#0c2820' -draw 'rectangle 3,3 116,14' \
  -fill '#60d0a8' -font "$jfont" -pointsize 12 -draw 'text 8,14 "NOTICE"' \
  -fill '#38b385' -draw 'rectangle 120,0 425,5' \
  -fill '#80f0c0' -draw 'rectangle 426,0 465,7' \
  -fill '#38b385' -draw 'rectangle 466,0 471,23' \
  -strip PNG24:detail.png

# The six companions' small pictures (96 x 128 each) on black, for the
# detail window's lower left corner: mini_aria, mini_bren, mini_cole,
# mini_dana, mini_emil and mini_faye, one colour each.
names=(aria bren cole dana emil faye)
colours=('#c04850' '#4878c0' '#50a050' '#c0a040' '#9050b0' '#40a8b0')
for i in "${!names[@]}"; do
  c=${colours[$i]}
  convert -size 96x128 xc:black \
    -fill "$c" -draw 'polygon 12,127 84,127 74,70 22,70' \
    -fill '#f4d0b8' -draw 'ellipse 48,44 24,28 0,360' \
    -fill "$c" -draw 'ellipse 48,26 26,16 180,360' \
    -strip "PNG24:mini_${names[$i]}.png"
done

# The save menu's parts (640 x 134) on black: the two row plates (640 x
# 40 each), the footer strip (640 x 30), the previous and next page buttons
# (60 x 20 each) and the survival badge (24 x 24).
convert -size 640x134 xc:black \
  -fill '#1c3a30' -draw 'rectangle 32,2 607,37' -fill '#30a080' -draw 'rectangle 32,2 607,3' -draw 'rectangle 32,36 607,37' \
  -fill '#1a3040' -draw 'rectangle 32,42 607,77' -fill '#3080a0' -draw 'rectangle 32,42 607,43' -draw 'rectangle 32,76 607,77' \
  -fill '#203a30' -draw 'rectangle 0,80 639,109' -fill '#30a080' -draw 'rectangle 0,80 639,81' \
  -fill '#30a080' -draw 'polygon 4,120 24,112 24,128' -draw 'rectangle 24,117 54,123' \
  -draw 'polygon 116,120 96,112 96,128' -draw 'rectangle 66,117 96,123' \
  -fill '#f0c040' -draw 'circle 132,122 132,111' -fill '#604010' -draw 'circle 132,122 132,116' \
  -strip PNG24:savemenu.png

# The menu title banners (200 x 36 each: save, load, backlog, options, map)
# and the return button (48 x 32) beside them, on black.
convert -size 248x180 xc:black -fill '#30a080' \
  -draw 'rectangle 0,0 199,1' -draw 'rectangle 0,36 199,37' -draw 'rectangle 0,72 199,73' -draw 'rectangle 0,108 199,109' -draw 'rectangle 0,144 199,145' \
  -font "$jfont" -pointsize 20 -fill '#80f0c0' \
  -draw "text 12,26 'SAVE'" -draw "text 12,62 'LOAD'" -draw "text 12,98 'BACKLOG'" -draw "text 12,134 'OPTIONS'" -draw "text 12,170 'MAP'" \
  -fill '#30a080' -draw 'rectangle 200,0 247,31' -fill '#0c2018' -draw 'rectangle 202,2 245,29' \
  -stroke '#80f0c0' -strokewidth 3 -draw 'line 212,8 236,24' -draw 'line 236,8 212,24' \
  -strip PNG24:menutitle.png

# The backlog's voice icon (three 16 x 16 frames) and an entry's two corner
# marks (12 x 12), added onto the screen, so black adds nothing.
convert -size 72x16 xc:black -fill '#80f0c0' \
  -draw 'polygon 2,6 6,6 10,2 10,14 6,10 2,10' \
  -draw 'polygon 18,6 22,6 26,2 26,14 22,10 18,10' -draw 'rectangle 28,6 29,10' \
  -draw 'polygon 34,6 38,6 42,2 42,14 38,10 34,10' -draw 'rectangle 44,6 45,10' -draw 'rectangle 47,4 47,12' \
  -fill '#30a080' -draw 'rectangle 48,0 59,1' -draw 'rectangle 48,0 49,11' \
  -draw 'rectangle 60,10 71,11' -draw 'rectangle 70,0 71,11' \
  -strip PNG24:backlog.png

# The scroll bar's top and bottom caps (28 x 40) and its repeated piece
# (16 x 40).
convert -size 72x40 xc:black -fill '#30a080' \
  -draw 'rectangle 6,8 21,39' -fill '#0c2018' -draw 'rectangle 8,10 19,39' -fill '#80f0c0' -draw 'polygon 14,14 9,24 19,24' \
  -fill '#30a080' -draw 'rectangle 34,0 49,31' -fill '#0c2018' -draw 'rectangle 36,0 47,29' -fill '#80f0c0' -draw 'polygon 42,26 37,16 47,16' \
  -fill '#30a080' -draw 'rectangle 56,0 57,39' -draw 'rectangle 70,0 71,39' \
  -strip PNG24:scrollbar.png

# The yes/no box's parts on black: the band's edge line (640 x 8), a mark
# at its left (100 x 16), and the two buttons (96 x 28 each).
convert -size 640x52 xc:black -fill '#30a080' -draw 'rectangle 0,3 639,4' \
  -draw 'rectangle 0,10 99,23' -fill '#0c2018' -draw 'rectangle 2,12 97,21' \
  -font "$jfont" -pointsize 12 -fill '#80f0c0' -draw "text 8,21 'CONFIRM'" \
  -fill '#1c3a30' -draw 'rectangle 100,24 195,51' -draw 'rectangle 196,24 291,51' \
  -fill '#30a080' -draw 'rectangle 100,24 195,25' -draw 'rectangle 196,24 291,25' \
  -pointsize 18 -fill '#f0f0f0' -draw "text 130,45 'はい'" -draw "text 217,45 'いいえ'" \
  -strip PNG24:confirmation.png

# The ending and the galleries. "band.png" (784 x 480): the picture band
# under the staff roll, a gradient crossed by a bar every 48 px whose colour
# changes from bar to bar, so that each step of the band's travel shows.
bars=()
for i in $(seq 0 16); do
  bars+=(-fill "$(printf '#%02x%02x40' $((40 + i * 12)) $((200 - i * 8)))"
    -draw "rectangle $((i * 48)),0 $((i * 48 + 7)),479")
done
convert -size 480x784 gradient:'#183050-#5088a8' -rotate 90 -posterize 16 "${bars[@]}" \
  -strip PNG24:band.png

# "Staffroll1.ani" (400 x 24, keyed): two credit lines of 200 x 24.
convert -size 400x24 xc:black -fill '#f0f0f0' -font "$jfont" -pointsize 18 \
  -draw 'text 8,19 "STORY   MINA"' -draw 'text 208,19 "MUSIC   PLUCK"' \
  -strip PNG24:staffroll1.png

# "CGMode.Ani" (288 x 24, keyed): the previous, next and exit buttons
# (56 x 24 each, clear of the page number between them), the page digits
# 0-11 (8 x 16 each, the two-digit ones 16 wide) and the slash (8 x 16).
digits=()
for i in $(seq 0 9); do digits+=(-draw "text $((169 + i * 8)),13 '$i'"); done
digits+=(-draw "text 249,13 '10'" -draw "text 265,13 '11'")
convert -size 288x24 xc:black \
  -fill '#1c4a3c' -draw 'rectangle 0,0 55,23' -draw 'rectangle 56,0 111,23' \
  -draw 'rectangle 112,0 167,23' -fill '#f0f0f0' -font "$jfont" -pointsize 14 \
  -draw 'text 12,17 "PREV"' -draw 'text 68,17 "NEXT"' -draw 'text 126,17 "EXIT"' \
  "${digits[@]}" -draw 'text 281,13 "/"' -strip PNG24:cgmode.png

# "SoundMode.Ani" (640 x 26, keyed): the replay, stop and exit buttons (36,
# 36 and 96 x 24), the plate's bar (255 x 26, also the focus highlight),
# the track plate (43 x 26) and the track title (120 x 8).
convert -size 640x26 xc:black \
  -fill '#1c4a3c' -draw 'rectangle 0,0 35,23' -draw 'rectangle 36,0 71,23' \
  -draw 'rectangle 72,0 167,23' -fill '#f0f0f0' -font "$jfont" -pointsize 12 \
  -draw 'text 4,16 "PLAY"' -draw 'text 40,16 "STOP"' -draw 'text 100,16 "EXIT"' \
  -fill '#204c40' -draw 'rectangle 168,0 422,25' \
  -fill '#38b385' -draw 'rectangle 423,0 465,25' -fill '#0c2820' -draw 'text 428,17 "BGM"' \
  -fill '#80f0c0' -draw 'text 466,8 "SAMPLE PHRASE"' \
  -strip PNG24:soundmode.png

# The gallery thumbnails (128 x 96): the two visuals shrunk, and the picture
# of a locked entry.
convert bg_room.png -resize 128x96 -strip PNG24:thum_000.png
convert bg_sky.png -resize 128x96 -strip PNG24:thum_001.png
convert -size 128x96 xc:'#303030' -fill '#808080' -font "$jfont" -pointsize 14 \
  -draw 'text 30,54 "NO DATA"' -strip PNG24:thum_nodata.png
# The title menu's entries ("TITLE_MENU.ani"): nine labels of 160 x 28 in
# the left column (animation 0) and their highlights in the right one
# (animation 1), on black.
args=()
labels=("NEW GAME" "LOAD" "SURVIVAL" "CHALLENGE" "PICTURES" "SCENES" "SOUND" "OPTIONS" "QUIT")
for i in "${!labels[@]}"; do
  y=$((28 * i))
  args+=(-fill '#1c3a30' -draw "rectangle 0,$((y + 2)) 159,$((y + 25))"
         -fill '#80f0c0' -draw "text 12,$((y + 21)) '${labels[$i]}'"
         -fill '#30a080' -draw "rectangle 160,$((y + 2)) 319,$((y + 3))"
         -draw "rectangle 160,$((y + 24)) 319,$((y + 25))" -draw "rectangle 160,$((y + 2)) 163,$((y + 25))")
done
convert -size 320x252 xc:black -font "$jfont" -pointsize 18 "${args[@]}" -strip PNG24:title_menu.png

# The title logo ("TITLE_LOGO.ani"): a glow (added) and the logo (blended),
# 400 x 80 each, side by side.
convert -size 800x80 xc:black \
  -fill '#103828' -draw 'roundrectangle 8,8 391,71 20,20' \
  -font "$jfont" -pointsize 44 -fill '#f0f0f0' -draw "text 426,56 'TARVO VEKKE'" \
  -fill '#30a080' -draw 'rectangle 420,64 779,67' \
  -strip PNG24:title_logo.png

# The maker's name under the logo ("TITLE_VORN2002.bmp", keyed).
convert -size 200x24 xc:black -font "$jfont" -pointsize 16 -fill '#a0c0b0' \
  -draw "text 28,18 'SAMPLE WORKS'" -strip PNG24:title_maker.png

# The demo logo ("Demo.ani", animation 1): a mark of 240 x 60.
convert -size 240x60 xc:black -fill '#204060' -draw 'rectangle 0,20 239,39' \
  -font "$jfont" -pointsize 28 -fill '#a0d0f0' -draw "text 40,42 'DEMO'" \
  -strip PNG24:demo.png

# The game menu ("GameMenu.ani"): a button plate and its glow (180 x 28),
# the twenty command names and the "open" name (120 x 14 each), their
# right-hand parts (24 x 10), the status panel's plates, labels, units,
# digits and difficulty names.
args=(-fill '#1c3a30' -draw 'rectangle 0,0 179,27' -fill '#30a080' -draw 'rectangle 0,0 179,1'
      -draw 'rectangle 180,0 359,1' -draw 'rectangle 180,26 359,27')
names=("WINDOW OFF" "SKIP" "MAP" "LOG" "LOAD" "SAVE" "OPTIONS" "TITLE" "CLOSE" "DIVE"
       "EQUIP" "PRACTICE" "INFO" "SCENES" "SURVIVAL" "RESUME" "RECORDS" "REPLAY" "RETRY"
       "DIVE POINT" "OPEN")
for i in "${!names[@]}"; do
  y=$((28 + 14 * i))
  args+=(-fill '#80f0c0' -draw "text 0,$((y + 12)) '${names[$i]}'"
         -fill '#30a080' -draw "rectangle 120,$((y + 2)) 143,$((y + 11))")
done
for i in 0 1 2 3; do
  args+=(-fill '#30a080' -draw "rectangle $((200 + 40 * i)),28 $((235 + 40 * i)),31")
  args+=(-fill '#80f0c0' -draw "text $((200 + 40 * i)),50 'L$i'")
  args+=(-fill '#f0f0f0' -draw "text $((200 + 40 * i)),70 'D$i'")
done
for i in 0 1 2 3 4 5 6 7 8 9; do
  args+=(-fill '#f0f0f0' -draw "text $((200 + 12 * i)),90 '$i'")
done
args+=(-fill '#f0f0f0' -draw "text 200,110 'X'" -draw "text 212,110 '%'" -draw "text 224,110 ':'")
convert -size 360x328 xc:black -font "$jfont" -pointsize 12 "${args[@]}" -strip PNG24:gamemenu.png

# The sample battle. "chips.png" (64 x 16): the field's four map chips of
# 16 x 16 (sky, horizon, two floor plates).
convert -size 64x16 xc:'#304870' \
  -fill '#6080a8' -draw 'rectangle 16,0 31,15' -fill '#90a8c0' -draw 'rectangle 16,12 31,15' \
  -fill '#585048' -draw 'rectangle 32,0 47,15' -fill '#6a6058' -draw 'rectangle 33,1 46,14' \
  -fill '#484038' -draw 'rectangle 48,0 63,15' -fill '#5a5048' -draw 'rectangle 49,1 62,14' \
  -strip PNG24:chips.png
# The mecha sheets and the effects' picture: see "The fight" at the end.

# "Equipment.ani" (400 x 172) on black: the item plates (190 x 25: weapon,
# part, locked, base, development), two more plates, the row and column
# labels, the level digits, the cost and experience bars, the fully
# developed mark, the set tab, the blink frame, the state marks and the
# lock bar.
convert -size 400x172 xc:black \
  -fill '#30a080' -draw 'rectangle 0,0 189,24' -fill '#0c2018' -draw 'rectangle 2,2 187,22' \
  -fill '#3080a0' -draw 'rectangle 0,25 189,49' -fill '#0c1820' -draw 'rectangle 2,27 187,47' \
  -fill '#404040' -draw 'rectangle 0,50 189,74' -fill '#181818' -draw 'rectangle 2,52 187,72' \
  -fill '#102820' -draw 'rectangle 0,75 189,99' \
  -fill '#806020' -draw 'rectangle 0,100 189,124' -fill '#201808' -draw 'rectangle 2,102 187,122' \
  -fill '#204030' -draw 'rectangle 190,0 379,24' -fill '#30a080' -draw 'rectangle 190,25 379,49' \
  -fill '#204030' -draw 'rectangle 190,50 245,74' -fill '#30a080' -draw 'rectangle 246,50 301,74' \
  -fill '#30a080' -draw 'rectangle 302,50 365,73' -fill '#0c2018' -draw 'rectangle 304,52 363,71' \
  -fill '#80f0c0' -draw 'rectangle 0,125 47,138' -draw 'rectangle 48,125 95,138' \
  -draw 'rectangle 96,125 143,138' -draw 'rectangle 144,125 191,138' \
  -draw 'rectangle 192,125 251,138' -draw 'rectangle 252,125 311,138' -draw 'rectangle 312,125 371,138' \
  -fill '#f0f080' -draw 'rectangle 0,140 9,149' -draw 'rectangle 10,140 19,149' -draw 'rectangle 20,140 29,149' \
  -fill '#40c0f0' -draw 'rectangle 30,140 129,142' -fill '#f04040' -draw 'rectangle 30,144 129,146' \
  -fill '#f0f080' -draw 'rectangle 30,148 77,150' \
  -fill '#f0c040' -draw 'rectangle 140,140 163,149' \
  -fill '#80f0c0' -draw 'rectangle 170,140 181,151' -fill '#f0c040' -draw 'rectangle 182,140 193,151' \
  -fill '#f06040' -draw 'rectangle 194,140 205,151' -fill '#40f060' -draw 'rectangle 206,140 217,151' \
  -fill '#a0a0a0' -draw 'rectangle 220,140 235,143' \
  -fill '#204030' -draw 'rectangle 240,140 271,171' \
  -strip PNG24:equipment.png

# The debug overlay's font sheet (720 x 8, keyed on black): the characters
# "!" to "z" in 8 x 8 cells side by side.
args=()
for code in $(seq 33 122); do
  c=$(printf "\\$(printf '%03o' "$code")")
  case "$c" in
    %) c=%% ;;
    \\) c='\\' ;;
  esac
  args+=(-annotate "+$(((code - 33) * 8))+7" "$c")
done
convert -size 720x8 xc:black -fill '#f0f0f0' -font "$jfont" -pointsize 9 "${args[@]}" \
  -strip PNG24:debugfont.png

# "Ranking.ani" (640 x 136, keyed): the survival ranking's title band (640
# x 40), a row's plate and its additive glow (370 x 42 each, inside the
# row's traced outline), then the score digits 0-9 (16 x 12 each, drawn
# additively on the row).
digits=()
for i in $(seq 0 9); do digits+=(-draw "text $((i * 16 + 4)),135 '$i'"); done
convert -size 640x136 xc:black \
  -fill '#1c4a3c' -draw 'rectangle 0,2 639,35' -fill '#f0f0f0' -font "$jfont" -pointsize 20 \
  -draw 'text 16,27 "RANKING"' \
  -fill '#163c30' -draw 'rectangle 6,46 368,80' -fill '#30a080' -draw 'rectangle 6,46 368,48' \
  -fill '#081810' -draw 'rectangle 6,88 368,122' \
  -fill '#f0f0a0' -pointsize 13 "${digits[@]}" -strip PNG24:ranking.png

# "Config.ani" (640 x 264, keyed): the options page. Row 0: a panel's
# heading band (480 x 44); rows 44-79: the seven panel titles (160 x 18,
# four a row: message colours, sound, system, keyboard, pad, voices, items).
# Row 80: the volume's name plate (60 x 24), the slider's track (400 x 14)
# and its fill (394 x 8). Row 110: the wide name plate's left part (66 x
# 24) and repeated part (16 x 24). Row 140: a choice button's left end (11 x
# 29), middle (16), right end (3) and its 16 x 3 bar. Row 170: a colour
# row's swatch frame (128 x 50), the red, green and blue tracks (144 x 14)
# and fills (138 x 8); row 220: the seven swatch samples (64 x 20, white, so
# the tint shows the colour). Row 240: the item underline (600 x 3); row 244:
# the item toggle's box (20 x 20) and check mark (10 x 10).
titles=()
i=0
for t in 'MESSAGE COLOUR' 'SOUND' 'SYSTEM' 'KEYBOARD' 'PAD' 'VOICE' 'ITEM'; do
  titles+=(-draw "text $((i % 4 * 160 + 2)),$((44 + i / 4 * 18 + 15)) '$t'")
  i=$((i + 1))
done
samples=()
for i in $(seq 0 6); do
  samples+=(-fill '#f0f0f0' -draw "rectangle $((i * 64 + 1)),221 $((i * 64 + 62)),238")
  samples+=(-fill '#909090' -draw "text $((i * 64 + 24)),236 'Aa'")
done
convert -size 640x264 xc:black \
  -fill '#184838' -draw 'rectangle 0,4 479,20' -fill '#38b385' -draw 'rectangle 0,21 479,22' \
  -draw 'rectangle 0,4 5,43' -draw 'rectangle 0,42 159,43' \
  -fill '#c0f0dc' -font "$jfont" -pointsize 16 "${titles[@]}" \
  -fill '#38b385' -draw 'rectangle 0,80 59,103' -fill '#0c2820' -draw 'rectangle 2,82 57,101' \
  -fill '#38b385' -draw 'rectangle 64,80 463,93' -fill '#081810' -draw 'rectangle 66,82 461,91' \
  -fill '#9dd8c0' -draw 'rectangle 64,96 457,103' -fill '#f0fff8' -draw 'rectangle 64,96 457,97' \
  -fill '#38b385' -draw 'rectangle 0,110 65,133' -fill '#0c2820' -draw 'rectangle 2,112 65,131' \
  -fill '#9dd8c0' -draw 'rectangle 6,116 11,127' \
  -fill '#38b385' -draw 'rectangle 66,110 81,111' -draw 'rectangle 66,132 81,133' \
  -fill '#0c2820' -draw 'rectangle 66,112 81,131' \
  -fill '#30a080' -draw 'rectangle 0,147 10,168' -fill '#102c22' -draw 'rectangle 2,149 10,166' \
  -fill '#30a080' -draw 'rectangle 11,147 26,148' -draw 'rectangle 11,167 26,168' \
  -fill '#102c22' -draw 'rectangle 11,149 26,166' \
  -fill '#30a080' -draw 'rectangle 27,147 29,168' \
  -fill '#f0f060' -draw 'rectangle 30,140 45,142' \
  -fill '#38b385' -draw 'rectangle 0,170 127,219' -fill '#0c2820' -draw 'rectangle 2,172 125,217' \
  -fill '#38b385' -draw 'rectangle 35,192 102,215' -fill '#0c2820' -draw 'rectangle 36,193 101,214' \
  -fill '#803030' -draw 'rectangle 128,170 271,183' -fill '#200808' -draw 'rectangle 130,172 269,181' \
  -fill '#308030' -draw 'rectangle 128,184 271,197' -fill '#082008' -draw 'rectangle 130,186 269,195' \
  -fill '#303080' -draw 'rectangle 128,198 271,211' -fill '#080820' -draw 'rectangle 130,200 269,209' \
  -fill '#f04040' -draw 'rectangle 272,170 409,177' \
  -fill '#40f040' -draw 'rectangle 272,178 409,185' \
  -fill '#4060f0' -draw 'rectangle 272,186 409,193' \
  -font "$jfont" -pointsize 14 "${samples[@]}" \
  -fill '#38b385' -draw 'rectangle 0,240 599,240' -fill '#185040' -draw 'rectangle 0,241 599,242' \
  -fill '#9dd8c0' -draw 'rectangle 0,244 19,263' -fill '#0c2820' -draw 'rectangle 2,246 17,261' \
  -stroke '#f0f060' -strokewidth 2 -draw 'line 21,249 24,252' -draw 'line 24,252 28,245' +stroke \
  -strip PNG24:config.png

# "CardiacBeat.ani" (8 x 8): the heartbeat line's glow, stamped additively
# on every point of the line, so it is dim and black adds nothing.
convert -size 8x8 radial-gradient:'#3c8c64-black' -strip PNG24:cardiacbeat.png

# The fight. Pictures keyed on black; tvo-sample lays out their cells.
#
# "meka_player.png", "meka_enemy.png" (1024 x 64): the two mecha facing
# right in sixteen 64 x 64 poses, feet on the bottom edge at x 32: stand,
# three walk steps, dash, rise, fall, landing crouch, stagger, down (lying),
# getting up, the flash of appearing and vanishing, the strike's wind-up,
# the strike, the shot and the flinch of a light hit.
mecha_sheet() {
  local dark=$2 light=$3 args=() ox
  part() { args+=(-fill "$1" -draw "rectangle $((ox + $2)),$3 $((ox + $4)),$5"); }
  # body x: torso left edge, body y: torso top; the head, eye and legs follow
  body() {
    local c=$1 x=$2 y=$3 h=$4
    part "$light" $((x + 4)) $((y - 10)) $((x + 16)) $((y - 1))
    part '#f0f060' $((x + 12)) $((y - 7)) $((x + 15)) $((y - 4))
    part "$c" "$x" "$y" $((x + 20)) $((y + h))
  }
  legs() {
    part "$dark" "$1" "$2" $(($1 + 8)) 63
    part "$light" "$3" "$4" $(($3 + 8)) 63
  }
  for pose in $(seq 0 15); do
    ox=$((pose * 64))
    case $pose in
      0) part "$light" 12 14 21 30; body "$dark" 22 10 30; legs 20 40 36 40; part "$light" 42 16 54 22 ;;
      1) part "$light" 12 15 21 31; body "$dark" 22 11 30; legs 14 41 40 41; part "$light" 42 17 54 23 ;;
      2) part "$light" 12 16 21 32; body "$dark" 22 12 30; legs 26 42 30 42; part "$light" 42 18 54 24 ;;
      3) part "$light" 12 15 21 31; body "$dark" 22 11 30; legs 38 41 16 41; part "$light" 42 17 54 23 ;;
      4) part "$light" 6 20 20 26; body "$dark" 28 14 26; legs 10 44 40 44; part "$light" 48 22 62 27 ;;
      5) part "$light" 40 0 47 16; body "$dark" 22 14 24; legs 20 40 36 36; part "$light" 12 2 20 18 ;;
      6) part "$light" 2 10 21 16; body "$dark" 22 10 30; legs 20 40 36 42; part "$light" 42 10 61 16 ;;
      7) part "$light" 12 26 21 42; body "$dark" 22 24 26; legs 16 50 38 50; part "$light" 42 30 54 36 ;;
      8) part "$light" 2 8 16 14; body "$dark" 16 12 30; legs 20 42 34 40; part "$light" 36 20 46 26 ;;
      9) part "$light" 2 50 14 60; part '#f0f060' 4 52 7 55; part "$dark" 14 48 46 60
         part "$light" 46 52 62 57; part "$dark" 46 58 62 63 ;;
      10) part "$light" 12 28 21 44; body "$dark" 22 26 26; legs 18 52 36 46; part "$light" 42 32 54 38 ;;
      11) part '#f0f0f0' 12 14 21 30; body '#f0f0f0' 22 10 30; legs 20 40 36 40
          part '#f0f0f0' 42 16 54 22 ;;
      12) part "$light" 2 14 21 20; body "$dark" 20 10 30; legs 18 40 36 40; part "$light" 4 20 14 26 ;;
      13) part "$light" 12 14 21 30; body "$dark" 24 10 30; legs 20 40 38 40; part "$light" 44 16 56 22
          part '#e0f0ff' 56 6 63 32 ;;
      14) part "$light" 12 14 21 30; body "$dark" 22 10 30; legs 20 40 36 40; part "$light" 42 16 56 22
          part '#f0c040' 56 14 63 24 ;;
      15) part "$light" 8 12 17 28; body "$dark" 19 11 30; legs 19 40 35 40; part "$light" 39 18 50 24 ;;
    esac
  done
  convert -size 1024x64 xc:black "${args[@]}" -strip "PNG24:$1"
}
mecha_sheet meka_player.png '#3060c0' '#90b0f0'
mecha_sheet meka_enemy.png '#b03030' '#f09060'
rm -f spark.png

# "effect.png" (416 x 96): sparks (four 32 x 32 frames from x 0), dust
# puffs (four from x 128), muzzle flashes (three from x 256), two 16 x 16
# stones (x 352), the bullet (32 x 8 at (384, 12)); below, the knock-out
# explosion in six 64 x 64 frames.
args=()
for i in 0 1 2 3; do
  x=$((i * 32 + 16)) r=$((4 + i * 4))
  args+=(-fill "$([ $i -lt 3 ] && echo '#fff0a0' || echo '#c08040')"
         -draw "polygon $x,$((16 - r)) $((x + 2)),14 $((x + r)),16 $((x + 2)),18 $x,$((16 + r)) $((x - 2)),18 $((x - r)),16 $((x - 2)),14")
  g=$((200 - i * 40))
  args+=(-fill "rgb($g,$((g - 10)),$((g - 30)))" -draw "circle $((128 + x)),$((20 - i)) $((128 + x + 4 + i * 3)),$((20 - i))")
done
for i in 0 1 2; do
  x=$((256 + i * 32 + 16)) r=$((12 - i * 3))
  args+=(-fill '#fff8c0' -draw "circle $x,16 $((x + r)),16" -fill '#f0a030' -draw "circle $x,16 $((x + r / 2)),16")
done
args+=(-fill '#908070' -draw 'polygon 356,4 364,2 366,10 358,12' -fill '#706050' -draw 'polygon 370,6 380,4 378,12 372,13')
args+=(-fill '#ffe060' -draw 'rectangle 384,13 407,18' -fill '#fff8e0' -draw 'rectangle 404,12 415,19')
for i in 0 1 2 3 4 5; do
  x=$((i * 64 + 32)) r=$((8 + i * 4))
  args+=(-fill "$([ $i -lt 4 ] && echo '#f06020' || echo '#605048')" -draw "circle $x,64 $((x + r)),64")
  [ $i -lt 5 ] && args+=(-fill '#ffe080' -draw "circle $x,64 $((x + r / 2)),64")
done
convert -size 416x96 xc:black "${args[@]}" -strip PNG24:effect.png

# "rockon.png" (96 x 48): the lock-on site, near and far, 48 x 48 each.
convert -size 96x48 xc:black -fill none -strokewidth 2 \
  -stroke '#f04040' -draw 'circle 24,24 24,6' -draw 'line 24,0 24,12' -draw 'line 24,36 24,47' \
  -draw 'line 0,24 12,24' -draw 'line 36,24 47,24' \
  -stroke '#a03030' -draw 'circle 72,24 72,10' -draw 'line 72,4 72,14' -draw 'line 72,34 72,44' \
  -strip PNG24:rockon.png

# The HUD's sheets, laid out where the fight takes each piece from.
# "parts.png" (352 x 368): the panel frame (184 x 40, a keyed hole for the
# portrait, slots for the HP and heat bars and the force gauge), the back
# plate and its lit form after a hit; from x 200 the bar rows, 7 pixels
# each: the HP bars' colours by bars left (rows 0-62), the drain's two rows,
# the heat gauge held, full and normal, the damage chip and its fading
# rows; the name plates (84 x 8, by model number down then across from y
# 144), the unknown-identity plate at (252, 328) and the force gauge's two
# columns (x 228 and 244, rows 336-367, normal and full).
args=(-fill '#28384c' -draw 'rectangle 40,0 183,39' -fill '#7890b0' -draw 'rectangle 40,0 183,1'
      -draw 'rectangle 40,38 183,39' -draw 'rectangle 182,0 183,39' -draw 'rectangle 0,0 39,1'
      -draw 'rectangle 0,38 39,39' -draw 'rectangle 0,0 1,39'
      -fill '#101820' -draw 'rectangle 39,16 170,24' -draw 'rectangle 39,28 170,36' -draw 'rectangle 168,3 180,36'
      -fill '#c0d0e0' -draw 'text 128,12 "HP"'
      -fill '#182840' -draw 'rectangle 0,40 183,79' -fill '#6080c0' -draw 'rectangle 0,80 183,119')
hp=('#404040' '#40e060' '#e0e040' '#40a0f0' '#c060f0' '#f08040' '#40e0e0' '#f04080' '#a0a0a0')
for i in $(seq 0 8); do args+=(-fill "${hp[$i]}" -draw "rectangle 200,$((7 * i)) 329,$((7 * i + 6))"); done
args+=(-fill '#f03030' -draw 'rectangle 200,63 329,69' -fill '#c02020' -draw 'rectangle 200,70 329,76'
       -fill '#f0a030' -draw 'rectangle 200,77 329,83' -fill '#ff4020' -draw 'rectangle 200,84 329,90'
       -fill '#f0e040' -draw 'rectangle 200,91 329,97' -fill '#ffffff' -draw 'rectangle 200,98 329,104')
for i in $(seq 0 5); do g=$((200 - 32 * i)); args+=(-fill "rgb($g,$g,$g)" -draw "rectangle 200,$((105 + 7 * i)) 329,$((111 + 7 * i))"); done
name_plate() {
  local t=$1 x=$(($1 / 24 * 84)) y=$(($1 % 24 * 8 + 144))
  args+=(-fill '#203850' -draw "rectangle $x,$y $((x + 83)),$((y + 7))" -fill '#e0f0ff'
         -draw "text $((x + 2)),$((y + 7)) '$2'")
}
# The names of the model table (src/game/meka_models.cpp); the survival
# mode's kinds are "RAIDER-" and their number.
for t in $(seq 0 79); do
  case $t in
    0) name_plate 0 VANGUARD ;; 1) name_plate 1 RAIDER ;; 14) name_plate 14 TARGET ;;
    77) name_plate 77 'RAIDER G' ;; *) [ $t -ge 10 ] && name_plate "$t" "RAIDER-$(printf %02d "$t")" ;;
  esac
done
args+=(-fill '#402020' -draw 'rectangle 252,328 335,335' -fill '#f0c0c0' -draw "text 254,335 '???'"
       -fill '#40c0f0' -draw 'rectangle 228,336 238,367' -fill '#f0f0ff' -draw 'rectangle 244,336 254,367')
convert -size 352x368 xc:black -font "$jfont" -pointsize 8 "${args[@]}" -strip PNG24:parts.png

# "hitcnt.png" (232 x 192): the counters' digits 0-9 (20 x 64 each) with
# their glow 128 rows below, the labels "HITS" and "%" (32 x 32 at x 200)
# and the labels' glow.
args=()
for d in $(seq 0 9); do
  args+=(-fill '#fff0a0' -draw "text $((20 * d + 2)),46 '$d'" -fill '#805020' -draw "text $((20 * d + 2)),174 '$d'")
done
convert -size 232x192 xc:black -font "$jfont" -pointsize 32 "${args[@]}" \
  -fill '#f0f0f0' -pointsize 12 -draw "text 201,20 'HITS'" -draw "text 208,52 '%'" \
  -fill '#806040' -draw "text 201,148 'HITS'" -draw "text 208,180 '%'" -strip PNG24:hitcnt.png

# "practice.png" (132 x 70): two strips of the digits 0-9 (6 x 9 each, at
# y 0 and y 60), the damage bar (100 x 5 at y 12), the row marker (16 x 12
# at x 104), the separator pieces (y 24, plain from x 0, bold from x 28),
# the button icons lit (y 28) and dimmed (y 40), and the two column icons.
args=()
for d in $(seq 0 9); do
  args+=(-fill '#f0f0f0' -draw "text $((6 * d)),8 '$d'" -fill '#f0c080' -draw "text $((6 * d)),68 '$d'")
done
args+=(-fill '#40c0f0' -draw 'rectangle 0,12 99,16' -fill '#306080' -draw 'rectangle 104,12 119,23'
       -fill '#406080' -draw 'rectangle 0,25 27,26' -fill '#80c0f0' -draw 'rectangle 28,24 55,27')
for k in 0 1 2; do
  args+=(-fill '#f0e040' -draw "rectangle $((8 * k)),28 $((8 * k + 6)),38" -fill '#605820' -draw "rectangle $((8 * k)),40 $((8 * k + 6)),50")
done
args+=(-fill '#f08040' -draw 'rectangle 24,28 35,39' -fill '#603820' -draw 'rectangle 24,40 35,51'
       -fill '#80f0c0' -draw 'rectangle 96,28 111,35' -fill '#f0a0c0' -draw 'rectangle 112,28 131,35')
convert -size 132x70 xc:black -font "$jfont" -pointsize 8 "${args[@]}" -strip PNG24:practice.png

# "mekapnl.png" (480 x 384): a 40 x 40 portrait for each model number in a
# 48-pixel grid, ten to a row, its number on it.
args=()
for t in $(seq 0 79); do
  x=$((t % 10 * 48 + 4)) y=$((t / 10 * 48 + 4))
  c=$([ $t -eq 0 ] && echo '#3060c0' || echo '#b03030')
  args+=(-fill '#182030' -draw "rectangle $x,$y $((x + 39)),$((y + 39))"
         -fill "$c" -draw "rectangle $((x + 10)),$((y + 8)) $((x + 29)),$((y + 31))"
         -fill '#f0f060' -draw "rectangle $((x + 20)),$((y + 12)) $((x + 25)),$((y + 16))"
         -fill '#f0f0f0' -draw "text $((x + 2)),$((y + 38)) '$t'")
done
convert -size 480x384 xc:black -font "$jfont" -pointsize 9 "${args[@]}" -strip PNG24:mekapnl.png

# "opencombat.png" (1120 x 148): the line (1052 x 12 at the top), the
# battle-open banner (640 x 116 below it), the wave banner's five title
# cells (64 x 56 from x 640) and its digits 0-9 (48 x 80 from x 640, y 68).
args=(-fill '#80c0ff' -draw 'rectangle 0,4 1051,7' -fill '#182848' -draw 'rectangle 0,40 639,100'
      -fill '#f0f0ff' -pointsize 44 -draw "text 170,88 'COMBAT OPEN'" -pointsize 48)
title=(S T A G E)
for k in 0 1 2 3 4; do args+=(-fill '#f0e080' -draw "text $((640 + 64 * k + 16)),60 '${title[$k]}'"); done
args+=(-pointsize 64)
for d in $(seq 0 9); do args+=(-fill '#f0f0f0' -draw "text $((640 + 48 * d + 6)),136 '$d'"); done
convert -size 1120x148 xc:black -font "$jfont" "${args[@]}" -strip PNG24:opencombat.png

# The fight's sounds: a strike's swing, a hit, a shot, a knock-out's blast,
# a landing's thud, a step, a dash and the battle-open chime; and the
# player's battle voices (shout, pain, knock-out, victory).
sound() { sox -n -r 22050 -b 16 -c 1 "$@"; }
sound strike.wav synth 0.18 pinknoise band 2500 1800 fade q 0.02 0.18 0.12 gain -4
sound hit.wav synth 0.14 square 160 square 95 fade q 0 0.14 0.12 overdrive 12 gain -6
sound shot.wav synth 0.2 sine 1800-300 fade q 0 0.2 0.16 gain -6
sound ko.wav synth 1.2 brownnoise lowpass 900 fade q 0.01 1.2 1.0 gain -2
sound landing.wav synth 0.25 sine 70-40 fade q 0 0.25 0.2 gain -2
sound step.wav synth 0.08 sine 110 fade q 0 0.08 0.07 gain -8
sound dash.wav synth 0.3 pinknoise lowpass 700 fade q 0.05 0.3 0.2 gain -8
sound opencombat.wav synth 0.6 sine 440 sine 660 fade q 0.01 0.6 0.4 gain -6
sound v_attack.wav synth 0.35 sawtooth 180-320 lowpass 1400 tremolo 30 60 fade q 0.02 0.35 0.1 gain -6
sound v_damage.wav synth 0.3 sawtooth 300-150 lowpass 1200 tremolo 25 60 fade q 0.02 0.3 0.1 gain -6
sound v_ko.wav synth 0.8 sawtooth 260-90 lowpass 1000 tremolo 12 70 fade q 0.02 0.8 0.3 gain -6
sound v_victory.wav synth 0.5 sawtooth 200-400 lowpass 1600 tremolo 20 50 fade q 0.02 0.5 0.2 gain -6

# "objects.png" (120 x 64): the field's map objects, standing on the bottom
# edge: a crate (48 x 48) and a signal post in three frames of its blinking
# lamp (24 x 64 each, from x 48).
args=(-fill '#806030' -draw 'rectangle 0,16 47,63' -fill '#604820' -draw 'rectangle 4,20 43,59'
      -fill '#a07840' -draw 'line 4,20 43,59' -draw 'line 43,20 4,59')
for i in 0 1 2; do
  x=$((48 + 24 * i))
  lamp=$(case $i in 0) echo '#f04020' ;; 1) echo '#f0c040' ;; 2) echo '#602010' ;; esac)
  args+=(-fill '#707880' -draw "rectangle $((x + 10)),12 $((x + 13)),63" -fill '#505860'
         -draw "rectangle $((x + 4)),58 $((x + 19)),63" -fill "$lamp" -draw "circle $((x + 11)),8 $((x + 11)),1")
done
convert -size 120x64 xc:black "${args[@]}" -strip PNG24:objects.png

# The effects of the story screens, laid out by tvo-sample:
# "gameover.png" (640 x 112): the eight letters of the game-over banner
# (64 x 64 each) and its band (640 x 48) below them.
args=()
letters=(G A M E O V E R)
for i in $(seq 0 7); do args+=(-draw "text $((64 * i + 14)),52 '${letters[$i]}'"); done
convert -size 640x112 xc:black -fill '#f04040' -font "$jfont" -pointsize 52 "${args[@]}" \
  -fill '#401010' -draw 'rectangle 0,64 639,111' -fill '#a02020' -draw 'rectangle 0,64 639,66' \
  -draw 'rectangle 0,109 639,111' -strip PNG24:gameover.png
# "pushstart.png" (240 x 24): the title's blinking prompt.
convert -size 240x24 xc:black -fill '#f0f0f0' -font "$jfont" -pointsize 18 -draw "text 60,19 'PUSH START'" \
  -strip PNG24:pushstart.png
# "download.png" (296 x 24): the download bar's two caps (8 x 24) and its
# glow (280 x 24).
convert -size 296x24 xc:black -fill '#40c040' -draw 'rectangle 0,0 7,23' -draw 'rectangle 8,0 15,23' \
  -fill '#0c3010' -draw 'rectangle 16,0 295,23' -fill '#60f060' -font "$jfont" -pointsize 12 \
  -draw "text 120,16 'DOWNLOAD'" -strip PNG24:download.png
# "resttime.png" (192 x 60): the rest time's digits 0-9 (12 x 18), its colon
# (8 x 18) and its label (64 x 30, the words in its lowest rows, so that it
# stands below the digits it is drawn over), in white and, below, in red for
# the last thirty seconds. The display sets its digits 20 px apart from x 500,
# so a digit wider than 12 px would run past the screen's right edge.
args=()
for r in 0 1; do
  c=$([ $r -eq 0 ] && echo '#f0f0f0' || echo '#f04040')
  for d in $(seq 0 9); do args+=(-fill "$c" -draw "text $((12 * d + 1)),$((30 * r + 16)) '$d'"); done
  args+=(-fill "$c" -draw "rectangle 122,$((30 * r + 5)) 124,$((30 * r + 7))" -draw "rectangle 122,$((30 * r + 12)) 124,$((30 * r + 14))")
  args+=(-pointsize 10 -draw "text 130,$((30 * r + 28)) 'REST TIME'" -pointsize 18)
done
convert -size 192x60 xc:black -font "$jfont" -pointsize 18 "${args[@]}" -strip PNG24:resttime.png
# "voicemessage.png" (96 x 384): for each of the six network events a
# 64 x 64 tile picture and two 16 x 16 decoration marks beside it.
args=()
tiles=('#3080c0' '#c08030' '#c03030' '#8040c0' '#30a060' '#a0a030')
for k in $(seq 0 5); do
  y=$((64 * k))
  args+=(-fill "${tiles[$k]}" -draw "rectangle 0,$y 63,$((y + 63))" -fill '#f0f0f0'
         -draw "circle 32,$((y + 32)) 32,$((y + 12))" -fill "${tiles[$k]}" -draw "circle 32,$((y + 32)) 32,$((y + 20))"
         -fill '#f0f0f0' -draw "rectangle 64,$y 79,$((y + 15))" -fill '#808080' -draw "rectangle 80,$y 95,$((y + 15))")
done
convert -size 96x384 xc:black "${args[@]}" -strip PNG24:voicemessage.png

# The story's marker, notice and transition pictures, laid out by tvo-sample:
# "cursor_marks.png" (320 x 56, keyed): five frames each of the voice marker
# (24 x 24, a speaker sending out its waves), the click-wait marker (16 x 16,
# a bouncing arrow) and the skip marker (64 x 16, "SKIP" and running arrows),
# one 64-pixel column a frame.
args=()
for i in 0 1 2 3 4; do
  x=$((64 * i))
  args+=(-fill '#60d0a8' -draw "rectangle $((x + 2)),8 $((x + 6)),15" -draw "polygon $((x + 6)),8 $((x + 12)),3 $((x + 12)),20 $((x + 6)),15")
  for w in $(seq 1 $((i < 4 ? i : 3))); do
    args+=(-fill none -stroke '#a0f0d0' -strokewidth 2 -draw "arc $((x + 10 - 4 * w)),$((11 - 4 * w)) $((x + 14 + 4 * w)),$((11 + 4 * w)) -50,50" -stroke none)
  done
  dy=$(case $i in 0) echo 0 ;; 1) echo 1 ;; 2) echo 3 ;; 3) echo 1 ;; 4) echo 0 ;; esac)
  args+=(-fill '#f0f0f0' -draw "polygon $((x + 2)),$((26 + dy)) $((x + 13)),$((26 + dy)) $((x + 7)),$((34 + dy))"
         -fill '#38b385' -draw "rectangle $((x + 2)),$((36 + dy)) $((x + 13)),$((37 + dy))")
  args+=(-fill '#f0f060' -draw "text $((x + 2)),53 'SKIP'"
         -fill "$([ $((i % 2)) -eq 0 ] && echo '#f0a030' || echo '#f0f060')"
         -draw "polygon $((x + 40 + i)),42 $((x + 46 + i)),48 $((x + 40 + i)),54"
         -draw "polygon $((x + 48 + i)),42 $((x + 54 + i)),48 $((x + 48 + i)),54")
done
convert -size 320x56 xc:black -font "$jfont" -pointsize 12 "${args[@]}" -strip PNG24:cursor_marks.png

# "loading.png" ("Loading.bmp", 168 x 28): the notice the game adds at the
# lower right while a save loads.
convert -size 168x28 xc:black -fill '#184838' -draw 'rectangle 0,0 167,27' \
  -fill '#38b385' -draw 'rectangle 0,0 167,1' -draw 'rectangle 0,26 167,27' \
  -fill '#c0f0e0' -font "$jfont" -pointsize 14 -draw "text 10,19 'NOW LOADING'" \
  -fill '#60d0a8' -draw 'rectangle 126,11 131,16' -draw 'rectangle 136,11 141,16' -draw 'rectangle 146,11 151,16' \
  -strip PNG24:loading.png

# "sparks.png" ("01.ani", 24 x 16): the log-out's two sparks, a four-pointed
# star (16 x 16) and a small one (8 x 8), added over the whitened screen.
convert -size 24x16 xc:black \
  -fill '#806040' -draw 'polygon 8,0 10,6 16,8 10,10 8,16 6,10 0,8 6,6' \
  -fill '#fff0c0' -draw 'polygon 8,3 9,7 13,8 9,9 8,13 7,9 3,8 7,7' \
  -fill '#a08060' -draw 'polygon 20,0 21,3 24,4 21,5 20,8 19,5 16,4 19,3' \
  -fill '#fff8e0' -draw 'point 20,4' -strip PNG24:sparks.png

# "hex.png" ("Hex.ani", 20 x 12): a hexadecimal digit pair of the digit
# rain, added.
convert -size 20x12 xc:black -fill '#40e080' -font "$jfont" -pointsize 12 -draw "text 1,10 'F3'" \
  -strip PNG24:hex.png

# "binary.png" ("0101.ani", 384 x 16): for each of the twelve directions of
# a burst a "0" and a "1" (16 x 16), turned along it.
args=()
for t in $(seq 0 11); do
  for b in 0 1; do
    args+=('(' -size 16x16 xc:black -annotate "$((30 * t))x$((30 * t))+0+0" "$b" ')')
  done
done
convert -fill '#60f0a0' -font "$jfont" -pointsize 14 -gravity center "${args[@]}" +append \
  -strip PNG24:binary.png

# "hex4.png" ("Hex4.bmp", 30 x 26): a flat-topped hexagon of the tiled
# picture's honeycomb, flashed over it additively.
convert -size 30x26 xc:black -fill '#103820' -stroke '#40c080' \
  -draw 'polygon 7,0 22,0 29,13 22,25 7,25 0,13' -stroke none -fill '#206040' \
  -draw 'polygon 9,3 20,3 25,13 20,22 9,22 4,13' -strip PNG24:hex4.png

# The dive: "dive_streak.png" ("Dive3.ani", 32 x 6), a streak added into the
# tunnel's texture; "dive_hole.png" ("Dive2.bmp", 64 x 64), the dark far end
# subtracted at the tunnel's centre; "dive_gate.png" ("Dive.ani", 320 x 64,
# keyed): the gate's frame (animation 1, cell 0) and its "DIVE" mark between
# the two lines (cell 1, 320 x 32).
convert -size 32x6 xc:black -fill '#104020' -draw 'rectangle 0,2 31,3' \
  -fill '#30a060' -draw 'rectangle 12,1 31,4' -fill '#a0f0c0' -draw 'rectangle 24,2 31,3' \
  -strip PNG24:dive_streak.png
convert -size 64x64 radial-gradient:'#f0f0f0-black' -strip PNG24:dive_hole.png
convert -size 320x64 xc:black \
  -fill none -stroke '#1dff48' -draw 'rectangle 1,1 318,30' -stroke none \
  -fill '#1dff48' -draw 'rectangle 0,0 15,3' -draw 'rectangle 304,0 319,3' \
  -draw 'rectangle 0,28 15,31' -draw 'rectangle 304,28 319,31' \
  -fill '#0c4020' -draw 'rectangle 40,36 279,59' -fill '#1dff48' \
  -draw 'polygon 24,48 36,38 36,58' -draw 'polygon 295,48 283,38 283,58' \
  -fill '#f0fff0' -font "$jfont" -pointsize 20 -draw "text 116,56 'D I V E'" \
  -fill '#1dff48' -draw 'rectangle 40,36 279,37' -draw 'rectangle 40,58 279,59' \
  -strip PNG24:dive_gate.png

# The ending's pictures: "ending2.png" ("ENDING2_01.ANI", 640 x 640): for
# each of the four kinds (rows) the four pictures it cycles through
# (columns, 160 x 160 each, drawn to tile): the school at dusk, the sky at
# noon, the town at night and the field at dawn; each kind in its own tint.
scene() {
  case $1 in
    0) convert -size 160x160 gradient:'#f0a060-#503868' -posterize 10 \
         -fill '#2b2238' -draw 'rectangle 0,112 159,159' -fill '#3c3050' -draw 'rectangle 20,60 139,112' \
         -fill '#ffd8a0' -draw 'rectangle 32,72 56,92' -draw 'rectangle 68,72 92,92' -draw 'rectangle 104,72 128,92' \
         -fill '#3c3050' -draw 'rectangle 72,36 88,60' -fill '#f0e0c0' -draw 'circle 80,46 80,41' "$2" ;;
    1) convert -size 160x160 gradient:'#2050a0-#a0d0f0' -posterize 10 \
         -fill '#f8f8ff' -draw 'ellipse 40,50 30,12 0,360' -draw 'ellipse 120,90 34,14 0,360' \
         -draw 'ellipse 200,50 30,12 0,360' -fill '#4a8a50' -draw 'rectangle 0,140 159,159' "$2" ;;
    2) convert -size 160x160 xc:'#101830' -fill '#f0f0c0' -draw 'point 20,14' -draw 'point 70,30' \
         -draw 'point 130,18' -draw 'point 100,50' -draw 'point 40,44' \
         -fill '#202840' -draw 'rectangle 0,80 40,159' -draw 'rectangle 50,60 100,159' -draw 'rectangle 110,96 159,159' \
         -fill '#f0d060' -draw 'rectangle 10,90 16,96' -draw 'rectangle 26,110 32,116' -draw 'rectangle 60,70 66,76' \
         -draw 'rectangle 80,100 86,106' -draw 'rectangle 120,106 126,112' -draw 'rectangle 140,130 146,136' "$2" ;;
    3) convert -size 160x160 gradient:'#f0d0e0-#80a0d0' -posterize 10 \
         -fill '#fff0c0' -draw 'circle 80,118 80,96' -fill '#3a7040' -draw 'rectangle 0,118 159,159' \
         -fill '#4a8a50' -draw 'polygon 0,130 40,122 80,132 120,122 160,130 160,159 0,159' "$2" ;;
  esac
}
hues=(100 70 130 100)
sats=(100 100 100 40)
rows=()
for k in 0 1 2 3; do
  for p in 0 1 2 3; do
    scene "$p" "ending_tmp$p.png"
    convert "ending_tmp$p.png" -modulate "100,${sats[$k]},${hues[$k]}" "ending_tmp$p.png"
  done
  convert ending_tmp0.png ending_tmp1.png ending_tmp2.png ending_tmp3.png +append "ending_row$k.png"
  rows+=("ending_row$k.png")
done
convert "${rows[@]}" -append -strip PNG24:ending2.png
rm -f ending_tmp*.png ending_row*.png

# "staffroll2.png" ("Staffroll2.ani", 240 x 160, keyed): four caption cards
# (240 x 40 each) of the credits.
args=()
captions=('企画・原作' 'シナリオ' '音楽・効果音' 'プログラム')
for i in 0 1 2 3; do
  y=$((40 * i))
  args+=(-fill '#183828' -draw "rectangle 0,$y 239,$((y + 39))" -fill '#80ff80'
         -draw "rectangle 0,$y 239,$((y + 1))" -draw "rectangle 0,$((y + 38)) 239,$((y + 39))"
         -draw "rectangle 0,$y 5,$((y + 39))" -fill '#e0ffe0' -draw "text 20,$((y + 28)) '${captions[$i]}'")
done
convert -size 240x160 xc:black -font "$jfont" -pointsize 20 "${args[@]}" -strip PNG24:staffroll2.png

# The diagnosis screen, laid out by tvo-sample, all keyed:
# "shindan1.png" ("Shindan1.ani", 1280 x 720): the 69 answer cards
# (320 x 40, four to a row): the opening card, the answers' heading, the
# seven questions' answers (7, 7, 11, 9, 7, 9 and 16 of them) and the
# closing card; "shindan2.png" ("Shindan2.ani", 1120 x 504): the same as
# the list's labels (280 x 28).
counts=(7 7 11 9 7 9 16)
texts=('診断を開始します' 'あなたの回答')
for q in 0 1 2 3 4 5 6; do
  for a in $(seq 1 "${counts[$q]}"); do texts+=("Q$((q + 1))  回答 $a"); done
done
texts+=('診断を終了します')
cards=() labels=()
for c in $(seq 0 68); do
  x=$((c % 4 * 320)) y=$((c / 4 * 40))
  cards+=(-fill '#102c24' -draw "rectangle $((x + 2)),$((y + 2)) $((x + 317)),$((y + 37))"
          -fill '#38b385' -draw "rectangle $((x + 2)),$((y + 2)) $((x + 317)),$((y + 3))"
          -draw "rectangle $((x + 2)),$((y + 36)) $((x + 317)),$((y + 37))"
          -draw "rectangle $((x + 2)),$((y + 2)) $((x + 9)),$((y + 37))"
          -fill '#c0f0e0' -draw "text $((x + 24)),$((y + 28)) '${texts[$c]}'")
  x=$((c % 4 * 280)) y=$((c / 4 * 28))
  labels+=(-fill '#0c2820' -draw "rectangle $((x + 2)),$((y + 2)) $((x + 277)),$((y + 25))"
           -fill '#38b385' -draw "rectangle $((x + 2)),$((y + 24)) $((x + 277)),$((y + 25))"
           -fill '#60d0a8' -draw "rectangle $((x + 2)),$((y + 2)) $((x + 5)),$((y + 25))"
           -fill '#a0e8d0' -draw "text $((x + 16)),$((y + 20)) '${texts[$c]}'")
done
convert -size 1280x720 xc:black -font "$jfont" -pointsize 18 "${cards[@]}" -strip PNG24:shindan1.png
convert -size 1120x504 xc:black -font "$jfont" -pointsize 14 "${labels[@]}" -strip PNG24:shindan2.png
# "shindan3.png" ("Shindan3.ani", 640 x 464): the table's upper frame half
# (608 x 160 at the top) and lower half (608 x 120 below it), the eleven row
# headings (150 x 20, four to a row from y 280), the heading's and the
# value's plates (170 x 18 and 200 x 18 at y 340), the digits 0-9 (20 x 20
# at y 360) and the six units (48 x 20 from x 200), the total bar (560 x 20
# at y 380) and the six rank marks S to E (96 x 64 at y 400).
headings=('プレイ時間' '戦闘回数' '勝率' '撃破数' '被弾回数' '回避回数' '必殺技' 'ダイブ回数' '救出数' '備考' '総合評価')
units=('回' '％' '機' '人' '点' '分')
ranks=(S A B C D E)
args=(-fill none -stroke '#38b385' -strokewidth 2
      -draw 'line 1,12 1,159' -draw 'line 606,12 606,159' -draw 'line 1,12 606,12'
      -draw 'line 1,160 1,266' -draw 'line 606,160 606,266' -draw 'line 1,266 606,266' -stroke none
      -fill '#38b385' -draw 'rectangle 0,0 200,22' -fill '#60d0a8' -draw 'rectangle 560,8 607,16'
      -draw 'rectangle 0,262 48,270' -draw 'rectangle 560,262 607,270'
      -fill '#0c2820' -draw 'text 12,18 "DIAGNOSIS"' -pointsize 14)
for r in $(seq 0 10); do
  x=$((r % 4 * 150)) y=$((280 + r / 4 * 20))
  args+=(-fill '#c0f0e0' -gravity northeast -annotate "+$((640 - x - 146))+$((y + 2))" "${headings[$r]}" +gravity)
done
args+=(-fill '#1c4a3c' -draw 'rectangle 0,341 169,356' -fill '#38b385' -draw 'rectangle 0,355 169,357'
       -fill '#1c4a3c' -draw 'rectangle 170,341 369,356' -fill '#38b385' -draw 'rectangle 170,355 369,357'
       -pointsize 18)
for d in $(seq 0 9); do args+=(-fill '#f0f0c0' -draw "text $((20 * d + 4)),378 '$d'"); done
args+=(-pointsize 14)
for u in $(seq 0 5); do args+=(-fill '#a0e8d0' -draw "text $((200 + 48 * u + 4)),376 '${units[$u]}'"); done
args+=(-fill '#1c4a3c' -draw 'rectangle 0,382 559,397' -fill '#38b385' -draw 'rectangle 0,380 559,381'
       -draw 'rectangle 0,398 559,399' -fill '#c0f0e0' -draw "text 16,395 'TOTAL'" -pointsize 48)
for m in $(seq 0 5); do
  x=$((96 * m))
  args+=(-fill '#402810' -draw "circle $((x + 48)),432 $((x + 48)),402" -fill '#f0c040'
         -draw "text $((x + 34)),450 '${ranks[$m]}'")
done
convert -size 640x464 xc:black -font "$jfont" -pointsize 16 "${args[@]}" -strip PNG24:shindan3.png
# "shindan_chara.png" ("ShindanChara.ani", 220 x 400): the portrait that
# zooms into place, the standing figure under a lighter wash.
convert st_mina.png -modulate 110,90,100 -strip PNG24:shindan_chara.png

# The challenge mode's pictures, all keyed, their pieces where tvo-sample's
# menu set and the screens take them:
# "hell_menuimg.png" ("Bmp\Hell\MenuImg.grp", 640 x 600): the six
# portraits (96 x 144 from the top left), the scroll track (24 x 350 at
# x 600), the description panel (440 x 110 at y 144), the clear and new
# marks, the header (150 x 32), the rank signs D to SSS (64 x 40 at y 254),
# the back button, the two arrows and the sparkle, the two fixed pictures
# (an emblem 140 x 140 at y 294 and a caption 80 x 10), the gauge panel
# (96 x 72), the power-up page's labels A and B and the unlock label, and
# the seven enemy panel frames by class (176 x 40 from y 434, four and
# three in two columns).
args=()
hair=('#402018' '#202020' '#a06020' '#303870' '#702030' '#c0a070')
suit=('#283c78' '#7a2030' '#2f6a3a' '#604080' '#806020' '#305c70')
for p in 0 1 2 3 4 5; do
  x=$((96 * p))
  args+=(-fill "${suit[$p]}" -draw "polygon $((x + 8)),143 $((x + 88)),143 $((x + 76)),96 $((x + 20)),96"
         -fill '#f0f0f0' -draw "polygon $((x + 38)),96 $((x + 58)),96 $((x + 48)),116"
         -fill '#f4d0b8' -draw "rectangle $((x + 42)),80 $((x + 54)),98" -draw "ellipse $((x + 48)),58 22,27 0,360"
         -fill "${hair[$p]}" -draw "ellipse $((x + 48)),44 26,18 180,360" -draw "rectangle $((x + 22)),44 $((x + 28)),$((p % 2 ? 70 : 90))"
         -draw "rectangle $((x + 68)),44 $((x + 74)),$((p % 2 ? 70 : 90))"
         -fill '#202040' -draw "ellipse $((x + 40)),60 3,4 0,360" -draw "ellipse $((x + 56)),60 3,4 0,360")
done
args+=(-fill '#301010' -draw 'rectangle 600,0 623,349' -fill '#a03030' -draw 'rectangle 600,0 601,349' -draw 'rectangle 622,0 623,349')
for k in $(seq 0 34); do args+=(-fill '#602020' -draw "rectangle 604,$((10 * k + 4)) 619,$((10 * k + 5))"); done
args+=(-fill '#200c0c' -draw 'rectangle 0,144 439,253' -fill '#c04040' -draw 'rectangle 0,144 439,145' -draw 'rectangle 0,252 439,253'
       -draw 'rectangle 0,144 3,253' -draw 'rectangle 436,144 439,253' -fill '#c04040' -draw 'rectangle 8,150 120,166'
       -fill '#ffe0c0' -pointsize 12 -draw "text 14,163 'STAGE DATA'"
       -fill '#f0c040' -draw 'rectangle 440,144 487,167' -fill '#402000' -pointsize 13 -draw "text 443,161 'CLEAR'"
       -fill '#40c0f0' -draw 'rectangle 488,144 519,159' -fill '#002030' -pointsize 12 -draw "text 492,156 'NEW'"
       -fill '#501818' -draw 'rectangle 440,200 589,231' -fill '#f04040' -draw 'rectangle 440,228 589,231'
       -fill '#fff0e0' -pointsize 18 -draw "text 448,223 'CHALLENGE'")
signs=(D C B A S SS)
for r in 0 1 2 3 4 5; do
  x=$((64 * r))
  args+=(-fill '#402810' -draw "rectangle $((x + 2)),256 $((x + 61)),291" -fill '#f0c040' -draw "rectangle $((x + 2)),256 $((x + 61)),257"
         -pointsize 9 -draw "text $((x + 6)),267 'RANK'" -pointsize 22 -draw "text $((x + 24 - 6 * (${#signs[$r]} - 1))),289 '${signs[$r]}'")
done
args+=(-fill '#501818' -draw 'rectangle 384,254 439,281' -fill '#f04040' -draw 'rectangle 384,254 387,281'
       -fill '#fff0e0' -pointsize 13 -draw "text 394,273 'BACK'"
       -fill '#f06040' -draw 'polygon 440,273 460,255 479,273' -draw 'polygon 480,255 519,255 500,273'
       -fill '#fff0a0' -draw 'polygon 532,254 535,263 543,266 535,269 532,277 529,269 521,266 529,263'
       -fill none -stroke '#602020' -strokewidth 3 -draw 'circle 70,364 70,298' -draw 'circle 70,364 70,324'
       -draw 'line 70,294 70,433' -draw 'line 0,364 139,364' -stroke none
       -fill '#c04040' -pointsize 9 -draw "text 141,303 'CHALLENGE MODE'"
       -fill '#200c0c' -draw 'rectangle 140,304 235,375' -fill '#c04040' -draw 'rectangle 140,304 235,305' -draw 'rectangle 140,374 235,375'
       -pointsize 10 -draw "text 146,318 'POWER'"
       -fill '#501818' -draw 'rectangle 240,294 539,325' -fill '#fff0e0' -pointsize 20 -draw "text 250,318 'POWER UP'"
       -fill '#501818' -draw 'rectangle 240,326 439,357' -fill '#fff0e0' -draw "text 250,350 'POINTS'"
       -fill '#603010' -draw 'rectangle 240,358 559,389' -fill '#fff0a0' -draw "text 250,382 'NEW STAGE UNLOCKED'")
classes=('#707880' '#3060c0' '#c03030' '#30a050' '#c0a030' '#9040c0' '#c06020')
for c in 0 1 2 3 4 5 6; do
  x=$((c / 4 * 180)) y=$((434 + c % 4 * 40))
  args+=(-fill '#180c0c' -draw "rectangle $x,$y $((x + 175)),$((y + 39))" -fill "${classes[$c]}"
         -draw "rectangle $x,$y $((x + 175)),$((y + 2))" -draw "rectangle $x,$((y + 37)) $((x + 175)),$((y + 39))"
         -draw "rectangle $x,$y $((x + 5)),$((y + 39))" -draw "rectangle $((x + 96)),$((y + 19)) $((x + 104)),$((y + 21))")
done
convert -size 640x600 xc:black -font "$jfont" "${args[@]}" -strip PNG24:hell_menuimg.png

# "hell_menumsg.png" ("Bmp\Hell\MenuMsg.grp", 276 x 888): the stripe piece
# (12 x 12 at the top left), the locked stage's strip (276 x 24 at y 24)
# and the 35 stages' name strips below it.
places=(荒野 市街 港湾 雪原 砂漠 峡谷 基地)
kinds=(遭遇戦 防衛戦 追撃戦 包囲戦 殲滅戦)
args=(-fill '#c04040' -draw 'polygon 0,0 6,0 0,6' -draw 'polygon 12,0 12,6 6,12 0,12'
      -fill '#281010' -draw 'rectangle 0,24 275,47' -fill '#503030' -draw 'rectangle 0,46 275,47'
      -fill '#806060' -draw "text 12,42 '－－－ 未開放 －－－'")
for s in $(seq 0 34); do
  y=$((48 + 24 * s))
  args+=(-fill '#3a1414' -draw "rectangle 0,$y 275,$((y + 23))" -fill '#c04040' -draw "rectangle 0,$((y + 22)) 275,$((y + 23))"
         -fill '#fff0e0' -draw "text 12,$((y + 18)) '${places[$((s % 7))]}の${kinds[$((s / 7))]}'")
done
convert -size 276x888 xc:black -font "$jfont" -pointsize 16 "${args[@]}" -strip PNG24:hell_menumsg.png

# "hell_num.png" ("Bmp\Hell\Num.grp", 272 x 76): the small digits (12 x 17
# at the top), the large digits (20 x 36 at y 20) with the "%" and "PT"
# pieces after them, the stage number plate (36 x 20 at y 56) and the row
# digits (12 x 20) after it.
args=()
for d in $(seq 0 9); do
  args+=(-pointsize 15 -fill '#f0f0f0' -draw "text $((12 * d + 2)),15 '$d'"
         -pointsize 34 -fill '#f0c040' -draw "text $((20 * d + 1)),52 '$d'"
         -pointsize 18 -fill '#fff0e0' -draw "text $((36 + 12 * d + 1)),73 '$d'")
done
args+=(-pointsize 20 -fill '#f0c040' -draw "text 201,50 '%'" -pointsize 22 -draw "text 224,50 'PT'"
       -fill '#c04040' -draw 'rectangle 0,57 35,75' -fill '#fff0e0' -pointsize 12 -draw "text 4,71 'No.'")
convert -size 272x76 xc:black -font "$jfont" "${args[@]}" -strip PNG24:hell_num.png

# "hell_bg.png" ("Bmp\Hell\hell_Bg.grp", 640 x 480): the mode's backdrop, a
# dark red field under a grid and a faint target.
convert -size 640x480 gradient:'#401018-#100408' -fill none -stroke '#501820' \
  -draw "$(for x in $(seq 0 32 639); do echo "line $x,0 $x,479 "; done)" \
  -draw "$(for y in $(seq 0 32 479); do echo "line 0,$y 639,$y "; done)" \
  -stroke '#602028' -strokewidth 3 -draw 'circle 480,240 480,60' -draw 'circle 480,240 480,140' \
  -draw 'line 480,40 480,440' -draw 'line 280,240 639,240' -stroke none \
  -strip PNG24:hell_bg.png

# "hell_menu01.png" ("Bmp\Hell\hell_Menu01.grp", 200 x 400): the scroll
# thumb's top cap, middle piece and bottom cap (24 wide at (140, 352)).
convert -size 200x400 xc:black -fill '#f06040' -draw 'rectangle 141,352 162,355' \
  -fill '#a03020' -draw 'rectangle 141,356 162,371' -fill '#f08060' -draw 'rectangle 146,356 157,371' \
  -fill '#f06040' -draw 'rectangle 141,372 162,375' -strip PNG24:hell_menu01.png
