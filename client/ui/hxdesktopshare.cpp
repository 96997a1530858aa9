#include "hxdesktopshare.h"

#include "hxkernelreplica.h"

#include <mvstandardpaths.h>

#include <QLoggingCategory>
#include <QPluginLoader>
#include <QPointer>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

Q_LOGGING_CATEGORY(lcDesktopShare, "Hx.DesktopShare")

namespace {

void writeShareWindow(int value)
{
    if (HxKernelReplica *kernel = HxKernelReplica::instance())
        kernel->setDesktopShareHwnd(value);
}

} // namespace

class HxDesktopSharePrivate
{
public:
    void dropWidget()
    {
        if (!widget)
            return;
        writeShareWindow(-1);
        delete widget;
        widget = nullptr;
    }
    void onTitle(const QString &title)
    {
        if (title == QLatin1String("Start") && widget)
            writeShareWindow(int(widget->winId()));
        else if (title == QLatin1String("Stop"))
            writeShareWindow(-2);
        else if (title == QLatin1String("Cancel"))
            writeShareWindow(-1);
        else if (title == QLatin1String("Select"))
            writeShareWindow(0);
    }

    HxDesktopShare *owner;
    QPointer<QWidget> widget;
};

HxDesktopShare::HxDesktopShare(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxDesktopSharePrivate {this, nullptr})
{
}

HxDesktopShare::~HxDesktopShare()
{
    delete d_func()->widget;
}

void HxDesktopShare::setNetworkStatus(bool status)
{
    Q_EMIT signalNetworkStatusChanged(status);
}

void HxDesktopShare::loadDesktopShare(QPoint pos)
{
    Q_D(HxDesktopShare);
    // The program folder (HX_ROOT_PATH may move it); the loader adds the
    // platform's own prefix and suffix (libHxDesktopSharePlugin.so).
    const QString path = MvStandardPaths::rootPath(QStringLiteral("HxDesktopSharePlugin"));
    d->dropWidget();
    QPluginLoader loader(path);
    if (loader.load())
        qCDebug(lcDesktopShare, "load desktop share plugin ok!");
    else
        qCDebug(lcDesktopShare) << "load desktop share plugin  error!" << loader.errorString();
    QObject *root = loader.instance();
    if (!root) {
        qCDebug(lcDesktopShare, "load desktop share plugin instance error!");
        return;
    }
    auto *factory = static_cast<QDesignerCustomWidgetInterface *>(
        root->qt_metacast("org.qt-project.QDesignerCustomWidgetInterface"));
    if (!factory)
        return;
    d->widget = factory->createWidget(nullptr);
    if (!d->widget)
        return;
    connect(d->widget, &QWidget::windowTitleChanged, this, [d](const QString &title) { d->onTitle(title); });
    connect(this, SIGNAL(signalShowDialog()), d->widget, SLOT(slotShowDialog()));
    connect(this, SIGNAL(signalNetworkStatusChanged(bool)), d->widget, SLOT(slotNetworkStatusChanged(bool)));
    d->widget->move(pos.x() - 468, pos.y() - 360);
    Q_EMIT signalShowDialog();
}

void HxDesktopShare::closeDesktopShare()
{
    d_func()->dropWidget();
}
