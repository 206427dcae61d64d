#!/bin/sh
# The README's picture of each example: its recording in docs/pictures
# played back by the program into docs/pictures/NAME.gif, so that the
# pictures change when the examples do.
#
#   sh scripts/readme-pictures.sh           # the GIFs from the kept recordings
#   sh scripts/readme-pictures.sh --record  # first the recordings again, each
#                                           # example played in tmux as below
#   sh scripts/readme-pictures.sh --record snake   # only those named again
#
# The program is build/gridhost (scripts/build.sh makes it); --record needs
# tmux (scripts/packages/terminals.txt).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/gridhost"
pictures="$root/docs/pictures"
[ -x "$program" ] || sh "$root/scripts/build.sh"

# The examples are played and played back in a copy of their own, without
# what a player of them saved there (Snake's high scores), which would show.
examples=$(mktemp -d)
trap 'rm -rf "$examples"' EXIT
cp -R "$root/examples/." "$examples/"
rm -f "$examples"/*/highscores.txt

# Keys to the pane; once the game has ended there is none to take them.
send() {
    tmux -L "$socket" send-keys "$@" 2>/dev/null || true
}

# Plays example $1 in a tmux pane of 80 x 25 while recording it, sending
# the pane what the rest of the arguments say: "keys K" (tmux key names),
# "type TEXT", "click X Y" (an instant click of cell X, Y, 1-based),
# "right X Y", "middle X Y", "wheel X Y" (a notch away), "move X Y",
# "wait SECONDS". Escape twice ends it.
record() {
    name=$1
    shift
    socket="gridhost-pictures-$$"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$examples/$name" \
        "$program --record '$pictures/$name.rec'"
    sleep 1
    while [ $# -gt 0 ]; do
        case $1 in
        keys) send "$2"; shift 2 ;;
        type) send -l "$2"; shift 2 ;;
        click) send -l "$(printf '\033[<0;%s;%sM\033[<0;%s;%sm' "$2" "$3" "$2" "$3")"; shift 3 ;;
        right) send -l "$(printf '\033[<2;%s;%sM\033[<2;%s;%sm' "$2" "$3" "$2" "$3")"; shift 3 ;;
        middle) send -l "$(printf '\033[<1;%s;%sM\033[<1;%s;%sm' "$2" "$3" "$2" "$3")"; shift 3 ;;
        wheel) send -l "$(printf '\033[<64;%s;%sM' "$2" "$3")"; shift 3 ;;
        move) send -l "$(printf '\033[<35;%s;%sM' "$2" "$3")"; shift 3 ;;
        wait) sleep "$2"; shift 2 ;;
        esac
    done
    send Escape
    sleep 0.3
    send Escape
    sleep 1
    tmux -L "$socket" kill-server 2>/dev/null || true
}

again=false
if [ "${1:-}" = --record ]; then
    again=true
    shift
fi
chosen="$*"
# Whether example $1 is to be recorded again.
wanted() {
    $again && { [ -z "$chosen" ] || case " $chosen " in *" $1 "*) true ;; *) false ;; esac; }
}

if $again; then
    # Life: the glider gun, run for a while.
    wanted life && record life click 33 1 wait 0.5 keys Enter wait 8
    # Minesweeper: a few cells opened, one flagged.
    wanted minesweeper && record minesweeper move 40 12 wait 0.5 click 40 12 wait 0.8 click 30 8 wait 0.8 \
        right 46 16 wait 0.8 click 50 18 wait 0.8 click 26 17 wait 2
    # The input monitor: the mouse moving, pressed, clicked, and Enter.
    wanted input_monitor && record input_monitor move 10 5 wait 0.3 move 20 8 wait 0.3 move 30 11 wait 0.3 \
        click 30 11 wait 0.5 keys Enter wait 0.5 move 50 15 wait 0.3 right 50 15 wait 1.5
    # Snake: played a while, steered round by the arrows, then ended (from
    # the name's screen, should it have eaten, as from the end's).
    wanted snake && record snake wait 1 keys Enter wait 0.8 keys Up wait 0.6 keys Left wait 1.4 \
        keys Down wait 1.2 keys Right wait 1.4 keys Up wait 0.6 keys Escape wait 1.2 keys Escape wait 0.5
    # The key monitor: taps, a held arrow, text typed with Shift, the wheel
    # and the middle button.
    wanted key_monitor && record key_monitor wait 0.5 keys Up wait 0.3 keys Left wait 0.3 keys Space wait 0.3 \
        keys Right keys Right keys Right keys Right keys Right wait 0.5 type 'Hello, World' wait 0.5 \
        wheel 40 12 wait 0.2 wheel 40 12 wait 0.3 middle 40 12 wait 0.3 keys F5 wait 1.5
fi

for recording in "$pictures"/*.rec; do
    name=$(basename "$recording" .rec)
    # The games' debug lines are not wanted here.
    (cd "$examples/$name" && "$program" --replay "$recording" --headless --gif "$pictures/$name.gif") \
        </dev/null 2>"$pictures/.$name.log" || { cat "$pictures/.$name.log" >&2; exit 1; }
    rm -f "$pictures/.$name.log"
    echo "readme-pictures: $pictures/$name.gif ($(wc -c <"$pictures/$name.gif") bytes)"
done
