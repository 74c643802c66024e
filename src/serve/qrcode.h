#pragma once

// QR codes of the page's address and the members' links, as a square of
// dark and light modules (libqrencode, error correction level M). Drawing
// them is the window's and the printout's business.

#include <QString>

#include <vector>

namespace tallomo {

struct QrCode {
    int size = 0; // modules per side; 0 when the text could not be encoded
    std::vector<bool> dark;

    bool isDark(int x, int y) const {
        return x >= 0 && y >= 0 && x < size && y < size &&
               dark[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)];
    }
};

QrCode makeQrCode(const QString& text);

} // namespace tallomo
