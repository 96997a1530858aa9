#!/usr/bin/env bash
# Builds the project and starts the main program from the staged install layout.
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
