#!/usr/bin/env bash
# Installs every Debian 12 package the build, the programs and the tests need.
# Safe to rerun: it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git python3
  libgtest-dev libbenchmark-dev
  # Qt 5.15
  qtbase5-dev qtbase5-dev-tools qtbase5-private-dev libqt5sql5-sqlite libqt5opengl5-dev
  qtdeclarative5-dev qtdeclarative5-dev-tools qtdeclarative5-private-dev qtquickcontrols2-5-dev
  libqt5remoteobjects5-dev libqt5remoteobjects5-bin
  qtmultimedia5-dev libqt5multimedia5-plugins
  qtwebengine5-dev libqt5webchannel5-dev libqt5svg5-dev
  qttools5-dev qttools5-dev-tools
  qml-module-qtquick2 qml-module-qtquick-controls qml-module-qtquick-controls2 qml-module-qtquick-templates2
  qml-module-qtquick-dialogs qml-module-qtquick-layouts qml-module-qtquick-window2 qml-module-qtqml-models2
  qml-module-qtquick-privatewidgets qml-module-qt-labs-settings qml-module-qt-labs-folderlistmodel
  qml-module-qtgraphicaleffects qml-module-qtremoteobjects qml-module-qtwebengine qml-module-qtwebchannel
  qml-module-qtmultimedia qml-module-qttest
  qttranslations5-l10n # Qt's own catalogue: the file dialogs and message boxes in Chinese with the rest
  # media
  libavformat-dev libavcodec-dev libavutil-dev libavdevice-dev libavfilter-dev libswresample-dev libswscale-dev ffmpeg
  libsdl2-dev libsoundtouch-dev libspeexdsp-dev libyuv-dev libsndfile1-dev libsamplerate0-dev libopus-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly
  gstreamer1.0-nice gstreamer1.0-libav
  # other libraries
  libquazip5-dev libhtmlcxx-dev libutfcpp-dev libssl-dev openssl zlib1g-dev libsqlite3-dev sqlite3
  libmosquitto-dev libmosquittopp-dev libudev-dev
  libx11-dev libxcb1-dev libxcb-keysyms1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxext-dev libgl1-mesa-dri
  libpulse-dev p7zip-full
  # test peers and headless running
  mosquitto mosquitto-clients nginx libnginx-mod-rtmp
  xvfb xauth x11-utils xdotool pulseaudio pulseaudio-utils
  openbox # the whole-lesson test and run.sh: a window manager, under which the client behaves as on a desktop
  fonts-dejavu-core fonts-wqy-microhei
  unicode-data # core: the Unihan readings tools/pinyin/make_table.py regenerates the pinyin table from
  unzip zip # installer: the archives of the unzip tests and the reference of the unpacking benchmark
  clang libclang-rt-14-dev # classroom plugins: libFuzzer builds of the fuzz targets (cmake/HxFuzz.cmake)
  desktop-file-utils # platform/win: desktop-file-validate checks the shortcuts and the URL handler
  trayer # client ui: a notification area under Xvfb for the tray icon test
  qt5-gtk-platformtheme # image viewer, screenshot: the desktop's own file dialog (GTK 3) for the save tests under Xvfb
  xclip # text editor, screenshot: a second X client offering and reading clipboard formats
  qmlscene # client benchmarks: the anchor's colour-flip window beside the stream window
  libqrencode-dev zbar-tools # offline player: the web site's QR code in the About card, and zbarimg reading it back in the tests
  rapidjson-dev # offline player and core services: the header-only JSON parser of lesson replies, data.json imports, broker messages and web answers
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
echo "installing ${#missing[@]} missing packages: ${missing[*]}"
as_root apt-get update -q
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
