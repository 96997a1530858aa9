/*
 * Declares the format record, the numeric codes and the abstract stream interfaces that the audio
 * classes share. A caller sets a format on an input or output and starts it: an input on a
 * QIODevice, an output on a QIODevice or a file name. Level, state and errors come back through
 * signals, while position and settings are polled through getters. The metatype declarations let
 * the codes and the format travel in QVariant and in queued signals.
 */
#pragma once

#include "mivonaudio_export.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

class QIODevice;

// The vocabulary of the device library: the audio format record and the
// codes that the device objects and the factory put into their signals. QML
// receives the codes as plain integers (state 1 means finished).
namespace HxAudio {

// All fields start at zero, which describes no usable stream, so fill the record before passing it
// on. For PCM a frame takes channels * sampleSize / 8 bytes: 2 channels of 16 bits give 4.
struct HX_AUDIO_FORMAT_H
{
    qint32 sampleRate = 0; // frames per second
    qint32 channels = 0;
    qint32 sampleSize = 0; // bits per sample
    qint32 sampleType = 0; // 0 integer PCM, 1 IEEE float
};

enum Mode { OtherMode = 0, InputMode = 1, OutputMode = 2 };
// Active is the zero value, so a value-initialised State reads as active, not as stopped.
enum State { ActiveState = 0, StoppedState = 1 };
enum Error { NoError = 0, OpenError = 1, IOError = 3, FatalError = 4 };
enum DeviceState { UnknownDeviceState = 0 };

} // namespace HxAudio

using HxAudio::HX_AUDIO_FORMAT_H;

// The macro specialises a global template, so these lines stand outside the namespace and use
// qualified names.
Q_DECLARE_METATYPE(HxAudio::HX_AUDIO_FORMAT_H)
Q_DECLARE_METATYPE(HxAudio::Mode)
Q_DECLARE_METATYPE(HxAudio::State)
Q_DECLARE_METATYPE(HxAudio::Error)
Q_DECLARE_METATYPE(HxAudio::DeviceState)

// One endpoint as the platform lists it.
struct HxEndpointInfo
{
    QString name; // friendly name
    QString id;
    // A plain int: check that it is InputMode or OutputMode before casting it to Mode.
    int mode = HxAudio::OtherMode;
    // The factory compares this text exactly, in lower case.
    QString state; // "active", "disabled", "notpresent", "unplugged", "unknown"
};

class MIVONAUDIO_EXPORT HxAbstractAudioDeviceInfo : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void deviceStateChanged(HxAudio::DeviceState state);
};

class MIVONAUDIO_EXPORT HxAbstractAudioInput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void errorChanged(HxAudio::Error error);
    void stateChanged(HxAudio::State state);
    void sig_dbChanged(double db);
    void notify();

public Q_SLOTS:
    virtual void start(QIODevice *device) = 0;
    virtual void stop() = 0;
    virtual int periodSize() const = 0;
    virtual void setBufferSize(int value) = 0;
    virtual int bufferSize() const = 0;
    virtual void setNotifyInterval(int ms) = 0;
    virtual int notifyInterval() const = 0;
    virtual qint64 processedUSecs() const = 0;
    virtual qint64 elapsedUSecs() const = 0;
    virtual HxAudio::Error error() const = 0;
    virtual HxAudio::State state() const = 0;
    virtual void setFormat(const HX_AUDIO_FORMAT_H &format) = 0;
    virtual HX_AUDIO_FORMAT_H format() const = 0;
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    virtual bool isMute() const = 0;
    virtual void setMute(bool mute) = 0;
};

class MIVONAUDIO_EXPORT HxAbstractAudioOutput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void errorChanged(HxAudio::Error error);
    void stateChanged(HxAudio::State state);
    void sig_dbChanged(double db);
    void notify();

public Q_SLOTS:
    virtual void start(const QString &fileName) = 0;
    virtual void start(QIODevice *device) = 0;
    virtual void stop() = 0;
    virtual void setNotifyInterval(int ms) = 0;
    virtual int notifyInterval() const = 0;
    virtual qint64 processedUSecs() const = 0;
    virtual qint64 elapsedUSecs() const = 0;
    virtual HxAudio::Error error() const = 0;
    virtual HxAudio::State state() const = 0;
    virtual void setFormat(const HX_AUDIO_FORMAT_H &format) = 0;
    virtual HX_AUDIO_FORMAT_H format() const = 0;
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    virtual QString category() const = 0;
    virtual void setCategory(const QString &category) = 0;
    virtual bool isMute() const = 0;
    virtual void setMute(bool mute) = 0;
};
