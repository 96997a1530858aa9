#!/usr/bin/env bash
# Runs one test program in a sandbox of its own:
#   hxtest-run.sh <needs> <program> [args...]
# <needs> is a comma-separated list of private peers to start first:
#   x11    an Xvfb display (DISPLAY set, QT_QPA_PLATFORM=xcb)
#   pulse  a PulseAudio daemon with a virtual speaker "virt_out" and a virtual
#          microphone "virt_mic_in" fed by the sink "virt_mic" (PULSE_SERVER set)
# Everything started here is stopped, and the sandbox removed, when the test ends.
# For a sanitizer build it also hands the test the leak waivers (lsan.supp) and
# keeps the libraries the test unloads (sanitize/hxkeeplibraries.c).
set -u
needs="$1"; shift
here=$(cd "$(dirname "$0")" && pwd)

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/hxtest.XXXXXX")
chmod 700 "$sandbox"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$sandbox"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME="$sandbox/home" XDG_RUNTIME_DIR="$sandbox/run"
export XDG_CONFIG_HOME="$sandbox/home/.config" XDG_CACHE_HOME="$sandbox/home/.cache"
export XDG_DATA_HOME="$sandbox/home/.local/share" TMPDIR="$sandbox/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export QTWEBENGINE_DISABLE_SANDBOX=1
[ "$(id -u)" -eq 0 ] || unset QTWEBENGINE_DISABLE_SANDBOX

# Sanitizer builds (the variables are ignored otherwise): leaks are waived only
# inside the system libraries named in lsan.supp beside this script, plus those
# of a file a test names itself in LSAN_OPTIONS (LeakSanitizer reads one file).
lsan_supp="$sandbox/lsan.supp"
cat "$here/lsan.supp" >"$lsan_supp"
own_supp=$(sed -n 's/.*suppressions=\([^:]*\).*/\1/p' <<<"${LSAN_OPTIONS:-}")
[ -z "$own_supp" ] || cat "$own_supp" >>"$lsan_supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$lsan_supp:print_suppressions=0"
# Only a sanitizer build has it beside the test programs (see its source); it
# goes to the test (and what it starts), not to the peers started here.
keep="$(dirname "$1")/libhxkeeplibraries.so"
[ -f "$keep" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

has() { case ",$needs," in *",$1,"*) return 0;; esac; return 1; }

if has x11; then
  fifo="$sandbox/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" >"$sandbox/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 20 display <"$fifo" || { echo "hxtest-run: Xvfb did not start"; cat "$sandbox/xvfb.log"; exit 1; }
  export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
  unset QT_QUICK_BACKEND
else
  unset DISPLAY
  export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
fi

if has pulse; then
  cat >"$sandbox/default.pa" <<PA
load-module module-native-protocol-unix socket=$sandbox/pulse.sock auth-anonymous=1
load-module module-null-sink sink_name=virt_out sink_properties=device.description=VirtualSpeaker
load-module module-null-sink sink_name=virt_mic rate=48000 sink_properties=device.description=VirtualMicFeed
load-module module-remap-source master=virt_mic.monitor source_name=virt_mic_in source_properties=device.description=VirtualMic
set-default-sink virt_out
set-default-source virt_mic_in
PA
  pulseaudio -n -F "$sandbox/default.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disallow-exit --disable-shm=yes --log-target=stderr --log-level=error 2>"$sandbox/pulse.log" &
  pids+=($!)
  export PULSE_SERVER="unix:$sandbox/pulse.sock"
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl info >/dev/null 2>&1 || { echo "hxtest-run: PulseAudio did not start"; cat "$sandbox/pulse.log"; exit 1; }
fi

if [ -f "$keep" ]; then
  LD_PRELOAD="$keep${LD_PRELOAD:+:$LD_PRELOAD}" "$@"
else
  "$@"
fi
