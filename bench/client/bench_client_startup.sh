#!/usr/bin/env bash
# Start-up of the staged client under an X server of its own: from starting
# MivonLiveTV to its login window mapped (the window list asked every 10 ms), beside the
# project's QML host showing a bare window, measured the same way and
# interleaved with ours, ten runs each; the medians and their ratio. The
# client starts two processes in series (the core, then the login route)
# where the host starts one. Each client run then signs in as the local
# classroom stack's demo teacher: the time from the sign-in key to the ready
# window mapped is printed as well (it has no target).
# HX_BENCH_BEFORE_DIR names the build folder of another client (the one
# before a change): it then starts in every run too, after ours, and its
# figures are printed beside. Each program keeps a cache folder of its own
# (compiled QML, shaders), written by one untimed start before the runs:
# a client built elsewhere shares the QML files' names with ours, and with
# one cache the two would throw each other's compiled QML away in every run,
# which no user's second start does. Once the timed runs are done, each client and
# the host start once more under LD_DEBUG=statistics: the dynamic loader's
# own figures for each process up to the login window.
set -euo pipefail
bin=$(cd "$(dirname "$0")/.." && pwd)
runs="${HX_BENCH_RUNS:-10}"
client="$bin/stage/Windows/MivonLiveTV"
before="${HX_BENCH_BEFORE_DIR:+$HX_BENCH_BEFORE_DIR/stage/Windows/MivonLiveTV}"
host="$bin/stage/Windows/quickhost"
classroom="$bin/tools/hxclassroom"
for program in "$client" "$host" "$classroom" ${before:+"$before"}; do
  [ -x "$program" ] || { echo "bench_client_startup: $program is not built"; exit 0; }
done
clients=(client)
[ -n "$before" ] && clients+=(before)
program_of() { if [ "$1" = before ]; then echo "$before"; else echo "$client"; fi; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "bench_client_startup: no Xvfb or xdotool"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-startup.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 display <"$work/displayfd"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND

"$classroom" --env-file "$work/classroom.env" >"$work/classroom.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -s "$work/classroom.env" ] && break; sleep 0.1; done
# shellcheck disable=SC1091
. "$work/classroom.env"
export HX_WEB_BASE_URL http_proxy="$HX_CLASSROOM_PROXY" HTTP_PROXY="$HX_CLASSROOM_PROXY"
export no_proxy="127.0.0.1,localhost" NO_PROXY="127.0.0.1,localhost"

now() { date +%s%N; }
# The first visible window named like $1. Asked every 10 ms: xdotool's own
# --sync asks every half second, which rounds every start up to 0.5 s and made
# any two starts under it compare as equal.
window() {
  local id
  for _ in $(seq 1 3000); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.01
  done
  echo "bench_client_startup: no window named $1" >&2
  return 1
}
ms() { echo $((($2 - $1) / 1000000)); }
median() { sort -n | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# Starts the program labelled $1 (host, client, before) in a session of its
# own, so that it and every process it starts end together, with its own
# cache folder.
start() {
  local label=$1
  shift
  XDG_CACHE_HOME="$work/cache-$label" setsid "$@" >>"$work/programs.log" 2>&1 &
  echo $!
}
stop() {
  pkill -KILL -s "$1" 2>/dev/null || true
  for _ in $(seq 1 100); do pgrep -s "$1" >/dev/null || break; sleep 0.05; done
}

# One start of the client labelled $1 up to its login window, then its
# sign-in up to the ready window; the two times go to $work/$1.txt and
# $work/$1-signin.txt.
client_run() {
  local label=$1 run=$2 sid login t0
  # A data folder of its own each run.
  export HX_DATA_PATH="$work/data-$label-$run"
  t0=$(now)
  sid=$(start "$label" "$(program_of "$label")")
  login=$(window '^米文直播$')
  ms "$t0" "$(now)" >>"$work/$label.txt"
  # Typing goes to the fields once the login page has read its settings.
  for _ in $(seq 1 200); do
    grep -qs "/login step 3:" "$HX_DATA_PATH"/logs/*.utf8.log && break
    sleep 0.05
  done
  xdotool windowfocus --sync "$login" type --delay 10 "$HX_DEMO_TEACHER"
  xdotool mousemove --window "$login" 150 207 sleep 0.1 click 1 type --delay 10 "$HX_DEMO_PASSCODE"
  t0=$(now)
  xdotool key Return
  window '^米文直播 - 备课室$' >/dev/null
  ms "$t0" "$(now)" >>"$work/$label-signin.txt"
  stop "$sid"
}

# The untimed start of each program that fills its cache folder.
sid=$(start host "$host")
window '^Hello World$' >/dev/null
stop "$sid"
for label in "${clients[@]}"; do
  export HX_DATA_PATH="$work/data-$label-warm"
  sid=$(start "$label" "$(program_of "$label")")
  window '^米文直播$' >/dev/null
  stop "$sid"
done

for run in $(seq 1 "$runs"); do
  # The bare window.
  t0=$(now)
  sid=$(start host "$host")
  window '^Hello World$' >/dev/null
  ms "$t0" "$(now)" >>"$work/host.txt"
  stop "$sid"
  for label in "${clients[@]}"; do client_run "$label" "$run"; done
done

# The dynamic loader's figures of each process up to the first window ($2),
# in the order the processes started: one file per process.
loader_run() {
  local label=$1 name=$2 sid
  shift 2
  mkdir -p "$work/ld-$label"
  export HX_DATA_PATH="$work/data-$label-ld"
  sid=$(LD_DEBUG=statistics LD_DEBUG_OUTPUT="$work/ld-$label/process" start "$label" "$@")
  window "$name" >/dev/null
  # The login route maps its window before the loader of any later process
  # would matter; a moment lets the files be written.
  sleep 0.5
  stop "$sid"
}
loader_report() {
  local label=$1 file
  echo "dynamic loader up to the first window, $label (per process, in start order):"
  for file in $(ls "$work/ld-$label" | sort -t. -k2 -n); do
    # setsid's own figures come first in the file of the process it became;
    # the program's are the last.
    awk -v f="$file" '
      /total startup time in dynamic loader/ {t = $(NF-1)}
      / number of relocations:/ {r = $NF}
      /number of relative relocations/ {rr = $NF}
      END {printf "  %s: %.1f Mcycles, %d symbol relocations, %d relative relocations\n", f, t / 1e6, r, rr}' \
      "$work/ld-$label/$file"
  done
}
loader_run host '^Hello World$' "$host"
for label in "${clients[@]}"; do loader_run "$label" '^米文直播$' "$(program_of "$label")"; done

bare=$(median <"$work/host.txt")
echo "start to the QML host's bare window mapped, median of $runs: $bare ms"
for label in "${clients[@]}"; do
  name="client"
  [ "$label" = before ] && name="client before ($HX_BENCH_BEFORE_DIR)"
  ours=$(median <"$work/$label.txt")
  signin=$(median <"$work/$label-signin.txt")
  echo "== $name"
  echo "start to login window mapped (ms): $(tr '\n' ' ' <"$work/$label.txt")"
  echo "start to login window mapped, median of $runs: $ours ms (target <= 1500 ms: $(awk -v o="$ours" 'BEGIN {print (o <= 1500) ? "met" : "MISSED"}'))"
  awk -v o="$ours" -v b="$bare" 'BEGIN {r = o / b; printf "ratio login window / bare window = %.2f (target <= 2.0: %s)\n", r, (r <= 2.0) ? "met" : "MISSED"}'
  echo "sign-in key to ready window mapped, median of $runs: $signin ms (no target)"
done
echo "bare window (ms): $(tr '\n' ' ' <"$work/host.txt")"
loader_report host
for label in "${clients[@]}"; do loader_report "$label"; done
echo "load average at the end: $(cut -d" " -f1-3 /proc/loadavg) (1, 5, 15 min)"
