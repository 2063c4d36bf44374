#include "pick.h"

namespace lookup {

namespace {

QString columnsOf(const Pick& pick)
{
    if (!pick.beside) return QStringLiteral("*");
    return QStringLiteral("nome,") + schema::nameOf(*pick.beside);
}

// "SELECT <what> FROM verbetes WHERE <needed> <> "" AND ... AND <excluded>
// <> ? ... ORDER BY RANDOM() LIMIT <count>", as the quiz has always written
// it: the empty text in double quotes, single blanks.
QString statement(const Pick& pick, const QString& what)
{
    QStringList conditions;
    for (const schema::EntryColumn c : pick.needed)
        conditions.append(schema::nameOf(c) + QStringLiteral(" <> \"\""));
    for (qsizetype i = 0; i < pick.excluded.size(); ++i)
        conditions.append(schema::nameOf(pick.excludedColumn) + QStringLiteral(" <> ?"));
    QString sql = QStringLiteral("SELECT ") + what + QStringLiteral(" FROM verbetes ");
    if (!conditions.isEmpty())
        sql += QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")) + u' ';
    return sql + QStringLiteral("ORDER BY RANDOM() LIMIT ") + QString::number(pick.count);
}

} // namespace

QString pickSql(const Pick& pick)
{
    return statement(pick, columnsOf(pick));
}

QVariantList pickValues(const Pick& pick)
{
    QVariantList values;
    values.reserve(pick.excluded.size());
    for (const QString& v : pick.excluded)
        values.append(v);
    return values;
}

QString pickRowidSql(const Pick& pick)
{
    return statement(pick, QStringLiteral("rowid"));
}

QString pickRowSql(const Pick& pick)
{
    return QStringLiteral("SELECT ") + columnsOf(pick) +
           QStringLiteral(" FROM verbetes WHERE rowid = ?");
}

} // namespace lookup
