// Builds large dictionaries for the benchmarks from the Portuguese word list
// (Debian package wbrazilian): gendict OUT [SIZE...] writes one installation
// per size (default 1000, 30000 and 300000 entries) into OUT/<size>/, with
// data/dobravix.data, media/, docs/ and update/. The same seed gives the
// same dictionaries.

#include "dictionarybuilder/dictionary.h"
#include "lookup/lookupsql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

// The word list main reads, one trimmed word per line with blank lines skipped; if it cannot be
// opened, main exits with 1 before building anything.
const char* wordList = "/usr/share/dict/brazilian";
// build reseeds with this plus the entry count, so the dictionary for one size depends only on the
// word list and that size, not on which other sizes are asked for or their order.
constexpr quint32 seed = 20240611;
// Bounds both the pictures writePictures saves and the numbers 1 to 32 that entries are given in
// build.
constexpr int pictureFiles = 32;

// Filled once, before main, from lookup::themes(); build gives each entry one of these slugs,
// picked uniformly.
const QStringList themes = [] {
    QStringList slugs;
    for (const lookup::Theme& t : lookup::themes())
        slugs.append(t.slug);
    return slugs;
}();

const QStringList englishNouns = {
    "beam",      "slab",     "column",    "wall",      "brick",      "tile",     "roof",
    "stair",     "step",     "pipe",      "valve",     "drain",      "tank",     "mixer",
    "crane",     "drill",    "hammer",    "saw",       "trowel",     "level",    "scaffold",
    "mortar",    "concrete", "cement",    "sand",      "gravel",     "steel",    "rebar",
    "formwork",  "footing",  "joist",     "rafter",    "truss",      "gutter",   "flashing",
    "window",    "door",     "frame",     "lintel",    "arch",       "vault",    "dome",
    "nave",      "altar",    "choir",     "bell",      "tower",      "helmet",   "glove",
    "harness",   "boot",     "goggles",   "ladder",    "railing",    "landing",  "riser",
    "tread",     "plaster",  "grout",     "sealant",   "insulation", "membrane", "shingle",
    "ridge",     "eave",     "purlin",    "anchor",    "bolt",       "nail",     "screw",
    "hinge",     "pump",     "hose",      "fitting",   "elbow",      "tee",      "coupling",
    "excavator", "loader",   "bulldozer", "compactor", "grader",     "paver",    "forklift",
    "hoist",     "winch"};
// Three of the 27 entries are empty, so about one English term in nine is a bare noun with no
// adjective.
const QStringList englishAdjectives = {
    "",          "",          "",          "precast",  "reinforced", "steel",    "wooden",
    "main",      "secondary", "hydraulic", "electric", "manual",     "portable", "heavy",
    "light",     "spiral",    "straight",  "flat",     "pitched",    "curved",   "safety",
    "temporary", "permanent", "ceramic",   "plastic",  "copper",     "cast iron"};

// Lower case, no accents, words joined by hyphens.
QString slugOf(const QString& term)
{
    QString slug;
    bool hyphen = false;
    // Decomposition splits an accented letter into its base and a combining mark, and the mark is
    // then dropped: "Ação de Tijolo" gives "acao-de-tijolo".
    for (const QChar ch : term.normalized(QString::NormalizationForm_D)) {
        if (ch.category() == QChar::Mark_NonSpacing) continue;
        if (ch.isLetterOrNumber()) {
            // A run of spaces or punctuation gives one hyphen, and only between letters, so
            // leading and trailing separators leave none.
            if (hyphen && !slug.isEmpty()) slug += QLatin1Char('-');
            hyphen = false;
            slug += ch.toLower();
        } else {
            hyphen = true;
        }
    }
    return slug;
}

QString capitalised(const QString& w)
{
    return w.isEmpty() ? w : w.left(1).toUpper() + w.mid(1);
}

struct Generator
{
    QStringList words;
    // Each shuffle gives a fresh order, and next returns to zero with it.
    std::vector<int> order; // the words shuffled, so terms rarely repeat
    size_t next = 0;
    QRandomGenerator rng{seed};

    void shuffle()
    {
        order.resize(size_t(words.size()));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        next = 0;
    }
    // Walks the shuffled order and wraps around by modulo once every word is used; shuffle must
    // already have run on a non-empty list, or the modulo divides by zero.
    const QString& headword() { return words.at(order[next++ % order.size()]); }

    // Unlike headword, drawn with replacement, so definitions and synonyms can repeat words.
    const QString& word() { return words.at(int(rng.bounded(int(words.size())))); }
    bool chance(int percent) { return int(rng.bounded(100)) < percent; }

    QString definition()
    {
        QStringList out;
        // bounded(13) gives 0 to 12, so a definition has 24 to 36 words.
        const int n = 24 + int(rng.bounded(13)); // about 30 words
        for (int i = 0; i < n; ++i)
            out.append(word());
        return capitalised(out.join(QLatin1Char(' '))) + QLatin1Char('.');
    }

    QString english()
    {
        const QString& adj = englishAdjectives.at(int(rng.bounded(int(englishAdjectives.size()))));
        const QString& noun = englishNouns.at(int(rng.bounded(int(englishNouns.size()))));
        const QString text = adj.isEmpty() ? noun : adj + QLatin1Char(' ') + noun;
        return chance(50) ? capitalised(text) : text;
    }

    QString synonyms()
    {
        QStringList out;
        // One to three synonyms, each capitalised, joined by commas.
        const int n = 1 + int(rng.bounded(3));
        for (int i = 0; i < n; ++i)
            out.append(capitalised(word()));
        return out.join(QStringLiteral(", "));
    }
};

void writePictures(const QString& media)
{
    for (int i = 1; i <= pictureFiles; ++i) {
        QImage image(368, 250, QImage::Format_RGB32);
        // The hue steps by 37 degrees modulo 360, so pictures 1, 2 and 10 get hues 37, 74 and 10.
        image.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
        QPainter p(&image);
        p.setPen(Qt::white);
        p.drawRect(20, 20, 328, 210);
        p.drawLine(20, 20, 348, 230);
        p.end();
        image.save(media + QStringLiteral("/foto-%1").arg(i, 2, 10, QLatin1Char('0')), "JPEG");
    }
    QImage none(368, 250, QImage::Format_RGB32);
    none.fill(QColor(220, 220, 220));
    none.save(media + QStringLiteral("/sem-imagem"), "PNG");
}

bool build(Generator& gen, const QString& folder, int count)
{
    // The folder is removed first, so running again over the same OUT replaces an earlier build.
    QDir(folder).removeRecursively();
    for (const char* sub : {"data", "media", "docs", "update"})
        QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
    writePictures(folder + QStringLiteral("/media"));

    dictionary::Writer writer;
    bool ok = writer.create(folder + QStringLiteral("/data/dobravix.data"), 1,
                            dictionary::Writer::Journal::Off);
    // Reseeding before shuffle makes the headword order and every later draw repeat for the same
    // count.
    gen.rng.seed(seed + quint32(count));
    gen.shuffle();
    for (int i = 0; ok && i < count; ++i) {
        // One word, or two joined as compound terms are, so there are more
        // terms than words.
        QString term = capitalised(gen.headword());
        // About 35% of terms are compounds, half of these joined with " de ", and their second
        // word is drawn with replacement.
        if (gen.chance(35))
            term += (gen.chance(50) ? QStringLiteral(" de ") : QStringLiteral(" ")) + gen.word();
        dictionary::Entry e{
            slugOf(term),
            term,
            gen.definition(),
            gen.chance(40) ? gen.synonyms() : QString(),
            gen.chance(60) ? gen.english() : QString(),
            themes.at(int(gen.rng.bounded(int(themes.size())))),
            gen.chance(20)
                ? QStringLiteral("foto-%1.jpg")
                      .arg(1 + int(gen.rng.bounded(pictureFiles)), 2, 10, QLatin1Char('0'))
                : QString(),
            QString(),
        };
        if (!e.imagem.isEmpty()) e.copyright = QStringLiteral("Banco de imagens Obravix");
        // The loop stops at the first entry add rejects, and finish is then skipped.
        ok = writer.add(e);
    }
    ok = ok && writer.finish();
    // writer.error() is printed once, whether create, add or finish failed.
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(writer.error()));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: gendict OUT [SIZE...]\n");
        return 2;
    }
    QList<int> sizes;
    // Sizes are parsed with toInt, so an argument that is not a number gives a size of 0.
    for (int i = 2; i < args.size(); ++i)
        sizes.append(args.at(i).toInt());
    if (sizes.isEmpty()) sizes = {1000, 30000, 300000};

    Generator gen;
    QFile list(QString::fromLatin1(wordList));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s is missing: install the package wbrazilian\n", wordList);
        return 1;
    }
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString w = in.readLine().trimmed();
        if (!w.isEmpty()) gen.words.append(w);
    }
    for (int size : sizes) {
        const QString folder = args.at(1) + QLatin1Char('/') + QString::number(size);
        // A failed build ends the program with 1, and the sizes built before it stay on disk.
        if (!build(gen, folder, size)) return 1;
        std::printf("%s: %d entries\n", qPrintable(QDir::cleanPath(folder)), size);
    }
    return 0;
}
