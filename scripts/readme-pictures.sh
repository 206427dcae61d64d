#!/bin/sh
# The README's picture of each example: its recording in docs/pictures
# played back by the program into docs/pictures/NAME.gif, so that the
# pictures change when the examples do.
#
#   sh scripts/readme-pictures.sh           # the GIFs from the kept recordings
#   sh scripts/readme-pictures.sh --record  # first the recordings again, each
#                                           # example played in tmux as below
#
# The program is build/gridhost (scripts/build.sh makes it); --record needs
# tmux (scripts/packages/terminals.txt).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/gridhost"
pictures="$root/docs/pictures"
[ -x "$program" ] || sh "$root/scripts/build.sh"

# Plays example $1 in a tmux pane of 80 x 25 while recording it, sending
# the pane what the rest of the arguments say: "keys K" (tmux key names),
# "click X Y" (an instant click of cell X, Y, 1-based), "move X Y",
# "wait SECONDS".
record() {
    name=$1
    shift
    socket="gridhost-pictures-$$"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$root/examples/$name" \
        "$program --record '$pictures/$name.rec'"
    sleep 1
    while [ $# -gt 0 ]; do
        case $1 in
        keys) tmux -L "$socket" send-keys "$2"; shift 2 ;;
        click) tmux -L "$socket" send-keys -l "$(printf '\033[<0;%s;%sM\033[<0;%s;%sm' "$2" "$3" "$2" "$3")"; shift 3 ;;
        right) tmux -L "$socket" send-keys -l "$(printf '\033[<2;%s;%sM\033[<2;%s;%sm' "$2" "$3" "$2" "$3")"; shift 3 ;;
        move) tmux -L "$socket" send-keys -l "$(printf '\033[<35;%s;%sM' "$2" "$3")"; shift 3 ;;
        wait) sleep "$2"; shift 2 ;;
        esac
    done
    tmux -L "$socket" send-keys Escape Escape
    sleep 1
    tmux -L "$socket" kill-server 2>/dev/null || true
}

if [ "${1:-}" = --record ]; then
    # Life: the glider gun, run for a while.
    record life click 33 1 wait 0.5 keys Enter wait 8
    # Minesweeper: a few cells opened, one flagged.
    record minesweeper move 40 12 wait 0.5 click 40 12 wait 0.8 click 30 8 wait 0.8 right 46 16 wait 0.8 \
        click 50 18 wait 0.8 click 26 17 wait 2
    # The input monitor: the mouse moving, pressed, clicked, and Enter.
    record input_monitor move 10 5 wait 0.3 move 20 8 wait 0.3 move 30 11 wait 0.3 click 30 11 wait 0.5 \
        keys Enter wait 0.5 move 50 15 wait 0.3 right 50 15 wait 1.5
fi

for recording in "$pictures"/*.rec; do
    name=$(basename "$recording" .rec)
    # The games' debug lines are not wanted here.
    (cd "$root/examples/$name" && "$program" --replay "$recording" --headless --gif "$pictures/$name.gif") \
        </dev/null 2>"$pictures/.$name.log" || { cat "$pictures/.$name.log" >&2; exit 1; }
    rm -f "$pictures/.$name.log"
    echo "readme-pictures: $pictures/$name.gif ($(wc -c <"$pictures/$name.gif") bytes)"
done
