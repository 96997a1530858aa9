#pragma once

#include <QWidget>

namespace Ui {
class HxTitleBar;
}

// Minimise and close buttons at the top right of a page.
class HxTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit HxTitleBar(QWidget *parent = nullptr);
    ~HxTitleBar() override;

    void setCloseEnabled(bool enabled);
    void setCloseIcon(const QString &path);
    void setMinVisible(bool visible);
    // The close button in the minimise button's quiet colours, without red.
    void setPlainClose();
    QString closeIcon() const { return m_closeIcon; }

Q_SIGNALS:
    void sigMinClicked();
    void sigClosedClicked();

private:
    Ui::HxTitleBar *ui;
    QString m_closeIcon = QStringLiteral(":/icon/close.png");
};
