/*
 * Fills a dictionary database with pseudo-random rows. Generator draws every choice from one
 * QRandomGenerator seeded by the mix, and writeRandomDictionary() asks it for each column of each
 * entry in a fixed order. The same mix therefore gives the same rows, and adding or moving a draw
 * changes every row after it.
 */
#include "support/randomdictionary.h"

#include "data/database.h"
#include "lookup/lookupsql.h"
#include "schema/schema.h"

#include <QRandomGenerator>
#include <QVariant>
#include <algorithm>

namespace testsupport {

namespace {

// An empty text, kept distinct from the QVariant() used below for NULL.
const QVariant empty = QString(QLatin1String(""));

class Generator
{
public:
    // Keeps a reference to the mix, which must outlive the generator.
    explicit Generator(const DictionaryMix& mix) : mix(mix), rng(mix.seed) {}

    // bounded(100) gives 0..99, so 0 percent never hits and 100 always does.
    bool chance(int percent) { return int(rng.bounded(100)) < percent; }

    QString oneOf(const QStringList& list) { return list.at(int(rng.bounded(int(list.size())))); }

    QString word(const TextMix& m)
    {
        if (!m.vocabulary.isEmpty()) return oneOf(m.vocabulary);
        QString w;
        // max(1, ...) keeps the bound positive. With maxPieces 3 the draw is 0..2, giving 1..3
        // pieces.
        const int n = 1 + int(rng.bounded(std::max(1, m.maxPieces)));
        for (int i = 0; i < n; ++i)
            w += oneOf(mix.pieces);
        return w;
    }

    QString text(const TextMix& m)
    {
        QString t;
        const int n = 1 + int(rng.bounded(std::max(1, m.maxWords)));
        for (int i = 0; i < n; ++i) {
            if (i > 0) t += oneOf(mix.blanks);
            t += word(m);
        }
        if (chance(m.digitPercent)) t += QString::number(rng.bounded(7));
        return t;
    }

    // NULL, empty, or the text, in the column's shares.
    QVariant shaped(const TextMix& m, const QString& t)
    {
        // One draw splits 0..99 into shares. With nullPercent 10 and emptyPercent 20, 0..9 gives
        // NULL, 10..29 gives empty, and the rest gives the text.
        const int r = int(rng.bounded(100));
        if (r < m.nullPercent) return QVariant();
        if (r < m.nullPercent + m.emptyPercent) return empty;
        return t;
    }

    QVariant column(const TextMix& m)
    {
        // The text is drawn even when shaped() then picks NULL or empty, so those rows use the
        // same draws as text rows.
        QString t = text(m);
        if (chance(m.pairPercent)) t += QStringLiteral(", ") + text(m);
        return shaped(m, t);
    }

private:
    const DictionaryMix& mix;
    QRandomGenerator rng;
};

QString slugOf(const QString& term)
{
    // simplified() trims and collapses inner blanks, so " Viga  Mestra" becomes "viga-mestra".
    QString s = term.toLower().simplified();
    s.replace(QLatin1Char(' '), QLatin1Char('-'));
    s.remove(QLatin1Char('\''));
    return s;
}

} // namespace

bool writeRandomDictionary(Database& db, const DictionaryMix& mix, QString* error)
{
    QStringList themes;
    for (const lookup::Theme& t : lookup::themes())
        themes.append(t.slug);
    // A mix with no vocabulary and the term's piece count, so random slugs are built from pieces
    // even when terms come from a vocabulary.
    TextMix plainWord;
    plainWord.maxPieces = mix.term.maxPieces;

    Generator g(mix);
    auto failed = [&] {
        if (error) *error = db.error();
        return false;
    };
    if (!db.execScript(schema::createTables()) || !db.execScript(QStringLiteral("BEGIN")))
        return failed();
    for (int i = 0; i < mix.entries; ++i) {
        QString term = g.text(mix.term);
        if (g.chance(mix.oddBlanksPercent))
            term += g.chance(50) ? QStringLiteral(" ") : QStringLiteral("  ");
        // The halving is integer division: oddBlanksPercent 5 gives 2 percent with a leading
        // blank.
        if (g.chance(mix.oddBlanksPercent / 2)) term.prepend(QLatin1Char(' '));
        const QVariant nome = g.shaped(mix.term, term);

        // The slug text comes from the trimmed term and is fixed before the odd overrides, so
        // picture names below keep following it.
        const QString slugText =
            mix.numberedSlugs ? QStringLiteral("e%1").arg(i) : slugOf(term.trimmed());
        QVariant slug = slugText;
        // Each override draws its chance every time, and later ones win. A row hitting both shared
        // and NULL ends with NULL.
        if (g.chance(mix.slugAsTermPercent)) slug = term;
        if (g.chance(mix.slugRandomPercent)) slug = g.word(plainWord);
        if (g.chance(mix.slugSharedPercent)) slug = QStringLiteral("igual");
        if (g.chance(mix.slugEmptyPercent)) slug = empty;
        if (g.chance(mix.slugNullPercent)) slug = QVariant();

        const QVariant significado = mix.randomDefinitions
                                         ? g.column(mix.definition)
                                         : QVariant(QStringLiteral("Definição número %1.").arg(i));
        const QVariant sinonimos = g.column(mix.synonyms);
        const QVariant ingles = g.column(mix.english);

        QVariant tema = mix.allThemes ? g.oneOf(themes) : QStringLiteral("concreto");
        // In this else-if chain, a later chance is drawn only when the earlier ones miss.
        if (g.chance(mix.themeNullPercent))
            tema = QVariant();
        else if (g.chance(mix.themeEmptyPercent))
            tema = empty;
        else if (g.chance(mix.themeOddPercent))
            tema = g.chance(50) ? QStringLiteral("concreto ") : QStringLiteral("Concreto");

        QVariant imagem = empty;
        if (g.chance(mix.picturePercent))
            imagem = slugText + QStringLiteral(".jpg");
        else if (g.chance(mix.pictureNullPercent))
            imagem = QVariant();
        else if (g.chance(mix.pictureBlankPercent))
            imagem = QStringLiteral(" ");

        if (!db.exec(schema::insertEntry(), {slug, nome, significado, sinonimos, ingles, tema,
                                             imagem, QString::number(i)}))
            return failed();
        // The twin shares slug, synonyms, English, theme and picture, but gets a one-word term and
        // a fixed definition. It is drawn only when its chance hits.
        if (g.chance(mix.twinPercent) &&
            !db.exec(schema::insertEntry(),
                     {slug, g.word(mix.term), QStringLiteral("Outra definição."), sinonimos, ingles,
                      tema, imagem, QStringLiteral("%1b").arg(i)}))
            return failed();
    }
    if (!db.execScript(QStringLiteral("COMMIT"))) return failed();
    return true;
}

} // namespace testsupport
