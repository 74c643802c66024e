#pragma once

// Many members saving on the picks page at once, over many kept-alive
// connections, each save timed from its request to its answer. Shared by the
// benchmark and the load test.

#include <QByteArray>

#include <functional>
#include <vector>

namespace tallomo::bench {

struct LoadOutcome {
    int answered = 0; // saves answered 200
    int failed = 0;   // other answers, or connections lost
    std::vector<double> latencyMs;
    double wallMs = 0; // first request to last answer
    double percentile(double p) const;
};

// Sends save i (a whole HTTP request) on connection i % connections, not
// before i * spreadMs / saves.size() ms from the start and not before that
// connection's previous answer. `then` runs once when `afterAnswers` saves
// were answered. Connection i comes from 127.0.1.(1 + i % 250).
LoadOutcome runLoad(quint16 port, const std::vector<QByteArray>& saves, int connections,
                    int spreadMs, int afterAnswers = -1, const std::function<void()>& then = {});

// One request on a new connection to 127.0.0.1; the answer's body, empty
// when none came within the time.
QByteArray fetchBody(quint16 port, const QByteArray& request, int timeoutMs = 5000);

// The length of the whole answer (or request) at the front of the buffer;
// -1 while it is incomplete.
int answerLength(const QByteArray& buffer);

// A form's hidden value ("form", "list") from a page.
QByteArray hiddenFormValue(const QByteArray& page, const QByteArray& name);

} // namespace tallomo::bench
