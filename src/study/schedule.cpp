/*
 * Computes the waiting days of each box, where an answer moves a term, and the due-count sentence.
 */
#include "schedule.h"

namespace study {

int daysInBox(int box)
{
    // Box counts from 1: box 1 waits 1 day and box 5 waits 16.
    return 1 << (box - 1);
}

std::optional<Placement> placeAfter(const std::optional<Placement>& current, bool right,
                                    const QDate& today)
{
    if (!right) return Placement{1, today.addDays(daysInBox(1))};
    // A right answer leaves a term outside the review, or one not yet due, as it was.
    if (!current || current->due > today) return current;
    if (current->box >= lastBox) return std::nullopt;
    const int box = current->box + 1;
    return Placement{box, today.addDays(daysInBox(box))};
}

QString dueText(int count)
{
    if (count == 0) return QStringLiteral("Nenhum termo para revisar hoje");
    if (count == 1) return QStringLiteral("1 termo para revisar hoje");
    return QStringLiteral("%1 termos para revisar hoje").arg(count);
}

} // namespace study
