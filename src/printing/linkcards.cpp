/*
 * Prints one card for each member who has a token, with the member's link as text and as a QR code
 * built from block characters. PrintLinkCards turns the token into a link, and qrCodeLines turns
 * that link into lines that print like other text. Page breaks are decided by counting cards, not
 * by measuring height.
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

constexpr int QuietModules = 4; // the quiet zone readers expect
const QString Dark = QStringLiteral("\u2588\u2588");
// As many characters as Dark, or the modules of a row would not line up in a fixed-pitch face.
const QString Light = QStringLiteral("  ");

} // namespace

QStringList qrCodeLines(const QString& text) {
    const QrCode code = makeQrCode(text);
    QStringList lines;
    // Text that yields no code gives no lines, so the card is printed without one.
    if (code.size == 0)
        return lines;
    for (int y = -QuietModules; y < code.size + QuietModules; ++y) {
        QString line;
        for (int x = -QuietModules; x < code.size + QuietModules; ++x)
            line += code.isDark(x, y) ? Dark : Light;
        lines << line;
    }
    return lines;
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
        // The break comes before a card that needs room, not after a full page, so no blank page
        // ends the report: seven cards break before the fourth and the seventh.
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
        printer.setFontSize(4);
        for (const QString& line : qrCodeLines(link))
            printer.printLine(line);
        printer.setFontSize(9);
        printer.printLine(QStringLiteral("Keep this card to yourself: the link opens your own "
                                         "picks."));
        printer.printLine(QString(60, QLatin1Char('-')));
        ++onPage;
    }
    printer.endDoc();
}

} // namespace tallomo
