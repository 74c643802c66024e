// Feeds arbitrary bytes to the picks page as one connection's requests: the
// HTTP reader takes request after request off the front, and the page
// answers each, storing the saves that pass its rules in a pool of its own.
//
// So that the fuzzer reaches a member's page and its saves, the words TOKEN,
// FORM and LIST in the input stand for member 1's token, the anti-forgery
// value of its form and the form's list value. Whatever the bytes, nothing
// may crash, every answer is a status the page gives, and the pool's picks
// stay storable.

#include "core/picklinks.h"
#include "core/pooleditor.h"
#include "core/poolrules.h"
#include "invariant.h"
#include "serve/httpparse.h"
#include "serve/pickspage.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tallomo;
using tallomo::fuzz::check;

namespace {

// The real files without waiting for the disk: the fuzzer saves thousands of times.
class UnsyncedFileSystem final : public FileSystem {
public:
    FsStatus sync(int) override { return {}; }
    FsStatus syncDir(const QString&) override { return {}; }
    FsStatus syncFileSystem(int) override { return {}; }
};

struct Served {
    Served() {
        pool->DriverCount = 5;
        for (int d = 0; d < 5; ++d)
            pool->DriverName[static_cast<size_t>(d)] = QStringLiteral("Driver %1").arg(d + 1);
        markNoDriver(*pool);
        pool->RaceCount = 2;
        pool->RaceName[0] = QStringLiteral("Harbor <300>");
        pool->RaceDateText[0] = QStringLiteral("Sunday, Feb 18 2099");
        pool->RaceName[1] = QStringLiteral("Pine & Ridge");
        pool->RaceDateText[1] = QStringLiteral("not a date");
        pool->LastResultRace = -1;
        pool->MemberCount = 2;
        pool->MemberName[0] = QStringLiteral("Ada \"Quill\"");
        pool->MemberName[1] = QStringLiteral("Benno");
        for (int p = 0; p < ScoredPlaces; ++p)
            pool->PlacePoints[static_cast<size_t>(p)] = 10 - p;
        pool->HalfWayPoints = pool->LapLeaderPoints = pool->LeadLapPoints = 5;
        for (int m = 0; m < 2; ++m)
            resetPredictions(*pool, m);
        PicksPageSettings settings;
        settings.now = [] { return QDateTime(QDate(2099, 1, 1), QTime(9, 0)); };
        qint64* ms = &clock;
        settings.clockMs = [ms] { return *ms; };
        page = std::make_unique<PicksPage>(editor, settings);
        check(page->prepare().ok, "links made");
        token = page->links().tokenOf(*pool, 1).toLatin1();
        const HttpResponse own = page->handle(request("GET /p/" + token + "?race=1"));
        form = field(own.body, "form");
        list = field(own.body, "list");
    }

    static HttpRequest request(const QByteArray& line) {
        HttpRequest r;
        const QList<QByteArray> parts = line.split(' ');
        r.method = parts.value(0);
        r.target = parts.value(1);
        r.path = r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
        r.query =
            r.target.indexOf('?') < 0 ? QByteArray() : r.target.mid(r.target.indexOf('?') + 1);
        r.remoteAddress = QStringLiteral("192.0.2.1");
        return r;
    }
    static QByteArray field(const QByteArray& page, const char* name) {
        const QRegularExpression pattern(
            QStringLiteral("name=\"%1\" value=\"([^\"]*)\"").arg(QLatin1String(name)));
        return pattern.match(QString::fromUtf8(page)).captured(1).toUtf8();
    }

    QTemporaryDir dir;
    std::unique_ptr<PoolData> pool = std::make_unique<PoolData>();
    PoolFolder folder{dir.path(), std::make_shared<UnsyncedFileSystem>()};
    PoolEditor editor{folder, *pool};
    qint64 clock = 0;
    std::unique_ptr<PicksPage> page;
    QByteArray token, form, list;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Served served;
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bytes.replace("TOKEN", served.token).replace("FORM", served.form).replace("LIST", served.list);
    // Each input its own minute, so the failed-token count does not hide the page.
    served.clock += 61 * 1000;
    while (!bytes.isEmpty()) {
        HttpParse parse = parseHttpRequest(bytes, 8 * 1024, 16 * 1024);
        if (parse.state != HttpParse::State::Complete) {
            check(parse.state == HttpParse::State::Incomplete || parse.status >= 400,
                  "a refusal is an error status");
            break;
        }
        check(parse.consumed > 0 && parse.consumed <= bytes.size(), "consumed bytes");
        check(parse.request.body.size() <= 16 * 1024, "body bound");
        bytes.remove(0, parse.consumed);
        parse.request.remoteAddress = QStringLiteral("192.0.2.1");
        const HttpResponse response = served.page->handle(parse.request);
        static const QList<int> statuses = {200, 403, 404, 409, 422, 429, 503};
        check(statuses.contains(response.status), "a status the page gives");
        check(!response.body.contains("<script"), "no script in a page");
    }
    const PoolData& pool = *served.pool;
    for (int m = 0; m < 2; ++m) {
        for (int r = 0; r < MaxRaces; ++r) {
            const RaceEntry e = predictionOf(pool, r, m);
            for (qint16 place : e.places)
                check(place >= 0 && place <= pool.DriverCount, "place pick storable");
            check(e.speed >= 0 && e.speed <= 999.999, "speed");
            check(e.leadLap >= 0 && e.leadLap <= 99, "cars");
        }
    }
    return 0;
}
