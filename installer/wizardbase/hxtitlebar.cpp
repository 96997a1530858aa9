/*
 * Dresses two buttons as bare icons and passes their clicks on as signals, leaving it to the
 * receiver to minimise or close. The close icon at rest is kept in m_closeIcon, so that hovering
 * can replace it and leaving can bring it back.
 */
#include "hxtitlebar.h"
#include "ui_hxtitlebar.h"

HxTitleBar::HxTitleBar(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::HxTitleBar)
{
    ui->setupUi(this);
    for (QPushButton *button :
         {static_cast<QPushButton *>(ui->minBtn), static_cast<QPushButton *>(ui->closeBtn)}) {
        button->setAttribute(Qt::WA_TranslucentBackground);
        button->setText(QString());
        button->setIconSize(QSize(60, 40));
    }
    ui->minBtn->setIcon(QIcon(QStringLiteral(":/icon/minimize-button.png")));
    ui->closeBtn->setIcon(QIcon(m_closeIcon));
    // The path is read when the signal comes, so an icon set later through setCloseIcon() is the
    // one restored.
    connect(ui->closeBtn, &HxCustomButton::mouseHovered, this, [this](bool hover) {
        ui->closeBtn->setIcon(QIcon(hover ? QStringLiteral(":/icon/close-button.png") : m_closeIcon));
    });
    connect(ui->minBtn, &QPushButton::clicked, this, &HxTitleBar::sigMinClicked);
    connect(ui->closeBtn, &QPushButton::clicked, this, &HxTitleBar::sigClosedClicked);
}

HxTitleBar::~HxTitleBar()
{
    delete ui;
}

void HxTitleBar::setCloseEnabled(bool enabled)
{
    ui->closeBtn->setEnabled(enabled);
}

void HxTitleBar::setCloseIcon(const QString &path)
{
    m_closeIcon = path;
    ui->closeBtn->setIcon(QIcon(path));
}

void HxTitleBar::setMinVisible(bool visible)
{
    ui->minBtn->setVisible(visible);
}

void HxTitleBar::setPlainClose()
{
    ui->closeBtn->setStyleSheet(ui->minBtn->styleSheet());
}
