#pragma once

#include "lookup/pick.h"
#include "schema/schema.h"

#include <QString>
#include <QStringList>
#include <array>

// The seven kinds of question as one table: what each reads, asks, shows and
// counts as right. The generators, the panel filler and the answer checker
// read it; nothing else decides by kind number.
namespace quiz {

// The columns of verbetes a question reads.
using Column = schema::EntryColumn;
QString columnName(Column column);

// How the five choices stand on their panel: as the options' own captions, as
// pictures in a row with an option under each, or as descriptions in a
// column with an option beside each.
enum class Layout
{
    Options,
    Pictures,
    Descriptions
};

// A text longer than `longest` UTF-8 bytes keeps its first `keep` (cutBytes).
struct ByteCut
{
    int longest;
    int keep;
};

struct Kind
{
    int number; // as on the chooser, 1 to 7
    // The correct answer is an entry whose `needed` column is not empty, read
    // as nome and the prompt column.
    Column prompt;
    Column needed;
    // The distractors, up to five entries other than the correct one, need
    // that column too.
    bool distractorsNeedIt;
    // Its value of each question never comes back in the run, nor as a distractor.
    Column excluded;
    // The correct answer, and what the results list for the question.
    Column answer;
    Column listed;
    // What the question shows, a picture or a text; in the text the term (nome)
    // gives way to questionBlanks underscores when that is not 0.
    Column question;
    bool questionIsPicture;
    int questionBlanks;
    // What each choice shows, a picture or a text: cut to its bytes, then the
    // question's term gives way to choiceBlanks underscores when that is not 0.
    Layout layout;
    Column choice;
    ByteCut correctCut;
    ByteCut distractorCut;
    int choiceBlanks;
    // The option (0..4, in number order) of the correct choice; the four
    // distractors take the others moving away from it.
    int correctOption;
    // The "Próximo >>" button takes the focus with each question.
    bool focusNext;
};

const std::array<Kind, 7>& kinds();
// number 1..7.
const Kind& kind(int number);

// The option (0..4, in number order) of choice 0 (the correct one) to 4.
int optionOf(const Kind& kind, int choice);
// The text a question shows for its row.
QString questionText(const Kind& kind, const QString& value, const QString& term);
// The text a choice shows: the correct one's value or a distractor's.
QString choiceText(const Kind& kind, const QString& value, const QString& term, bool correct);

// The column read beside `nome` from the correct row.
QString promptColumn(int kind);
// The correct answer of a question: one random entry of the kind whose
// excluded value is none of those of the run's earlier questions.
lookup::Pick correctAnswerPick(int kind, const QStringList& excluded);
// Up to five random entries whose excluded value is not the correct one's.
lookup::Pick distractorPick(int kind, const QString& excluded);

} // namespace quiz
