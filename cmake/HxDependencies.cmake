# Every outside library is looked up once, here; deliverables link the
# imported targets.
find_package(Qt5 5.15 REQUIRED COMPONENTS
  Core Gui Widgets Network Xml Sql Qml Quick QuickControls2 QuickWidgets
  RemoteObjects Multimedia WebEngine WebEngineWidgets WebChannel Svg
  UiPlugin LinguistTools Test Concurrent)

find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libavdevice libavfilter libswresample libswscale)
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
pkg_check_modules(QUAZIP REQUIRED IMPORTED_TARGET quazip)
pkg_check_modules(HTMLCXX REQUIRED IMPORTED_TARGET htmlcxx)
pkg_check_modules(MOSQUITTO REQUIRED IMPORTED_TARGET libmosquitto)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse libpulse-simple)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(GSTREAMER REQUIRED IMPORTED_TARGET
  gstreamer-1.0 gstreamer-app-1.0 gstreamer-webrtc-1.0 gstreamer-sdp-1.0 gstreamer-video-1.0)
pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-ewmh xcb-icccm)

# The chat room's cache and the offline player's store read their pages
# through the SQLite handle of Qt's driver, which is the system's libsqlite3.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)

find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
find_package(utf8cpp REQUIRED)
find_package(X11 REQUIRED)

# libyuv ships neither a pkg-config file nor a CMake package.
find_library(YUV_LIBRARY NAMES yuv REQUIRED)
find_path(YUV_INCLUDE_DIR NAMES libyuv.h REQUIRED)
add_library(yuv::yuv UNKNOWN IMPORTED)
set_target_properties(yuv::yuv PROPERTIES IMPORTED_LOCATION "${YUV_LIBRARY}"
                                          INTERFACE_INCLUDE_DIRECTORIES "${YUV_INCLUDE_DIR}")

# QuaZip 0.9 puts its headers in a sub-folder that its .pc file does not name.
set_property(TARGET PkgConfig::QUAZIP APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES /usr/include/quazip5)

if(HX_BUILD_TESTS OR HX_BUILD_BENCHMARKS)
  find_package(GTest)
  find_package(benchmark)
  # The chat room's tests write their huge pictures with zlib.
  find_package(ZLIB REQUIRED)
endif()
