#pragma once

class QObject;
class QRemoteObjectNode;
class QRemoteObjectReplica;

// The makers of the players' sources and replicas, each defined beside its
// class, which carries the media library's status type. The core's host and
// the route bootstrap refer to them weakly: the program itself, whose routes
// in the executable (the core, the login, the cleanup) need no player,
// links neither these classes nor, through them, the media library and
// FFmpeg, and finds its makers null; the core then takes the sources' makers
// from the players module (HxKernelAdaptorPrivate::enablePlayerSources).
// Every other binary that links the client library has them all: the
// library's users are linked with these names undefined (client/CMakeLists.txt).
#define HX_PLAYER_MAKER(result, name, argument)                                                            \
    extern "C" __attribute__((weak, visibility("hidden"))) result *name(argument)

HX_PLAYER_MAKER(QRemoteObjectReplica, hxMakeAudioPlayerReplica, QRemoteObjectNode *node);
HX_PLAYER_MAKER(QRemoteObjectReplica, hxMakeFieldEffectReplica, QRemoteObjectNode *node);
HX_PLAYER_MAKER(QRemoteObjectReplica, hxMakeVideoPlayerReplica, QRemoteObjectNode *node);
HX_PLAYER_MAKER(QObject, hxMakeAudioPlayerAdaptor, QObject *parent);
HX_PLAYER_MAKER(QObject, hxMakeFieldEffectAdaptor, QObject *parent);
HX_PLAYER_MAKER(QObject, hxMakeVideoPlayerAdaptor, QObject *parent);

// The sources' makers as the players module hands them to the core.
struct HxPlayerSourceMakers
{
    QObject *(*audioPlayer)(QObject *parent);
    QObject *(*fieldEffect)(QObject *parent);
    QObject *(*videoPlayer)(QObject *parent);
};
