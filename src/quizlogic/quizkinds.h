#pragma once

#include "lookup/pick.h"
#include "schema/schema.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <span>

// The kinds of question as one table: what each reads, asks, shows and counts
// as right, and which controls of the quiz form are its own. The generators,
// the panel filler, the answer checker and the window read it; nothing else
// decides by kind number, and no other place knows how many kinds there are.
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

// A kind's controls on the quiz form, by object name. Plain names, so the
// table stays free of widgets; the window finds the controls by them.
struct FormControls
{
    const char* chooser; // its button on the chooser
    const char* panel;
    const char* next;     // "Próximo >>"
    const char* newRun;   // "Novo teste"
    const char* restart;  // "Reiniciar"
    const char* question; // a picture box or a label
    // The five options are RadioButtonN to N+4, in number order.
    int firstOption;
    // Pictures or descriptions the choices show on ("Image", 5 is Image5 to
    // Image9); null when the options carry the captions themselves.
    const char* choicePrefix;
    int firstChoice;
};

struct Kind
{
    int number;        // as on the chooser, from 1 in table order
    const char* title; // its caption on the chooser, UTF-8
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
    FormControls form;
};

// In number order.
std::span<const Kind> kinds();
int kindCount();
// number 1..kindCount().
const Kind& kind(int number);

// The option (0..4, in number order) of choice 0 (the correct one) to 4.
int optionOf(const Kind& kind, int choice);
// The text a question shows for its row.
QString questionText(const Kind& kind, const QString& value, const QString& term);
// The text a choice shows: the correct one's value or a distractor's.
QString choiceText(const Kind& kind, const QString& value, const QString& term, bool correct);

// The kind's caption on the chooser ("Imagem / Nome"); number 1..kindCount().
QString title(int number);

// Where a run draws its entries from: the whole dictionary, the entries of
// one theme (its slug, as stored in tema) or the user's favourites.
struct Scope
{
    enum class From
    {
        Dictionary,
        Theme,
        Favorites
    };
    From from = From::Dictionary;
    QString theme;
    bool operator==(const Scope&) const = default;
};

// A pick within a scope other than the whole dictionary, as SQLite runs it:
// the pick's statement with the scope's condition added.
struct ScopedStatement
{
    QString sql;
    QVariantList values;
};
ScopedStatement scopedPick(const lookup::Pick& pick, const Scope& scope);
// How many different questions the scope holds for a kind: the distinct
// excluded values of its entries that the correct answer needs.
ScopedStatement eligibleCount(int kind, const Scope& scope);
// The entries a run needs in its scope: one per question, and never fewer
// than the five choices of one question.
int entriesNeeded(int questions);

// The column read beside `nome` from the correct row.
QString promptColumn(int kind);
// The correct answer of a question: one random entry of the kind whose
// excluded value is none of those of the run's earlier questions.
lookup::Pick correctAnswerPick(int kind, const QStringList& excluded);
// Up to five random entries whose excluded value is not the correct one's.
lookup::Pick distractorPick(int kind, const QString& excluded);

} // namespace quiz
