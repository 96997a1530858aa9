#pragma once

class QRemoteObjectNode;
class QRemoteObjectReplica;

// The makers of the players' replicas, each defined beside its class, which
// carries the media library's status type. The route bootstrap refers to
// them weakly: a binary that never names a player replica (the program
// itself, whose login and cleanup routes have no players) links neither the
// replicas nor, through them, the media library and FFmpeg, and finds the
// maker null; one that uses a player links its maker, and the bootstrap
// acquires that replica as the flags ask.
#define HX_PLAYER_REPLICA_MAKER(name)                                                                       \
    __attribute__((weak, visibility("hidden"))) QRemoteObjectReplica *name(QRemoteObjectNode *node)

HX_PLAYER_REPLICA_MAKER(hxMakeAudioPlayerReplica);
HX_PLAYER_REPLICA_MAKER(hxMakeFieldEffectReplica);
HX_PLAYER_REPLICA_MAKER(hxMakeVideoPlayerReplica);
