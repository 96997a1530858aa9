/*
 * Builds a small frameless window in which the user picks what to share, and reports the choice
 * only through signals; it does not close itself. The constructor fixes the size first, since the
 * list takes its width from it, then creates buttons, list and layout in that order, because the
 * layout places widgets that must already exist. A change of the current list item runs through
 * slotCurrentItemChanged and leaves as a row number.
 */
#include "hxstartdialog.h"

#include "framelesshelper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString iconPath = QStringLiteral(":/HxQuick/DesktopShare/1.0/icons/");

// A pressed button is hovered as well, so both rules match; the later one wins, which is why
// pressed has to follow hover.
const char closeStyle[] = "QPushButton{background:transparent;outline:none;border:none;"
                          "image:url(:/HxQuick/DesktopShare/1.0/icons/close_button1.png);}"
                          "QPushButton:hover{background:#e81123;"
                          "image:url(:/HxQuick/DesktopShare/1.0/icons/close_button2.png);}"
                          "QPushButton:pressed{background:#8c0a15;"
                          "image:url(:/HxQuick/DesktopShare/1.0/icons/close_button2.png);}";
const char confirmStyle[] = "QPushButton{outline:none;font-size:16px;color:white;background:rgb(255,137,95);"
                            "border:none;border-radius:4px;}"
                            "QPushButton:hover{background:rgb(232,125,86);}"
                            "QPushButton:pressed{background:rgb(210,110,80);}";
const char listStyle[]
    = "QListWidget{outline:none;font-size:14px;}"
      "QListWidget::item{color:#0d152d;background:white;padding-top:30px;padding-bottom:15px;}"
      "QListWidget::item:selected{background:#f0f0f0;}";

} // namespace

class HxStartDialogPrivate
{
public:
    HxStartDialog *q;
};

HxStartDialog::HxStartDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
    , d_ptr(new HxStartDialogPrivate {this})
{
    setFixedSize(480, 312);
    setFont(QFont(QStringLiteral("Microsoft YaHei")));
    setUpButtons();
    setUpModeList();
    setUpLayout();

    auto *helper = new FramelessHelper(this);
    helper->setResizeMargins(3, 3, 3, 3);
    helper->setMaximizeOverhang(3, 3, 3, 3);
    // 48 is also the height of the close button, which the next call excludes from the caption;
    // setUpButtons must have created it by then.
    helper->setCaptionHeight(48);
    helper->addCaptionExclusion(closeButton);

    setObjectName(QStringLiteral("startDialog"));
    // The selector names this dialog by its object name, so the border is not drawn around the
    // child widgets too.
    setStyleSheet(QStringLiteral("QWidget#startDialog{background:white;border:1px solid rgb(213,213,213)}"));
}

// Defined here, where HxStartDialogPrivate is complete, because QScopedPointer has to delete it.
HxStartDialog::~HxStartDialog() = default;

void HxStartDialog::setUpButtons()
{
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFixedSize(48, 48);
    closeButton->setStyleSheet(QLatin1String(closeStyle));
    connect(closeButton, &QPushButton::clicked, this, &HxStartDialog::signalClose);

    confirmButton = new QPushButton(tr("confirm"), this);
    confirmButton->setObjectName(QStringLiteral("confirmButton"));
    confirmButton->setFixedSize(112, 40);
    confirmButton->setStyleSheet(QLatin1String(confirmStyle));
    connect(confirmButton, &QPushButton::clicked, this, &HxStartDialog::signalConfirm);

    titleLabel = new QLabel(tr("screen share"), this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;color:#0d152d;"));
}

void HxStartDialog::setUpModeList()
{
    modeList = new QListWidget(this);
    modeList->setObjectName(QStringLiteral("modeList"));
    // Connected before the items exist, so setCurrentItem below already emits signalShareMode(0).
    // That happens inside the constructor, where no outside receiver can be connected yet; a
    // receiver has to assume row 0 until it hears otherwise.
    connect(modeList, &QListWidget::currentItemChanged, this, &HxStartDialog::slotCurrentItemChanged);
    modeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    modeList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    modeList->setFrameShape(QFrame::NoFrame);
    modeList->setFixedSize(width() - 2, 182);
    modeList->setViewMode(QListView::IconMode);
    modeList->setIconSize(QSize(192, 108));
    modeList->setResizeMode(QListView::Adjust);
    modeList->setMovement(QListView::Static);
    modeList->setStyleSheet(QLatin1String(listStyle));

    // A list 478 pixels wide gives 239 to the first item and 238 to the second; the sum of 477
    // lets both stand side by side in one row.
    const int half = modeList->width() / 2;
    auto *desktop
        = new QListWidgetItem(QIcon(iconPath + QStringLiteral("desktop_share.png")), tr("desktop share"));
    desktop->setSizeHint(QSize(half, 182));
    modeList->addItem(desktop);
    auto *area = new QListWidgetItem(QIcon(iconPath + QStringLiteral("area_share.png")), tr("area share"));
    area->setSizeHint(QSize(half - 1, 182));
    modeList->addItem(area);
    modeList->setCurrentItem(desktop);
}

void HxStartDialog::setUpLayout()
{
    auto *separator = new QLabel(this);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background:#e6e6e6;"));

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(23, 0, 0, 0);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(closeButton);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(confirmButton);
    buttonRow->addStretch();

    auto *column = new QVBoxLayout(this);
    // The margin of 1 keeps the children off the dialog's border: 480 less 2 is the 478 of the
    // list.
    column->setContentsMargins(1, 1, 1, 20);
    column->setSpacing(0);
    column->addLayout(titleRow);
    column->addWidget(separator);
    column->addWidget(modeList);
    column->addStretch();
    column->addLayout(buttonRow);
}

void HxStartDialog::slotCurrentItemChanged(QListWidgetItem *current, QListWidgetItem *previous)
{
    // Current is null when the list has no current item any more; there is no row to report then.
    if (current && current != previous)
        Q_EMIT signalShareMode(modeList->row(current));
}
