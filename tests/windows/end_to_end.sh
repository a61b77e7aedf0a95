#!/usr/bin/env bash
# The Windows program end to end under Wine: a private Wine prefix, a
# virtual X display of its own and a private PulseAudio server with a null
# sink at the stream's 11025 Hz. window_driver.exe works the window through
# window messages; the sound is recorded from the sink's monitor and checked
# sample for sample by recording_check.
#
#   end_to_end.sh BUILD_DIR [PASSES]
#
# PASSES (default 20) is the length of the recorded run; 0 records nothing
# and checks only the window.
#
# Prints the figures it measured (start-up time, buffers per slot) on lines
# beginning with "figure:".
set -euo pipefail
build=$(cd "$1" && pwd)
passes=${2:-20}
exe=$build/tonkel.exe
driver=$build/tests/windows/window_driver.exe
check=$build/host/recording_check
for tool in Xvfb pulseaudio pactl parec wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "end_to_end: $tool is missing (script/bootstrap-windows installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/tonkel-wine-e2e.XXXXXX)
pids=()
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() { # expect WHAT ACTUAL WANTED
  if [ "$2" == "$3" ]; then echo "ok: $1"; else fail "$1"; printf '  got:    %q\n  wanted: %q\n' "$2" "$3"; fi
}

# The program plays in real time on a machine shared with other work: the
# sound server, Wine's server and the program run at a raised priority where
# the user may raise it, as a desktop's sound server does, so busy neighbours
# do not starve the stream. Where they still do, the gaps are counted.
boost=()
if nice -n -10 true 2>/dev/null; then boost=(nice -n -10); fi

# A display number nobody uses.
display=
for n in $(seq 101 199); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "end_to_end: no free display number" >&2; exit 1; }
Xvfb :$display -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)

mkdir -p "$work"/{home,runtime,config/pulse,state}
chmod 700 "$work/runtime"
echo "flat-volumes = no" >"$work/config/pulse/daemon.conf"
cat >"$work/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/runtime/native
load-module module-null-sink sink_name=tonkel rate=11025 format=s16le channels=1 norewinds=1
set-default-sink tonkel
set-sink-volume tonkel 65536
PA
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime PULSE_RUNTIME_PATH=$work/runtime
export XDG_CONFIG_HOME=$work/config PULSE_STATE_PATH=$work/state
export PULSE_SERVER=unix:$work/runtime/native
# Wine's PulseAudio driver asks the server for a short buffer and writes
# into it once per period of its own; the stream then ran dry for a few
# milliseconds now and then (gaps of ~53 samples, now and then ~130 ms),
# also on an idle machine. 60 ms of buffer in the server ends that; it adds
# latency, which this test does not measure.
export PULSE_LATENCY_MSEC=60
${boost[@]+"${boost[@]}"} pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --log-target=stderr --log-level=error --disable-shm=yes -F "$work/server.pa" 2>"$work/pulse.log" &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "end_to_end: pulseaudio did not start" >&2; cat "$work/pulse.log" >&2; exit 1; }

export DISPLAY=:$display WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
export WINEARCH=win64
mkdir -p "$WINEPREFIX"
${boost[@]+"${boost[@]}"} wineserver -p # stays up between the runs below
wineboot -i >/dev/null 2>&1

drive() { wine "$driver" "$@" 2>&1 | tr -d '\r'; }
# TONKEL_E2E_SCREENSHOTS=DIR saves pictures of the screen there.
screenshot() {
  if [ -n "${TONKEL_E2E_SCREENSHOTS:-}" ] && command -v import >/dev/null; then
    import -window root "$TONKEL_E2E_SCREENSHOTS/$1.png"
  fi
}
# eventually WHAT WANTED COMMAND...: what the driver answers, within 5 s.
eventually() {
  local what=$1 wanted=$2 got
  shift 2
  for _ in $(seq 50); do
    got=$(drive "$@")
    [ "$got" == "$wanted" ] && break
    sleep 0.1
  done
  expect "$what" "$got" "$wanted"
}

focus_on() { # focus_on CONTROL: tabs to it, at most once round
  for _ in $(seq 8); do
    [ "$(drive focus)" == "$1" ] && return
    drive tab
    sleep 0.1
  done
  fail "Tab never reaches $1"
}

start_program() {
  local begin end
  begin=$(date +%s%N)
  ${boost[@]+"${boost[@]}"} wine "$exe" >"$work/program.log" 2>&1 &
  program=$!
  drive wait 60000
  end=$(date +%s%N)
  echo "figure: start-up under Wine, to the main window shown: $(( (end - begin) / 1000000 )) ms"
}

end_program() { # end_program HOW
  local status=0
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$program" 2>/dev/null; then fail "$1: the program did not end"; kill "$program"; return; fi
  wait "$program" || status=$?
  expect "$1 ends with exit code 0" "$status" 0
}

# --- One run on the sound card, recorded (PASSES 0 leaves it out) --------
start_program
if [ "$passes" -gt 0 ]; then
  parec --device=tonkel.monitor --raw --format=s16le --rate=11025 --channels=1 --latency-msec=20 \
    >"$work/run.raw" 2>"$work/parec.log" &
  recorder=$!
  sleep 1
  drive set Edit1 800
  drive set Edit2 1010
  drive set Edit3 1200
  drive set Edit4 "$passes"
  drive set AAABBBCC ABCABCAB
  drive click Button2
  # The Info dialog's own loop goes on delivering the timers and the
  # sound device's notices: the run is heard whole while it is open. It is
  # closed after the run: Xvfb has no window manager, and Wine waits up to
  # 2 s for one to confirm a window it hides, holding the program.
  sleep 1
  drive menu Info2
  eventually "Info opens during the run" shown info
  sleep $((passes + 1))
  drive info-close
  eventually "Info closes after the run" hidden info
  kill "$recorder"; wait "$recorder" 2>/dev/null || true
  # TONKEL_E2E_KEEP=DIR keeps the recording there, to look at it again.
  [ -n "${TONKEL_E2E_KEEP:-}" ] && cp "$work/run.raw" "$TONKEL_E2E_KEEP/"
  expect "no box after a good Start" "$(drive boxes)" ""
  if result=$("$check" "$work/run.raw" 800 1010 1200 ABCABCAB "$passes"); then
    echo "ok: the recording is the synthesiser's, slot for slot"
  else
    fail "the recording"
  fi
  echo "$result"
  echo "figure: $passes passes, $result"
fi

# --- The pattern entry as typed ---------------------------------------
drive set AAABBBCC ""
drive type AAABBBCC "abc_abca_"
expect "typed letters become capitals; a ninth character is refused" "$(drive text AAABBBCC)" "ABC_ABCA"

# --- A refused Start: exactly these boxes, one after the other --------
drive menu RE429RE3291
eventually "the two-tone family sets the pattern" AABBAABB text AAABBBCC
screenshot two-tone-family
# Tab runs through the visible entries and Start only.
cycle=(Edit1 Edit2 AAABBBCC Button2)
order=$(drive focus)
wanted=$order
for i in 0 1 2 3; do
  if [ "${cycle[$i]}" == "$order" ]; then
    for k in 1 2 3 4; do wanted="$wanted ${cycle[$(( (i + k) % 4 ))]}"; done
  fi
done
for _ in 1 2 3 4; do drive tab; sleep 0.2; order="$order $(drive focus)"; done
expect "the two-tone family's tab order: $wanted" "$order" "$wanted"
drive set Edit1 100
drive set AAABBBCC ACXABA__
# Enter in an entry and Esc do nothing; Enter on the focused Start presses it.
focus_on Edit2
drive return
drive escape
sleep 1
expect "Enter in an entry and Esc press nothing" "$(drive boxes)" ""
focus_on Button2
drive return
for wanted in \
  $'Hinweis\tnoicon\t"C" darf nicht verwendet werden, da die RE429/RE329 nur zwei unterschiedliche Töne unterstützen!' \
  $'Hinweis\tnoicon\tDer dritte eingegebene Ton im Muster ist ungültig!' \
  $'Hinweis\tnoicon\tDie Tonfrequenz A ist ungültig!'; do
  expect "box: ${wanted##*$'\t'}" "$(drive box)" "$wanted"
  drive ok
done
sleep 0.5
expect "no box after the last" "$(drive boxes)" ""

# --- An entry that is no number: the default error display ------------
drive menu RE429NTNT1
drive set Edit1 8oo
drive click Button2
expect "the conversion error" "$(drive box)" $'tonkel\ticon\t\'8oo\' ist kein gültiger Integerwert.'
drive ok
sleep 0.3

# --- Info opens and closes --------------------------------------------
screenshot main-window
drive menu Info2
eventually "Info opens" shown info
screenshot info-dialog
drive info-close
eventually "Info closes" hidden info
drive menu Info2
eventually "Info opens again" shown info
drive info-close
eventually "Info closes again" hidden info
# Its keys: Esc does nothing, Enter presses its focused button.
drive menu Info2
eventually "Info opens for the keys" shown info
drive escape
sleep 1
expect "Esc leaves Info open" "$(drive info)" shown
drive return
eventually "Enter on its button closes Info" hidden info

# --- The two ways out ---------------------------------------------------
drive menu Beenden1
end_program '"Beenden"'
start_program
drive close
end_program "the close box"

# --- No sound device: one box, with WinMM's reason ----------------------
# Without Wine's sound drivers waveOutOpen finds no device.
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winepulse.drv,winealsa.drv=d" start_program
box=$(drive box)
reason=${box#$'tonkel\tnoicon\tAudio Out failed because: \\r'}
if [ "$reason" != "$box" ] && [ -n "$reason" ]; then
  echo "ok: a failed stream shows one plain box with the reason: $reason"
else
  fail "the box of a failed stream"
  printf '  got: %q\n' "$box"
fi
drive ok
sleep 0.5
expect "no second box" "$(drive boxes)" ""
drive menu Beenden1
end_program '"Beenden" without sound'

if [ "$failures" -gt 0 ]; then
  echo "end_to_end: $failures failed"
  exit 1
fi
echo "end_to_end: all passed"
