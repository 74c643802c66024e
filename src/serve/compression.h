#pragma once

// Answers compressed for a browser that asks for it: gzip (zlib) when the
// request's Accept-Encoding takes it, the body unchanged otherwise.

#include "httpparse.h"
#include "httpserver.h"

#include <QByteArray>

namespace tallomo {

// Whether an Accept-Encoding value takes gzip: "gzip" or "x-gzip" (any case)
// or "*", without q=0.
bool acceptsGzip(const QByteArray& acceptEncoding);

// The body in gzip's format; empty when zlib fails.
QByteArray gzipped(const QByteArray& data);

// The response as the request can take it: gzip for a body worth it when
// the request accepts that, with Content-Encoding; always "Vary:
// Accept-Encoding", since the answer depends on it.
HttpResponse compressedFor(const HttpRequest& request, HttpResponse response);

} // namespace tallomo
