/*
 * Translates pixel formats to and from their names and picks the one camera provider of the
 * process, virtual or video4linux, on first use. The functions in Virtual reach that same provider
 * and pass their calls on, or return false outside virtual mode.
 */
#include "hxcameraprovider.h"

#include "hxv4l2cameras_p.h"
#include "hxvirtualcameras_p.h"

namespace HxCam {

namespace {

// Both directions search this one table, so a format added here is known to both at once.
const QList<QPair<QVideoFrame::PixelFormat, const char *>> formatNames = {
    {QVideoFrame::Format_ARGB32, "Format_ARGB32"},   {QVideoFrame::Format_RGB32, "Format_RGB32"},
    {QVideoFrame::Format_RGB24, "Format_RGB24"},     {QVideoFrame::Format_RGB565, "Format_RGB565"},
    {QVideoFrame::Format_RGB555, "Format_RGB555"},   {QVideoFrame::Format_AYUV444, "Format_AYUV444"},
    {QVideoFrame::Format_YUV420P, "Format_YUV420P"}, {QVideoFrame::Format_YV12, "Format_YV12"},
    {QVideoFrame::Format_UYVY, "Format_UYVY"},       {QVideoFrame::Format_YUYV, "Format_YUYV"},
    {QVideoFrame::Format_NV12, "Format_NV12"},       {QVideoFrame::Format_NV21, "Format_NV21"},
    {QVideoFrame::Format_IMC1, "Format_IMC1"},       {QVideoFrame::Format_IMC2, "Format_IMC2"},
    {QVideoFrame::Format_IMC3, "Format_IMC3"},       {QVideoFrame::Format_IMC4, "Format_IMC4"},
    {QVideoFrame::Format_Jpeg, "Format_Jpeg"},
};

} // namespace

QString pixelFormatName(QVideoFrame::PixelFormat format)
{
    for (const auto &entry : formatNames) {
        if (entry.first == format)
            return QString::fromLatin1(entry.second);
    }
    return QStringLiteral("Format_Invalid");
}

QVideoFrame::PixelFormat pixelFormatFromName(const QString &name)
{
    for (const auto &entry : formatNames) {
        if (name == QLatin1String(entry.second))
            return entry.first;
    }
    return QVideoFrame::Format_Invalid;
}

bool Provider::isVirtual()
{
    return qEnvironmentVariableIsSet("HX_CAMERA_VIRTUAL");
}

Provider *Provider::instance()
{
    // Chosen and created once, on the first call, and never deleted, so callers may keep the
    // pointer.
    static Provider *provider = isVirtual() ? static_cast<Provider *>(new VirtualProvider)
                                            : static_cast<Provider *>(new V4l2Provider);
    return provider;
}

namespace Virtual {

namespace {

VirtualProvider *provider()
{
    // The cast holds only because instance() chose by the same test. HX_CAMERA_VIRTUAL must
    // therefore not be set or removed after the first call to instance().
    return Provider::isVirtual() ? static_cast<VirtualProvider *>(Provider::instance()) : nullptr;
}

} // namespace

bool plug(const QString &cameras)
{
    VirtualProvider *p = provider();
    // A null provider ends the expression early, which gives the false promised outside virtual
    // mode.
    return p && p->plug(cameras);
}

bool unplug(const QString &deviceName)
{
    VirtualProvider *p = provider();
    return p && p->unplug(deviceName);
}

bool setDefault(const QString &deviceName)
{
    VirtualProvider *p = provider();
    return p && p->setDefault(deviceName);
}

} // namespace Virtual

} // namespace HxCam
