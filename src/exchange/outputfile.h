#pragma once

// Writes an exported file whole or not at all: the bytes go to a temporary
// file beside the target, which replaces the target only once every byte is
// written and flushed. A failure leaves any old file as it was.

#include "core/outcome.h"

#include <QByteArray>
#include <QString>

namespace tallomo {

// On failure the message says what went wrong.
Outcome writeFileAtomically(const QString& path, const QByteArray& bytes);

// Whether `path` names one of the pool's own files in `poolDir` (a data
// file, a prediction or archive file, the lock of a running Tallomo, or a
// file of an unfinished save), which an export must never replace.
bool isPoolFile(const QString& poolDir, const QString& path);

} // namespace tallomo
