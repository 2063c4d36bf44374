#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The review's boxes: a term answered wrong goes to box 1, due the next day;
// each right answer on or after its due day moves it up a box, due after 1,
// 2, 4, 8 or 16 days; a right answer in the last box takes it out.
namespace study {

inline constexpr int lastBox = 5;

struct Placement
{
    int box = 1;
    QDate due;
    bool operator==(const Placement&) const = default;
};

// Days a term waits in a box before it is asked again.
int daysInBox(int box);

// Where an answer leaves a term: none when it is (or stays) out of the review.
// A right answer before the due day changes nothing: only an answer given
// when the term is due shows it was remembered.
std::optional<Placement> placeAfter(const std::optional<Placement>& current, bool right,
                                    const QDate& today);

// "12 termos para revisar hoje", "1 termo para revisar hoje", "Nenhum termo
// para revisar hoje".
QString dueText(int count);

} // namespace study
