/*
 * Stacks the pages on the central widget and moves the frameless window by hand. A left press
 * stores the point, each move shifts the window by the distance from it, and a release ends the
 * drag.
 */
#include "hxwizardwindow.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStackedLayout>

HxWizardWindow::HxWizardWindow(const QSize &size, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setFixedSize(size);
    setWindowFlags(Qt::FramelessWindowHint);
    m_stack = new QStackedLayout(ui->centralWidget);
}

HxWizardWindow::~HxWizardWindow()
{
    delete ui;
}

void HxWizardWindow::addPage(QWidget *page)
{
    m_stack->addWidget(page);
}

int HxWizardWindow::pageCount() const
{
    return m_stack->count();
}

void HxWizardWindow::slotShowPage(int index)
{
    if (index < m_stack->count())
        m_stack->setCurrentIndex(index);
}

void HxWizardWindow::slotCloseApp()
{
    QCoreApplication::quit();
}

void HxWizardWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressX = qRound(event->localPos().x());
    m_pressY = qRound(event->localPos().y());
    m_dragging = true;
}

void HxWizardWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Positions are relative to the window, which follows the pointer, so the pressed point stays
    // the reference: pressed at (300, 200) and moved to (350, 230), the window shifts by (50, 30).
    move(pos() + QPoint(qRound(event->localPos().x()) - m_pressX, qRound(event->localPos().y()) - m_pressY));
}

void HxWizardWindow::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}
