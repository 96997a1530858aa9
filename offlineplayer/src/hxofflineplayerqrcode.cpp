#include "hxofflineplayer.h"

#include <QLoggingCategory>

#include <memory>

#include <qrencode.h>

Q_DECLARE_LOGGING_CATEGORY(lcOfflinePlayer)

namespace {

struct QrCodeDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

} // namespace

// The About card draws the web site's address as a QR code: one string per
// row, "1" for a dark module. The address is a setting, so the code is made
// here rather than shipped as a picture; unset, there is nothing to draw.
QStringList HxOfflinePlayer::webSiteQrCode() const
{
    const QByteArray text = webSiteUrl().toEncoded();
    if (text.isEmpty())
        return {};
    // Level M: a printed or photographed screen still reads with some
    // modules lost.
    const std::unique_ptr<QRcode, QrCodeDeleter> code(
        QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M));
    if (!code) {
        qCWarning(lcOfflinePlayer) << "No QR code for the web site's address:" << text;
        return {};
    }
    QStringList rows;
    rows.reserve(code->width);
    for (int y = 0; y < code->width; ++y) {
        QString row(code->width, QLatin1Char('0'));
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1)
                row[x] = QLatin1Char('1');
        }
        rows << row;
    }
    return rows;
}
