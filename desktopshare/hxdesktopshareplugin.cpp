#include "hxdesktopshareplugin.h"

HxMainDialog::HxMainDialog(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HxMainDialog"));
    resize(468, 360);
}

void HxMainDialog::slotShowDialog()
{
    show();
}

void HxMainDialog::slotNetworkStatusChanged(bool status)
{
    m_networkUp = status;
}
