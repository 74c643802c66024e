/*
 * Decides for each answer whether its body goes out gzip-compressed. compressedFor makes the
 * choice: it checks the body's size, asks acceptsGzip about the request's header, and only then
 * has gzipped do the work. The calls share no state, and when compression fails or saves nothing
 * the original body is kept.
 */
#include "compression.h"

#include <QList>

#include <zlib.h>

namespace tallomo {

namespace {
// Below this a body gains less from compression than its headers cost.
constexpr int SmallestCompressed = 512;
} // namespace

// A named gzip outranks the wildcard wherever it stands: "gzip;q=0, *" gives false, while "br,
// *;q=0.5" gives true.
bool acceptsGzip(const QByteArray& acceptEncoding) {
    bool gzip = false;
    bool any = false;
    bool refused = false;
    for (const QByteArray& item : acceptEncoding.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QByteArray coding = parts.first().trimmed().toLower();
        bool zero = false;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts[i].trimmed().toLower();
            if (parameter.startsWith("q=")) {
                bool ok = false;
                const double q = parameter.mid(2).toDouble(&ok);
                // A weight that is not a number counts as zero, so a garbled item turns gzip off
                // rather than on.
                zero = !ok || q <= 0;
            }
        }
        if (coding == "gzip" || coding == "x-gzip") {
            gzip = !zero;
            refused = zero;
        } else if (coding == "*") {
            any = !zero;
        }
    }
    return gzip || (any && !refused);
}

QByteArray gzipped(const QByteArray& data) {
    z_stream stream{};
    // 15 window bits, +16 for gzip's header and trailer.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    // deflateBound gives the worst case, so a single deflate call with Z_FINISH has room for the
    // whole result.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))),
                   Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const auto written = static_cast<qsizetype>(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return {};
    out.truncate(written);
    return out;
}

HttpResponse compressedFor(const HttpRequest& request, HttpResponse response) {
    // Added before the early returns, because a cache must also keep the uncompressed answer apart
    // by Accept-Encoding.
    response.headers.append(qMakePair(QByteArray("Vary"), QByteArray("Accept-Encoding")));
    if (response.body.size() < SmallestCompressed ||
        !acceptsGzip(request.header("accept-encoding")))
        return response;
    QByteArray body = gzipped(response.body);
    if (body.isEmpty() || body.size() >= response.body.size())
        return response;
    response.body = std::move(body);
    response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return response;
}

} // namespace tallomo
