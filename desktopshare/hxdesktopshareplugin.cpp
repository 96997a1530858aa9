/*
 * Hands out HxMainDialog objects through Qt's designer plugin interface. Only createWidget does
 * real work; the texts and the icon are empty, and initialize merely sets the flag that
 * isInitialized returns.
 */
#include "hxdesktopshareplugin.h"

#include "hxmaindialog.h"

#include <QIcon>

HxDesktopSharePlugin::HxDesktopSharePlugin(QObject *parent)
    : QObject(parent)
{
}

QString HxDesktopSharePlugin::name() const
{
    return {};
}

QString HxDesktopSharePlugin::group() const
{
    return {};
}

QString HxDesktopSharePlugin::toolTip() const
{
    return {};
}

QString HxDesktopSharePlugin::whatsThis() const
{
    return {};
}

QString HxDesktopSharePlugin::includeFile() const
{
    return {};
}

QIcon HxDesktopSharePlugin::icon() const
{
    return {};
}

bool HxDesktopSharePlugin::isContainer() const
{
    return false;
}

QWidget *HxDesktopSharePlugin::createWidget(QWidget *parent)
{
    // Each call makes a new dialog with its own tool bar, clock, start dialog and Escape shortcut.
    return new HxMainDialog(parent);
}

bool HxDesktopSharePlugin::isInitialized() const
{
    return initialized;
}

void HxDesktopSharePlugin::initialize(QDesignerFormEditorInterface *)
{
    initialized = true;
}

QString HxDesktopSharePlugin::domXml() const
{
    return {};
}

QString HxDesktopSharePlugin::codeTemplate() const
{
    return {};
}
