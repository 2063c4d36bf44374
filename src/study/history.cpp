/*
 * Turns study records into a CSV export and into chart coordinates for the progress page.
 * historyCsv passes each field through csvField and ends every row with CRLF. sharesOf keeps only
 * the runs of one kind that have answers, which chartPoints relies on because it divides by
 * answered.
 */
#include "history.h"

namespace study {

namespace {

// A field is quoted only when it holds a comma, a quote, CR or LF, and each inner quote is
// doubled: a"b becomes "a""b".
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QByteArray historyCsv(const QList<HistoryRow>& rows, const std::function<QString(int)>& kindName)
{
    QString out = QStringLiteral("Data,Hora,Tipo,Questões,Revisão,Termo,Resultado\r\n");
    for (const HistoryRow& r : rows) {
        const QStringList fields{r.at.date().toString(QStringLiteral("yyyy-MM-dd")),
                                 r.at.time().toString(QStringLiteral("HH:mm:ss")),
                                 kindName(r.kind),
                                 QString::number(r.questions),
                                 r.review ? QStringLiteral("sim") : QStringLiteral("não"),
                                 r.term,
                                 r.right ? QStringLiteral("acerto") : QStringLiteral("erro")};
        QStringList quoted;
        for (const QString& f : fields)
            quoted.append(csvField(f));
        out += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QList<RunShare> sharesOf(const QList<RunShare>& all, int kind)
{
    QList<RunShare> out;
    for (const RunShare& r : all)
        if (r.kind == kind && r.answered > 0) out.append(r);
    return out;
}

// Every run must have answered above zero, as sharesOf ensures. Example: three runs on a plot with
// left 0, width 100, top 0 and height 200 get x values of 0, 50 and 100. A share of 3/4 lands at y
// = 200 - 150 = 50.
QList<QPointF> chartPoints(const QList<RunShare>& runs, const QRectF& plot)
{
    QList<QPointF> out;
    const qsizetype n = runs.size();
    for (qsizetype i = 0; i < n; ++i) {
        const double x =
            n == 1 ? plot.center().x() : plot.left() + plot.width() * double(i) / double(n - 1);
        const double share = double(runs[i].right) / double(runs[i].answered);
        out.append({x, plot.bottom() - plot.height() * share});
    }
    return out;
}

} // namespace study
