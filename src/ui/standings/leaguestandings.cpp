/*
 * Builds the standings window: one screen of member rows showing place, name, tie-break speed,
 * race points and total points as of a chosen race. The shared pool data is turned into a
 * standings table in the application context, and the rows are then filled from that table. Three
 * values decide what is on screen: AsOfRace picks the race, while FirstRow and LastRow bound the
 * stretch of the table that is drawn. The arrows, the scroll bar and changes to the pool adjust
 * these values and then redraw through ShowStandings. The table must be rebuilt by layOutRows
 * before a redraw can show changed pool data.
 */
#include "leaguestandings.h"

#include "core/pooleditor.h"
#include "core/poolrules.h"
#include "platform/busycursor.h"
#include "platform/textformat.h"
#include "platform/twips.h"
#include "platform/wheelguard.h"
#include "platform/widgets3d.h"
#include "scoring/standings.h"
#include "ui/chart/seasonchartwindow.h"
#include "ui/pictures.h"
#include "ui/readonly.h"
#include "ui/windows.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace tallomo {

namespace {
// Gives the top of screen row k inside its column frame, in twips: row 0 stands at 480 and row 3
// at 480 + 720 = 1200. The boxes are 252 high on a pitch of 240, so each overlaps the next by 12
// twips.
int rowTop(int k) {
    return 480 + 240 * k;
}

// The place column is a frame of its own left of the members; everything
// else keeps its layout, moved right by the column's room.
constexpr int PlaceRoom = 720;
// Moves a left edge past the place column: shifted(120) is 840, which leaves 48 twips after the
// place frame, whose right edge is at 120 + 672 = 792.
int shifted(int left) {
    return left + PlaceRoom;
}

// The column frames, each holding its heads and one of the row columns.
struct ColumnFrame {
    const char* name;
    const char* caption;
    TwipsBox box;
};
// The values serve as indexes into ColumnFrames and into the frames built from it, so both must
// keep this order.
enum Column { PlaceColumn, MemberColumn, RaceColumn, PointColumn };
const std::array<ColumnFrame, 4> ColumnFrames = {{
    {"PlaceFrame", "Place", {120, 180, 672, 6564}},
    {"MemberFrame", "Member", {shifted(120), 180, 1884, 6564}},
    {"RaceFrame", "Race", {shifted(2052), 180, 924, 6564}},
    {"PointFrame", "Points", {shifted(3024), 180, 780, 6564}},
}};

// A head inside a column frame. Its box is measured from that frame's corner, not from the
// window's, so it needs no shift.
struct ColumnHead {
    Column frame;
    const char* name;
    const char* caption;
    TwipsBox box;
};
const std::array<ColumnHead, 4> ColumnHeads = {{
    {PlaceColumn, "PlaceHead", "#", {72, 240, 528, 252}},
    {MemberColumn, "NameHead", "Name ", {72, 240, 1092, 252}},
    {MemberColumn, "TieHead", "TieBrk", {1152, 240, 684, 252}},
    {RaceColumn, "RacePointsHead", "Pts", {132, 240, 612, 204}},
}};

// A row column: its frame, the name of its boxes before the row number, and
// where its boxes stand across.
struct RowColumn {
    Column frame;
    const char* name;
    int left;
    int width;
    Qt::Alignment alignment;
};
constexpr Qt::Alignment NameAlignment = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment NumberAlignment = Qt::AlignRight | Qt::AlignVCenter;
// Entry c describes the boxes held by entry c of the columns array in buildRows. A column added or
// moved here must be added or moved there too, or the boxes land in the wrong members.
const std::array<RowColumn, 5> RowColumns = {{
    // So that a scrolled list still tells which place its top row is.
    {PlaceColumn, "PlaceBox", 72, 528, NumberAlignment},
    {MemberColumn, "MemBox", 96, 1152, NameAlignment},
    {MemberColumn, "tieBox", 1248, 504, NumberAlignment},
    {RaceColumn, "RPtsBox", 132, 612, NumberAlignment},
    {PointColumn, "PtsBox", 144, 504, NumberAlignment},
}};

} // namespace

// The order matters: onOpen sets the scroll range and writes into the boxes, so both build steps
// come before it. The signals are connected after it, so the first filling triggers no handler.
LeagueStandings::LeagueStandings(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context) {
    BusyCursor busy;
    initResources();
    setObjectName(QStringLiteral("LeagueStandings"));
    setWindowTitle(readOnlyTitle(context_, QStringLiteral("Pool Standings")));
    // The client area is as wide as its frame (12 twips more than the 6768 the
    // rows need), so that the frame's right edge shows.
    setFixedSize(twipsSize(shifted(6780), 6816));
    auto* frame =
        placeControl<Frame3D>(this, "StandingsFrame", {0, 0, shifted(6780), 6816}, QString());
    buildRows(frame);
    buildRaceControls(frame);
    onOpen();

    frame->installEventFilter(this); // the wheel over the rows scrolls the members

    connect(AsOfWeekSpin, &SpinButton::spinUp, this, &LeagueStandings::onSpinUp);
    connect(AsOfWeekSpin, &SpinButton::spinDown, this, &LeagueStandings::onSpinDown);
    connect(MemScroll, &QScrollBar::valueChanged, this, &LeagueStandings::onScroll);
    connect(cmdOK, &PictureButton::clicked, this, &LeagueStandings::onOk);
    connect(cmdChart, &PictureButton::clicked, this, &LeagueStandings::onChart);
    // Without a changes object there is nothing to listen to, and the window keeps the standings
    // it opened with.
    if (context_.changes)
        onEveryChangeLater(context_.changes->announcer(), this, [this] { followPool(); });
}

// Creates the column frames first, because the heads and row boxes are their children, then fills
// each column from top to bottom.
void LeagueStandings::buildRows(QWidget* frame) {
    std::array<Frame3D*, ColumnFrames.size()> frames{};
    for (std::size_t c = 0; c < ColumnFrames.size(); ++c) {
        frames[c] = placeControl<Frame3D>(frame, ColumnFrames[c].name, ColumnFrames[c].box,
                                          QString::fromLatin1(ColumnFrames[c].caption));
        frames[c]->installEventFilter(this);
    }
    for (const ColumnHead& head : ColumnHeads)
        placeControl<Panel3D>(frames[static_cast<std::size_t>(head.frame)], head.name, head.box,
                              QString::fromLatin1(head.caption))
            ->setAlignment(Qt::AlignCenter);

    // Pointers to the member arrays, in the order of RowColumns, so that one loop can create and
    // store every box.
    std::array<std::array<Panel3D*, ScreenRows>*, RowColumns.size()> columns = {
        &PlaceBox, &MemBox, &tieBox, &RPtsBox, &PtsBox};
    for (std::size_t c = 0; c < RowColumns.size(); ++c) {
        const RowColumn& column = RowColumns[c];
        for (int k = 0; k < ScreenRows; ++k) {
            // The object name is the column's name and the row number, counted from 0: "MemBox"
            // and 3 give "MemBox3".
            const QByteArray name = column.name + QByteArray::number(k);
            Panel3D* box = placeControl<Panel3D>(
                frames[static_cast<std::size_t>(column.frame)], name.constData(),
                {column.left, rowTop(k), column.width, 252}, QString());
            box->setAlignment(column.alignment);
            box->setBevel(Panel3D::Bevel::Inset);
            box->setIndent(2);
            // The box under the pointer is the one that gets the wheel event, so each box passes
            // it to the same filter as the frames.
            box->installEventFilter(this);
            (*columns[c])[static_cast<std::size_t>(k)] = box;
        }
    }
    // A speed with decimals ("148.75") needs the narrow face in this slim column.
    for (Panel3D* box : tieBox) {
        QFont narrow = box->font();
        narrow.setFamily(QStringLiteral("Liberation Sans Narrow"));
        box->setFont(narrow);
    }
}

void LeagueStandings::buildRaceControls(QWidget* frame) {
    MemScroll =
        placeControl<QScrollBar>(frame, "MemScroll", {shifted(3840), 240, 252, 6492}, Qt::Vertical);
    MemScroll->setSingleStep(1);
    // A page is a full screen of rows, so paging repeats no row.
    MemScroll->setPageStep(ScreenRows);
    letWheelScroll(MemScroll); // it scrolls the rows
    auto* asOf = placeControl<Panel3D>(frame, "AsOfHead", {shifted(4284), 540, 2424, 384},
                                       QStringLiteral("Standings as of race"));
    asOf->setAlignment(Qt::AlignCenter);
    QFont bold = asOf->font();
    bold.setBold(true);
    asOf->setFont(bold);
    AsOfWeekBox =
        placeControl<Panel3D>(frame, "AsOfWeekBox", {shifted(4176), 972, 2508, 264}, QString());
    pnlDate = placeControl<Panel3D>(frame, "pnlDate", {shifted(4176), 1260, 2508, 300}, QString());
    for (Panel3D* panel : {AsOfWeekBox, pnlDate}) {
        panel->setAlignment(Qt::AlignCenter);
        panel->setBevel(Panel3D::Bevel::Inset);
    }
    AsOfWeekSpin = placeControl<SpinButton>(frame, "AsOfWeekSpin", {shifted(4716), 1620, 1380, 276},
                                            Qt::Horizontal);
    // The season chart opens from beside the race arrows: a picture only, so
    // that it fills so small a button.
    cmdChart =
        placeControl<PictureButton>(frame, "cmdChart", {shifted(6180), 1560, 504, 396}, QString(),
                                    pictureIcon(QStringLiteral("icons/chart.svg")));
    cmdChart->setToolButtonStyle(Qt::ToolButtonIconOnly);
    cmdChart->setAccessibleName(QStringLiteral("Season chart"));
    cmdChart->setToolTip(QStringLiteral("Season chart: each member's place after every race"));
    cmdOK = placeControl<PictureButton>(frame, "cmdOK", {shifted(5940), 5832, 732, 900},
                                        QStringLiteral("OK"),
                                        pictureIcon(QStringLiteral("icons/ok.svg")));
}

// Starts at the top of the table and at the latest race with results. With no members LastRow
// becomes -1, and the row loop in ShowStandings does not run.
void LeagueStandings::onOpen() {
    layOutRows();
    const int members = memberSpan(context_.pool);
    FirstRow = 0;
    LastRow = static_cast<qint16>(members > ScreenRows ? ScreenRows - 1 : members - 1);
    AsOfRace = context_.pool.LastResultRace;
    lastRaced_ = AsOfRace;
    ShowStandings(AsOfRace);
}

// Fits the window to the current number of members and recalculates the table. It draws nothing
// itself; the caller sets the rows and the race, then calls ShowStandings.
void LeagueStandings::layOutRows() {
    const PoolData& pool = context_.pool;
    const int members = memberSpan(pool);
    for (int i = 0; i < ScreenRows; ++i) {
        const auto slot = static_cast<size_t>(i);
        for (Panel3D* box :
             {PlaceBox[slot], MemBox[slot], tieBox[slot], RPtsBox[slot], PtsBox[slot]})
            box->setVisible(i < members);
    }
    BuildStandings(pool, context_.standings);
    // Narrowing the range can move the scroll value, and the signal would run onScroll, which
    // would redraw before followPool has corrected AsOfRace.
    const QSignalBlocker blocker(MemScroll);
    if (members > ScreenRows) {
        // The value is the table row shown at the top, so the highest one puts the last member in
        // the bottom row.
        MemScroll->setRange(0, members - ScreenRows);
        MemScroll->show();
    } else {
        MemScroll->setRange(0, 0);
        MemScroll->hide();
    }
}

// Brings an open window up to date after a pool change, keeping the scroll position and the chosen
// race where they still exist. layOutRows runs first because the scroll value is read back below.
void LeagueStandings::followPool() {
    layOutRows();
    const PoolData& pool = context_.pool;
    const int members = memberSpan(pool);
    FirstRow = static_cast<qint16>(MemScroll->value()); // the range kept it within the members
    LastRow = static_cast<qint16>(std::min(FirstRow + ScreenRows, members) - 1);
    // Shown as of the latest race, the standings go on showing the latest race.
    if (AsOfRace > pool.LastResultRace || AsOfRace < 0 || AsOfRace == lastRaced_)
        AsOfRace = pool.LastResultRace;
    // Stored only after the comparison above, which needs the previous latest race. If that was 4
    // and results for race 5 arrive, a window showing race 4 moves on to 5, while one showing race
    // 2 stays there.
    lastRaced_ = pool.LastResultRace;
    // ShowStandings returns without clearing when there is no such race, so the old texts have to
    // be removed here.
    if (AsOfRace < 0) {
        // No race has results any more: nothing stands.
        AsOfWeekBox->clear();
        pnlDate->clear();
        for (auto* column : {&PlaceBox, &MemBox, &tieBox, &RPtsBox, &PtsBox})
            for (Panel3D* box : *column)
                box->clear();
        return;
    }
    ShowStandings(AsOfRace);
}

void LeagueStandings::ShowStandings(qint16 race) {
    const PoolData& pool = context_.pool;
    // Only races with results have standings; anything else shows nothing.
    if (race < 0 || race >= MaxRaces || race > pool.LastResultRace)
        return;
    const auto r = static_cast<size_t>(race);
    // Races count from 0 in the pool and from 1 on screen, so race 0 is labelled "1) " and its
    // name.
    AsOfWeekBox->setText(formatNumber(race + 1, QStringLiteral("#0")) + QStringLiteral(") ") +
                         pool.RaceName[r]);
    pnlDate->setText(pool.RaceDateText[r]);
    const int members = memberSpan(pool);
    // k is the row in the whole table and i the box on screen. With FirstRow at 5, k = 7 fills box
    // 2 and shows place 8.
    for (int k = FirstRow; k <= LastRow && k < members; ++k) {
        const auto i = static_cast<size_t>(k - FirstRow);
        if (i >= static_cast<size_t>(ScreenRows))
            break;
        // The table is ordered by place, while names and predicted speeds are stored by member.
        // row.Member links the two, and the clamp keeps it within the member arrays.
        const StandingRow& row = context_.standings.StandingTable[r][static_cast<size_t>(k)];
        const auto m = static_cast<size_t>(std::clamp<int>(row.Member, 0, MaxMembers - 1));
        PlaceBox[i]->setText(QString::number(k + 1));
        MemBox[i]->setText(pool.MemberName[m]);
        tieBox[i]->setText(plainNumber(pool.PredSpeed[r][m]));
        RPtsBox[i]->setText(QString::number(row.RacePoints));
        PtsBox[i]->setText(formatNumber(row.TotalPoints, QStringLiteral("####0")));
    }
}

// Steps to the next race and wraps round: with 4 as the latest race, 3 goes to 4 and 4 goes to 0.
void LeagueStandings::onSpinUp() {
    const qint16 last = context_.pool.LastResultRace;
    AsOfRace = AsOfRace < last ? static_cast<qint16>(AsOfRace + 1) : qint16{0};
    ShowStandings(AsOfRace);
}

// The reverse step: from race 0 it wraps to the latest race with results.
void LeagueStandings::onSpinDown() {
    AsOfRace = AsOfRace > 0 ? static_cast<qint16>(AsOfRace - 1) : context_.pool.LastResultRace;
    ShowStandings(AsOfRace);
}

void LeagueStandings::onScroll(int value) {
    FirstRow = static_cast<qint16>(value);
    // No check against the number of members is needed here, since the loop in ShowStandings also
    // stops at the last member.
    LastRow = static_cast<qint16>(value + ScreenRows - 1);
    ShowStandings(AsOfRace);
}

// Sends a wheel turn over the rows to the scroll bar, whose value change then redraws them through
// onScroll. While the bar is hidden all members fit, and the event takes its usual way.
bool LeagueStandings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && MemScroll->isVisible()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF centre = QRectF(MemScroll->rect()).center();
        // The original position belongs to the watched widget's coordinates, so the copy is placed
        // at the centre of the scroll bar. The deltas, buttons and phase are carried over
        // unchanged.
        QWheelEvent forwarded(centre, MemScroll->mapToGlobal(centre), wheel->pixelDelta(),
                              wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                              wheel->phase(), wheel->inverted());
        QCoreApplication::sendEvent(MemScroll, &forwarded);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LeagueStandings::onOk() {
    accept();
}

void LeagueStandings::onChart() {
    showSeasonChart(context_, this);
}

void showStandingsWindow(AppContext& context, QWidget* parent) {
    // The window lives on the stack: exec returns only once it is closed, and it is destroyed
    // right after.
    LeagueStandings window(context, parent);
    window.exec();
}

} // namespace tallomo
