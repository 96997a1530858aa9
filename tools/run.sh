#!/usr/bin/env bash
# Builds the project and starts the client program MivonLiveTV from the staged
# install layout (the QML host while no client is built). Its arguments go to
# the program: --username <name>, a "hxlive://" link; pass a start password in
# HX_START_PASSWORD rather than with --password, which others can read in /proc.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${HX_BUILD_DIR:-$top/build}"
"$top/tools/build.sh"

program="$build/stage/Windows/MivonLiveTV"
[ -x "$program" ] || program="$build/stage/Windows/quickhost"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: starting $program on Qt's offscreen platform"
  export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
fi
exec "$program" "$@"
