/*
 * Declares the settings object as QML properties, with the values kept in a private class. Each
 * writable property has its own change signal, so a binding is refreshed only for the setting that
 * changed. The two strengths also have a reset method, which QML calls when undefined is assigned
 * to them.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>

class HxWhitingConfigPrivate;

// The camera preview's beauty filter: three switches and two strengths. The
// ranges are only published for the sliders; values are not clamped.
class HxWhitingConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool smoothEnabled READ smoothEnabled WRITE setSmoothEnabled NOTIFY smoothEnabledChanged)
    Q_PROPERTY(
        bool whiteningEnabled READ whiteningEnabled WRITE setWhiteningEnabled NOTIFY whiteningEnabledChanged)
    Q_PROPERTY(bool mirrorEnabled READ mirrorEnabled WRITE setMirrorEnabled NOTIFY mirrorEnabledChanged)
    Q_PROPERTY(double smooth READ smooth WRITE setSmooth RESET resetSmooth NOTIFY smoothChanged)
    Q_PROPERTY(
        double whitening READ whitening WRITE setWhitening RESET resetWhitening NOTIFY whiteningChanged)
    Q_PROPERTY(double minimumSmooth READ minimumSmooth CONSTANT)
    Q_PROPERTY(double maximumSmooth READ maximumSmooth CONSTANT)
    Q_PROPERTY(double minimumWhitening READ minimumWhitening CONSTANT)
    Q_PROPERTY(double maximumWhitening READ maximumWhitening CONSTANT)

public:
    explicit HxWhitingConfig(QObject *parent);
    // Out of line because the private class is incomplete here and d_ptr must delete it.
    ~HxWhitingConfig() override;

    bool smoothEnabled() const;
    void setSmoothEnabled(bool enabled);
    bool whiteningEnabled() const;
    void setWhiteningEnabled(bool enabled);
    bool mirrorEnabled() const;
    void setMirrorEnabled(bool enabled);
    double smooth() const;
    void setSmooth(double value);
    void resetSmooth();
    double whitening() const;
    void setWhitening(double value);
    void resetWhitening();
    // The starting strengths, 0.045 and 3.0, lie inside these limits. A call such as
    // setSmooth(0.5) is still stored as 0.5.
    double minimumSmooth() const { return 0.01; }
    double maximumSmooth() const { return 0.1; }
    double minimumWhitening() const { return 1.0; }
    double maximumWhitening() const { return 8.0; }

Q_SIGNALS:
    void smoothEnabledChanged();
    void whiteningEnabledChanged();
    void mirrorEnabledChanged();
    void smoothChanged();
    void whiteningChanged();

private:
    QScopedPointer<HxWhitingConfigPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxWhitingConfig)
};

// Has to follow the full class definition; it lets a QVariant carry the pointer.
Q_DECLARE_METATYPE(HxWhitingConfig *)
