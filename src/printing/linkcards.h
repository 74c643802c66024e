#pragma once

// The "Link cards" report: one card per member with a link to the picks
// page, with the name, the link and its QR code, to cut apart and hand out.
// The QR code is drawn as filled squares, one to a module, so that it is as
// square and seamless on paper as on the screen.

#include "core/picklinks.h"
#include "core/pooldata.h"

#include <QString>

namespace tallomo {

class PrinterService;

// Cards on a page; each card stays whole on its page.
constexpr int LinkCardsPerPage = 3;

// The printed code is this wide without its quiet zone, whatever its
// number of modules: a phone at arm's length (some 40 cm) reads a code of a
// tenth of that distance.
constexpr double LinkCodeMillimetres = 40;
// The quiet zone all round the code, in modules, as readers expect it.
constexpr int LinkCodeQuietModules = 4;

// The side of one module, in points, of a printed code `size` modules wide.
double linkCodeModulePoints(int size);

// Whether any member has a link to print.
bool hasLinkCards(const PoolData& pool, const PickLinks& links);

void PrintLinkCards(const PoolData& pool, PrinterService& printer, const PickLinks& links,
                    const QString& baseUrl);

} // namespace tallomo
