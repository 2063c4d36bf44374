#include "progresschart.h"

#include "study/history.h"

#include <QPainter>

namespace {

const QColor axisColor(40, 41, 43);
const QColor gridColor(220, 220, 220);
constexpr int markRadius = 4;

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

ProgressChart::ProgressChart(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressChart::setRuns(const QList<study::RunShare>& shown)
{
    runs = shown;
    update();
}

QRectF ProgressChart::plotArea() const
{
    // Room on the left for the percentages and the axis title, below for the
    // dates and the axis title; a mark's radius inside the other edges.
    return QRectF(QPointF(64, 14), QPointF(width() - 18, height() - 52));
}

QList<QPointF> ProgressChart::points() const
{
    return study::chartPoints(runs, plotArea());
}

void ProgressChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), cardColor);
    p.setPen(axisColor);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);

    const QRectF plot = plotArea();
    for (int percent = 0; percent <= 100; percent += 25) {
        const double y = plot.bottom() - plot.height() * percent / 100.0;
        p.setPen(percent == 0 ? axisColor : gridColor);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(axisColor);
        p.drawText(QRectF(plot.left() - 44, y - 8, 38, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1%").arg(percent));
    }
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // Axis titles.
    p.save();
    p.translate(12, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, -8, plot.height(), 16), Qt::AlignCenter,
               QStringLiteral("Acertos (%)"));
    p.restore();
    p.drawText(QRectF(plot.left(), height() - 20, plot.width(), 16), Qt::AlignCenter,
               QStringLiteral("Sessões, da mais antiga à mais recente"));

    const QList<QPointF> marks = points();
    if (marks.isEmpty()) {
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("Nenhuma sessão deste teste ainda."));
        return;
    }
    // The dates of the first and the last run under their marks.
    const QRectF firstDate(marks.first().x() - 40, plot.bottom() + 6, 80, 16);
    p.drawText(firstDate, Qt::AlignCenter, dayText(runs.first().day));
    if (marks.size() > 1) {
        const QRectF lastDate(marks.last().x() - 70, plot.bottom() + 6, 80, 16);
        p.drawText(lastDate, Qt::AlignRight | Qt::AlignVCenter, dayText(runs.last().day));
    }

    // Smooth while the runs stand apart; with more runs than room for their
    // marks the line is dense anyway.
    const bool apart = marks.size() <= plot.width() / (3 * markRadius);
    p.setRenderHint(QPainter::Antialiasing, apart);
    // A thin pen has the raster engine's fast lines; a wide one goes through
    // the stroker, a frame's time at a thousand runs.
    p.setPen(QPen(lineColor, apart ? 2 : 0));
    p.drawPolyline(marks.constData(), int(marks.size()));
    if (apart) {
        p.setBrush(lineColor);
        p.setPen(Qt::NoPen);
        for (const QPointF& m : marks)
            p.drawEllipse(m, markRadius, markRadius);
    }
}
