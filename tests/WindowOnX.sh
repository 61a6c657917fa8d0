#!/usr/bin/env bash
# The window on a real X server with a window manager (Xvfb and openbox), driven with xdotool the
# way a person drives it: names typed into the file dialogs while their box of suggestions is up,
# one click for each action. The results it saves are compared with razpoznaj's for the same
# pictures. Skipped (exit 77) when xvfb-run, openbox or xdotool is missing.
#
#   tests/WindowOnX.sh PROJECT1 RAZPOZNAJ PICTURES_DIR     (ctest runs it as window_x_test)
#
# PICTURES_DIR holds e_floorplan.bmp and b_cross.bmp.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 PROJECT1 RAZPOZNAJ PICTURES_DIR" >&2
  exit 2
fi
project1=$(realpath "$1")
razpoznaj=$(realpath "$2")
pictures=$(realpath "$3")

for tool in xvfb-run xauth openbox xdotool; do
  if ! command -v "$tool" > /dev/null; then
    echo "window_x_test: skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
if [ -z "${DALJICE_ON_X:-}" ]; then
  # A server of its own, on a free display number, so parallel tests do not meet.
  exec env DALJICE_ON_X=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM  # the suite runs the other window tests offscreen; this one is on X

work=$(mktemp -d)
# Qt's file dialogs keep their state in the user's settings; this run keeps its own.
export XDG_CONFIG_HOME="$work/config"
wm_pid='' app_pid=''
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2> /dev/null || true
  [ -z "$wm_pid" ] || kill "$wm_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window_x_test: FAIL: $*"
  echo "windows up:"
  for w in $(xdotool search --onlyvisible --class Project1 2> /dev/null); do
    echo "  $(xdotool getwindowname "$w")"
  done
  exit 1
}

# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds, false when the time is up.
wait_for() {
  local tries=$(($1 * 10))
  shift
  while ((tries-- > 0)); do
    if "$@" > /dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}
# shown TITLE: the program's first visible window titled exactly TITLE. The suggestion box is an
# untitled popup, which reads as the program's name.
shown() {
  local w
  for w in $(xdotool search --onlyvisible --class Project1 2> /dev/null); do
    if [ "$(xdotool getwindowname "$w" 2> /dev/null)" = "$1" ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
is_shown() { shown "$1" > /dev/null; }
is_gone() { ! shown "$1" > /dev/null; }
title_is() { [ "$(xdotool getwindowname "$form")" = "$1" ]; }

# Where the buttons sit in the window (the centre of each, in the window's own pixels).
click_button() {
  local x y
  case $1 in
    Odpri) x=45 y=20 ;;
    Osvezi) x=133 y=20 ;;
    Razpoznaj) x=221 y=20 ;;
    Shrani) x=45 y=52 ;;
  esac
  xdotool mousemove --window "$form" "$x" "$y" click 1
}

# type_name DIALOG_TITLE NAME [suggested]: waits for the dialog and types the name; with
# "suggested", also waits for the box of suggestions that the folder's files bring up.
type_name() {
  wait_for 10 is_shown "$1" || fail "the $1 dialog did not come up after one click"
  sleep 0.3
  xdotool type --delay 15 "$2"
  if [ "${3:-}" = suggested ]; then
    wait_for 5 is_shown Project1 || fail "no suggestions came up for $2"
  fi
}

# confirm_with_open_button DIALOG_TITLE: one click on the dialog's Open button, which sits at the
# right end of the name field's row, just beside the suggestion box hanging from that field.
confirm_with_open_button() {
  local box
  box=$(shown Project1) || true
  [ -n "$box" ] || fail "no suggestion box to click beside"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove $((X + WIDTH + 40)) $((Y - 12)) click 1
  wait_for 10 is_gone "$1" || fail "one click on the Open button did not confirm the dialog"
}

confirm_with_enter() {
  xdotool key Return
  wait_for 10 is_gone "$1" || fail "Enter did not confirm the $1 dialog"
}

# same_results FOLDER PICTURE: the files saved in FOLDER are razpoznaj's for PICTURE.
same_results() {
  local expected="$work/expected-$(basename "$2" .bmp)"
  mkdir -p "$expected"
  "$razpoznaj" --save "$expected" "$2" > /dev/null
  for f in a-b.txt Koordinate.txt; do
    cmp -s "$expected/$f" "$1/$f" || fail "$1/$f is not what razpoznaj finds in $(basename "$2")"
  done
}

cp "$pictures/e_floorplan.bmp" "$pictures/b_cross.bmp" "$work/"
chmod u+w "$work"/*.bmp
mkdir "$work/second"

openbox > "$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for 10 xdotool search --classname openbox || fail "openbox did not start: $(cat "$work/openbox.log")"

cd "$work"
"$project1" > "$work/project1.log" 2>&1 &
app_pid=$!
wait_for 20 is_shown Form1 || fail "the window did not show"
form=$(shown Form1)
sleep 0.5

# Odpri, a typed name, Enter: the box of suggestions must not stay to swallow the next click.
click_button Odpri
type_name Open "$work/e_floorplan.bmp" suggested
confirm_with_enter Open
wait_for 2 is_gone Project1 || fail "the suggestion box stayed up after the open dialog closed"
click_button Razpoznaj
wait_for 60 title_is Program || fail "one click on Razpoznaj after the open dialog did not run the recognition"

# Shrani the same way, into the pictures' folder (the typed name only chooses it).
click_button Shrani
type_name "Save As" "$work/e_" suggested
confirm_with_enter "Save As"
same_results "$work" "$work/e_floorplan.bmp"

# A second Odpri offers the kept name selected, so the typed one replaces it; one click on the
# dialog's Open button beside the suggestions confirms it.
click_button Odpri
type_name Open "$work/b_cross.bmp" suggested
confirm_with_open_button Open
click_button Razpoznaj
sleep 1
click_button Shrani
type_name "Save As" "$work/second/x"
confirm_with_enter "Save As"
same_results "$work/second" "$work/b_cross.bmp"

# Osvezi reloads that typed name: a run after it finds the same again.
click_button Osvezi
click_button Razpoznaj
sleep 1
rm "$work/second/a-b.txt" "$work/second/Koordinate.txt"
click_button Shrani
type_name "Save As" "$work/second/y"
confirm_with_enter "Save As"
same_results "$work/second" "$work/b_cross.bmp"

# In the drawing mode Shrani also writes the found segments' drawings: razpoznaj's for the picture
# (reloaded first: a run takes the marks of the last one as they stand).
mkdir "$work/third"
xdotool windowactivate --sync "$form" key ctrl+r
click_button Osvezi
click_button Razpoznaj
sleep 2
click_button Shrani
type_name "Save As" "$work/third/z"
confirm_with_enter "Save As"
"$razpoznaj" --drawing --svg "$work/expected.svg" --dxf "$work/expected.dxf" "$work/b_cross.bmp" > /dev/null
wait_for 5 test -s "$work/third/overlay.png" || fail "Shrani in the drawing mode wrote no overlay.png"
for f in svg dxf; do
  cmp -s "$work/expected.$f" "$work/third/segments.$f" || fail "segments.$f is not razpoznaj --drawing --$f's"
done
# The drawing mode names the picture in the title, as the window manager shows it.
names_picture() { [[ "$(xdotool getwindowname "$form")" == *" - b_cross.bmp" ]]; }
wait_for 5 names_picture || fail "the drawing mode's title does not name the picture: $(xdotool getwindowname "$form")"

# Closing through the window manager ends the program.
xdotool windowactivate --sync "$form" key alt+F4
wait_for 10 bash -c "! kill -0 $app_pid" || fail "the program did not end when its window was closed"
wait "$app_pid" || fail "the program ended with status $?"
app_pid=''
if grep -v -e 'XDG_RUNTIME_DIR' "$work/project1.log" | grep -q .; then
  cat "$work/project1.log"
  fail "the program wrote warnings"
fi
echo "window_x_test: the window acted on every first click"
