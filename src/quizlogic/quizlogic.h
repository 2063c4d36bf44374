#pragma once

#include "quizkinds.h"

#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <random>

// The quiz rules that need no window: text cuts and blanking, slot drawing
// and the results chart. The kinds and their picks are in quizkinds.h.
namespace quiz {

// A text longer than `longest` UTF-8 bytes becomes its first `keep` bytes and
// "..."; shorter texts stay whole. A cut that would split a character moves
// back to that character's first byte, so what is shown is always valid text.
QString cutBytes(const QString& text, int longest, int keep);

// Every occurrence of term in text, whatever its capitals, becomes a run of
// underscores. An empty term leaves the text as it is.
QString blankTerm(const QString& text, const QString& term, int underscores);

// The picture file of an entry: the media folder (relative to the current
// folder) and `imagem` without its four-character extension.
QString mediaPath(const QString& imagem);

// Uniform random numbers for the slots, seeded again for every question.
class SlotRandom
{
public:
    // The tick count alone could repeat between two quick questions, so a
    // count of reseeds is mixed in: consecutive questions never share a seed.
    void reseed(qint64 tick);
    // Uniform in 0..19.
    int draw20();

private:
    std::mt19937 engine;
    std::uint32_t reseeds = 0;
};

// A slot 0..4 not yet in used (which it joins): a number 0..19 modulo 5,
// drawn again while taken. -1 when all five are taken.
int drawSlot(QSet<int>& used, SlotRandom& random);

// Tops or lefts of the five slots.
inline constexpr std::array<int, 5> optionRows{56, 88, 120, 152, 184};
inline constexpr std::array<int, 5> pictureColumns{24, 152, 280, 408, 536};
inline constexpr std::array<int, 5> descriptionRows{56, 120, 184, 248, 312};
// The places of a layout's five slots: lefts for pictures, tops otherwise.
const std::array<int, 5>& slotPlaces(Layout layout);

// "list, answer" (or just the answer for the first one).
QString appendAnswer(const QString& list, const QString& answer);
// "n/t" of the window caption and "Questão n/t" of the title.
QString questionCaption(int number, int count);
QString questionTitle(int number, int count);

QString rightAnswersText(int right, int count, const QString& answers);
QString wrongAnswersText(int right, int count, const QString& answers);

// The two bars stand on the base line 315 and make 200 pixels together; the
// percentages sit 20 pixels above their bars. Halves round to even.
struct ResultsChart
{
    int greenTop, greenHeight;
    int redTop, redHeight;
    int rightPercent, wrongPercent;
    int rightLabelTop, wrongLabelTop;
};
ResultsChart resultsChart(int right, int count);

} // namespace quiz
