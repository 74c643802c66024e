/*
 * Builds a dialog with a chart view beside a checkable member list, keeps the two in step, and
 * writes the chart to a PNG or SVG file. The view holds the data and the highlight; the list only
 * mirrors them, row k standing for chart line k. A tick goes to the view, and the view's
 * selectionChanged signal leads back to the list. When the pool changes, both are rebuilt and the
 * highlight is carried over by member.
 */
#include "seasonchartwindow.h"

#include "core/pooleditor.h"
#include "exchange/outputfile.h"
#include "platform/accessiblenames.h"
#include "platform/busycursor.h"
#include "platform/filechooser.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "seasonchartview.h"
#include "ui/readonly.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSvgGenerator>

namespace tallomo {

namespace {
// A small square of a line's colour, beside its member in the list.
QIcon swatch(const QColor& colour) {
    QPixmap square(12, 12);
    square.fill(colour);
    return QIcon(square);
}
} // namespace

SeasonChartWindow::SeasonChartWindow(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context) {
    BusyCursor busy;
    setObjectName(QStringLiteral("SeasonChart"));
    setWindowTitle(readOnlyTitle(context_, QStringLiteral("Season Chart")));
    setFixedSize(twipsSize(11640, 6600));
    buildControls();
    // The order matters: fillMembers reads the view's lines and highlight. The signals are
    // connected afterwards, so filling the list here cannot act as a user's tick.
    picChart->setData(seasonChartData(context_.pool, context_.standings));
    picChart->selectLeaders(Leaders);
    fillMembers();

    connect(lstMembers, &QListWidget::itemChanged, this, &SeasonChartWindow::onMemberChecked);
    connect(picChart, &SeasonChartView::selectionChanged, this, &SeasonChartWindow::showSelection);
    connect(cmdLeaders, &QPushButton::clicked, this, &SeasonChartWindow::onLeaders);
    connect(cmdNone, &QPushButton::clicked, this, &SeasonChartWindow::onNone);
    connect(cmdSave, &QPushButton::clicked, this, &SeasonChartWindow::onSave);
    connect(cmdOK, &QPushButton::clicked, this, &SeasonChartWindow::onOk);
    if (context_.changes)
        onEveryChangeLater(context_.changes->announcer(), this, [this] { followPool(); });
}

// Rows follow the standings, so a highlight cannot be carried over by row. If member 7 was
// highlighted on row 0 and now stands on row 2, the saved number 7 selects row 2. A member no
// longer in the chart simply drops out.
void SeasonChartWindow::followPool() {
    QVector<int> highlighted;
    const SeasonChartData& before = picChart->data();
    for (int k = 0; k < before.memberCount(); ++k) {
        if (picChart->isSelected(k))
            highlighted << before.lines[static_cast<std::size_t>(k)].member;
    }
    picChart->setData(seasonChartData(context_.pool, context_.standings));
    const SeasonChartData& after = picChart->data();
    for (int k = 0; k < after.memberCount(); ++k) {
        if (highlighted.contains(after.lines[static_cast<std::size_t>(k)].member))
            picChart->setSelected(k, true);
    }
    fillMembers();
}

// Must run before anything else touches the controls, whose pointers are null until then. Creation
// order is also the Tab order.
void SeasonChartWindow::buildControls() {
    picChart = placeControl<SeasonChartView>(this, "picChart", TwipsBox{120, 120, 8160, 6360});
    lblMembers = placeControl<QLabel>(this, "lblMembers", TwipsBox{8400, 120, 3120, 276},
                                      QStringLiteral("Place after the last race:"));
    lstMembers = placeControl<QListWidget>(this, "lstMembers", TwipsBox{8400, 420, 3120, 4740});
    lstMembers->setIconSize(QSize(12, 12));
    nameByCaption(lstMembers, lblMembers);
    cmdLeaders = placeControl<QPushButton>(this, "cmdLeaders", TwipsBox{8400, 5280, 1500, 420},
                                           QStringLiteral("&Leaders"));
    cmdNone = placeControl<QPushButton>(this, "cmdNone", TwipsBox{10020, 5280, 1500, 420},
                                        QStringLiteral("&None"));
    cmdSave = placeControl<QPushButton>(this, "cmdSave", TwipsBox{8400, 5940, 1500, 540},
                                        QStringLiteral("&Save…"));
    cmdOK = placeControl<QPushButton>(this, "cmdOK", TwipsBox{10020, 5940, 1500, 540},
                                      QStringLiteral("OK"));
    cmdLeaders->setToolTip(QStringLiteral("Highlight the first %1 members").arg(Leaders));
    cmdSave->setToolTip(QStringLiteral("Save the chart as a PNG image or an SVG drawing"));
    cmdOK->setDefault(true);
}

void SeasonChartWindow::fillMembers() {
    // setFlags below emits itemChanged. Unblocked, onMemberChecked would read the still unticked
    // row and take its highlight away.
    const QSignalBlocker blocker(lstMembers);
    lstMembers->clear();
    const SeasonChartData& chart = picChart->data();
    for (int k = 0; k < chart.memberCount(); ++k) {
        // Passing the list as parent appends the item and hands over ownership; clear() deletes
        // it.
        auto* item = new QListWidgetItem(
            QStringLiteral("%1. %2").arg(k + 1).arg(chart.lines[static_cast<std::size_t>(k)].name),
            lstMembers);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    showSelection();
}

void SeasonChartWindow::showSelection() {
    // Without this, each setCheckState would return through onMemberChecked to the view. The
    // blocker restores the earlier state, so signals stay blocked for fillMembers when it calls
    // this.
    const QSignalBlocker blocker(lstMembers);
    for (int k = 0; k < lstMembers->count(); ++k) {
        QListWidgetItem* item = lstMembers->item(k);
        const bool selected = picChart->isSelected(k);
        item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
        // The colour belongs to the row, so a member who changes place changes colour too.
        item->setIcon(selected ? swatch(QColor(chartColour(k))) : QIcon());
    }
}

void SeasonChartWindow::onMemberChecked(QListWidgetItem* item) {
    picChart->setSelected(lstMembers->row(item), item->checkState() == Qt::Checked);
}

void SeasonChartWindow::onLeaders() {
    picChart->selectLeaders(Leaders);
}

void SeasonChartWindow::onNone() {
    picChart->selectLeaders(0);
}

QByteArray SeasonChartWindow::pngBytes() const {
    // Twice the screen's pixels, so the picture stays sharp in a document.
    QImage image(picChart->size() * 2, QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that a 500 by 400 view is still drawn in its own coordinates while
    // filling 1000 by 800 pixels.
    image.setDevicePixelRatio(2);
    {
        QPainter painter(&image);
        picChart->render(painter, picChart->size());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array tells onSave that encoding failed.
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

QByteArray SeasonChartWindow::svgBytes() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(picChart->size());
    generator.setViewBox(QRect(QPoint(0, 0), picChart->size()));
    generator.setTitle(QStringLiteral("Season chart"));
    generator.setDescription(QStringLiteral("Place after each race with results"));
    {
        // The generator writes the document when painting ends, so the painter must be gone before
        // bytes is returned.
        QPainter painter(&generator);
        picChart->render(painter, picChart->size());
    }
    return bytes;
}

void SeasonChartWindow::onSave() {
    if (!context_.fileChooser)
        return; // nobody to ask: as if the user cancelled
    QString path = context_.fileChooser->saveFileName(
        this, QStringLiteral("Save Season Chart"),
        QDir(context_.dir).filePath(QStringLiteral("season-chart.png")),
        QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
    if (path.isEmpty())
        return;
    // The name alone decides the format, not the chosen filter: "chart.SVG" is saved as SVG, while
    // "chart" and "chart.v2" become "chart.png" and "chart.v2.png".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QStringLiteral("png") && suffix != QStringLiteral("svg"))
        path += QStringLiteral(".png");
    const QByteArray bytes =
        path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? svgBytes() : pngBytes();
    // With no bytes nothing is written, so an existing file is left as it was. The failure then
    // has no text, and trimmed() removes the space left before it.
    const Outcome written =
        bytes.isEmpty() ? Outcome::failure(QString()) : writeFileAtomically(path, bytes);
    if (!written)
        context_.messages.exclamation(QStringLiteral("The chart could not be saved to %1. %2")
                                          .arg(QDir::toNativeSeparators(path), written.message)
                                          .trimmed());
}

void SeasonChartWindow::onOk() {
    accept();
}

void showSeasonChart(AppContext& context, QWidget* parent) {
    SeasonChartWindow window(context, parent);
    window.exec();
}

} // namespace tallomo
