/*
 * Walks the pool's members in order and prints a card for each one that has a link token, skipping
 * the rest. All output goes through the printer service, whose first output call starts the job
 * and whose endDoc closes it, so a pool without links returns early and starts no job.
 */
#include "linkcards.h"

#include "core/arrayindex.h"
#include "core/poolrules.h"
#include "printerservice.h"
#include "reports.h"
#include "serve/picklinkmaker.h"
#include "serve/qrcode.h"

namespace tallomo {

namespace {
constexpr double PointsPerMillimetre = 72.0 / 25.4;
} // namespace

double linkCodeModulePoints(int size) {
    return size > 0 ? LinkCodeMillimetres * PointsPerMillimetre / size : 0;
}

bool hasLinkCards(const PoolData& pool, const PickLinks& links) {
    return links.anyLink(pool);
}

void PrintLinkCards(const PoolData& pool, PrinterService& printer, const PickLinks& links,
                    const QString& baseUrl) {
    if (!hasLinkCards(pool, links))
        return;
    printer.setFontName(QStringLiteral("Courier New"));
    int onPage = 0;
    for (int m = 0; m < memberSpan(pool); ++m) {
        const QString token = links.tokenOf(pool, m);
        if (token.isEmpty())
            continue;
        // The page is turned before a fourth card, not after the third, so that six cards fill two
        // pages without an empty one behind them.
        if (onPage == LinkCardsPerPage) {
            printer.newPage();
            onPage = 0;
        }
        const QString link = memberLink(baseUrl, token);
        printer.setFontSize(12);
        printer.setFontBold(true);
        printer.printLine(pool.MemberName[at(m)]);
        printer.setFontBold(false);
        printer.setFontSize(9);
        printer.printLine(
            QStringLiteral("Your picks page for the %1 season:").arg(pool.SeasonDate.year()));
        printer.printLine(link);
        if (const QString warning = loopbackLinkWarning(link); !warning.isEmpty()) {
            printer.setFontBold(true);
            printer.printLine(warning);
            printer.setFontBold(false);
        }
        const QrCode code = makeQrCode(link);
        printer.printModules(code, linkCodeModulePoints(code.size), LinkCodeQuietModules);
        printer.printLine(QStringLiteral("Keep this card to yourself: the link opens your own "
                                         "picks."));
        printer.printLine(QString(60, QLatin1Char('-')));
        ++onPage;
    }
    printer.endDoc();
}

} // namespace tallomo
