#pragma once

// The one way an operation above the file steps reports how it went: ok, or
// the message the user reads (naming the file or the thing that failed).
// Operations return it, never fill it in through a parameter; a layer that
// hands back more derives from it (a change's backup folder, an export's
// bytes) or carries a value in Result.
//
// Below it, FsStatus (filesystem.h) is one file step's errno and WriteStatus
// (writestatus.h) one file's write with what is on disk after a failure.

#include <QString>

#include <utility>

namespace tallomo {

// Marked [[nodiscard]], as is every outcome type derived from it: an
// outcome that is dropped is a failure nobody hears of. One ignored on
// purpose is cast to void with the reason beside it.
struct [[nodiscard]] Outcome {
    bool ok = true;
    QString message; // when not ok

    explicit operator bool() const { return ok; }
    static Outcome failure(const QString& message) { return {false, message}; }
};

// An outcome with the value it gives when ok.
template <typename T> struct [[nodiscard]] Result : Outcome {
    T value{};

    Result() = default;
    Result(T v)
        : value(std::move(v)) {}
    Result(const Outcome& outcome)
        : Outcome(outcome) {}
};

} // namespace tallomo
