; The sample scenario: an opening movie, a demo logo and the title menu,
; then one scene that plays and starts over. Assembled into "Title.bin" of
; the script archive by tvo-sample.
;
; The opening movie plays once (a click fades it out), the demo logo
; flashes, and the title menu offers a new game, loading, the galleries
; (a scene chosen in the scene gallery plays again), the sound mode, the
; options and quitting; the game menu's "back to
; title" and a scene replayed from the gallery come back to it (labels 1
; and 2). In the scene a room fades in, the music starts and loops, Mina
; steps in, a framed window with her name types two messages (the first
; with a reading over its first word), each read out by a voice; a click
; after each message goes on. On the first pass a choice of three follows;
; the answer picks a caption (closed by a click once shown), then a notice
; in the detail window waits for a click and closes, and a save point opens
; the save menu, after which a third message follows. Then the scene
; cross-fades to the sky, waits, fades to black and starts over; but the
; third answer (staying in the classroom) goes on to label 20 instead: the
; passage into the second chapter and its database terminal, then (label
; 21) the second chapter's sortie: an alarm, the battle preparation menu
; and the fight of label 14, whose win is settled on the skill-up screen
; before the same fight comes again; its message leads back to the title.
;
; After the second pass the ending plays: a staff roll over a picture band.
; Then the picture gallery, the sound mode and the scene gallery open in
; turn; a scene chosen there is played again, and leaving the scene gallery
; opens the three again.

.equ OPENING_MOVIE, 0
.equ DEMO_LOGO, 1
.equ TITLE_MENU, 2
.equ PICTURE_GALLERY, 3
.equ SCENE_GALLERY, 4
.equ SOUND_MODE, 7
.equ QUIT, 11
.equ OBTAIN_ITEM, 32
.equ SAVE_POINT, 25
.equ SHOW_VISUAL, 44
.equ FADE_IN, 46
.equ FADE_OUT, 47
.equ CROSS_FADE, 60
.equ STAND_SHOW, 71
.equ WINDOW_OPEN, 77
.equ MESSAGE, 83
.equ SPEAKER_NAME, 87
.equ WAIT_FRAMES, 94
.equ LOAD_SCRIPT, 104
.equ GO_TO_LABEL, 105
.equ PLAY_BGM, 112
.equ DETAIL_OPEN, 81
.equ DETAIL_CLOSE, 82
.equ CHOICE, 88
.equ CAPTION, 92
.equ DETAIL_TEXT, 93
.equ SET_VAR, 97
.equ GET_VAR, 98
.equ WINDOW_CLOSE, 80
.equ MAP_CHAPTER, 102
.equ ENTER_SCENE, 103
.equ STOP_BGM, 114
.equ ENDING_EFFECT, 129
.equ ENDING_CLOSE, 130

.equ ROOM, 0
.equ SKY, 1
.equ MINA, 1        ; speaker number
.equ MINA_POSE, 0   ; StandInfo.dat record
.equ WINDOW, 0
.equ TITLE_ENTRY, 63 ; the title menu's answer
.equ WAY_HOME, 100  ; the choice's answer: 0, 1 or 2
.equ CHOSEN, 101    ; 1 once the choice has been made
.equ PASSES, 102    ; passes of the scene played to their end
.equ GALLERY_SCENE, 63  ; the scene gallery's choice, -1 for none
.equ SCENE, 10      ; the scene's label
.equ ENDING, 11     ; the ending's label
.equ EXTRAS, 12     ; the galleries' and sound mode's label after the ending

.label 0
        sys OPENING_MOVIE, 0
        clear
        sys DEMO_LOGO, 0
        clear
        ; The galleries and the sound mode are open from the start.
        push 24
        sys OBTAIN_ITEM, 1
        clear
        push 25
        sys OBTAIN_ITEM, 1
        clear
        push 26
        sys OBTAIN_ITEM, 1
        clear
        push 1
        sys GO_TO_LABEL, 1
        clear

.label 1
        sys TITLE_MENU, 0
        clear
        push TITLE_ENTRY
        sys GET_VAR, 1
        jz new_game
        push TITLE_ENTRY
        sys GET_VAR, 1
        push 4
        eq
        jz not_pictures
        sys PICTURE_GALLERY, 0
        clear
        jmp title
not_pictures:
        push TITLE_ENTRY
        sys GET_VAR, 1
        push 5
        eq
        jz not_scenes
        sys SCENE_GALLERY, 0
        clear
        ; A scene chosen there plays again.
        push GALLERY_SCENE
        sys GET_VAR, 1
        push 0
        lt
        jnz title
        push SCENE
        sys GO_TO_LABEL, 1
        clear
not_scenes:
        push TITLE_ENTRY
        sys GET_VAR, 1
        push 6
        eq
        jz not_sounds
        sys SOUND_MODE, 0
        clear
        jmp title
not_sounds:
        push TITLE_ENTRY
        sys GET_VAR, 1
        push 8
        eq
        jz title
        sys QUIT, 0
        clear
title:
        push 1
        sys GO_TO_LABEL, 1
        clear
new_game:
        push MINA
        push "ミナ"
        sys SPEAKER_NAME, 2
        clear
        ; The scene runs in its own label from the first pass on, so its
        ; second pass counts as read and may be skipped. It is loaded as a
        ; script so that the context, which the title menu reset, names it
        ; for the saves.
        push "Title.bin"
        push SCENE
        sys LOAD_SCRIPT, 2
        clear

.label 2
        push 1
        sys GO_TO_LABEL, 1
        clear

.label 10
        push 0              ; the first chapter's first scene, for the map
        sys MAP_CHAPTER, 1
        clear
        push 0
        sys ENTER_SCENE, 1
        clear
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
        push CHOSEN
        sys GET_VAR, 1
        jnz chosen
        push WAY_HOME
        push "まっすぐ帰る"
        push "寄り道していく"
        push "もう少し教室に残る"
        push ""
        push ""
        sys CHOICE, 6
        clear
        push WAY_HOME
        sys GET_VAR, 1
        jz straight
        push WAY_HOME
        sys GET_VAR, 1
        push 1
        eq
        jz stay
        push "駅前の本屋に寄っていこう。"
        sys CAPTION, 1
        clear
        jmp notice
straight:
        push "まっすぐ帰ろう。"
        sys CAPTION, 1
        clear
        jmp notice
stay:
        push "もう少しだけ、ここにいよう。"
        sys CAPTION, 1
        clear
notice:
        sys DETAIL_OPEN, 0
        clear
        push "帰り道が決まった。"
        sys DETAIL_TEXT, 1
        clear
        sys DETAIL_CLOSE, 0
        clear
        ; A save point: the save menu opens over the scene, and a game
        ; saved there goes on from the message after it.
        push 0
        sys SAVE_POINT, 1
        clear
        push WINDOW
        push MINA
        push "ここから、また始められるよ。"
        sys MESSAGE, 3
        clear
        push CHOSEN
        push 1
        sys SET_VAR, 2
        clear
        ; Staying in the classroom leads on to the next chapter (label 20).
        push WAY_HOME
        sys GET_VAR, 1
        push 2
        eq
        jz chosen
        push 20
        sys GO_TO_LABEL, 1
        clear
chosen:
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
        push PASSES
        push PASSES
        sys GET_VAR, 1
        push 1
        add
        sys SET_VAR, 2
        clear
        push PASSES
        sys GET_VAR, 1
        push 2
        eq
        jz again
        push ENDING
        sys GO_TO_LABEL, 1
        clear
again:
        push SCENE
        sys GO_TO_LABEL, 1
        clear
        end

; The ending: the scene is finished, its window closes, the music stops,
; and two credit lines rise over the band and stop on their rows; they fade
; out while the band ends by itself.
.label 11
        push 1
        sys ENTER_SCENE, 1
        clear
        push WINDOW
        sys WINDOW_CLOSE, 1
        clear
        sys STOP_BGM, 0
        clear
        push 1
        push "band.bmp"
        push 0              ; straight, scrolling right
        push 0
        sys ENDING_EFFECT, 4
        clear
        push 0
        push 0
        push 0              ; "STORY"
        push 220
        push 300
        push 3              ; stops at y 180
        sys ENDING_EFFECT, 6
        clear
        push 0
        push 0
        push 1              ; "MUSIC"
        push 220
        push 380
        push 4              ; stops at y 260
        sys ENDING_EFFECT, 6
        clear
        push 130
        sys WAIT_FRAMES, 1
        clear
        push 2
        sys ENDING_CLOSE, 1
        clear
        push 140
        sys WAIT_FRAMES, 1
        clear
        push EXTRAS
        sys GO_TO_LABEL, 1
        clear
        end

.label 12
        sys PICTURE_GALLERY, 0
        clear
        sys SOUND_MODE, 0
        clear
        sys SCENE_GALLERY, 0
        clear
        push GALLERY_SCENE
        sys GET_VAR, 1
        push 0
        lt
        jnz extras
        push SCENE
        sys GO_TO_LABEL, 1
        clear
extras:
        push EXTRAS
        sys GO_TO_LABEL, 1
        clear
        end

; Between two chapters, reached from the first pass's third answer (or
; when the game starts this label): the first chapter's end, the second chapter's title, then the database
; terminal with two entries and the exit plate; the entry chosen is kept in
; variable DB_CHOSEN (after the first, the side window opens twice, with
; each of its results). The second chapter's sortie (label 21) follows; when
; when the first record was the one read, the diagnosis (label 22) and the
; story's own battle preparation (label 17) come instead.
.equ DB_OPEN, 15
.equ DB_ENTRIES, 16
.equ DB_CHOOSE, 17
.equ DB_CLOSE, 18
.equ DB_CHOSEN_ENTRY, 19
.equ DB_PANELS, 20
.equ DB_SIDE_WINDOW, 21
.equ DB_SIDE_RESULT_A, 22
.equ DB_SIDE_RESULT_B, 23
.equ CHAPTER_TITLE, 68
.equ CHAPTER_END, 69
.equ CHAPTER_SCREEN, 86
.equ DB_CHOSEN, 103
.equ SORTIE, 21     ; the second chapter's sortie, after the terminal
.equ DIAGNOSIS_VISIT, 22 ; the diagnosis, after the first record is read

.label 20
        push 0
        sys MAP_CHAPTER, 1
        clear
        push 1
        sys ENTER_SCENE, 1
        clear
        push 0
        sys CHAPTER_SCREEN, 1
        clear
        sys CHAPTER_END, 0
        clear
        push 1
        sys MAP_CHAPTER, 1
        clear
        push 2
        sys ENTER_SCENE, 1
        clear
        push 1
        sys CHAPTER_SCREEN, 1
        clear
        sys CHAPTER_TITLE, 0
        clear
        sys DB_OPEN, 0
        clear
        push 4              ; every page may be read
        sys DB_PANELS, 1
        clear
        push 0
        push 1
        push 100
        push -1
        push -1
        push -1
        push -1
        push -1
        push -1
        push -1
        push -1
        push -1
        push -1
        push -1
        push -1
        push -1
        sys DB_ENTRIES, 16
        clear
        sys DB_CHOOSE, 0
        clear
        push DB_CHOSEN
        sys DB_CHOSEN_ENTRY, 0
        sys SET_VAR, 2
        clear
        ; After the first record the terminal's side window opens twice,
        ; with its first result and then its second.
        push DB_CHOSEN
        sys GET_VAR, 1
        jnz db_close
        sys DB_SIDE_WINDOW, 0
        clear
        sys DB_SIDE_RESULT_A, 0
        clear
        sys DB_SIDE_WINDOW, 0
        clear
        sys DB_SIDE_RESULT_B, 0
        clear
db_close:
        sys DB_CLOSE, 0
        clear
        ; The first record read leads through the diagnosis (label 22).
        push DB_CHOSEN
        sys GET_VAR, 1
        jnz to_sortie
        push DIAGNOSIS_VISIT
        sys GO_TO_LABEL, 1
        clear
to_sortie:
        push SORTIE
        sys GO_TO_LABEL, 1
        clear
        end

; The sample battle, reached only when the game starts this label: a short
; scene in the room, then (label 14) the field with the player's mecha and an enemy
; run by its AI. The fight ends on the first knock-out: the enemy's wins
; it, the player's loses it (as does a fight that could not be set up),
; and the message says which before the title comes back.
.equ REMOVE_VISUAL, 45
.equ BATTLE_BEGIN, 132
.equ BATTLE_END, 133
.equ BATTLE_START, 135
.equ MAP_SET, 152
.equ MEKA_LOAD, 164
.equ SCROLL_SET, 154
.equ CHR_SET, 167
.equ EVENT_CLEAR, 206
.equ EVENT_SET, 207
.equ EVENT_FIRED, 208
.equ KO_EVENT, 2
.equ ALL_WEAPONS, -1
.equ PLAYER_MODEL, 0
.equ ENEMY_MODEL, 1
.equ PAD_KIND, 0
.equ AI_KIND, 4
.equ WON, 0         ; the event slot of the enemy's knock-out
.equ SKILL_UP, 140
.equ SETTLE_WIN, 104 ; 1 while label 15's fight settles a win on the skill-up screen

.label 13
        push MINA
        push "ミナ"
        sys SPEAKER_NAME, 2
        clear
        push ROOM
        sys SHOW_VISUAL, 1
        clear
        push 16
        sys FADE_IN, 1
        clear
        push WINDOW
        push 0
        push 40
        push 340
        push 600
        push 460
        sys WINDOW_OPEN, 6
        clear
        push WINDOW
        push MINA
        push "警報が鳴っている。@n行こう、ヴァンガード。"
        sys MESSAGE, 3
        clear
        push WINDOW
        sys WINDOW_CLOSE, 1
        clear
        push 16
        sys FADE_OUT, 1
        clear
        sys REMOVE_VISUAL, 0
        clear
        push 14
        sys GO_TO_LABEL, 1
        clear

; The fight itself.
.label 14
        push MINA
        push "ミナ"
        sys SPEAKER_NAME, 2
        clear
        sys BATTLE_BEGIN, 0
        clear
        push "Field"
        push 0
        sys MAP_SET, 2
        clear
        push PLAYER_MODEL
        push ALL_WEAPONS
        push 1              ; with its battle voices
        sys MEKA_LOAD, 3
        clear
        push ENEMY_MODEL
        push ALL_WEAPONS
        push 0
        sys MEKA_LOAD, 3
        clear
        push 0              ; team
        push 0              ; slot
        push PLAYER_MODEL
        push 0              ; level
        push PAD_KIND
        push 300
        push 400
        push 0
        sys CHR_SET, 8
        clear
        push 1
        push 1
        push ENEMY_MODEL
        push 0
        push AI_KIND
        push 380
        push 400
        push 0
        sys CHR_SET, 8
        clear
        push 320            ; the camera over the field's left half
        push 240
        sys SCROLL_SET, 2
        clear
        sys EVENT_CLEAR, 0
        clear
        push WON
        push KO_EVENT
        push 1              ; the enemy's slot
        push 0
        sys EVENT_SET, 4
        clear
        push 1
        push KO_EVENT
        push 0              ; the player's slot
        push 0
        sys EVENT_SET, 4
        clear
        push 16
        sys FADE_IN, 1
        clear
        sys BATTLE_START, 0
        clear
        ; Reached from label 15, a win is settled on the skill-up screen
        ; before the message.
        sys EVENT_FIRED, 0
        push WON
        eq
        jz message
        push SETTLE_WIN
        sys GET_VAR, 1
        jz message
        sys SKILL_UP, 0
        clear
message:
        push WINDOW
        push 0
        push 40
        push 340
        push 600
        push 460
        sys WINDOW_OPEN, 6
        clear
        sys EVENT_FIRED, 0
        push WON
        eq
        jz lost
        push WINDOW
        push MINA
        push "やった、勝ったよ。"
        sys MESSAGE, 3
        clear
        jmp after_fight
lost:
        ; A lost fight ends the skill-up's round too.
        push SETTLE_WIN
        push 0
        sys SET_VAR, 2
        clear
        push WINDOW
        push MINA
        push "負けちゃった。"
        sys MESSAGE, 3
        clear
after_fight:
        push WINDOW
        sys WINDOW_CLOSE, 1
        clear
        push 16
        sys FADE_OUT, 1
        clear
        sys BATTLE_END, 0
        clear
        ; After a settled win the same fight comes again, its checkpoint
        ; saved with what was settled.
        push SETTLE_WIN
        sys GET_VAR, 1
        jz to_title
        push SETTLE_WIN
        push 0
        sys SET_VAR, 2
        clear
        push 14
        sys GO_TO_LABEL, 1
        clear
        end
to_title:
        push 1
        sys GO_TO_LABEL, 1
        clear
        end

; The survival mode, which the title's entry for it starts after a save has
; been loaded (the restart runs this label): the loaded save is restored and
; the survival menu opens on it. Its start and resume entries leave 2 or 3
; in the result variable; the replay menu leaves it alone, so it still holds
; what the restored save held there, and any value but 2 or 3 stands for
; playing a kept replay back. A run's result goes to the ranking and may be
; kept as a replay; a playback goes straight back to the menu.
.equ RESTORE_FOR_SURVIVAL, 13
.equ RANKING, 9
.equ REPLAY_SAVE, 37
.equ GOTO_SURVIVAL, 141
.equ SURVIVAL_RUN, 3
.equ PLAYBACK, 4

.label 3
        ; The sky lies behind the survival menu and the screens it opens.
        push SKY
        sys SHOW_VISUAL, 1
        clear
        sys RESTORE_FOR_SURVIVAL, 0
        clear
        push TITLE_ENTRY
        sys GET_VAR, 1
        push 2
        eq
        jnz start_kind
        push TITLE_ENTRY
        sys GET_VAR, 1
        push 3
        eq
        jnz start_kind
        push TITLE_ENTRY
        push PLAYBACK
        sys SET_VAR, 2
        clear
start_kind:
        push TITLE_ENTRY    ; 2 new run, 3 resume, 4 playback: start kinds 0-2
        sys GET_VAR, 1
        push -2
        add
        sys GOTO_SURVIVAL, 1
        clear
        push TITLE_ENTRY
        sys GET_VAR, 1
        push PLAYBACK
        eq
        jnz survival_menu
        push 1              ; the wave reached is the score
        sys RANKING, 1
        clear
        sys REPLAY_SAVE, 0
        clear
survival_menu:
        push SURVIVAL_RUN
        sys GO_TO_LABEL, 1
        clear
        end

; The sample battle with the skill-up after a win, reached only when the
; game starts this label: the fight of label 14 with SETTLE_WIN set; when the enemy is
; knocked out the skill-up screen settles what the player's techniques
; earned before the message. The next fight (label 14 again) saves its
; checkpoint with what was settled.

.label 15
        push SETTLE_WIN
        push 1
        sys SET_VAR, 2
        clear
        push 14
        sys GO_TO_LABEL, 1
        clear
        end

; The challenge mode, from the title menu's challenge entry: a slot chosen
; in the load menu it opens restarts the game at this label, which enters
; the mode (its stage select, battles and power-up screen); leaving the
; stage select comes back to the title. The title stopped the battle
; side's tasks; they run again before the mode starts.
.equ BATTLE_ACTIVE, 134
.equ CHALLENGE_MODE, 210

.label 9
        push 1
        sys BATTLE_ACTIVE, 1
        clear
        sys CHALLENGE_MODE, 0
        clear
        push 1
        sys GO_TO_LABEL, 1
        clear
        end

; The battle preparation menu before the sample battle, reached only when
; the game starts this label: the script waits in the menu (practice, the
; mecha list) until its start command, then runs on into the fight of
; label 14.
.equ PREPARE, 139

.label 16
        sys PREPARE, 0
        clear
        push 14
        sys GO_TO_LABEL, 1
        clear
        end

; The story's own battle preparation before the sample battle, reached only
; when the game starts this label: the game menu of the preparation opens
; over the staged scene; its first command opens the equipment screen, where
; the player's mecha has its strike and its slash in the first two slots
; and the part of item 30, which the script has just given, may be ordered
; for development. The menu's last command leaves the preparation and the
; script runs on into the fight of label 14 with the loadout left there.
.equ PREPARE_SCREEN, 12
.equ DEVELOPABLE_PART_ITEM, 30

.label 17
        push DEVELOPABLE_PART_ITEM
        sys OBTAIN_ITEM, 1
        clear
        sys PREPARE_SCREEN, 0
        clear
        push 14
        sys GO_TO_LABEL, 1
        clear
        end

; The second chapter's sortie, after the database terminal of label 20: the
; alarm in the room, then the battle preparation menu; its start command
; leads into the fight of label 14 with SETTLE_WIN set, so a win is settled
; on the skill-up screen and the same fight comes again with its checkpoint
; holding what was settled. The title comes back after that fight's message
; (or after the first fight's, when it is lost).

.equ STAND_HIDE, 75

.label 21
        ; Still in the classroom of the first chapter's scene: the room
        ; stands as it was left.
        push WINDOW
        push 0
        push 40
        push 340
        push 600
        push 460
        sys WINDOW_OPEN, 6
        clear
        push WINDOW
        push MINA
        push "また警報が鳴っている。@n行こう、ヴァンガード。"
        sys MESSAGE, 3
        clear
        push WINDOW
        sys WINDOW_CLOSE, 1
        clear
        push 0              ; Mina's stand, shown since the scene
        sys STAND_HIDE, 1
        clear
        push 16
        sys FADE_OUT, 1
        clear
        sys REMOVE_VISUAL, 0
        clear
        ; The chapter title stopped the battle side's tasks.
        push 1
        sys BATTLE_ACTIVE, 1
        clear
        push SETTLE_WIN
        push 1
        sys SET_VAR, 2
        clear
        sys PREPARE, 0
        clear
        push 14
        sys GO_TO_LABEL, 1
        clear
        end

; The diagnosis, after the database terminal when its first record was read
; there: the message window closes and Mina's stand makes
; way for the screen's portrait,
; the answer cards and the table of results follow (a click after each), and
; the screen's log-out takes the room away; the room comes back, the
; results go out (a heartbeat line, the download, a quake, the push-start
; sign); the scene changes by every other transition (white, noise, the
; tile dissolve, the diamond tiles), dims, shows a sprite of its own, and
; dives, logs out and aborts; a question, the save point's question and a
; choice from the context's texts are asked, the ending's other effects
; play and the rest-time display shows; then the story's own battle
; preparation (label 17) follows.
.equ DIAGNOSIS, 8
.equ HEARTBEAT, 64
.equ DOWNLOAD, 70
.equ QUAKE, 61
.equ CURSOR_AND_SIGNS, 38   ; 3 shows the push-start sign, 2 removes it
.equ FADE_WHITE_IN, 48
.equ FADE_WHITE_OUT, 49
.equ SCREEN_DIM_END, 50
.equ SCREEN_DIM_START, 51
.equ FADE_NOISE_IN, 52
.equ FADE_NOISE_OUT, 53
.equ TILE_DISSOLVE_IN, 54
.equ TILE_DISSOLVE_OUT, 55
.equ DIAMOND_TILES_IN, 56
.equ DIAMOND_TILES_OUT, 57
.equ DIVE, 65
.equ LOGOUT, 66
.equ ABORT, 67
.equ SPRITE_MAKE, 121
.equ SPRITE_KILL, 122
.equ SPRITE_NOTHING, 123
.equ SPRITE_FADE, 124
.equ SPRITE_MOVE, 125
.equ SPRITE_WAIT_FADE, 126
.equ SPRITE_SHOW, 127
.equ SPRITE_HIDE, 128
.equ PORTRAIT, 0            ; the script sprite's id
.equ CONFIRM, 24
.equ CLEAR_CHOICES, 89
.equ SET_CHOICE, 90
.equ CHOICE_STORED, 91
.equ NEXT_STEP, 105         ; the answer of the choice from the context's texts
.equ REST_TIME, 39
.equ REST_TIME_CLOSE, 40

.label 22
        push WINDOW
        sys WINDOW_CLOSE, 1
        clear
        push 0
        sys STAND_HIDE, 1
        clear
        sys DIAGNOSIS, 0
        clear
        push ROOM
        sys SHOW_VISUAL, 1
        clear
        push 16
        sys FADE_IN, 1
        clear
        ; The results go out: a heartbeat line crosses the room, the
        ; download runs, the room shakes with a flash, and the push-start
        ; sign blinks for a while.
        sys HEARTBEAT, 0
        clear
        push 30
        sys WAIT_FRAMES, 1
        clear
        sys DOWNLOAD, 0
        clear
        push 12             ; amplitude
        push 1              ; its decay a frame
        push 192            ; flash level
        push 16             ; its decay a frame
        sys QUAKE, 4
        clear
        push 3
        sys CURSOR_AND_SIGNS, 1
        clear
        push 90
        sys WAIT_FRAMES, 1
        clear
        push 2
        sys CURSOR_AND_SIGNS, 1
        clear
        ; The room goes to white and the sky comes out of it, the sky goes
        ; to noise and the room comes out of it, then the tiles dissolve
        ; the room into the sky and back, and the diamond tiles the sky
        ; into the room.
        push 16
        sys FADE_WHITE_OUT, 1
        clear
        push SKY
        sys SHOW_VISUAL, 1
        clear
        push 16
        sys FADE_WHITE_IN, 1
        clear
        push 16
        sys FADE_NOISE_OUT, 1
        clear
        push ROOM
        sys SHOW_VISUAL, 1
        clear
        push 16
        sys FADE_NOISE_IN, 1
        clear
        push 16
        sys TILE_DISSOLVE_OUT, 1
        clear
        push SKY
        sys SHOW_VISUAL, 1
        clear
        push 16
        sys TILE_DISSOLVE_IN, 1
        clear
        push 16
        sys DIAMOND_TILES_OUT, 1
        clear
        push ROOM
        sys SHOW_VISUAL, 1
        clear
        push 16
        sys DIAMOND_TILES_IN, 1
        clear
        ; The room dims for a while and brightens again.
        push 0
        sys SCREEN_DIM_START, 1
        clear
        push 40
        sys WAIT_FRAMES, 1
        clear
        sys SCREEN_DIM_END, 0
        clear
        ; The diagnosis's portrait as a sprite of the script's own: it
        ; fades in, slides left, hides, shows again and goes.
        push PORTRAIT
        push "ShindanChara.ani"
        push 0              ; its cell tick
        push 480            ; x of its top middle
        push 40             ; y
        sys SPRITE_MAKE, 5
        clear
        push PORTRAIT
        push 8              ; alpha blend
        push 0              ; from
        push 256            ; to
        push 30             ; frames
        sys SPRITE_FADE, 5
        clear
        push PORTRAIT
        sys SPRITE_WAIT_FADE, 1
        clear
        push PORTRAIT
        push 320
        push 40
        push 0
        push 12             ; steps
        sys SPRITE_MOVE, 5
        clear
        push 30
        sys WAIT_FRAMES, 1
        clear
        push PORTRAIT
        sys SPRITE_HIDE, 1
        clear
        push 15
        sys WAIT_FRAMES, 1
        clear
        push PORTRAIT
        sys SPRITE_SHOW, 1
        clear
        push 15
        sys WAIT_FRAMES, 1
        clear
        sys SPRITE_NOTHING, 0
        clear
        push PORTRAIT
        sys SPRITE_KILL, 1
        clear
        ; The dive into the room, the log-out out of it, and the abort out
        ; of it again.
        sys DIVE, 0
        clear
        sys LOGOUT, 0
        clear
        push ROOM
        sys SHOW_VISUAL, 1
        clear
        push 16
        sys FADE_IN, 1
        clear
        sys ABORT, 0
        clear
        push ROOM
        sys SHOW_VISUAL, 1
        clear
        push 16
        sys FADE_IN, 1
        clear
        ; A question of the script's own (answered yes), the save point's
        ; question (answered no: no save menu) and a choice made of the
        ; context's texts.
        push "ここで一息つきますか？"
        sys CONFIRM, 1
        clear
        push 1
        sys SAVE_POINT, 1
        clear
        sys CLEAR_CHOICES, 0
        clear
        push 0
        push "教室に戻る"
        sys SET_CHOICE, 2
        clear
        push 1
        push "屋上へ行く"
        sys SET_CHOICE, 2
        clear
        push 2
        push "このまま出撃する"
        sys SET_CHOICE, 2
        clear
        push NEXT_STEP
        sys CHOICE_STORED, 1
        clear
        ; The ending's other effects over the room: a staff-roll cell that
        ; rises and stops on its row, the digit rain (turned once) with the
        ; binary burst, a drifting picture, the tiled ending picture, and
        ; the tiled scroll with its hexagon highlights (moved once); the
        ; cell, the rain, the burst and the scroll are closed, the others
        ; end by themselves.
        push 0
        push 0
        push 0              ; "STORY"
        push 320
        push 300
        push 3              ; stops at y 180
        sys ENDING_EFFECT, 6
        clear
        push 2
        sys ENDING_EFFECT, 1
        clear
        push 3
        sys ENDING_EFFECT, 1
        clear
        push 40
        sys WAIT_FRAMES, 1
        clear
        push 0
        push 64             ; downwards
        push 1024           ; speed
        push 512            ; rate
        push 32             ; frames
        sys ENDING_CLOSE, 5
        clear
        push 40
        sys WAIT_FRAMES, 1
        clear
        push 1
        sys ENDING_CLOSE, 1
        clear
        push 2
        sys ENDING_CLOSE, 1
        clear
        push 4
        push "band.bmp"
        push 0
        push 40
        push 2              ; vx
        push 0              ; vy
        sys ENDING_EFFECT, 6
        clear
        push 150
        sys WAIT_FRAMES, 1
        clear
        push 5
        push 0
        push 0              ; tiled along x
        push 0
        push 0
        push 160
        push 1              ; vx
        push 0              ; vy
        sys ENDING_EFFECT, 8
        clear
        push 340
        sys WAIT_FRAMES, 1
        clear
        push 7
        push "band.bmp"
        sys ENDING_EFFECT, 2
        clear
        push 30
        sys WAIT_FRAMES, 1
        clear
        push 8
        push 0
        push 0              ; tiles at random
        sys ENDING_EFFECT, 3
        clear
        push 3
        sys ENDING_CLOSE, 1
        clear
        push 40
        sys WAIT_FRAMES, 1
        clear
        push 4
        sys ENDING_CLOSE, 1
        clear
        push 40
        sys WAIT_FRAMES, 1
        clear
        ; The rest-time display of the whole run's clock, for a while.
        push 1
        sys REST_TIME, 1
        clear
        push 60
        sys WAIT_FRAMES, 1
        clear
        sys REST_TIME_CLOSE, 0
        clear
        push 30
        sys WAIT_FRAMES, 1
        clear
        ; The story's own battle preparation (label 17) follows; the chapter
        ; title stopped the battle side's tasks.
        push 1
        sys BATTLE_ACTIVE, 1
        clear
        push 17
        sys GO_TO_LABEL, 1
        clear
        end
