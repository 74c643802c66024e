/*
 * Encodes text as a QR code and copies the library's result into a plain grid of booleans.
 */
#include "qrcode.h"

#include <qrencode.h>

#include <memory>

namespace tallomo {

QrCode makeQrCode(const QString& text) {
    QrCode code;
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits.
    const std::unique_ptr<QRcode, void (*)(QRcode*)> encoded(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), QRcode_free);
    if (!encoded || encoded->width <= 0)
        return code;
    code.size = encoded->width;
    const size_t modules = static_cast<size_t>(code.size) * static_cast<size_t>(code.size);
    code.dark.resize(modules);
    // Only the lowest bit is the colour; the order is row by row, as isDark reads it.
    for (size_t i = 0; i < modules; ++i)
        code.dark[i] = (encoded->data[i] & 1) != 0;
    return code;
}

} // namespace tallomo
