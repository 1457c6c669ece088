; The sample scenario: an opening movie, then one scene that plays and
; starts over. Assembled into "Title.bin" of the script archive by
; tvo-sample.
;
; The opening movie plays once (a click fades it out). Then a room fades
; in, the music starts and loops, Mina steps in, a framed window with her
; name types two messages (the first with a reading over its first word),
; each read out by a voice; a click after each message goes on. Then the scene cross-fades to the sky, waits, fades to black and
; starts over.

.equ OPENING_MOVIE, 0
.equ SHOW_VISUAL, 44
.equ FADE_IN, 46
.equ FADE_OUT, 47
.equ CROSS_FADE, 60
.equ STAND_SHOW, 71
.equ WINDOW_OPEN, 77
.equ MESSAGE, 83
.equ SPEAKER_NAME, 87
.equ WAIT_FRAMES, 94
.equ GO_TO_LABEL, 105
.equ PLAY_BGM, 112

.equ ROOM, 0
.equ SKY, 1
.equ MINA, 1        ; speaker number
.equ MINA_POSE, 0   ; StandInfo.dat record
.equ WINDOW, 0

.label 0
        sys OPENING_MOVIE, 0
        clear
        push MINA
        push "ミナ"
        sys SPEAKER_NAME, 2
        clear
        ; The scene runs in label 1 from the first pass on, so its second
        ; pass counts as read and may be skipped.
        push 1
        sys GO_TO_LABEL, 1
        clear

.label 1
        push ROOM
        sys SHOW_VISUAL, 1
        clear
        push 16
        sys FADE_IN, 1
        clear
        push 0
        sys PLAY_BGM, 1
        clear
        push 0
        push MINA_POSE
        sys STAND_SHOW, 2
        clear
        push WINDOW
        push 0              ; framed, with a name plate
        push 40
        push 340
        push 600
        push 460
        sys WINDOW_OPEN, 6
        clear
        push WINDOW
        push MINA
        push "@v0001@r放課後@ほうかご@の教室は、いつもより静かだった。@n窓の外で、夕日が沈んでいく。"
        sys MESSAGE, 3
        clear
        push WINDOW
        push MINA
        push "@v0002そろそろ、帰ろうか。@n明日も、きっと晴れるよ。"
        sys MESSAGE, 3
        clear
        push SKY
        push 8
        sys CROSS_FADE, 2
        clear
        push 90
        sys WAIT_FRAMES, 1
        clear
        push 16
        sys FADE_OUT, 1
        clear
        push 1
        sys GO_TO_LABEL, 1
        clear
        end
