/*
 * Holds the fixed table of quiz kinds and answers every question about one kind by its number:
 * which columns it needs, excludes and prompts with, how its choice texts are cut and blanked, and
 * which controls show it. The kind helpers read one row. The pick helpers turn a row into
 * lookup::Pick requests. scopedPick and eligibleCount turn picks and kinds into SQL on verbetes,
 * narrowed by a Scope to a theme or the favourites. A question asks correctAnswerPick for one
 * entry not yet excluded in the run, then distractorPick for five entries other than it.
 */
#include "quizkinds.h"

#include "quizlogic.h"

#include <algorithm>
#include <iterator>

namespace quiz {

namespace {

// Each ByteCut passes its longest and keep values to cutBytes in choiceText: 36 and 33 for option
// captions, 150 and 150 for descriptions.
constexpr ByteCut optionCut{36, 33};
constexpr ByteCut descriptionCut{150, 150};
constexpr ByteCut noCut{0, 0}; // pictures have no text

using C = Column;
using L = Layout;

// clang-format off
constexpr Kind table[] = {
    {1, "Imagem / Nome", C::Imagem, C::Imagem, true,
     C::Nome, C::Nome, C::Nome, C::Imagem, true, 0,
     L::Options, C::Nome, {30, 30}, optionCut, 0, 0, true,
     {"SpeedButton1", "Panel2", "Button1", "Button3", "Button2", "Image1", 1, nullptr, 0}},
    // Any entry but the correct one's term is a distractor.
    {2, "Significado / Nome", C::Significado, C::Nome, false,
     C::Nome, C::Nome, C::Nome, C::Significado, false, 9,
     L::Options, C::Nome, optionCut, optionCut, 0, 4, false,
     {"SpeedButton2", "Panel3", "Button4", "Button3_2", "Button2_2", "Label11", 6, nullptr, 0}},
    {3, "Inglês / Português", C::Ingles, C::Ingles, true,
     C::Nome, C::Nome, C::Nome, C::Ingles, false, 0,
     L::Options, C::Nome, optionCut, optionCut, 0, 0, false,
     {"SpeedButton3", "Panel4", "Button11", "Button3_3", "Button2_3", "Label15", 11, nullptr, 0}},
    // The English text is asked, excluded and listed.
    {4, "Português / Inglês", C::Ingles, C::Ingles, true,
     C::Ingles, C::Ingles, C::Ingles, C::Nome, false, 0,
     L::Options, C::Ingles, optionCut, optionCut, 0, 0, false,
     {"SpeedButton4", "Panel5", "Button12", "Button3_4", "Button2_4", "Label17", 16, nullptr, 0}},
    {5, "Nome / Imagens", C::Imagem, C::Imagem, true,
     C::Nome, C::Nome, C::Nome, C::Nome, false, 0,
     L::Pictures, C::Imagem, noCut, noCut, 0, 0, false,
     {"SpeedButton5", "Panel6", "Button15", "Button3_5", "Button2_5", "Label20", 21, "Image", 5}},
    // The definition is asked, but the lists name the term.
    {6, "Nome / Significado", C::Significado, C::Nome, false,
     C::Nome, C::Significado, C::Nome, C::Nome, false, 0,
     L::Descriptions, C::Significado, descriptionCut, descriptionCut, 5, 4, false,
     {"SpeedButton6", "Panel7", "Button18", "Button3_6", "Button2_6", "Label21", 26, "Label", 23}},
    {7, "Sinônimos / Nome", C::Sinonimos, C::Sinonimos, true,
     C::Nome, C::Nome, C::Nome, C::Sinonimos, false, 0,
     L::Options, C::Nome, optionCut, optionCut, 0, 0, false,
     {"SpeedButton7", "Panel9", "Button21", "Button3_7", "Button2_7", "Label28", 31, nullptr, 0}},
};
// clang-format on

constexpr bool numberedInOrder()
{
    for (size_t i = 0; i < std::size(table); ++i)
        if (table[i].number != int(i) + 1) return false;
    return true;
}
// Because of this check, kind(number) can index table[number - 1] directly, and a row out of order
// or a gap in the numbers stops the build.
static_assert(numberedInOrder(), "a kind's number is its place in the table");

QString blankIf(const QString& text, const QString& term, int underscores)
{
    // A count of zero leaves the text unchanged; otherwise blankTerm gets the term and that count
    // of underscores.
    return underscores > 0 ? blankTerm(text, term, underscores) : text;
}

} // namespace

QString columnName(Column column)
{
    return schema::nameOf(column);
}

std::span<const Kind> kinds()
{
    // The span views the static table, so it stays valid for the whole program.
    return table;
}

int kindCount()
{
    return int(std::size(table));
}

const Kind& kind(int number)
{
    // Precondition: number is from 1 to kindCount(), which is 7 here; Q_ASSERT checks this only in
    // debug builds.
    Q_ASSERT(number >= 1 && number <= kindCount());
    return table[size_t(number - 1)];
}

int optionOf(const Kind& kind, int choice)
{
    // With correctOption 0 a choice's number is its option's number; otherwise the options count
    // down, so with correctOption 5 choice 1 maps to option 4 and choice 4 to option 1.
    return kind.correctOption == 0 ? choice : kind.correctOption - choice;
}

QString questionText(const Kind& kind, const QString& value, const QString& term)
{
    return blankIf(value, term, kind.questionBlanks);
}

QString choiceText(const Kind& kind, const QString& value, const QString& term, bool correct)
{
    // The correct choice takes correctCut and the others take distractorCut; the text is cut first
    // and then blanked, so blanking sees only what survives the cut.
    const ByteCut cut = correct ? kind.correctCut : kind.distractorCut;
    return blankIf(cutBytes(value, cut.longest, cut.keep), term, kind.choiceBlanks);
}

QString title(int number)
{
    return QString::fromUtf8(kind(number).title);
}

namespace {

// The scope's condition on verbetes and its values.
std::pair<QString, QVariantList> scopeCondition(const Scope& scope)
{
    switch (scope.from) {
    case Scope::From::Theme:
        // The theme is bound as a parameter rather than pasted into the SQL.
        return {QStringLiteral("tema = ?"), {scope.theme}};
    case Scope::From::Favorites:
        return {QStringLiteral("slug IN (SELECT slug FROM favoritos)"), {}};
    case Scope::From::Dictionary:
        break;
    }
    // Dictionary, or any value outside the switch, gives an empty condition, which callers read as
    // no narrowing.
    return {};
}

} // namespace

ScopedStatement scopedPick(const lookup::Pick& pick, const Scope& scope)
{
    QStringList conditions;
    for (const Column c : pick.needed)
        conditions.append(columnName(c) + QStringLiteral(" <> ''"));
    QVariantList values;
    // There is one placeholder per excluded value, with its bound value appended in the same
    // order.
    for (const QString& v : pick.excluded) {
        conditions.append(columnName(pick.excludedColumn) + QStringLiteral(" <> ?"));
        values.append(v);
    }
    const auto [condition, scopeValues] = scopeCondition(scope);
    // The scope's values go after the excluded ones because its condition comes last in the WHERE
    // clause.
    if (!condition.isEmpty()) {
        conditions.append(condition);
        values += scopeValues;
    }
    // With a beside column only nome and that column are read, e.g. correctAnswerPick gives SELECT
    // nome,<prompt column>.
    const QString what =
        pick.beside ? QStringLiteral("nome,") + columnName(*pick.beside) : QStringLiteral("*");
    QString sql = QStringLiteral("SELECT ") + what + QStringLiteral(" FROM verbetes ");
    // With no conditions the WHERE clause is left out entirely.
    if (!conditions.isEmpty())
        sql += QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")) + u' ';
    // The rows are shuffled and the first count of them are kept, e.g. LIMIT 5 for distractorPick.
    sql += QStringLiteral("ORDER BY RANDOM() LIMIT ") + QString::number(pick.count);
    return {sql, values};
}

ScopedStatement eligibleCount(int number, const Scope& scope)
{
    const Kind& k = kind(number);
    // This counts distinct excluded values, because each excluded value can serve a run only once.
    QStringList conditions{columnName(k.needed) + QStringLiteral(" <> ''"),
                           columnName(k.excluded) + QStringLiteral(" IS NOT NULL")};
    const auto [condition, values] = scopeCondition(scope);
    // The scope's values are the only bound values here, since the first two conditions have no
    // placeholders.
    if (!condition.isEmpty()) conditions.append(condition);
    return {QStringLiteral("SELECT count(DISTINCT ") + columnName(k.excluded) +
                QStringLiteral(") AS n FROM verbetes WHERE ") +
                conditions.join(QStringLiteral(" AND ")),
            values};
}

int entriesNeeded(int questions)
{
    // Each question shows five options, so at least five entries are needed: 3 questions need 5
    // entries and 20 need 20.
    return std::max(questions, 5);
}

QString promptColumn(int number)
{
    return columnName(kind(number).prompt);
}

lookup::Pick correctAnswerPick(int number, const QStringList& excluded)
{
    const Kind& k = kind(number);
    lookup::Pick pick;
    pick.beside = k.prompt;
    pick.needed = {k.needed};
    pick.excludedColumn = k.excluded;
    // Values already asked in this run are kept out, so no term comes back.
    pick.excluded = excluded;
    pick.count = 1;
    return pick;
}

lookup::Pick distractorPick(int number, const QString& excluded)
{
    const Kind& k = kind(number);
    lookup::Pick pick;
    // Only kinds with distractorsNeedIt require distractors to have the needed column filled.
    if (k.distractorsNeedIt) pick.needed = {k.needed};
    pick.excludedColumn = k.excluded;
    // Only the correct answer's value is kept out, so distractors may repeat values asked earlier
    // in the run.
    pick.excluded = {excluded};
    pick.count = 5;
    return pick;
}

} // namespace quiz
