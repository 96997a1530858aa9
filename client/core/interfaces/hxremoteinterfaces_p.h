/*
 * Turns one macro list per interface into two things that must agree: an enum of property indexes
 * and a run-time table of names, type names and initial values. Each list takes a macro P and
 * applies it to every property; HX_REMOTE_INTERFACE expands the same list twice, once with
 * HX_REMOTE_INDEX and once with HX_REMOTE_PROPERTY. A property's index is therefore its place in
 * the table, and also its place in the list that hxInitialValues makes from it. Inserting or
 * moving an entry shifts the indexes after it, so the order is part of the interface.
 */
#pragma once

// The properties of each remote-object interface between the core (the
// adaptors, the sources) and the other processes (the replicas), in the
// order of their Q_PROPERTY lines: type, name, and the value a replica shows
// until the source's state arrives. The replicas take their initial values
// and their property indexes from these lists; the Q_PROPERTY lines and the
// class infos, which moc and the remote-object signatures read, stay written
// out in the classes, and a test holds the two to each other.

#include "hxservicedefaults.h"

#include <hxmediaplayer.h>

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

// One row of an interface's table. The row carries no index of its own: its position in the
// HxRemoteInterface vector is the index.
struct HxRemoteProperty
{
    // Points to a string literal made by the # operator, as typeName does, so it lives as long as
    // the program and copies of the row may share it.
    const char *name;
    // The type exactly as the list spells it, for example HxMediaPlayer::Status with its
    // qualifier; an alias stays an alias.
    const char *typeName;
    // Holds a value of the declared type even where that value is empty: a QString() here is a
    // QVariant of type QString, not an invalid QVariant.
    QVariant initial;
};
using HxRemoteInterface = QVector<HxRemoteProperty>;

// Yields a bare enumerator and drops the type and the value. With no explicit numbers the
// enumerators count from 0 in list order, which is what ties them to the table's rows.
#define HX_REMOTE_INDEX(type, name, initial) name,
// The explicit fromValue<type> converts the value to the declared type first, so status is stored
// as an HxMediaPlayer::Status. Commas matter in the arguments: QSize(960, 540) passes as one
// because parentheses guard its comma, but a template type with two parameters would be split at
// the comma between its angle brackets, so such a type needs an alias like QVariantMap.
#define HX_REMOTE_PROPERTY(type, name, initial)                                                              \
    HxRemoteProperty {#name, #type, QVariant::fromValue<type>(initial)},

// Strips the table down to its values, keeping the order, so that values[i] belongs to the
// property with index i. An empty table gives an empty list.
inline QVariantList hxInitialValues(const HxRemoteInterface &interface)
{
    QVariantList values;
    values.reserve(interface.size());
    // Each initial is a QVariant and is appended as a single element, even when it holds a list
    // itself: passwordList takes up one place, so the values after it keep their indexes.
    for (const HxRemoteProperty &property : interface)
        values << property.initial;
    return values;
}

// The kernel replica shows the built-in service configuration until the
// core's values arrive.
#define HX_KERNEL_PROPERTIES(P)                                                                              \
    P(QString, username, QString())                                                                          \
    P(QString, password, QString())                                                                          \
    P(QString, roomid, QString())                                                                            \
    P(QString, userid, QString())                                                                            \
    P(QString, accessToken, QString())                                                                       \
    P(QString, mqttHost, HxServiceDefaults::mqttHost())                                                      \
    P(QString, mqttPort, QStringLiteral("1883"))                                                             \
    P(QString, ossEndPoint, HxServiceDefaults::ossEndPoint())                                                \
    P(QString, ossAccessId, HxServiceDefaults::ossAccessId())                                                \
    P(QString, ossBucketName, QStringLiteral("brisek-live"))                                                 \
    P(QString, ossAccessSecret, HxServiceDefaults::ossAccessSecret())                                        \
    P(QString, ossDomainName, HxServiceDefaults::ossDomainName())                                            \
    P(QStringList, passwordList, QStringList())                                                              \
    P(int, desktopShareHwnd, -1)                                                                             \
    P(bool, hasNewVersion, false)

// The smallest list shows the numbering: roomInfo becomes 0, addressBook 1 and PropertyCount 2. An
// entry put between the two would move addressBook to 2.
#define HX_LESSONINFO_PROPERTIES(P)                                                                          \
    P(QByteArray, roomInfo, QByteArray())                                                                    \
    P(QByteArray, addressBook, QByteArray())

// The mixer's channels start muted and silent on a replica: the source's
// state (open, full volume) arrives as one change each.
#define HX_LIVECONFIG_PROPERTIES(P)                                                                          \
    P(bool, audioDeviceEnabled, false)                                                                       \
    P(bool, videoDeviceEnabled, false)                                                                       \
    P(QString, audioDeviceName, QString())                                                                   \
    P(QString, videoDeviceName, QString())                                                                   \
    P(double, videoMinimumRate, 0.0)                                                                         \
    P(QSize, videoResolution, QSize())                                                                       \
    P(double, videoMaximumRate, 0.0)                                                                         \
    P(QUrl, livePushUrl, QUrl())                                                                             \
    P(QUrl, livePullUrl, QUrl())                                                                             \
    P(bool, sitterMode, false)                                                                               \
    P(bool, activePush, false)                                                                               \
    P(bool, activePull, false)                                                                               \
    P(QString, activePusher, QString())                                                                      \
    P(QSize, pushResolution, QSize(960, 540))                                                                \
    P(QSize, pullResolution, QSize(960, 540))                                                                \
    P(QString, activePushMemoryName, QString())                                                              \
    P(QString, activePullMemoryName, QString())                                                              \
    P(bool, pushing, false)                                                                                  \
    P(bool, pulling, false)                                                                                  \
    P(int, pushFps, 0)                                                                                       \
    P(int, pullFps, 0)                                                                                       \
    P(int, sampleVolume, 0)                                                                                  \
    P(bool, mixerChannel1Mute, true)                                                                         \
    P(bool, mixerChannel2Mute, true)                                                                         \
    P(bool, mixerChannel3Mute, true)                                                                         \
    P(int, mixerChannel1Volume, 0)                                                                           \
    P(int, mixerChannel2Volume, 0)                                                                           \
    P(int, mixerChannel3Volume, 0)                                                                           \
    P(bool, autoEnterWindow, false)                                                                          \
    P(QVariantMap, callRequest, QVariantMap())                                                               \
    P(QVariantMap, callResponse, QVariantMap())                                                              \
    P(QString, speakerDeviceName, QString())                                                                 \
    P(int, downFlow, 0)                                                                                      \
    P(int, upFlow, 0)

// The audio player and the field effect: one interface under two names.
#define HX_PLAYER_PROPERTIES(P)                                                                              \
    P(HxMediaPlayer::Status, status, HxMediaPlayer::Stopped)                                                 \
    P(QUrl, source, QUrl())                                                                                  \
    P(double, volume, 0.0)                                                                                   \
    P(double, duration, 0.0)                                                                                 \
    P(double, position, 0.0)

// Hands P on to the player list and then adds its own entry, so the five shared properties keep
// the same indexes in both interfaces, status 0 to position 4, and memoryName gets 5. A property
// added to the player list reaches the video player too and pushes memoryName up by one.
#define HX_VIDEOPLAYER_PROPERTIES(P)                                                                         \
    HX_PLAYER_PROPERTIES(P)                                                                                  \
    P(QString, memoryName, QString())

// LIST is the name of a list macro, passed without parentheses so that it expands only in the
// body, once for each use. The enum is unscoped, so its enumerators convert to int for use as
// indexes; the namespace around it lets several interfaces have a status or a PropertyCount.
// Comments inside the body must be block comments, because the backslashes join the lines first
// and a line comment would swallow the rest of the macro.
#define HX_REMOTE_INTERFACE(Name, LIST)                                                                      \
    namespace Name {                                                                                         \
    enum Property { LIST(HX_REMOTE_INDEX) PropertyCount };                                                   \
    /* Built on each call: some initial values come from the environment. */                                 \
    inline HxRemoteInterface properties()                                                                    \
    {                                                                                                        \
        return {LIST(HX_REMOTE_PROPERTY)};                                                                   \
    }                                                                                                        \
    }

// A new interface needs its list macro defined before its line here. The lists name their types
// and HxServiceDefaults directly, so whatever they mention must be declared by the includes above.
// The audio player and the field effect share HxPlayerInterface, so a change to that list affects
// both.
HX_REMOTE_INTERFACE(HxKernelInterface, HX_KERNEL_PROPERTIES)
HX_REMOTE_INTERFACE(HxLessonInfoInterface, HX_LESSONINFO_PROPERTIES)
HX_REMOTE_INTERFACE(HxLiveConfigInterface, HX_LIVECONFIG_PROPERTIES)
HX_REMOTE_INTERFACE(HxPlayerInterface, HX_PLAYER_PROPERTIES)
HX_REMOTE_INTERFACE(HxVideoPlayerInterface, HX_VIDEOPLAYER_PROPERTIES)
