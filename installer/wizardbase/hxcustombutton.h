#pragma once

#include <QPushButton>

// A push button that says when the pointer enters and leaves it.
class HxCustomButton : public QPushButton
{
    Q_OBJECT

public:
    explicit HxCustomButton(QWidget *parent = nullptr);

Q_SIGNALS:
    void mouseHovered(bool hover);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
