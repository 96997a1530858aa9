#pragma once

#include <QPointF>
#include <QRandomGenerator>
#include <QVector>

#include <cmath>

namespace hxtest {

// A free-hand stroke as the pencil tool collects it: whole-pixel mouse
// positions, sampled while the hand speeds up and slows down, bends, turns
// sharply now and then and rests for a few samples (repeated positions).
// The same seed always gives the same stroke.
inline QVector<QPointF> handDrawnStroke(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    const auto uniform = [&random](double a, double b) { return a + (b - a) * random.generateDouble(); };
    QVector<QPointF> points;
    points.reserve(count);
    double x = uniform(600, 1300), y = uniform(300, 700);
    double heading = uniform(0, 2 * M_PI), bend = 0, speed = 3;
    int rest = 0;
    while (points.size() < count) {
        points.append(QPointF(std::round(x), std::round(y)));
        if (rest > 0) {
            --rest;
            continue;
        }
        if (random.bounded(400) == 0)
            rest = 1 + random.bounded(6);
        if (random.bounded(150) == 0)
            heading += (random.bounded(2) ? 1 : -1) * uniform(1.6, 2.6);
        bend = qBound(-0.15, bend + uniform(-0.03, 0.03), 0.15);
        speed = qBound(0.4, speed + uniform(-0.6, 0.6), 9.0);
        // Keep to a 1920 x 1080 board by steering back towards its middle.
        const double toMiddle = std::atan2(540 - y, 960 - x);
        if (x < 100 || x > 1820 || y < 100 || y > 980)
            heading += 0.2 * std::sin(toMiddle - heading);
        heading += bend;
        x += std::cos(heading) * speed;
        y += std::sin(heading) * speed;
    }
    return points;
}

} // namespace hxtest
