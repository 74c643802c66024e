#include "leaguestandings.h"

#include "platform/busycursor.h"
#include "platform/textformat.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "scoring/standings.h"
#include "ui/chart/seasonchartwindow.h"
#include "ui/main/pictures.h"
#include "ui/windows.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace tallomo {

namespace {
int rowTop(int k) {
    return 480 + 240 * k;
}

Frame3D* makeFrame(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                   int width, int height) {
    auto* frame = new Frame3D(caption, parent);
    frame->setObjectName(name);
    placeTwips(frame, left, top, width, height);
    return frame;
}

Panel3D* makePanel(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                   int width, int height, Qt::Alignment alignment = Qt::AlignCenter) {
    auto* panel = new Panel3D(caption, parent);
    panel->setObjectName(name);
    panel->setAlignment(alignment);
    placeTwips(panel, left, top, width, height);
    return panel;
}
} // namespace

LeagueStandings::LeagueStandings(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context) {
    BusyCursor busy;
    initResources();
    setObjectName(QStringLiteral("LeagueStandings"));
    setWindowTitle(QStringLiteral("Pool Standings"));
    // The client area is as wide as its frame (12 twips more than the design's
    // 6768), so that the frame's right edge shows.
    setFixedSize(twipsSize(6780, 6816));

    auto* frame = makeFrame(this, QStringLiteral("Frame3D1"), QString(), 0, 0, 6780, 6816);

    auto* memberFrame = makeFrame(frame, QStringLiteral("MemberFrame"), QStringLiteral("Member"),
                                  120, 180, 1884, 6564);
    makePanel(memberFrame, QStringLiteral("Panel3D81"), QStringLiteral("Name "), 72, 240, 1092,
              252);
    makePanel(memberFrame, QStringLiteral("Panel3D6"), QStringLiteral("TieBrk"), 1152, 240, 684,
              252);
    auto* raceFrame =
        makeFrame(frame, QStringLiteral("Frame3D2"), QStringLiteral("Race"), 2052, 180, 924, 6564);
    makePanel(raceFrame, QStringLiteral("Panel3D1"), QStringLiteral("Pts"), 132, 240, 612, 204);
    auto* pointFrame = makeFrame(frame, QStringLiteral("PointFrame"), QStringLiteral("Points"),
                                 3024, 180, 780, 6564);

    const Qt::Alignment name = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment number = Qt::AlignRight | Qt::AlignVCenter;
    for (int k = 0; k < ScreenRows; ++k) {
        const auto i = static_cast<size_t>(k);
        const QString n = QString::number(k);
        MemBox[i] = makePanel(memberFrame, QStringLiteral("MemBox") + n, QString(), 96, rowTop(k),
                              1152, 252, name);
        tieBox[i] = makePanel(memberFrame, QStringLiteral("tieBox") + n, QString(), 1248, rowTop(k),
                              504, 252, number);
        RPtsBox[i] = makePanel(raceFrame, QStringLiteral("RPtsBox") + n, QString(), 132, rowTop(k),
                               612, 252, number);
        PtsBox[i] = makePanel(pointFrame, QStringLiteral("PtsBox") + n, QString(), 144, rowTop(k),
                              504, 252, number);
        for (Panel3D* box : {MemBox[i], tieBox[i], RPtsBox[i], PtsBox[i]}) {
            box->setBevel(Panel3D::Bevel::Inset);
            box->setIndent(2);
        }
        // A speed with decimals ("148.75") needs the narrow face in this slim column.
        QFont narrow = tieBox[i]->font();
        narrow.setFamily(QStringLiteral("Liberation Sans Narrow"));
        tieBox[i]->setFont(narrow);
    }

    MemScroll = new QScrollBar(Qt::Vertical, frame);
    MemScroll->setObjectName(QStringLiteral("MemScroll"));
    placeTwips(MemScroll, 3840, 240, 252, 6492);
    MemScroll->setSingleStep(1);
    MemScroll->setPageStep(ScreenRows);

    auto* asOf = makePanel(frame, QStringLiteral("Panel3D78"),
                           QStringLiteral("Standings as of race"), 4284, 540, 2424, 384);
    QFont bold = asOf->font();
    bold.setBold(true);
    asOf->setFont(bold);
    AsOfWeekBox = makePanel(frame, QStringLiteral("AsOfWeekBox"), QString(), 4176, 972, 2508, 264);
    AsOfWeekBox->setBevel(Panel3D::Bevel::Inset);
    pnlDate = makePanel(frame, QStringLiteral("pnlDate"), QString(), 4176, 1260, 2508, 300);
    pnlDate->setBevel(Panel3D::Bevel::Inset);
    AsOfWeekSpin = new SpinButton(Qt::Horizontal, frame);
    AsOfWeekSpin->setObjectName(QStringLiteral("AsOfWeekSpin"));
    placeTwips(AsOfWeekSpin, 4716, 1620, 1380, 276);
    cmdChart =
        placeControl<PictureButton>(frame, "cmdChart", TwipsBox{6180, 1572, 444, 372}, QString(),
                                    pictureIcon(QStringLiteral("icons/chart.svg")));
    cmdChart->setToolTip(QStringLiteral("Season chart"));

    cmdOK =
        new PictureButton(QStringLiteral("OK"), pictureIcon(QStringLiteral("icons/ok.svg")), frame);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    placeTwips(cmdOK, 5940, 5832, 732, 900);

    // Opening.
    PoolData& pool = context_.pool;
    const int members = std::clamp<int>(pool.MemberCount, 0, MaxMembers);
    for (int i = members; i < ScreenRows; ++i) {
        const auto slot = static_cast<size_t>(i);
        for (Panel3D* box : {MemBox[slot], tieBox[slot], RPtsBox[slot], PtsBox[slot]})
            box->hide();
    }
    BuildStandings(pool);
    if (members > ScreenRows) {
        MemScroll->setRange(0, members - ScreenRows);
        MemScroll->show();
    } else {
        MemScroll->setRange(0, 0);
        MemScroll->hide();
    }
    FirstRow = 0;
    LastRow = static_cast<qint16>(members > ScreenRows ? ScreenRows - 1 : members - 1);
    AsOfRace = pool.LastResultRace;
    ShowStandings(AsOfRace);

    for (QWidget* area : {static_cast<QWidget*>(frame), static_cast<QWidget*>(memberFrame),
                          static_cast<QWidget*>(raceFrame), static_cast<QWidget*>(pointFrame)})
        area->installEventFilter(this);
    for (size_t i = 0; i < MemBox.size(); ++i)
        for (Panel3D* box : {MemBox[i], tieBox[i], RPtsBox[i], PtsBox[i]})
            box->installEventFilter(this);

    connect(AsOfWeekSpin, &SpinButton::spinUp, this, &LeagueStandings::onSpinUp);
    connect(AsOfWeekSpin, &SpinButton::spinDown, this, &LeagueStandings::onSpinDown);
    connect(MemScroll, &QScrollBar::valueChanged, this, &LeagueStandings::onScroll);
    connect(cmdOK, &PictureButton::clicked, this, &LeagueStandings::onOk);
    connect(cmdChart, &PictureButton::clicked, this, &LeagueStandings::onChart);
}

void LeagueStandings::ShowStandings(qint16 race) {
    const PoolData& pool = context_.pool;
    // Only races with results have standings; anything else shows nothing.
    if (race < 0 || race >= MaxRaces || race > pool.LastResultRace)
        return;
    const auto r = static_cast<size_t>(race);
    AsOfWeekBox->setText(formatNumber(race + 1, QStringLiteral("#0")) + QStringLiteral(") ") +
                         pool.RaceName[r]);
    pnlDate->setText(pool.RaceDateText[r]);
    const int members = std::clamp<int>(pool.MemberCount, 0, MaxMembers);
    for (int k = FirstRow; k <= LastRow && k < members; ++k) {
        const auto i = static_cast<size_t>(k - FirstRow);
        if (i >= static_cast<size_t>(ScreenRows))
            break;
        const StandingRow& row = pool.StandingTable[r][static_cast<size_t>(k)];
        const auto m = static_cast<size_t>(std::clamp<int>(row.Member, 0, MaxMembers - 1));
        MemBox[i]->setText(pool.MemberName[m]);
        tieBox[i]->setText(plainNumber(pool.PredSpeed[r][m]));
        RPtsBox[i]->setText(QString::number(row.RacePoints));
        PtsBox[i]->setText(formatNumber(row.TotalPoints, QStringLiteral("####0")));
    }
}

void LeagueStandings::onSpinUp() {
    const qint16 last = context_.pool.LastResultRace;
    AsOfRace = AsOfRace < last ? static_cast<qint16>(AsOfRace + 1) : qint16{0};
    ShowStandings(AsOfRace);
}

void LeagueStandings::onSpinDown() {
    AsOfRace = AsOfRace > 0 ? static_cast<qint16>(AsOfRace - 1) : context_.pool.LastResultRace;
    ShowStandings(AsOfRace);
}

void LeagueStandings::onScroll(int value) {
    FirstRow = static_cast<qint16>(value);
    LastRow = static_cast<qint16>(value + ScreenRows - 1);
    ShowStandings(AsOfRace);
}

bool LeagueStandings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && MemScroll->isVisible()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF centre = QRectF(MemScroll->rect()).center();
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
    LeagueStandings window(context, parent);
    window.exec();
}

} // namespace tallomo
