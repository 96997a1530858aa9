/*
 * Holds the filter settings and signals real changes only. Each setter passes its field to
 * setFlag() or setStrength(), which compares, stores and logs, and emits the property's signal
 * when the helper returns true. The new value is therefore in place before any slot reads it.
 */
#include "hxwhitingconfig.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWhitingConfig, "Hx.WhitingConfig")

namespace {

const double DefaultSmooth = 0.045;
const double DefaultWhitening = 3.0;

} // namespace

class HxWhitingConfigPrivate
{
public:
    bool setFlag(bool &field, bool value, const char *name)
    {
        if (field == value)
            return false;
        field = value;
        qCInfo(lcWhitingConfig, "%s %s", name, value ? "Yes" : "No");
        return true;
    }
    bool setStrength(double &field, double value, const char *name)
    {
        // The comparison is relative, to about one part in 10^12: going from 0.045 to 0.046 is
        // stored, a rounding difference is dropped. Zero equals only zero here.
        if (qFuzzyCompare(field, value))
            return false;
        field = value;
        qCInfo(lcWhitingConfig) << name << value;
        return true;
    }

    // Must stay the first member, because the constructor fills this aggregate by position with
    // {this}.
    HxWhitingConfig *owner;
    bool smoothEnabled = false;
    bool whiteningEnabled = false;
    bool mirrorEnabled = false;
    double smooth = DefaultSmooth;
    double whitening = DefaultWhitening;
};

HxWhitingConfig::HxWhitingConfig(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxWhitingConfigPrivate {this})
{
    // Makes the pointer type known by name at run time, as queued connections and lookups by name
    // need.
    qRegisterMetaType<HxWhitingConfig *>("HxWhitingConfig*");
}

HxWhitingConfig::~HxWhitingConfig() = default;

bool HxWhitingConfig::smoothEnabled() const
{
    return d_func()->smoothEnabled;
}

void HxWhitingConfig::setSmoothEnabled(bool enabled)
{
    Q_D(HxWhitingConfig);
    if (d->setFlag(d->smoothEnabled, enabled, "smoothEnabled:"))
        Q_EMIT smoothEnabledChanged();
}

bool HxWhitingConfig::whiteningEnabled() const
{
    return d_func()->whiteningEnabled;
}

void HxWhitingConfig::setWhiteningEnabled(bool enabled)
{
    Q_D(HxWhitingConfig);
    if (d->setFlag(d->whiteningEnabled, enabled, "whiteningEnabled:"))
        Q_EMIT whiteningEnabledChanged();
}

bool HxWhitingConfig::mirrorEnabled() const
{
    return d_func()->mirrorEnabled;
}

void HxWhitingConfig::setMirrorEnabled(bool enabled)
{
    Q_D(HxWhitingConfig);
    if (d->setFlag(d->mirrorEnabled, enabled, "mirrorEnabled:"))
        Q_EMIT mirrorEnabledChanged();
}

double HxWhitingConfig::smooth() const
{
    return d_func()->smooth;
}

void HxWhitingConfig::setSmooth(double value)
{
    Q_D(HxWhitingConfig);
    if (d->setStrength(d->smooth, value, "smooth:"))
        Q_EMIT smoothChanged();
}

void HxWhitingConfig::resetSmooth()
{
    // Goes through the setter, so a reset at the default value emits nothing.
    setSmooth(DefaultSmooth);
}

double HxWhitingConfig::whitening() const
{
    return d_func()->whitening;
}

void HxWhitingConfig::setWhitening(double value)
{
    Q_D(HxWhitingConfig);
    if (d->setStrength(d->whitening, value, "whitening:"))
        Q_EMIT whiteningChanged();
}

void HxWhitingConfig::resetWhitening()
{
    setWhitening(DefaultWhitening);
}
