/*
 * Draws each member's place after each race as a line, with place 1 at the top and the selected
 * members in colour over a grey field. setData stores the season and builds a lookup from race and
 * place to line, which the hover code uses to find a member without searching. Drawing and hit
 * testing both take their geometry from frameFor and pointAt, so a change there moves the picture
 * and the tooltips together. A line's index identifies it throughout: in the selection, the colour
 * and the legend number.
 */
#include "seasonchartview.h"
#include "core/arrayindex.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tallomo {

namespace {
constexpr double LeftMargin = 44;
constexpr double RightMargin = 16;
constexpr double TopMargin = 14;
constexpr double BottomMargin = 58; // race numbers, the axis title and the legend
constexpr double SelectedRadius = 8;
constexpr int LegendEntries = 8;

// Place marks at a round step that leaves room between the labels.
int placeStepFor(int members, double height) {
    // The smallest step with at least 18 pixels between marks wins. With 100 members and a height
    // of 400, step 2 gives about 8 pixels and step 5 about 20, so 5 is returned.
    for (int step : {1, 2, 5, 10, 20, 25, 50, 100, 250})
        if (height * step / std::max(1, members - 1) >= 18)
            return step;
    return 500;
}
} // namespace

SeasonChartView::SeasonChartView(QWidget* parent)
    : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // no tooltip.
    setMouseTracking(true);
    // Qt then skips clearing the background, so render must cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SeasonChartView::setData(SeasonChartData data) {
    data_ = std::move(data);
    // The old selection is dropped because its indexes belong to the previous data; a caller that
    // wants lines highlighted selects them after this call.
    selected_.assign(at(data_.memberCount()), 0);
    // Indexed by race, then by place minus 1; -1 marks a place nobody holds. When members tie, the
    // one with the higher index overwrites the other, and places outside 1 to the member count are
    // left out.
    placeLine_.assign(at(data_.raceCount()), std::vector<int>(at(data_.memberCount()), -1));
    for (int k = 0; k < data_.memberCount(); ++k) {
        const ChartLine& line = data_.lines[at(k)];
        for (int r = 0; r < data_.raceCount() && r < static_cast<int>(line.places.size()); ++r) {
            const int place = line.places[at(r)];
            if (place >= 1 && place <= data_.memberCount())
                placeLine_[at(r)][at(place - 1)] = k;
        }
    }
    update();
}

void SeasonChartView::setSelected(int line, bool selected) {
    // An unchanged state returns before the signal, so a listener that writes the same state back
    // does not start a loop.
    if (line < 0 || line >= static_cast<int>(selected_.size()) ||
        (selected_[at(line)] != 0) == selected)
        return;
    selected_[at(line)] = selected ? 1 : 0;
    update();
    Q_EMIT selectionChanged();
}

bool SeasonChartView::isSelected(int line) const {
    return line >= 0 && line < static_cast<int>(selected_.size()) && selected_[at(line)] != 0;
}

void SeasonChartView::selectLeaders(int count) {
    // Takes the first `count` lines, so it relies on the data listing the leaders first. It
    // replaces the whole selection and signals once rather than per line; a count beyond the end
    // selects all.
    for (std::size_t k = 0; k < selected_.size(); ++k)
        selected_[k] = static_cast<int>(k) < count ? 1 : 0;
    update();
    Q_EMIT selectionChanged();
}

std::vector<int> SeasonChartView::selectedLines() const {
    std::vector<int> lines;
    for (std::size_t k = 0; k < selected_.size(); ++k)
        if (selected_[k])
            lines.push_back(static_cast<int>(k));
    return lines;
}

SeasonChartView::Frame SeasonChartView::frameFor(const QSize& size) const {
    Frame frame;
    // The floor of 10 keeps the plot's width and height positive when the widget is smaller than
    // its margins.
    frame.plot =
        QRectF(LeftMargin, TopMargin, std::max(10.0, size.width() - LeftMargin - RightMargin),
               std::max(10.0, size.height() - TopMargin - BottomMargin));
    const int races = data_.raceCount();
    const int members = data_.memberCount();
    // There is one gap fewer than there are races: a plot 400 wide with 5 races has a step of 100.
    // A single race or member has no gap, so its step is 0 and pointAt centres it instead.
    frame.raceStep = races > 1 ? frame.plot.width() / (races - 1) : 0;
    frame.placeStep = members > 1 ? frame.plot.height() / (members - 1) : 0;
    return frame;
}

QPointF SeasonChartView::pointAt(const Frame& frame, int race, int place) const {
    const double x =
        data_.raceCount() > 1 ? frame.plot.left() + frame.raceStep * race : frame.plot.center().x();
    const double y = data_.memberCount() > 1 ? frame.plot.top() + frame.placeStep * (place - 1)
                                             : frame.plot.center().y();
    return {x, y};
}

QPointF SeasonChartView::pointOf(int line, int race) const {
    if (line < 0 || line >= data_.memberCount() || race < 0 || race >= data_.raceCount())
        return {};
    return pointAt(frameFor(size()), race, data_.lines[at(line)].places[at(race)]);
}

SeasonChartView::Hit SeasonChartView::hitAt(const QPointF& position) const {
    const int races = data_.raceCount();
    const int members = data_.memberCount();
    if (races == 0 || members == 0)
        return {};
    const Frame frame = frameFor(size());
    // Rounding picks the nearest race column: with a step of 100, x = 250 is 206 into the plot and
    // gives race index 2. The test for a single race also avoids dividing by its step of 0.
    const int race =
        races > 1
            ? static_cast<int>(std::lround((position.x() - frame.plot.left()) / frame.raceStep))
            : 0;
    if (race < 0 || race >= races)
        return {};
    // A selected line near the pointer wins over the field below it.
    Hit best;
    // Starting at the radius limits the search to 8 pixels, and each closer point then tightens
    // it. At equal distance the later line wins.
    double bestDistance = SelectedRadius;
    for (int k : selectedLines()) {
        const QPointF point = pointAt(frame, race, data_.lines[at(k)].places[at(race)]);
        const double distance = std::hypot(point.x() - position.x(), point.y() - position.y());
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = {k, race};
        }
    }
    if (best.line >= 0)
        return best;
    // Otherwise the member in the nearest place, when the pointer is close to it.
    const int place =
        members > 1
            ? static_cast<int>(std::lround((position.y() - frame.plot.top()) / frame.placeStep)) + 1
            : 1;
    if (place < 1 || place > members)
        return {};
    // Rounding alone would give every height in the plot a place, so the pointer must also be
    // within 8 pixels both ways. With places 30 apart, a pointer 5 below a point hits it, while
    // one halfway between two hits neither.
    const QPointF point = pointAt(frame, race, place);
    if (std::abs(point.x() - position.x()) > SelectedRadius ||
        std::abs(point.y() - position.y()) > SelectedRadius)
        return {};
    const int line = placeLine_[at(race)][at(place - 1)];
    return line < 0 ? Hit{} : Hit{line, race};
}

QString SeasonChartView::pointText(const Hit& hit) const {
    // A miss gives an empty text, which mouseMoveEvent takes as the order to hide the tooltip.
    if (hit.line < 0 || hit.line >= data_.memberCount() || hit.race < 0 ||
        hit.race >= data_.raceCount())
        return QString();
    const ChartLine& line = data_.lines[at(hit.line)];
    return QStringLiteral("%1\nAfter race %2\nPlace %3, total %4")
        .arg(line.name, data_.races[hit.race])
        .arg(line.places[at(hit.race)])
        .arg(QString::number(line.totals[at(hit.race)], 'f', 0));
}

void SeasonChartView::drawAxes(QPainter& painter, const Frame& frame) const {
    const int races = data_.raceCount();
    const int members = data_.memberCount();
    painter.setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 1));
    for (int r = 0; r < races; ++r) {
        const double x = pointAt(frame, r, 1).x();
        painter.drawLine(QPointF(x, frame.plot.top()), QPointF(x, frame.plot.bottom()));
    }
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.drawRect(frame.plot);

    painter.setPen(Qt::black);
    const QFontMetricsF metrics(painter.font());
    // Labels stand at least 24 pixels apart: a race step of 10 gives every third race, so 1, 4, 7.
    // A single race has step 0, which the inner max raises to 1 before the division.
    const int labelEvery =
        std::max(1, static_cast<int>(std::ceil(24.0 / std::max(1.0, frame.raceStep))));
    for (int r = 0; r < races; r += labelEvery) {
        const QPointF point = pointAt(frame, r, 1);
        painter.drawText(QRectF(point.x() - 20, frame.plot.bottom() + 2, 40, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(r + 1));
    }
    painter.drawText(QRectF(frame.plot.left(), frame.plot.bottom() + metrics.height() + 2,
                            frame.plot.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Race"));
    if (members == 0)
        return;
    const int step = placeStepFor(members, frame.plot.height());
    QList<int> marks{1};
    // The first and last places are marked in any case, so multiples too close to either are
    // dropped. With 102 members and step 5, 100 is left out because it would crowd 102.
    for (int place = step; place < members; place += step)
        if (place - 1 >= step * 0.75 && members - place >= step / 2.0)
            marks << place;
    if (members > 1)
        marks << members;
    for (int place : marks) {
        const QPointF point = pointAt(frame, 0, place);
        painter.drawText(
            QRectF(0, point.y() - metrics.height() / 2, frame.plot.left() - 6, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, QString::number(place));
    }
    // The title is drawn around a moved origin, turned to read upwards, so its rectangle is
    // centred on zero and as wide as the plot is high. The restore puts the coordinates back for
    // the drawing that follows.
    painter.save();
    painter.translate(metrics.height() / 2 + 1, frame.plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-frame.plot.height() / 2, -metrics.height() / 2, frame.plot.height(),
                            metrics.height()),
                     Qt::AlignCenter, QStringLiteral("Place"));
    painter.restore();
}

void SeasonChartView::drawLegend(QPainter& painter, const Frame& frame, const QSize& size) const {
    const std::vector<int> lines = selectedLines();
    const QFontMetricsF metrics(painter.font());
    double x = frame.plot.left();
    const double y = size.height() - metrics.height() - 2;
    int shown = 0;
    for (int k : lines) {
        if (shown == LegendEntries) {
            painter.setPen(Qt::black);
            painter.drawText(QPointF(x, y + metrics.ascent()),
                             QStringLiteral("and %1 more").arg(lines.size() - at(shown)));
            break;
        }
        const QString text = QStringLiteral("%1. %2").arg(k + 1).arg(data_.lines[at(k)].name);
        // 18 covers the 14 pixel colour bar and a gap before the name; the last 14 separates this
        // entry from the next.
        const double width = 18 + metrics.horizontalAdvance(text) + 14;
        // The first entry is drawn even when it is too wide, so the legend never consists of a
        // count alone.
        if (x + width > size.width() - RightMargin && shown > 0) {
            painter.setPen(Qt::black);
            painter.drawText(QPointF(x, y + metrics.ascent()),
                             QStringLiteral("and %1 more").arg(lines.size() - at(shown)));
            break;
        }
        painter.fillRect(QRectF(x, y + metrics.height() / 2 - 2, 14, 4), QColor(chartColour(k)));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 18, y + metrics.ascent()), text);
        x += width;
        ++shown;
    }
}

void SeasonChartView::render(QPainter& painter, const QSize& size) const {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // The frame comes from the size passed in, not the widget's own, so the chart can be painted
    // at another size on any painter.
    const Frame frame = frameFor(size);
    drawAxes(painter, frame);
    const int races = data_.raceCount();
    if (races == 0 || data_.memberCount() == 0) {
        painter.setPen(Qt::black);
        painter.drawText(frame.plot, Qt::AlignCenter, QStringLiteral("No race has results yet."));
        return;
    }

    // The field: one thin grey polyline per member, without antialiasing so
    // that a full pool draws at once.
    std::vector<QPointF> points(at(races));
    const auto polyline = [&](const ChartLine& line) {
        for (int r = 0; r < races; ++r)
            points[at(r)] = pointAt(frame, r, line.places[at(r)]);
        // A polyline through one point has no segment to draw, so a single race gets a small
        // circle.
        if (races == 1)
            painter.drawEllipse(points[0], 1.5, 1.5);
        else
            painter.drawPolyline(points.data(), races);
    };
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1));
    // Going from the last line to the first leaves lower indexes on top where lines cross; the
    // selected lines below follow the same order.
    for (int k = data_.memberCount() - 1; k >= 0; --k)
        if (!isSelected(k))
            polyline(data_.lines[at(k)]);

    painter.setRenderHint(QPainter::Antialiasing, true);
    const std::vector<int> lines = selectedLines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const QColor colour(chartColour(*it));
        painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        polyline(data_.lines[at(*it)]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (int r = 0; r < races; ++r)
            painter.drawEllipse(pointAt(frame, r, data_.lines[at(*it)].places[at(r)]), 3, 3);
    }
    painter.setBrush(Qt::NoBrush);
    drawLegend(painter, frame, size);
}

void SeasonChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter, size());
}

void SeasonChartView::mouseMoveEvent(QMouseEvent* event) {
    // The hit test uses the widget's current size, which is also the size paintEvent draws at.
    hoverText_ = pointText(hitAt(event->position()));
    if (hoverText_.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), hoverText_, this);
    QWidget::mouseMoveEvent(event);
}

void SeasonChartView::leaveEvent(QEvent* event) {
    // No further move event arrives once the pointer is outside, so the text has to be cleared
    // here.
    hoverText_.clear();
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

} // namespace tallomo
