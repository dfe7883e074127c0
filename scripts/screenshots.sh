#!/usr/bin/env bash
# Takes the README's pictures from the real program: Pelagrin on a virtual X display
# (Xvfb), fed a sample day by nmea-replay over UDP, with a few sightings keyed as an
# observer keys them; writes the main window (in Day, Dusk and Night), the settings, the
# review grid and the map into docs/images/.
#   scripts/screenshots.sh             the Release build of ./run.sh (build/)
#   scripts/screenshots.sh BUILD_DIR   the programs of another build folder
# It runs with a home of its own: the user's settings and data are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."

width=1280
height=800

# Re-run on a virtual display of the window's size.
if [ -z "${PELAGRIN_SCREENSHOT_DISPLAY:-}" ]; then
  ./scripts/install-deps.sh
  build=${1:-build}
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELAGRIN_BUILD_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" -j2 --target Pelagrin nmea-replay
  export PELAGRIN_SCREENSHOT_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 ${width}x${height}x24 -nolisten tcp" "$0" "$build"
fi

build=$1
images=$PWD/docs/images
mkdir -p "$images"
home=$(mktemp -d)
port=$((20000 + RANDOM % 20000))
replay_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$replay_pid" ] && kill "$replay_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

# Positions over UDP, and the survey conditions of a transect already filled in.
mkdir -p "$home/.config/Corvane Inc."
cat > "$home/.config/Corvane Inc./Pelagrin.conf" <<EOF
[General]
width=$width
height=$height
serialGPS=false
tcpSelected=false
udpSelected=true
ipv4=127.0.0.1
ipPort=$port
playTimerSound=false
trackLogInterval=5
surveyTransect=4
surveyTxWidth=300
surveyOnOffTransect=ON
surveyPortObserver=AK
surveyStarboardObserver=JL
surveyPortCondition=4
surveyStarboardCondition=3
surveyBeaufort=3
surveyWeather=Partly cloudy
surveyTripId=BS26
surveyVessel=Tiglax
EOF

# nmea-replay's synthetic cruise in the Bering Sea (ten knots, stamped with today's
# time), twenty times faster: sightings keyed seconds apart lie apart on the map.
"$build/tools/nmea-replay/nmea-replay" --udp "127.0.0.1:$port" --rate 20 >/dev/null 2>&1 &
replay_pid=$!

"$build/survey-logger/Pelagrin" >"$home/pelagrin.log" 2>&1 &
program_pid=$!

# The window called exactly TITLE, once it is shown.
window_named() {
  local id=""
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$program_pid" 2>/dev/null || { cat "$home/pelagrin.log" >&2; return 1; }
    sleep 0.2
  done
  echo "no window $1" >&2
  return 1
}

# Clicks at X,Y of WINDOW.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.8; }

# Types the hotkeys of one sighting into the main window, then Return stores it.
key_sighting() {
  xdotool key --delay 120 "$@" Return
  sleep 2
}

# The whole screen, which the main window fills (or the part GEOMETRY of it), as a
# small PNG.
shoot() {
  xdotool mousemove 1100 600 # no tool-tip in the picture
  sleep 1.5
  import -window root ${2:+-crop "$2" +repage} "$images/$1.png"
  pngquant --force --skip-if-larger --quality 70-95 --output "$images/$1.png" "$images/$1.png" || true
  echo "wrote docs/images/$1.png"
}

# Acquisition mode: the receiver starts listening for the replayed fixes.
chooser=$(window_named '^Pelagrin$')
click "$chooser" 120 50
main=$(window_named '^Pelagrin [0-9]')
xdotool windowfocus --sync "$main"
sleep 4 # the first fixes arrive and the track begins
# The map at the scale of a survey transect.
zoom_in_x=926
for _ in $(seq 1 11); do click "$main" "$zoom_in_x" 68; done

# A few sightings as the sample hotkeys key them: species, count, behaviour, bin.
key_sighting ctrl+1 3 F1 F5      # 3 Northern Fulmars flying, bin 1
sleep 3
key_sighting ctrl+3 1 2 F2 F6    # 12 Thick-billed Murres sitting, bin 2
sleep 3
key_sighting ctrl+2 4 F3 F7      # 4 Black-legged Kittiwakes feeding, bin 3
sleep 3
key_sighting ctrl+7 1 F4 F10     # a Laysan Albatross following the ship, adult
sleep 3
key_sighting ctrl+5 2 5 F1 F9    # 25 Sooty Shearwaters flying, off transect
sleep 6 # the track, stored every five seconds, reaches the last sighting
shoot main-window

# The same window in the dark schemes: the tool-bar's scheme button steps Day, Dusk,
# Night, then back through Dusk (the sample hotkeys keep F9 for a distance bin).
scheme_x=680
click "$main" "$scheme_x" 18
shoot pelagrin-dusk
click "$main" "$scheme_x" 18
shoot pelagrin-night
click "$main" "$scheme_x" 18
click "$main" "$scheme_x" 18

# The map with its menu open: the track, the sightings and the vessel with its rings.
click "$main" 197 18
shoot map 795x775+160+0
xdotool key Escape
sleep 1

# The settings dialog.
click "$main" 43 18
shoot settings
xdotool key Escape
sleep 1

# The review grid of today: Data menu, Edit Data.
click "$main" 120 18
click "$main" 150 50
shoot review-grid
xdotool key Escape
