#!/usr/bin/env bash
# The staged client live at 960 x 540 on the local classroom stack: the time
# from the "白板" click to the first white frame pulled from nginx-rtmp with
# the low-latency open, beside ffmpeg's x11grab of a 960 x 540 window pushed
# to the same server with the client's encoder settings, its flip timed by
# the same click and the same puller; runs interleaved, the medians and their
# ratio. Then the CPU time of the client's processes (ready window, live
# core and the rest of its session) over 30 s of pushing, beside ffmpeg's.
# The whiteboard page has no way back to the dark page, so each client flip
# is a class of its own: sign in, "进入房间", "上课", wait for dark frames,
# "白板".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# An X server and a PulseAudio microphone of the benchmark's own, from the
# tests' sandbox.
if [ -z "${HX_STREAM_BENCH_SANDBOX:-}" ]; then
  export HX_STREAM_BENCH_SANDBOX=1
  exec "@HXTEST_RUN@" x11,pulse "$0" "$@"
fi
bin="${HX_BENCH_BUILD_DIR:-$(cd "$here/.." && pwd)}"
runs="${HX_BENCH_RUNS:-5}"
cpu_seconds="${HX_BENCH_CPU_SECONDS:-30}"
client="$bin/stage/Windows/MivonLiveTV"
classroom="$bin/tools/hxclassroom"
qmlscene=/usr/lib/qt5/bin/qmlscene
watcher="$here/bench_client_colourwatch.py"
flipper="$here/bench_client_flip.qml"
for program in "$client" "$classroom" "$qmlscene"; do
  [ -x "$program" ] || { echo "bench_client_stream: $program is not built"; exit 0; }
done
for tool in xdotool python3 ffmpeg; do
  command -v "$tool" >/dev/null || { echo "bench_client_stream: no $tool"; exit 0; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-stream.XXXXXX")
pids=()
sessions=()
cleanup() {
  for sid in "${sessions[@]}"; do pkill -KILL -s "$sid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
fail() {
  echo "bench_client_stream: $*"
  tail -n 40 "$work"/programs.log "$work"/classroom.log 2>/dev/null || true
  exit 1
}
# Waits up to $2 seconds for a command to succeed.
await() {
  local what="$1" seconds="$2"
  shift 2
  local deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do "$@" && return 0; sleep 0.05; done
  fail "no $what after $seconds s"
}
# Starts a program in a session of its own, so that it and every process it
# starts end together; the variable named first gets the session's id.
start() {
  local name="$1"
  shift
  setsid "$@" >>"$work/programs.log" 2>&1 &
  sessions+=($!)
  printf -v "$name" %s "$!"
  # Killed at the end without a word from the shell.
  disown
}
stop() {
  pkill -KILL -s "$1" 2>/dev/null || true
  for _ in $(seq 1 100); do pgrep -s "$1" >/dev/null || break; sleep 0.05; done
}
# User and system clock ticks of each process of a session: "pid ticks args".
ticks() {
  local pid stat
  for pid in $(pgrep -s "$1"); do
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    stat=${stat##*) }
    set -- $stat
    echo "$pid $((${12} + ${13})) $(tr '\0' ' ' <"/proc/$pid/cmdline" | sed 's|^[^ ]*/||' | cut -c1-60)"
  done
}
# The ticks a session spent over the measured seconds, in total; each
# process's share goes to the file named second.
cpu_of() {
  ticks "$1" >"$work/before"
  sleep "$cpu_seconds"
  ticks "$1" >"$work/after"
  awk 'NR == FNR {b[$1] = $2; next} {d = $2 - b[$1]; t += d; $2 = d; print >"/dev/stderr"} END {print t}' \
    "$work/before" "$work/after" 2>>"$2"
}
# Starts the puller on the stream and waits for the dark picture; the flip
# comes once it has been steady for a second.
watch_dark() {
  setsid python3 -u "$watcher" "$1" >"$work/colours" 2>>"$work/programs.log" &
  sessions+=($!)
  watch_sid=$!
  disown
  await "dark pulled picture" 60 grep -q '^dark' "$work/colours"
  sleep 1
}
flip_time() {
  local t0
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.2
  t0=$(now)
  xdotool click 1
  await "white pulled picture" 20 grep -q '^white' "$work/colours"
  awk -v t0="$t0" '$1 == "white" {print int(($2 - t0) / 1000000); exit}' "$work/colours"
}

ffmpeg -nostdin -v error -re -f lavfi -i sine=frequency=1000:sample_rate=48000 -f pulse -device virt_mic tone \
  >"$work/tone.log" 2>&1 &
pids+=($!)
# A stack of its own for each class: the client is killed rather than
# ending its class, and the stack would hold it as the pusher for a while.
start_stack() {
  rm -f "$work/classroom.env"
  setsid "$classroom" --env-file "$work/classroom.env" >"$work/classroom.log" 2>&1 &
  stack=$!
  sessions+=($!)
  disown
  await "classroom stack" 20 test -s "$work/classroom.env"
  # shellcheck disable=SC1091
  . "$work/classroom.env"
  export HX_WEB_BASE_URL http_proxy="$HX_CLASSROOM_PROXY" HTTP_PROXY="$HX_CLASSROOM_PROXY"
}
stop_stack() {
  kill "$stack" 2>/dev/null || true
  sleep 1
  stop "$stack"
}
export no_proxy="127.0.0.1,localhost" NO_PROXY="127.0.0.1,localhost"
export HX_CAMERA_VIRTUAL="cam0|Test Camera|Format_YUYV|640x480|15"

logged() { grep -qs "$1" "$HX_DATA_PATH"/logs/*.utf8.log; }
push_url() { grep -ho 'live push url: rtmp://[^ ]*' "$HX_DATA_PATH"/logs/*.utf8.log | tail -n1 | cut -d' ' -f4; }
window() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n1; }

# One class: the client live, the whiteboard flip timed, then the CPU.
client_run() {
  local run="$1" measure_cpu="$2" sid login ready stream height
  export HX_DATA_PATH="$work/data-$run"
  start sid "$client"
  login=$(window '^米文直播$')
  await "login page" 20 logged "/login step 3:"
  sleep 0.5
  xdotool windowfocus --sync "$login" type --delay 20 "$HX_DEMO_TEACHER"
  xdotool mousemove --window "$login" 150 207 sleep 0.1 click 1 type --delay 20 "$HX_DEMO_PASSCODE"
  xdotool key Return
  ready=$(window '^米文直播 - 备课室$')
  await "room info" 20 logged "request room info succeeded"
  await "push address" 20 logged "live push url: "
  url=$(push_url)
  xdotool mousemove --window "$ready" 100 205 sleep 0.1 click 1
  stream=$(window '^Demo lesson$')
  height=$(xdotool getwindowgeometry --shell "$stream" | sed -n 's/^HEIGHT=//p')
  sleep 2
  attend() {
    logged room_status_online && return 0
    xdotool mousemove --window "$stream" 64 $((height - 45)) sleep 0.1 click 1
    sleep 1
    logged room_status_online
  }
  await "class start" 30 attend
  watch_dark "$url"
  flip_time "$stream" 917 $((height - 68)) >>"$work/client.txt"
  if [ "$measure_cpu" = 1 ]; then
    cpu_of "$sid" "$work/client-processes.txt" >>"$work/client-cpu.txt"
  fi
  stop "$watch_sid"
  stop "$sid"
}

# The anchor: the same area of the screen, grabbed and pushed by ffmpeg with
# the encoder settings the live library uses at 960 x 540 (libx264 superfast,
# zerolatency, CABAC, 300 kbit/s, 15 fps, a key frame a second, no B frames,
# AAC 64 kbit/s at 44.1 kHz from the same microphone). The pointer stays out
# of the grab, as it is out of the client's picture.
anchor_run() {
  local measure_cpu="$1" qml push flip
  start qml "$qmlscene" "$flipper"
  flip=$(window '^colour flip$')
  sleep 1
  start push ffmpeg -nostdin -v error -f x11grab -draw_mouse 0 -framerate 15 -video_size 960x540 -i "$DISPLAY+0,0" \
    -f pulse -i virt_mic_in -c:v libx264 -preset superfast -tune zerolatency -coder cabac -pix_fmt yuv420p \
    -b:v 300k -minrate 300k -maxrate 400k -bufsize 400k -g 15 -bf 0 -qmin 20 -qmax 32 -qcomp 1.0 \
    -c:a aac -b:a 64k -ar 44100 -f flv "${url%%\?*}"
  watch_dark "$url"
  flip_time "$flip" 100 270 >>"$work/anchor.txt"
  if [ "$measure_cpu" = 1 ]; then
    cpu_of "$push" /dev/null >>"$work/anchor-cpu.txt"
  fi
  stop "$watch_sid"
  stop "$push"
  stop "$qml"
}

for run in $(seq 1 "$runs"); do
  start_stack
  client_run "$run" $((run == 1 ? 1 : 0))
  # nginx-rtmp lets go of the stream name once the client's connection is gone.
  sleep 2
  anchor_run $((run == 1 ? 1 : 0))
  stop_stack
done

ours=$(median <"$work/client.txt")
bare=$(median <"$work/anchor.txt")
echo "flips, client (ms): $(tr '\n' ' ' <"$work/client.txt")"
echo "flips, ffmpeg x11grab (ms): $(tr '\n' ' ' <"$work/anchor.txt")"
echo "whiteboard click to white pulled frame, median of $runs: $ours ms (target <= 400 ms: $(awk -v o="$ours" 'BEGIN {print (o <= 400) ? "met" : "MISSED"}'))"
echo "ffmpeg x11grab push, click to white pulled frame, median of $runs: $bare ms"
awk -v o="$ours" -v b="$bare" 'BEGIN {r = o / b; printf "ratio client / ffmpeg = %.2f (target <= 1.0: %s)\n", r, (r <= 1.0) ? "met" : "MISSED"}'
ours=$(cat "$work/client-cpu.txt")
bare=$(cat "$work/anchor-cpu.txt")
hz=$(getconf CLK_TCK)
echo "client processes (pid, ticks of $hz a second, command):"
sed 's/^/  /' "$work/client-processes.txt"
awk -v o="$ours" -v b="$bare" -v hz="$hz" -v s="$cpu_seconds" 'BEGIN {
  printf "CPU over %d s of pushing: client %.2f s, ffmpeg %.2f s\n", s, o / hz, b / hz
  r = o / b; printf "ratio client / ffmpeg = %.2f (aim <= 1.3: %s)\n", r, (r <= 1.3) ? "met" : "MISSED" }'
echo "load average at the end: $(cut -d" " -f1-3 /proc/loadavg) (1, 5, 15 min)"
