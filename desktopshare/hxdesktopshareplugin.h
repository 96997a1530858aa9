#pragma once

#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

// The share dialog. It reports its state through its window title
// ("Select", "Start", "Stop", "Cancel"); this stand-in has no controls, so
// the title changes only when someone sets it.
class HxMainDialog : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool networkUp READ isNetworkUp)

public:
    explicit HxMainDialog(QWidget *parent = nullptr);

    bool isNetworkUp() const { return m_networkUp; }

public Q_SLOTS:
    void slotShowDialog();
    void slotNetworkStatusChanged(bool status);

private:
    bool m_networkUp = true;
};

class HxDesktopSharePlugin : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    using QObject::QObject;

    QString name() const override { return QStringLiteral("HxMainDialog"); }
    QString group() const override { return QString(); }
    QString toolTip() const override { return QString(); }
    QString whatsThis() const override { return QString(); }
    QString includeFile() const override { return QString(); }
    QIcon icon() const override { return QIcon(); }
    bool isContainer() const override { return false; }
    QWidget *createWidget(QWidget *parent) override { return new HxMainDialog(parent); }
};
