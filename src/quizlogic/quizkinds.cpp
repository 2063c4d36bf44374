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
    {1, C::Imagem, C::Imagem, true,
     C::Nome, C::Nome, C::Nome, C::Imagem, true, 0,
     L::Options, C::Nome, {30, 30}, optionCut, 0, 0, true},
    // 2 definition / term: any entry but the correct one's term is a distractor
    {2, C::Significado, C::Nome, false,
     C::Nome, C::Nome, C::Nome, C::Significado, false, 9,
     L::Options, C::Nome, optionCut, optionCut, 0, 4, false},
    // 3 English / Portuguese
    {3, C::Ingles, C::Ingles, true,
     C::Nome, C::Nome, C::Nome, C::Ingles, false, 0,
     L::Options, C::Nome, optionCut, optionCut, 0, 0, false},
    // 4 Portuguese / English: the English text is asked, excluded and listed
    {4, C::Ingles, C::Ingles, true,
     C::Ingles, C::Ingles, C::Ingles, C::Nome, false, 0,
     L::Options, C::Ingles, optionCut, optionCut, 0, 0, false},
    // 5 term / pictures
    {5, C::Imagem, C::Imagem, true,
     C::Nome, C::Nome, C::Nome, C::Nome, false, 0,
     L::Pictures, C::Imagem, noCut, noCut, 0, 0, false},
    // 6 term / definition: the definition is asked, but the lists name the term
    {6, C::Significado, C::Nome, false,
     C::Nome, C::Significado, C::Nome, C::Nome, false, 0,
     L::Descriptions, C::Significado, descriptionCut, descriptionCut, 5, 4, false},
    // 7 synonyms / term
    {7, C::Sinonimos, C::Sinonimos, true,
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
    return schema::nameOf(column);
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

lookup::Pick correctAnswerPick(int number, const QStringList& excluded)
{
    const Kind& k = kind(number);
    lookup::Pick pick;
    pick.beside = k.prompt;
    pick.needed = {k.needed};
    pick.excludedColumn = k.excluded;
    pick.excluded = excluded;
    pick.count = 1;
    return pick;
}

lookup::Pick distractorPick(int number, const QString& excluded)
{
    const Kind& k = kind(number);
    lookup::Pick pick;
    if (k.distractorsNeedIt) pick.needed = {k.needed};
    pick.excludedColumn = k.excluded;
    pick.excluded = {excluded};
    pick.count = 5;
    return pick;
}

} // namespace quiz
