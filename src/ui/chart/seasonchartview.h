#pragma once

// The season chart: each member's place after every race with results as a
// line over the races, place 1 at the top. The whole field is drawn thin and
// grey; selected members are drawn over it in colour with a legend. Hovering
// a point shows the member, the race, the place and the total.
//
// Painted with QPainter, so the same drawing goes to the screen, to a PNG
// image and to an SVG file.

#include "exchange/seasonchart.h"

#include <QWidget>

#include <vector>

class QPainter;

namespace tallomo {

class SeasonChartView final : public QWidget {
    Q_OBJECT
public:
    explicit SeasonChartView(QWidget* parent = nullptr);

    void setData(SeasonChartData data);
    const SeasonChartData& data() const { return data_; }

    // Lines are indexed as in data().lines (best place after the last race first).
    void setSelected(int line, bool selected);
    bool isSelected(int line) const;
    // Selects only the first `count` lines.
    void selectLeaders(int count);
    std::vector<int> selectedLines() const;

    // The point nearest to a position of the widget, selected lines first:
    // the line, and the race as an index into data().races; {-1, -1} for none.
    struct Hit {
        int line = -1;
        int race = -1;
    };
    Hit hitAt(const QPointF& position) const;
    // What hovering the point shows (empty for no point).
    QString pointText(const Hit& hit) const;
    QString hoverText() const { return hoverText_; }
    // Where the point of a line after a race is drawn on the widget.
    QPointF pointOf(int line, int race) const;

    // The chart drawn into any paint device of the given size.
    void render(QPainter& painter, const QSize& size) const;

Q_SIGNALS:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Frame {
        QRectF plot;
        double raceStep = 0;
        double placeStep = 0;
    };
    Frame frameFor(const QSize& size) const;
    QPointF pointAt(const Frame& frame, int race, int place) const;
    void drawAxes(QPainter& painter, const Frame& frame) const;
    void drawLegend(QPainter& painter, const Frame& frame, const QSize& size) const;

    SeasonChartData data_;
    std::vector<char> selected_;
    // The line in each place after each race: placeLine_[race][place - 1].
    std::vector<std::vector<int>> placeLine_;
    QString hoverText_;
};

} // namespace tallomo
