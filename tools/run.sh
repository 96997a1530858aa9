#!/usr/bin/env bash
# Builds the project and starts the client program MivonLiveTV from the staged
# install layout (the QML host while no client is built). Its arguments go to
# the program: --username <name>, a "hxlive://" link; pass a start password in
# HX_START_PASSWORD rather than with --password, which others can read in /proc.
#
# Unless HX_WEB_BASE_URL names a web API already, the local classroom stack
# (tools/classroom: web API, storage, mosquitto, nginx-rtmp on loopback) starts
# first, its addresses become the client's settings, and the demo teacher's
# name and pass code are printed. The stack is stopped when the client ends.
#
# The stack's settings also name its RTC signalling server (HX_RTC_SERVER_HOST)
# for calls to the stage. A simulated student can join the room: the stack's settings file, whose path
# is printed, is the argument of tools/classroom/hxstudent (see its head).
# HX_RUN_SKIP_BUILD=1 starts what is built without building (the lesson test,
# which has built it).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${HX_BUILD_DIR:-$top/build}"
[ "${HX_RUN_SKIP_BUILD:-}" = 1 ] || "$top/tools/build.sh"

program="$build/stage/Windows/MivonLiveTV"
[ -x "$program" ] || program="$build/stage/Windows/quickhost"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: starting $program on Qt's offscreen platform"
  export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
fi

classroom="$build/tools/hxclassroom"
if [ -n "${HX_WEB_BASE_URL:-}" ] || [ ! -x "$classroom" ]; then
  exec "$program" "$@"
fi

state=$(mktemp -d "${TMPDIR:-/tmp}/hxclassroom-run-XXXXXX")
chmod 700 "$state"
"$classroom" --env-file "$state/env" >"$state/classroom.log" 2>&1 &
stack=$!
client=
stop_all() {
  [ -n "$client" ] && kill "$client" 2>/dev/null && wait "$client" 2>/dev/null
  kill "$stack" 2>/dev/null && wait "$stack" 2>/dev/null
  rm -rf "$state"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 300); do
  [ -s "$state/env" ] && break
  kill -0 "$stack" 2>/dev/null || { cat "$state/classroom.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$state/env" ] || { echo "the classroom stack did not start" >&2; cat "$state/classroom.log" >&2; exit 1; }
# shellcheck disable=SC1091
. "$state/env"

# The storage host "<bucket>.<endpoint>" is made up: a proxy catches it.
export HX_WEB_BASE_URL
export http_proxy="$HX_CLASSROOM_PROXY" HTTP_PROXY="$HX_CLASSROOM_PROXY"
export no_proxy="127.0.0.1,localhost" NO_PROXY="127.0.0.1,localhost"
echo "classroom: sign in as \"$HX_DEMO_TEACHER\" with the pass code $HX_DEMO_PASSCODE (room $HX_DEMO_ROOM)"
echo "classroom: a second teacher of the room, to take the class over: \"$HX_DEMO_TEACHER2\", pass code $HX_DEMO_PASSCODE2"
echo "classroom: a simulated student (chat, hands up, the call to the stage): $build/tools/hxstudent --env-file $state/env"

# In the background, so that a signal to this script reaches the trap at
# once and ends the client and then the stack, each by its pid.
"$program" "$@" &
client=$!
status=0
wait "$client" || status=$?
client=
exit "$status"
