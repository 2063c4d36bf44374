#pragma once

#include <QString>
#include <array>

// The seven kinds of question as one table: what each reads, asks, shows and
// counts as right. The generators, the panel filler and the answer checker
// read it; nothing else decides by kind number.
namespace quiz {

// The columns of verbetes a question reads.
enum class Column
{
    Nome,
    Significado,
    Sinonimos,
    Ingles,
    Imagem
};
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
    // The correct-answer statement reads nome and this column.
    Column prompt;
    // The correct-answer statement before the run's exclusions.
    const char* correctStart;
    // Up to five random rows; binds the value just excluded.
    const char* distractorSql;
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
// The correct-answer statement: the kind's fixed start, the exclusion clause
// of the run, then a random pick of one row.
QString correctAnswerSql(int kind, const QString& exclusionClause);
// The condition one question adds to the exclusion clause; its value is bound.
QString exclusionCondition(int kind);
// Up to five random rows other than the correct one (bound as the only value).
QString distractorSql(int kind);

} // namespace quiz
