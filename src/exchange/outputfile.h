#pragma once

// Writes an exported file whole or not at all: the bytes go to a temporary
// file beside the target, which replaces the target only once every byte is
// written and flushed. A failure leaves any old file as it was.

#include <QByteArray>
#include <QString>

namespace tallomo {

// True on success; otherwise `error` (when given) says what went wrong.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace tallomo
