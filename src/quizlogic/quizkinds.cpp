#include "quizkinds.h"

#include "quizlogic.h"

namespace quiz {

namespace {

constexpr ByteCut optionCut{36, 33};
constexpr ByteCut descriptionCut{150, 150};
constexpr ByteCut noCut{0, 0}; // pictures have no text

using C = Column;
using L = Layout;

// clang-format off
constexpr std::array<Kind, 7> table{{
    // 1 picture / term
    {1, C::Imagem,
     R"(SELECT nome,imagem FROM verbetes WHERE imagem <> "" )",
     R"(SELECT * FROM verbetes WHERE imagem <> "" AND nome <> ? ORDER BY RANDOM() LIMIT 5)",
     C::Nome, C::Nome, C::Nome, C::Imagem, true, 0,
     L::Options, C::Nome, {30, 30}, optionCut, 0, 0, true},
    // 2 definition / term
    {2, C::Significado,
     R"(SELECT nome,significado FROM verbetes WHERE nome <> "" )",
     "SELECT * FROM verbetes WHERE nome <> ? ORDER BY RANDOM() LIMIT 5",
     C::Nome, C::Nome, C::Nome, C::Significado, false, 9,
     L::Options, C::Nome, optionCut, optionCut, 0, 4, false},
    // 3 English / Portuguese
    {3, C::Ingles,
     R"(SELECT nome,ingles FROM verbetes WHERE ingles <> "" )",
     R"(SELECT * FROM verbetes WHERE nome <> ? AND ingles <> "" ORDER BY RANDOM() LIMIT 5)",
     C::Nome, C::Nome, C::Nome, C::Ingles, false, 0,
     L::Options, C::Nome, optionCut, optionCut, 0, 0, false},
    // 4 Portuguese / English: the English text is asked, excluded and listed
    {4, C::Ingles,
     R"(SELECT nome,ingles FROM verbetes WHERE ingles <> "" )",
     R"(SELECT * FROM verbetes WHERE ingles <> ? AND ingles <> "" ORDER BY RANDOM() LIMIT 5)",
     C::Ingles, C::Ingles, C::Ingles, C::Nome, false, 0,
     L::Options, C::Ingles, optionCut, optionCut, 0, 0, false},
    // 5 term / pictures
    {5, C::Imagem,
     R"(SELECT nome,imagem FROM verbetes WHERE imagem <> "" )",
     R"(SELECT * FROM verbetes WHERE imagem <> "" AND nome <> ? ORDER BY RANDOM() LIMIT 5)",
     C::Nome, C::Nome, C::Nome, C::Nome, false, 0,
     L::Pictures, C::Imagem, noCut, noCut, 0, 0, false},
    // 6 term / definition: the definition is asked, but the lists name the term
    {6, C::Significado,
     R"(SELECT nome,significado FROM verbetes WHERE nome <> "" )",
     "SELECT * FROM verbetes WHERE nome <> ? ORDER BY RANDOM() LIMIT 5",
     C::Nome, C::Significado, C::Nome, C::Nome, false, 0,
     L::Descriptions, C::Significado, descriptionCut, descriptionCut, 5, 4, false},
    // 7 synonyms / term
    {7, C::Sinonimos,
     R"(SELECT nome,sinonimos FROM verbetes WHERE sinonimos <> "" )",
     R"(SELECT * FROM verbetes WHERE nome <> ? AND sinonimos <> "" ORDER BY RANDOM() LIMIT 5)",
     C::Nome, C::Nome, C::Nome, C::Sinonimos, false, 0,
     L::Options, C::Nome, optionCut, optionCut, 0, 0, false},
}};
// clang-format on

QString blankIf(const QString& text, const QString& term, int underscores)
{
    return underscores > 0 ? blankTerm(text, term, underscores) : text;
}

} // namespace

QString columnName(Column column)
{
    static const char* const names[] = {"nome", "significado", "sinonimos", "ingles", "imagem"};
    return QString::fromLatin1(names[static_cast<int>(column)]);
}

const std::array<Kind, 7>& kinds()
{
    return table;
}

const Kind& kind(int number)
{
    Q_ASSERT(number >= 1 && number <= int(table.size()));
    return table[size_t(number - 1)];
}

int optionOf(const Kind& kind, int choice)
{
    return kind.correctOption == 0 ? choice : kind.correctOption - choice;
}

QString questionText(const Kind& kind, const QString& value, const QString& term)
{
    return blankIf(value, term, kind.questionBlanks);
}

QString choiceText(const Kind& kind, const QString& value, const QString& term, bool correct)
{
    const ByteCut cut = correct ? kind.correctCut : kind.distractorCut;
    return blankIf(cutBytes(value, cut.longest, cut.keep), term, kind.choiceBlanks);
}

QString promptColumn(int number)
{
    return columnName(kind(number).prompt);
}

QString correctAnswerSql(int number, const QString& exclusionClause)
{
    return QString::fromUtf8(kind(number).correctStart) + exclusionClause +
           QStringLiteral("ORDER BY RANDOM() LIMIT 1");
}

QString exclusionCondition(int number)
{
    return QStringLiteral("AND ") + columnName(kind(number).excluded) + QStringLiteral(" <> ? ");
}

QString distractorSql(int number)
{
    return QString::fromUtf8(kind(number).distractorSql);
}

} // namespace quiz
