#!/usr/bin/env bash
# The runner's own verdicts: what a process of a test leaves behind fails the
# test even when the test program itself exits 0.
#   tst_hxtestrun.sh <hxtest-run.sh>
set -u
runner="$1"
failures=0
out=$(mktemp)
trap 'rm -f "$out"' EXIT

# expect <exit code wanted> <name> <script run as the test program>
expect() {
  local want="$1" name="$2" script="$3" got
  "$runner" "" bash -c "$script" >"$out" 2>&1
  got=$?
  if { [ "$want" -eq 0 ] && [ "$got" -eq 0 ]; } || { [ "$want" -ne 0 ] && [ "$got" -ne 0 ]; }; then
    echo "PASS   : $name (exit $got)"
  else
    echo "FAIL!  : $name: exit $got, wanted $([ "$want" -eq 0 ] && echo 0 || echo 'not 0')"
    sed 's/^/    /' "$out"
    failures=$((failures + 1))
  fi
}

# Where the runner tells the sanitizers to write: "log_path=<prefix>".
prefix='p=${ASAN_OPTIONS##*log_path=}; p=${p%%:*}'

expect 0 "a clean test" 'exit 0'
expect 1 "the test's own failure" 'exit 1'
# A route process: started by the test, its report never on the test's stderr.
expect 1 "a sanitizer report of a child" \
  "$prefix"'; bash -c "printf \"==1==ERROR: AddressSanitizer: heap-use-after-free\\n\" >\"\$0.\$\$\"" "$p"; exit 0'
expect 1 "a leak report of a child" \
  "$prefix"'; bash -c "printf \"==1==ERROR: LeakSanitizer: detected memory leaks\\n\" >\"\$0.\$\$\"" "$p"; exit 0'
expect 1 "undefined behaviour in a child" \
  "$prefix"'; bash -c "printf \"x.cpp:3:5: runtime error: signed integer overflow\\n\" >\"\$0.\$\$\"" "$p"; exit 0'
expect 0 "a warning of the sanitizer runtime is no finding" \
  "$prefix"'; printf "==1==WARNING: ASan is ignoring requested __asan_handle_no_return\\n" >"$p.$$"; exit 0'
expect 1 "an unexpected end that HxTestProcess noted" \
  'echo "ended by signal 6" >"$HX_TEST_REPORTS/process-1-0.txt"; exit 0'
# What the guardian of a run notes of its route processes (MvScheduler).
expect 1 "a route process that ended with a failure code" \
  'printf "/readyUi 42 exit 0\n/liveCore 43 exit 1\n" >>"$HX_SCHEDULER_END_LOG"; exit 0'
expect 0 "route processes that ended with 0 or by a signal" \
  'printf "/readyUi 42 exit 0\n/liveCore 43 signal 9\n@cleanup 44 exit 0\n" >>"$HX_SCHEDULER_END_LOG"; exit 0'
expect 1 "a crash dump in a data folder of the sandbox" \
  'mkdir -p "$HOME/.local/share/prog/crashes"; echo SIGSEGV >"$HOME/.local/share/prog/crashes/prog-core-1-2.dmp"; exit 0'
# Leak reports as LeakSanitizer writes them, the test program's own.
leak() { # <frames beneath the allocator, one a line>
  printf '%s\n' "==1==ERROR: LeakSanitizer: detected memory leaks" "" \
    "Direct leak of 16384 byte(s) in 1 object(s) allocated from:" \
    "    #0 0x7f1 in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69"
  local n=1
  for frame in "$@"; do echo "    #$n 0x7f$n in $frame"; n=$((n + 1)); done
  printf '%s\n' "" "SUMMARY: AddressSanitizer: 16384 byte(s) leaked in 1 allocation(s)."
}
glib="g_malloc (/lib/x86_64-linux-gnu/libglib-2.0.so.0+0x5a658)"
glib2=" (/lib/x86_64-linux-gnu/libglib-2.0.so.0+0x3b8e1)"
# The loader as the symbolizer shows it: its sources, then its module.
loader="call_init elf/dl-init.c:74;_dl_init elf/dl-init.c:121"
start=" (/lib64/ld-linux-x86-64.so.2+0x1ab9f)"
ours="HxKernel::HxKernel() ../core/src/hxkernel.cpp:12 (/build/libMivonLiveCore.so+0x1234)"
qtnew="QRasterPaintEngine::init() (/lib/x86_64-linux-gnu/libQt5Gui.so.5+0x3f562d)"
qtinner=" (/lib/x86_64-linux-gnu/libQt5Quick.so.5+0x21b6bc)"
qtsvg=" (/usr/lib/x86_64-linux-gnu/qt5/plugins/imageformats/libqsvg.so+0x44da)"
qtfactory="QSGRenderContext::textureForFactory(QQuickTextureFactory*, QQuickWindow*) (/lib/x86_64-linux-gnu/libQt5Quick.so.5+0x1dc50b)"
qtimage="QQuickImage::updatePaintNode(QSGNode*, QQuickItem::UpdatePaintNodeData*) (/lib/x86_64-linux-gnu/libQt5Quick.so.5+0x2ba994)"
qtread="QImageReader::read(QImage*) (/lib/x86_64-linux-gnu/libQt5Gui.so.5+0x1abf2b)"
qtload="QQuickPixmap::load(QQmlEngine*, QUrl const&, QRect const&, QSize const&, QFlags<QQuickPixmap::Option>, QQuickImageProviderOptions const&, int, int) (/lib/x86_64-linux-gnu/libQt5Quick.so.5+0x157681)"
ourprovider="RkQmlImageImageProvider::requestTexture(QString const&, QSize*, QSize const&) ../imports/HxQuick/ImageViewer/src/rkqmlimageimageprovider.cpp:21"
qtnode="QSGBatchRenderer::Renderer::nodeWasAdded(QSGNode*, QSGBatchRenderer::Node*) (/lib/x86_64-linux-gnu/libQt5Quick.so.5+0x1a78e7)"
qtchanged="QSGBatchRenderer::Renderer::nodeChanged(QSGNode*, QFlags<QSGNode::DirtyStateBit>) (/lib/x86_64-linux-gnu/libQt5Quick.so.5+0x1a9148)"
ournode="HxStrokeItem::updatePaintNode(QSGNode*, QQuickItem::UpdatePaintNodeData*) ../imports/HxQuick/Whiteboard/src/hxstrokeitem.cpp:40"
ourfactory="RkQmlImageTextureFactory::createTexture(QQuickWindow*) const ../imports/HxQuick/ImageViewer/src/rkqmlimageimageprovider.cpp:114"
qtweak="QtSharedPointer::ExternalRefCountData::getAndRef(QObject const*) (/lib/x86_64-linux-gnu/libQt5Core.so.5+0x10f110)"
qtsoft=" (/lib/x86_64-linux-gnu/libQt5Quick.so.5+0x21311a)"
qtdirty="QQuickWindowPrivate::updateDirtyNode(QQuickItem*) (/lib/x86_64-linux-gnu/libQt5Quick.so.5+0x266bc7)"
for row in "0|GLib's constructor, unwound to the loader|$glib;$glib2;$loader;$start" \
           "1|our constructor, run by the loader|$glib;$ours;$loader;$start" \
           "1|GLib's allocation, unwound fast|$glib" \
           "1|GLib's allocation for our code|$glib;$glib2;$ours" \
           "0|Qt Quick's texture|$qtnew;$qtinner;$qtfactory;$qtimage;$ours" \
           "0|Qt's SVG picture in a texture|$qtnew;$qtsvg;$qtimage;$ours" \
           "1|a texture of our factory|$qtnew;$ourfactory;$qtfactory;$qtimage;$ours" \
           "0|Qt's picture for an image item|$qtread;$qtload;$ours" \
           "1|a picture of our image provider|$qtread;$ourprovider;$qtload;$ours" \
           "1|Qt's allocation, unwound fast|$qtnew" \
           "0|the batch renderer's record of a node|$qtnode;$qtnode;$qtchanged;$ours" \
           "0|the batch renderer's record, unwound fast|$qtnode" \
           "1|a node of ours the renderer keeps|$qtnew;$ournode;$qtnode;$qtchanged" \
           "0|the software renderer's weak reference to an image's texture|$qtweak;$qtsoft;$qtimage;$qtdirty;$ours" \
           "0|the same, from an unnamed image item|$qtweak;$qtsoft;$qtinner;$qtdirty;$ours" \
           "1|a weak reference made for a node of ours|$qtweak;$qtsoft;$ournode;$qtdirty" \
           "1|another block made while the nodes are synchronised|$qtnew;$qtinner;$qtdirty;$ours"; do
  IFS='|' read -r want name frames <<<"$row"
  IFS=';' read -r -a list <<<"$frames"
  leak "${list[@]}" >"$out.leak"
  expect "$want" "leak: $name" "$prefix"'; cp "'"$out.leak"'" "$p.$$"; exit 0'
done
rm -f "$out.leak"
# A child that outlives the test is ended, and its report still counts.
expect 1 "a report written by a child after the test ended" \
  "$prefix"'; (sleep 1; printf "==1==ERROR: LeakSanitizer: detected memory leaks\\n" >"$p.$BASHPID") & exit 0'

echo "Totals: $failures failed"
[ "$failures" -eq 0 ]
