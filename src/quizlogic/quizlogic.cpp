/*
 * Holds the quiz rules that need no window: texts are cut to a byte budget and have the term
 * blanked, and slots are drawn from a SlotRandom that the caller reseeds for each question and
 * passes to drawSlot. The run's captions, result texts and bar geometry come from plain numbers.
 * Only SlotRandom keeps state between calls.
 */
#include "quizlogic.h"

#include <QDir>
#include <cmath>

namespace quiz {

QString cutBytes(const QString& text, int longest, int keep)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= longest) return text;
    qsizetype cut = qMin<qsizetype>(keep, bytes.size());
    // A continuation byte (10xxxxxx) at the cut means a character straddles it.
    while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(bytes.left(cut)) + QStringLiteral("...");
}

QString blankTerm(const QString& text, const QString& term, int underscores)
{
    if (term.isEmpty()) return text;
    QString out = text;
    return out.replace(term, QString(underscores, QLatin1Char('_')), Qt::CaseInsensitive);
}

QString mediaPath(const QString& imagem)
{
    // An imagem of four characters or fewer yields an empty stem, so the path is the media folder
    // itself.
    const QString stem = imagem.size() > 4 ? imagem.chopped(4) : QString();
    return QDir::toNativeSeparators(QStringLiteral("./media/") + stem);
}

const std::array<int, 5>& slotPlaces(Layout layout)
{
    return layout == Layout::Pictures       ? pictureColumns
           : layout == Layout::Descriptions ? descriptionRows
                                            : optionRows;
}

void SlotRandom::reseed(qint64 tick)
{
    const auto t = static_cast<std::uint64_t>(tick);
    // Both halves of the 64-bit tick go in, so ticks that differ only in their high bits still
    // seed differently.
    std::seed_seq seq{static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(t >> 32),
                      ++reseeds};
    engine.seed(seq);
}

int SlotRandom::draw20()
{
    return std::uniform_int_distribution<int>(0, 19)(engine);
}

int drawSlot(QSet<int>& used, SlotRandom& random)
{
    if (used.size() >= 5) return -1;
    for (;;) {
        // Since 20 is a multiple of 5, each slot gets exactly four of the twenty values, which
        // keeps the draw uniform.
        const int slot = random.draw20() % 5;
        if (!used.contains(slot)) {
            used.insert(slot);
            return slot;
        }
    }
}

QString appendAnswer(const QString& list, const QString& answer)
{
    return list.isEmpty() ? answer : list + QStringLiteral(", ") + answer;
}

QString questionCaption(int number, int count)
{
    return QStringLiteral("%1/%2").arg(number).arg(count);
}

QString questionTitle(int number, int count)
{
    return QStringLiteral("Questão ") + questionCaption(number, count);
}

QString rightAnswersText(int right, int count, const QString& answers)
{
    return QStringLiteral("Acertos:\r\nVocê acertou %1 de %2 questões.\r\n(")
               .arg(right)
               .arg(count) +
           answers + QStringLiteral(")");
}

QString wrongAnswersText(int right, int count, const QString& answers)
{
    return QStringLiteral("Erros:\r\nVocê errou %1 de %2 questões.\r\n(")
               .arg(count - right)
               .arg(count) +
           answers + QStringLiteral(")");
}

ResultsChart resultsChart(int right, int count)
{
    // nearbyint follows the default rounding mode, which sends halves to even.
    const double share = count > 0 ? static_cast<double>(right) / count : 0.0;
    // Example: 1 right of 8 gives share 0.125 and h 25. p comes from 12.5, which rounds to 12, so
    // wrongPercent is 88. With count 0 the whole 200 goes to the red bar.
    const int h = static_cast<int>(std::nearbyint(share * 200.0));
    const int p = static_cast<int>(std::nearbyint(share * 100.0));
    ResultsChart c{};
    c.greenHeight = h;
    c.redHeight = 200 - h;
    // Both start at 115; each moves down by the other's height.
    c.greenTop = 115 + c.redHeight;
    c.redTop = 115 + c.greenHeight;
    c.rightPercent = p;
    c.wrongPercent = 100 - p;
    c.rightLabelTop = c.greenTop - 20;
    c.wrongLabelTop = c.redTop - 20;
    return c;
}

} // namespace quiz
