#pragma once

#include "hxwhiteboardnode.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace hxtest {

// Points the temporary folder of the whiteboard at a folder of the test's own.
class WhiteboardTempFolder
{
public:
    WhiteboardTempFolder() { qputenv("HX_TEMP_PATH", m_dir.path().toUtf8()); }
    QString path() const { return m_dir.path(); }
    QStringList pngFiles() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    }
    qint64 bytes() const
    {
        qint64 total = 0;
        for (const QFileInfo &info : QDir(m_dir.path()).entryInfoList(QDir::Files))
            total += info.size();
        return total;
    }

private:
    QTemporaryDir m_dir;
};

inline QImage bufferImage(const HxWhiteboardNode &node)
{
    return QImage(node.bufferUrl().toLocalFile());
}

// The colour of the buffer's pixel under a point of the page (ratio 1).
inline QColor pixelAt(const HxWhiteboardNode &node, const QPointF &scenePoint)
{
    const QImage image = bufferImage(node);
    const QPointF local = scenePoint - node.outlineHitBox().topLeft();
    return image.pixelColor(int(std::floor(local.x())), int(std::floor(local.y())));
}

} // namespace hxtest

// The whiteboard runs in QML hosts that have a QGuiApplication only (Qt
// Widgets is linked for QUndoStack alone), so its tests run in one too,
// although the library's link to Qt Widgets would make QTEST_MAIN build a
// QApplication.
#define HXTEST_GUI_MAIN(TestObject)                                                                          \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QGuiApplication app(argc, argv);                                                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
