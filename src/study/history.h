#pragma once

#include "studyfile.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <functional>

// What the progress page and the saved history make of the study file.
namespace study {

// The history as CSV: UTF-8 with a byte order mark (spreadsheets on Windows
// read it as UTF-8 only then), a header in Portuguese, one row per answer,
// fields quoted where they hold a comma, a quote or a line break.
QByteArray historyCsv(const QList<HistoryRow>& rows, const std::function<QString(int)>& kindName);

// The runs of one kind, in time order.
QList<RunShare> sharesOf(const QList<RunShare>& all, int kind);

// Where each run stands on a chart of the share of right answers: runs spread
// evenly from the plot's left to its right edge in time order (one run in the
// middle), 0% on the bottom edge and 100% on the top.
QList<QPointF> chartPoints(const QList<RunShare>& runs, const QRectF& plot);

} // namespace study
