#pragma once

// The "Link cards" report: one card per member with a link to the picks
// page, with the name, the link and its QR code, to cut apart and hand out.
// The QR code is drawn with full blocks in the fixed-pitch face, two to a
// module, so every printer that prints the other reports prints it too.

#include "core/picklinks.h"
#include "core/pooldata.h"

#include <QString>
#include <QStringList>

namespace tallomo {

class PrinterService;

// Cards on a page; each card stays whole on its page.
constexpr int LinkCardsPerPage = 3;

// The QR code's lines as printed: "██" a dark module, two blanks a light
// one, with a quiet border of four modules.
QStringList qrCodeLines(const QString& text);

// Whether any member has a link to print.
bool hasLinkCards(const PoolData& pool, const PickLinks& links);

void PrintLinkCards(const PoolData& pool, PrinterService& printer, const PickLinks& links,
                    const QString& baseUrl);

} // namespace tallomo
