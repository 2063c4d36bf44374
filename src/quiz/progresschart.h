#pragma once

#include "study/studyfile.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

// A line chart of the share of right answers per run, oldest on the left,
// drawn with QPainter on a white card of its own so that it reads the same
// on every accent colour the panel around it takes.
class ProgressChart : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressChart(QWidget* parent = nullptr);

    // The runs of one kind, in time order.
    void setRuns(const QList<study::RunShare>& runs);

    // Where 0% to 100% and the first to the last run are drawn.
    QRectF plotArea() const;
    // The centre of each run's mark, as drawn.
    QList<QPointF> points() const;

    static constexpr QColor lineColor{0, 84, 147};
    static constexpr QColor cardColor{255, 255, 255};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<study::RunShare> runs;
};
