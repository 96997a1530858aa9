#!/usr/bin/env bash
# The staged client live at 960 x 540 on the local classroom stack: the time
# from the "白板" click to the first white frame pulled from nginx-rtmp with
# the low-latency open, beside ffmpeg's x11grab of a 960 x 540 window pushed
# to the same server with the client's encoder settings, its flip timed by
# the same click and the same puller; runs interleaved, the medians and their
# ratio. Then the CPU time of the client's processes (ready window, live
# core and the rest of its session) over 30 s of pushing, beside ffmpeg's:
# once with the virtual camera in the lesson, beside ffmpeg overlaying the
# same camera picture (the same ramp, read from a file) where the client
# shows it, and once without a camera, beside the bare x11grab. Each pair
# runs one after the other in the same run, so both see the same load.
# HX_BENCH_BEFORE_DIR names the build folder of another client (the one
# before a change): it then runs in every run too, between ours and the
# anchor, and its figures are printed beside.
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
before="${HX_BENCH_BEFORE_DIR:+$HX_BENCH_BEFORE_DIR/stage/Windows/MivonLiveTV}"
clients=(client)
if [ -n "$before" ]; then
  [ -x "$before" ] || { echo "bench_client_stream: $before is not built"; exit 0; }
  clients+=(before)
fi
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
camera_spec="cam0|Test Camera|Format_YUYV|640x480|15"
# The anchor's camera: the virtual camera's picture (a grey ramp that moves
# 8 steps a frame, so it repeats after 32 frames), made before anything is
# measured and read in a loop at the camera's rate.
ffmpeg -nostdin -v error -f lavfi -i "nullsrc=s=640x480:r=15:d=$(awk 'BEGIN {print 32 / 15}'),format=yuyv422" \
  -vf "geq=lum='mod(X+N*8\,256)':cb=128:cr=128,format=yuyv422" -frames:v 32 -f rawvideo -pix_fmt yuyv422 \
  "$work/camera.yuv"

logged() { grep -qs "$1" "$HX_DATA_PATH"/logs/*.utf8.log; }
# The frames the client's windows rendered, as far as the log tells: Qt's
# render loop logs each frame with the category below switched on.
export QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true"
frames() { cat "$HX_DATA_PATH"/logs/*.utf8.log 2>/dev/null | grep -ci "frame rendered" || true; }
push_url() { grep -ho 'live push url: rtmp://[^ ]*' "$HX_DATA_PATH"/logs/*.utf8.log | tail -n1 | cut -d' ' -f4; }
# A window that goes while xdotool looks at it makes it fail: it is asked again.
window() {
  local id deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.01
  done
  fail "no window $1"
}

# One class: the client live, the whiteboard flip timed, then the CPU.
client_run() {
  local run="$1" measure_cpu="$2" camera="$3" label="$4" sid login ready stream height program="$client"
  [ "$label" = before ] && program="$before"
  export HX_DATA_PATH="$work/data-$label-$run"
  if [ "$camera" = 1 ]; then export HX_CAMERA_VIRTUAL="$camera_spec"; else unset HX_CAMERA_VIRTUAL; fi
  start sid "$program"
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
  flip_time "$stream" 917 $((height - 68)) >>"$work/$label.txt"
  if [ "$measure_cpu" = 1 ]; then
    echo "camera $camera:" >>"$work/$label-processes.txt"
    local frames_before
    frames_before=$(frames)
    cpu_of "$sid" "$work/$label-processes.txt" >>"$work/$label-cpu-$camera.txt"
    echo $(($(frames) - frames_before)) >"$work/$label-frames-$camera.txt"
  fi
  stop "$watch_sid"
  stop "$sid"
}

# The anchor: the same area of the screen, grabbed and pushed by ffmpeg with
# the encoder settings the live library uses at 960 x 540 (libx264 superfast,
# zerolatency, CABAC, sub-pixel refinement 2 over the preset's 1, motion
# search range 64, 300 kbit/s, 15 fps, a key frame a second, no B frames, AAC
# 64 kbit/s at 44.1 kHz from the same microphone), so that both encoders do
# the same work. The pointer stays out
# of the grab, as it is out of the client's picture.
# With the camera, its picture goes where the client's camera view shows it
# in the pushed picture: 200 x 150 at the top right, the 640 x 480 picture
# cut to 16:9 and filling the view's height, as the camera view crops it.
anchor_run() {
  local measure_cpu="$1" camera="$2" qml push flip
  local inputs=(-f x11grab -draw_mouse 0 -framerate 15 -video_size 960x540 -i "$DISPLAY+0,0" -f pulse -i virt_mic_in)
  local video=()
  if [ "$camera" = 1 ]; then
    inputs+=(-stream_loop -1 -re -f rawvideo -pix_fmt yuyv422 -video_size 640x480 -framerate 15 -i "$work/camera.yuv")
    video=(-filter_complex "[2:v]crop=640:360,scale=267:150,crop=200:150[cam];[0:v][cam]overlay=756:4[v]" -map "[v]"
      -map 1:a)
  fi
  start qml "$qmlscene" "$flipper"
  flip=$(window '^colour flip$')
  sleep 1
  start push ffmpeg -nostdin -v error "${inputs[@]}" "${video[@]}" \
    -c:v libx264 -preset superfast -tune zerolatency -coder cabac -subq 2 -me_range 64 -pix_fmt yuv420p \
    -b:v 300k -minrate 300k -maxrate 400k -bufsize 400k -g 15 -bf 0 -qmin 20 -qmax 32 -qcomp 1.0 \
    -c:a aac -b:a 64k -ar 44100 -f flv "${url%%\?*}"
  watch_dark "$url"
  flip_time "$flip" 100 270 >>"$work/anchor.txt"
  if [ "$measure_cpu" = 1 ]; then
    cpu_of "$push" /dev/null >>"$work/anchor-cpu-$camera.txt"
  fi
  stop "$watch_sid"
  stop "$push"
  stop "$qml"
}

load_before=$(cut -d" " -f1-3 /proc/loadavg)
# The first run measures the CPU with the camera, the second without; the
# flips of every run are with the camera, as a lesson has it.
[ "$runs" -ge 2 ] || runs=2
for run in $(seq 1 "$runs"); do
  cpu=$((run <= 2 ? 1 : 0))
  camera=$((run == 2 ? 0 : 1))
  for label in "${clients[@]}"; do
    start_stack
    client_run "$run" "$cpu" "$camera" "$label"
    [ "$label" = "${clients[-1]}" ] && break
    stop_stack
  done
  # The anchor pushes to the last client's address on its stack; nginx-rtmp
  # lets go of the stream name once the client's connection is gone.
  sleep 2
  anchor_run "$cpu" "$camera"
  stop_stack
done

bare=$(median <"$work/anchor.txt")
hz=$(getconf CLK_TCK)
echo "flips, ffmpeg x11grab (ms): $(tr '\n' ' ' <"$work/anchor.txt")"
echo "ffmpeg x11grab push, click to white pulled frame, median of $runs: $bare ms"
for label in "${clients[@]}"; do
  name="client"
  [ "$label" = before ] && name="client before ($HX_BENCH_BEFORE_DIR)"
  ours=$(median <"$work/$label.txt")
  echo "== $name"
  echo "flips (ms): $(tr '\n' ' ' <"$work/$label.txt")"
  echo "whiteboard click to white pulled frame, median of $runs: $ours ms"
  awk -v o="$ours" -v b="$bare" 'BEGIN {r = o / b; printf "flip ratio client / ffmpeg = %.2f (target <= 0.5: %s)\n", r, (r <= 0.5) ? "met" : "MISSED"}'
  echo "processes (pid, ticks of $hz a second, command):"
  sed 's/^/  /' "$work/$label-processes.txt"
  for camera in 1 0; do
    ours=$(cat "$work/$label-cpu-$camera.txt")
    cost=$(cat "$work/anchor-cpu-$camera.txt")
    if [ "$camera" = 1 ]; then what="with the camera"; target=2.0; anchor="ffmpeg x11grab + camera overlay"
    else what="without a camera"; target=1.5; anchor="ffmpeg x11grab"; fi
    awk -v o="$ours" -v b="$cost" -v hz="$hz" -v s="$cpu_seconds" -v w="$what" -v t="$target" -v a="$anchor" 'BEGIN {
      printf "CPU over %d s of pushing %s: client %.2f s, %s %.2f s\n", s, w, o / hz, a, b / hz
      r = o / b; printf "ratio client / ffmpeg %s = %.2f (target <= %.1f: %s)\n", w, r, t, (r <= t) ? "met" : "MISSED" }'
    echo "frames rendered by the client's windows over $cpu_seconds s $what: $(cat "$work/$label-frames-$camera.txt")"
  done
done
echo "load average at the start: $load_before, at the end: $(cut -d" " -f1-3 /proc/loadavg) (1, 5, 15 min)"
