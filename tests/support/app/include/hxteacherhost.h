#pragma once

// The client's side of "HxQuick.Teacher" for the media modules' tests: the
// client core's sources hosted on a fresh local node, the process's replicas
// acquired from it by the client's own bootstrap, and the replicas and the
// teacher kernel registered as the client's ready process registers them.
#include <hxfieldeffectadaptor.h>
#include <hxfieldeffectreplica.h>
#include <hxkerneladaptor.h>
#include <hxkernelreplica.h>
#include <hxkernelreplica_p.h>
#include <hxliveconfig.h>
#include <hxliveconfigadaptor.h>
#include <hxliveconfigreplica.h>
#include <hxnodechannel.h>
#include <hxteacherkernel.h>
#include <hxwhitingconfig.h>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QRemoteObjectHost>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <qqml.h>

class HxTeacherHost
{
public:
    // Hosts the sources and bootstraps the replicas; false if either fails.
    bool start()
    {
        // A test is a process outside a run: it names the run's folder.
        if (!m_run.isValid())
            return false;
        qputenv("HX_SCHEDULER_RUN", m_run.path().toUtf8());
        m_host.reset(new QRemoteObjectHost);
        const QUrl url(
            QStringLiteral("local:live.%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8)));
        if (!HxNodeChannel::listen(m_host.data(), url))
            return false;
        kernel = new HxKernelAdaptor(m_host.data());
        liveConfig = new HxLiveConfigAdaptor(m_host.data());
        fieldEffect = new HxFieldEffectAdaptor(m_host.data());
        if (!m_host->enableRemoting(kernel) || !m_host->enableRemoting(liveConfig)
            || !m_host->enableRemoting(fieldEffect))
            return false;
        // Kernel, live configuration and field effect, as the ready process.
        return HxKernelReplicaPrivate::bootstrap(0x22, {QStringLiteral("--host-url"), url.toString()});
    }

    static void registerTypes()
    {
        const char *uri = "HxQuick.Teacher";
        qmlRegisterSingletonType<HxTeacherKernel>(
            uri, 1, 0, "HxKernel",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new HxTeacherKernel; });
        const QString internal = QStringLiteral("Internal Element.");
        qmlRegisterUncreatableType<HxLiveConfig>(uri, 1, 0, "HxLiveConfig", internal);
        qmlRegisterUncreatableType<HxWhitingConfig>(uri, 1, 0, "HxWhitingConfig", internal);
        // The replicas belong to the bootstrap's owner; a test may run
        // several engines one after the other, and none of them may delete
        // the process's replica with itself.
        qmlRegisterSingletonType<HxLiveConfigReplica>(
            uri, 1, 0, "HxLiveConfigReplica",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return keep(HxLiveConfigReplica::instance()); });
        qmlRegisterSingletonType<HxFieldEffectReplica>(
            uri, 1, 0, "HxFieldEffectReplica",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return keep(HxFieldEffectReplica::instance()); });
    }

    static QObject *keep(QObject *object)
    {
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return object;
    }

    HxKernelAdaptor *kernel = nullptr;
    HxLiveConfigAdaptor *liveConfig = nullptr;
    HxFieldEffectAdaptor *fieldEffect = nullptr;

private:
    QTemporaryDir m_run;
    QScopedPointer<QRemoteObjectHost> m_host;
};
