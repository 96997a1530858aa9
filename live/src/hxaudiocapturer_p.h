#pragma once

#include "hxaudiocapturer.h"
#include "hxmediasource_p.h"

#include <QAudioInput>
#include <QIODevice>
#include <QPointer>
#include <QTimer>

class HxAudioCapturerPrivate : public HxMediaSourcePrivate
{
    Q_DECLARE_PUBLIC(HxAudioCapturer)

public:
    void read();
    void stopInput();

    QString deviceName;
    QAudioInput *input = nullptr;
    QPointer<QIODevice> device;
    QTimer *pacer = nullptr;
};
