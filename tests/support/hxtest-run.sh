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
#
# The test fails, whatever its own verdict, when any process it started (the
# route processes of a program it starts included) left a sanitizer report,
# a crash dump in a data folder of the sandbox, an unexpected end noted by
# HxTestProcess (HX_TEST_REPORTS), or, as a route process of a run, ended with
# a failure code (HX_SCHEDULER_END_LOG); each is printed after the test's output.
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

# A process that unwinds every allocation in full (fast_unwind_on_malloc=0)
# and registers code frames at run time deadlocks: libgcc's _Unwind_Find_FDE
# allocates while it holds its lock, to sort the frames registered since, and
# the sanitizer unwinds that allocation into the same lock. Mesa's llvmpipe
# registers the frames of each shader it compiles, so a window's render thread
# stops for good at its first shader (the window stays black, its GUI thread
# waits for the render thread). softpipe draws without compiling.
if [ -f "$keep" ] && [[ "${LSAN_OPTIONS:-}:${ASAN_OPTIONS:-}" == *fast_unwind_on_malloc=0* ]]; then
  export GALLIUM_DRIVER=softpipe
fi

# Every process of the test writes its sanitizer reports into a file of its
# own here (report.<pid>), not into a stream that the test may never read,
# such as the stderr of a route process. The sanitizers read both variables.
reports="$sandbox/reports"
mkdir -p "$reports"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$reports/report"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$reports/report"
# Leaks are judged here, from the reports, so a leak report does not end the
# process by itself (exitcode concerns leaks only while abort_on_error is set:
# every other finding still aborts).
export LSAN_OPTIONS="$LSAN_OPTIONS:exitcode=0"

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

# Set only now: the peers started above are not the test's processes.
export HX_TEST_REPORTS="$reports"
# The guardian of each run of the program that the test starts notes there
# how each route process ended (MvScheduler): no test sees those codes itself.
export HX_SCHEDULER_END_LOG="$reports/route-ends"
if [ -f "$keep" ]; then
  LD_PRELOAD="$keep${LD_PRELOAD:+:$LD_PRELOAD}" "$@"
else
  "$@"
fi
status=$?

# Processes of the test that are still ending (routes the guardian ends once
# their core has gone) write their leak reports as they exit.
of_the_test() (
  # The commands of this look-up are no processes of the test.
  unset HX_TEST_REPORTS
  grep -zlsxF "HX_TEST_REPORTS=$reports" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 | tr '\n' ' '
)
for _ in $(seq 150); do
  [ -z "$(of_the_test)" ] && break
  sleep 0.1
done
left=$(of_the_test)
if [ -n "$left" ]; then
  echo "hxtest-run: still running 15 s after the test ended, now killed: $left"
  ps -o pid,ppid,args -p "${left// /,}" 2>/dev/null
  for pid in $left; do kill -KILL "$pid" 2>/dev/null; done
fi

# The leaks of a LeakSanitizer report that are no fault of ours, by the shape
# of the whole stack, which no suppression can name (a suppression matches a
# name anywhere in the stack, so it also waives what a library allocates for
# code of ours that it calls). The stack must be unwound far enough to show
# its shape (the fast unwinder stops at the first frame of a library built
# without frame pointers; tests that need these waivers unwind in full), and
# a leak is waived only as one of:
# - GLib's constructor: GLib leaks the first block of its quark table on
#   purpose once the table grows. Beneath the allocator every frame is
#   GLib's, and the stack ends in the dynamic loader that ran it.
# - Qt Quick's own image textures: its software textures, with their pixmaps
#   and the SVG pictures painted into them, stay in a cycle at exit. Between
#   the allocator and Qt's texture or image code
#   (QSGRenderContext::textureForFactory, QQuickImage::updatePaintNode,
#   QQuickPixmap::load, QQuickTextureFactory::textureFactoryForImage, the SVG
#   image plugin) every frame is a system library's: no texture factory or
#   image provider of ours made it.
# - The batch renderer's records of clip nodes: a few stay behind at exit even
#   when every window went before the application object. Made by
#   QSGBatchRenderer::Renderer::nodeWasAdded itself, for its own bookkeeping,
#   never for a node of ours.
# - The weak references the software renderer keeps to the textures of Qt's
#   own image items, part of the same cycle as their textures: a shared
#   pointer's count block (QtSharedPointer::ExternalRefCountData::getAndRef
#   right beneath the allocator) made while a window synchronises its items'
#   nodes (QQuickWindowPrivate::updateDirtyNode), every frame between them a
#   system library's, so no item of ours made the node.
# Prints how many leaks stay (1 for a report without any).
leaks_left() {
  awk '
    function close_leak() {
      if (!inleak) return
      if (!(frames > 0 && ((gliball && lastloader) || qtanchor))) kept++
      inleak = 0
    }
    /^(Direct|Indirect) leak of / {
      close_leak(); inleak = 1; leaks++
      frames = 0; gliball = 1; lastloader = 0; qtanchor = 0; oursabove = 0; weakref = 0
      next
    }
    inleak && /^ *#[0-9]+ / {
      if ($0 ~ /libsanitizer|libasan\.so/) next
      frames++
      if (frames == 1) weakref = ($0 ~ / in QtSharedPointer::ExternalRefCountData::getAndRef\(/)
      # The loader, by its module or, where it is symbolized, its sources.
      lastloader = ($0 ~ /\/ld-linux[^ )]*\.so/ || $0 ~ / in (call_init|_dl_init|_dl_start_user) elf\/dl-/)
      syslib = lastloader || $0 ~ /\((\/usr)?\/lib(64|\/x86_64-linux-gnu)?\/[^ )]*\)$/
      if (!lastloader && $0 !~ /\/libglib-2\.0\.so/) gliball = 0
      if (!qtanchor && !oursabove && syslib && ($0 ~ / in QSGRenderContext::textureForFactory\(/ \
          || $0 ~ / in QQuickImage::updatePaintNode\(/ || $0 ~ / in QQuickTextureFactory::textureFactoryForImage\(/ \
          || $0 ~ / in QQuickPixmap::load\(/ || $0 ~ / in QSGBatchRenderer::Renderer::nodeWasAdded\(/ \
          || $0 ~ /\/imageformats\/libqsvg\.so/ \
          || (weakref && $0 ~ / in QQuickWindowPrivate::updateDirtyNode\(/)))
        qtanchor = 1
      if (!syslib) oursabove = 1
      next
    }
    inleak { close_leak() }
    END { close_leak(); print (leaks ? kept + 0 : 1) }' "$1"
}

faults=0
for file in "$reports"/report.* "$reports"/process-* "$reports"/route-ends; do
  [ -s "$file" ] || continue
  case "$file" in
    */route-ends)
      # "<route> <pid> exit <code>"; ends by a signal are judged by the dumps
      # and reports they leave, or were sent on purpose.
      failed=$(awk '$3 == "exit" && $4 != "0"' "$file")
      [ -n "$failed" ] || continue
      echo "hxtest-run: FAIL: route processes of the test ended with a failure code:"; faults=1
      echo "$failed"
      continue ;;
    */report.*)
      if grep -q 'ERROR: LeakSanitizer' "$file" && ! grep -qE 'ERROR: (Address|UndefinedBehavior)Sanitizer|runtime error:' "$file" \
        && [ "$(leaks_left "$file")" -eq 0 ]; then
        echo "hxtest-run: leaks of GLib's constructor and Qt Quick's textures and renderer only (waived) in process ${file##*.}"
        continue
      fi
      # Warnings of the runtime that are no finding stay notes.
      if grep -qE 'ERROR: [A-Za-z]*Sanitizer|runtime error:|^SUMMARY: ' "$file"; then
        echo "hxtest-run: FAIL: sanitizer report of process ${file##*.}:"; faults=1
      else
        echo "hxtest-run: note of the sanitizer runtime in process ${file##*.}:"
      fi ;;
    *) echo "hxtest-run: FAIL: a process of the test ended unexpectedly:"; faults=1 ;;
  esac
  cat "$file"
done
# Dumps in data folders of the sandbox that no test folder took away with it.
while IFS= read -r -d '' dump; do
  echo "hxtest-run: FAIL: crash dump $dump:"; faults=1
  head -c 16384 "$dump"; echo
done < <(find "$sandbox" -path '*/crashes/*' -name '*.dmp' -print0 2>/dev/null)
[ "$faults" -eq 0 ] || [ "$status" -ne 0 ] || status=1
exit "$status"
