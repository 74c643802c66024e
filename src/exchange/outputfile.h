#pragma once

// Writes an export to what the user named. A regular file (or a new one) is
// written whole or not at all: the bytes go to a temporary file beside it,
// which replaces it only once every byte is written and synced, so a failure
// leaves any old file as it was. A FIFO or a character device (a pipe,
// /dev/null, a terminal) is opened and written as it is: it is never
// replaced, renamed over or truncated, and its write errors are reported. A
// folder, a block device or a socket is refused. A symbolic link is followed
// to its target, and the link stays.

#include "core/outcome.h"

#include <QByteArray>
#include <QString>

namespace tallomo {

// Whether opening a FIFO waits for a reader (the command line, as a shell's
// redirection does) or fails at once when there is none (a window, which
// must not hang).
enum class FifoOpen { WaitForReader, FailWithoutReader };

// On failure the message says what went wrong, in words such as "No space
// left on device" or "it is a folder".
Outcome writeOutputFile(const QString& path, const QByteArray& bytes,
                        FifoOpen fifo = FifoOpen::WaitForReader);

// The regular-file case alone: replaces `path` atomically.
Outcome writeFileAtomically(const QString& path, const QByteArray& bytes);

// Whether `path`, or the file a link there leads to, is one of the pool's own
// files in `poolDir` (a data file, a prediction or archive file, the lock of
// a running Tallomo, or a file of an unfinished save), which an export must
// never replace.
bool isPoolFile(const QString& poolDir, const QString& path);

} // namespace tallomo
