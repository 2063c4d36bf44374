// Times the lookup of the real program, offscreen, on the dictionaries that
// gendict builds: bench_lookup FOLDER [--shots DIR]
//
// For each of FOLDER/1000, FOLDER/30000 and FOLDER/300000 that exists, a child
// process starts the program through Startup (scripted platform: the splash's
// pauses do not happen), types words letter by letter into the real search
// box and clicks the real buttons, then draws quiz questions of each kind
// through the quiz window's generators. Each event is timed from the key or click
// until the list and the entry panel show the result (events processed until
// none is left). Afterwards the same statements run bare through SQLite on
// the same connection, so both columns come from the same run. The child also
// reports the peak memory (ru_maxrss) of the program; the start-up time is
// measured in fresh processes, from main() to the main window shown.
// BENCH_NO_BARE=1 leaves the bare statements out (for profiling the program).

#include "app/allocator.h"
#include "app/forms.h"
#include "app/startup.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dictionary.h"
#include "data/favorites.h"
#include "lookup/lookupsql.h"
#include "lookup/searchindex.h"
#include "mainwindow/mainwindow.h"
#include "platform/scriptedplatform.h"
#include "quiz/quizwindow.h"
#include "settings/settingsstore.h"
#include "sqlite/statement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

namespace {

// The dictionary's own statements, watched by name as the benchmark reports
// which statement each sample ran.
Dataset* rowsOf(Dictionary* dictionary, const char* name)
{
    return dictionary->findChild<Dataset*>(QLatin1String(name));
}

// A statement as a query ran it (and its name, for a lookup statement).
struct Ran
{
    QString sql;
    QVariantList values;
    std::optional<lookup::Query> query;
};

// The same lookup on a copy of the dictionary with the indexes a database
// designer would add: B-trees on the searched and sorted columns (the NOCASE
// ones serve LIKE 'x%'), and an FTS5 trigram index for the "contains"
// searches (LIKE '%x%'), which the trigram index answers when the text has
// three characters or more.
const char* const indexScript = R"(
CREATE INDEX verbetes_slug ON verbetes(slug);
CREATE INDEX verbetes_slug_nocase ON verbetes(slug COLLATE NOCASE);
CREATE INDEX verbetes_nome_nocase ON verbetes(nome COLLATE NOCASE);
CREATE INDEX verbetes_sinonimos ON verbetes(sinonimos);
CREATE INDEX verbetes_ingles ON verbetes(ingles);
CREATE INDEX verbetes_tema_slug ON verbetes(tema, slug);
CREATE VIRTUAL TABLE verbetes_fts USING fts5(nome, slug, sinonimos, ingles,
  content='verbetes', content_rowid='rowid', tokenize='trigram');
INSERT INTO verbetes_fts(verbetes_fts) VALUES('rebuild');
ANALYZE;
)";

QString containsIn(const QStringList& columns)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("SELECT rowid FROM verbetes_fts WHERE %1 LIKE ?").arg(c);
    return parts.join(QStringLiteral(" UNION "));
}

// The statement that gives the same rows on the indexed copy: the program's
// own text where an index serves it, the trigram index for "contains".
QString indexedSql(const Ran& r)
{
    if (!r.query) return r.sql;
    const bool contains =
        !r.values.isEmpty() && r.values.first().toString().startsWith(QLatin1Char('%'));
    auto via = [](const QStringList& columns, const char* order) {
        return QStringLiteral("SELECT * FROM verbetes WHERE rowid IN (%1) ORDER BY %2")
            .arg(containsIn(columns), QLatin1String(order));
    };
    switch (*r.query) {
    case lookup::Query::Prefix:
        return contains ? via({QStringLiteral("nome"), QStringLiteral("slug")}, "slug") : r.sql;
    case lookup::Query::Synonyms:
        return via({QStringLiteral("sinonimos")}, "sinonimos");
    case lookup::Query::SynonymsContains:
        return via({QStringLiteral("sinonimos"), QStringLiteral("nome"), QStringLiteral("slug")},
                   "slug");
    case lookup::Query::English:
        return via({QStringLiteral("ingles")}, "ingles");
    default:
        return r.sql;
    }
}

struct Sample
{
    double ms;
    std::vector<Ran> statements; // what the event ran (the entries query's, or the quiz's two)
    int rows;
    QString typed; // the search box's text, when the event typed into it
    // For a keystroke: the time until the key's handlers returned (the search,
    // the list reset, the entry filled), the rest being layout and paint; the
    // thread's CPU time and page faults over the whole sample.
    double handledMs = 0, cpuMs = 0;
    long faults = 0;
    QString longestEvent = {}; // the longest event delivered by the loop meanwhile
    double longestEventMs = 0;
};

struct Group
{
    QString name;
    std::vector<Sample> samples;
    bool reruns = true; // false: the event only moves the current row
};

struct QuizKind
{
    const char* name;
    const char* panel;
    int kind;
};
const QuizKind quizKinds[] = {
    {"quiz 1 picture/term", "Panel2", 1},       {"quiz 2 definition/term", "Panel3", 2},
    {"quiz 3 English/Portuguese", "Panel4", 3}, {"quiz 4 Portuguese/English", "Panel5", 4},
    {"quiz 5 term/pictures", "Panel6", 5},      {"quiz 6 term/definition", "Panel7", 6},
    {"quiz 7 synonyms/term", "Panel9", 7},
};

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile90(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.9))];
}

// What was typed for a sample: its first statement's first value without
// the LIKE wildcards (for the suggestions, the typed text itself).
QString typedOf(const Sample& sample)
{
    if (!sample.typed.isEmpty()) return sample.typed;
    if (sample.statements.empty() || sample.statements.front().values.isEmpty()) return {};
    QString v = sample.statements.front().values.first().toString();
    v.remove(QLatin1Char('%'));
    return v;
}

// The application, timing each event it delivers from the event loop (not
// those sent from inside another): the longest one since slowest was last
// emptied tells where a slow sample's time went (a timer firing, a paint).
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;
    struct Longest
    {
        double ms = 0;
        QString what;
    };
    Longest slowest;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth > 0) return QApplication::notify(receiver, event);
        ++depth;
        QElapsedTimer t;
        t.start();
        const int type = int(event->type());
        const bool done = QApplication::notify(receiver, event);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        --depth;
        if (ms > slowest.ms)
            slowest = {ms, QStringLiteral("%1 %2 event %3")
                               .arg(QLatin1String(receiver->metaObject()->className()),
                                    receiver->objectName())
                               .arg(type)};
        return done;
    }

private:
    int depth = 0;
};

long peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Until nothing is pending: queued signals, the list's delayed layout, paints.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
    }
}

void writeSettings(const QString& install)
{
    SettingsStore::removeKey();
    settings::install(install);
}

class Run
{
public:
    Run(const QString& install, const QString& shots) : shots(shots), install(install) {}

    // Start-up as the program does it, from the application object on; the
    // time is counted from the process's main().
    std::unique_ptr<Startup> start(const QElapsedTimer& sinceMain, double* ms)
    {
        writeSettings(install);
        QDir::setCurrent(install);
        Startup::loadFonts();
        auto startup = std::make_unique<Startup>();
        if (!startup->prepare()) {
            std::fprintf(stderr, "start-up failed: %s\n",
                         qPrintable(scripted.messageTexts().join(QStringLiteral(" | "))));
            return nullptr;
        }
        startup->showMainWindow();
        settle();
        *ms = double(sinceMain.nsecsElapsed()) / 1e6;
        return startup;
    }

    int exec(const QElapsedTimer& sinceMain)
    {
        double startMs = 0;
        const std::unique_ptr<Startup> startup = start(sinceMain, &startMs);
        if (!startup) return 1;
        Forms& f = startup->windows();
        frm = f.frmPrincipal;
        dm = f.dictionary;
        edit = control<QLineEdit>("Edit1");
        // The keystrokes are timed with the lookup lists made, as a user
        // meets them a moment after the window shows.
        if (const SearchIndex* index = SearchIndex::of(dm->database().handle()))
            index->waitForLists();
        frm->activateWindow();
        edit->setFocus();
        settle();
        shoot(QStringLiteral("inicio"));

        const QStringList words = {QStringLiteral("concreto"), QStringLiteral("parede"),
                                   QStringLiteral("telhado"),  QStringLiteral("água"),
                                   QStringLiteral("viga"),     QStringLiteral("escada")};
        typeWords(QStringLiteral("prefix keystroke"), words);
        shoot(QStringLiteral("prefixo"));

        click(control<QAbstractButton>("SpeedButton38"), nullptr);
        click(control<QAbstractButton>("CheckBox2"), nullptr);
        typeWords(QStringLiteral("contains keystroke"), words);
        click(control<QAbstractButton>("CheckBox2"), nullptr);
        click(control<QAbstractButton>("CheckBox1"), nullptr);
        typeWords(QStringLiteral("synonyms keystroke"), words);
        click(control<QAbstractButton>("CheckBox2"), nullptr);
        typeWords(QStringLiteral("synonyms+contains keystroke"), words);
        click(control<QAbstractButton>("CheckBox3"), nullptr);
        typeWords(QStringLiteral("English keystroke"),
                  {QStringLiteral("beam"), QStringLiteral("concrete"), QStringLiteral("stair"),
                   QStringLiteral("pipe")});
        shoot(QStringLiteral("ingles"));
        click(control<QAbstractButton>("SpeedButton49"), nullptr);

        forgivingSearch();

        Group& letters = group(QStringLiteral("letter click"));
        for (QToolButton* b : control<QWidget>("Panel3")->findChildren<QToolButton*>())
            click(b, &letters);
        shoot(QStringLiteral("letra"));

        Group& themes = group(QStringLiteral("theme choice"));
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 0}) {
            QElapsedTimer t;
            t.start();
            auto* chooser = control<QComboBox>("ComboBox1");
            chooser->setCurrentIndex(i);
            Q_EMIT chooser->activated(i);
            settle();
            record(themes, t);
        }
        shoot(QStringLiteral("tema"));

        followFavorites();

        Group& steps = group(QStringLiteral("next entry"));
        steps.reruns = false;
        for (int i = 0; i < 20; ++i)
            click(control<QAbstractButton>("SpeedButton27"), &steps);
        click(control<QAbstractButton>("SpeedButton29"), nullptr);
        shoot(QStringLiteral("casa"));

        quizQuestions(f.frmQuiz);
        const long peakBeforeDefinitions = peakMemoryMb();
        definitionsAndLinks();

        const long peak = peakMemoryMb();
        const SearchIndex* index = SearchIndex::of(dm->database().handle());

        std::printf("\n== %s (%d entries)\n", qPrintable(QDir(install).dirName()),
                    index ? index->size() : dm->entryCount());
        std::printf("start-up in this run: %.1f ms\n", startMs);
        std::printf("peak memory of the program: %ld MB before the definitions' words were read, "
                    "%ld MB after (search index %.1f MB, of which folded texts %.1f MB; "
                    "definitions' words %.1f MB)\n",
                    peakBeforeDefinitions, peak,
                    index ? double(index->memoryBytes()) / 1048576.0 : 0.0,
                    index ? double(index->foldedMemoryBytes()) / 1048576.0 : 0.0,
                    index ? double(index->definitionsMemoryBytes()) / 1048576.0 : 0.0);
        const bool withBare = !qEnvironmentVariableIsSet("BENCH_NO_BARE");
        // The copy with indexes, made after the program's run.
        QTemporaryDir copyDir;
        Database indexed;
        if (withBare) {
            const QString copy = copyDir.filePath(QStringLiteral("indexed.data"));
            QElapsedTimer made;
            made.start();
            if (!QFile::copy(Dictionary::databasePath(dm->installPath()), copy) ||
                !indexed.open(copy) || !indexed.execScript(QString::fromLatin1(indexScript))) {
                std::fprintf(stderr, "indexed copy failed: %s\n", qPrintable(indexed.error()));
                return 1;
            }
            std::printf("indexed copy made in %.1f s\n", double(made.nsecsElapsed()) / 1e9);
        }
        std::printf("%-28s %5s %10s %10s %10s %12s %12s\n", "event", "n", "median ms", "p90 ms",
                    "max ms", "bare SQL ms", "indexed ms");
        for (const Group& g : groups) {
            std::vector<double> ms, bare, fast;
            for (const Sample& s : g.samples)
                ms.push_back(s.ms);
            // The statements run again bare and on the indexed copy: at most
            // seven samples of the group, spread over it.
            const size_t n = g.samples.size();
            const size_t step = std::max<size_t>(1, (n + 6) / 7);
            for (size_t i = 0; withBare && g.reruns && i < n; i += step) {
                double sum = 0, sumIndexed = 0;
                for (const Ran& st : g.samples[i].statements) {
                    sum += runBare(st, dm->database().handle(), st.sql);
                    sumIndexed += runBare(st, indexed.handle(), indexedSql(st));
                }
                bare.push_back(sum);
                fast.push_back(sumIndexed);
            }
            auto figure = [](const std::vector<double>& v) {
                return v.empty() ? QStringLiteral("-") : QString::number(median(v), 'f', 2);
            };
            std::printf("%-28s %5zu %10.2f %10.2f %10.2f %12s %12s\n", qPrintable(g.name),
                        g.samples.size(), median(ms), percentile90(ms),
                        ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()),
                        qPrintable(figure(bare)), qPrintable(figure(fast)));
        }
        // The keystrokes' summary: per kind the median and the largest sample
        // (with what was typed then), their ratio; and for the selective
        // keystrokes (three characters or more between the wildcards) the
        // program's median beside the indexed copy's over the same
        // keystrokes, each statement run there once more.
        //
        // The program's keystroke is the whole event (list, entry, paint),
        // the copy's a bare statement; so beside them the program's own
        // index answers the same statements as the copy does: the rows found
        // in order, then each read by its rowid (the copy steps through every
        // row of its result): "index" (rows known) and "+rows" (every row
        // read too), each with its ratio to the copy.
        std::printf("\nkeystrokes: %-26s %9s %9s %9s  %-24s %9s %9s %9s %6s %9s %6s %9s %6s\n",
                    "kind", "median", "max", "max/med", "largest when", "selective", "program",
                    "indexed", "ratio", "index", "ratio", "+rows", "ratio");
        for (const Group& g : groups) {
            if (!g.name.endsWith(QLatin1String("keystroke")) || g.samples.empty()) continue;
            std::vector<double> ms, program, copy, own, ownRead;
            const Sample* largest = &g.samples.front();
            for (const Sample& sample : g.samples) {
                ms.push_back(sample.ms);
                if (sample.ms > largest->ms) largest = &sample;
            }
            const bool comparable = withBare && g.reruns &&
                                    !g.name.startsWith(QLatin1String("folded")) &&
                                    !g.name.startsWith(QLatin1String("suggestions"));
            for (const Sample& sample : g.samples) {
                if (!comparable || sample.statements.empty()) continue;
                if (typedOf(sample).size() < 3) continue;
                double sum = 0;
                for (const Ran& st : sample.statements)
                    sum += runBare(st, indexed.handle(), indexedSql(st));
                program.push_back(sample.ms);
                copy.push_back(sum);
                const IndexShare share = runIndexed(sample, index);
                if (share.found < 0) continue; // left to SQLite: nothing to set beside
                own.push_back(share.found);
                ownRead.push_back(share.read);
            }
            const double med = median(ms);
            std::printf("keystrokes: %-26s %9.2f %9.2f %9.2f  %-24s", qPrintable(g.name), med,
                        largest->ms, med > 0 ? largest->ms / med : 0.0,
                        qPrintable(QLatin1Char('"') + typedOf(*largest) + QLatin1Char('"')));
            if (copy.empty())
                std::printf(" %9s %9s %9s %6s %9s %6s %9s %6s\n", "-", "-", "-", "-", "-", "-", "-",
                            "-");
            else {
                const double c = median(copy);
                auto ratio = [c](double v) { return c > 0 ? v / c : 0.0; };
                std::printf(" %9zu %9.2f %9.2f %6.2f %9.3f %6.2f %9.3f %6.2f\n", copy.size(),
                            median(program), c, ratio(median(program)), median(own),
                            ratio(median(own)), median(ownRead), ratio(median(ownRead)));
            }
        }
        // Every sample in the order taken, to tell which of an event's samples is slow.
        if (qEnvironmentVariableIsSet("BENCH_SAMPLES")) {
            for (const Group& g : groups) {
                std::printf("%s:", qPrintable(g.name));
                for (const Sample& s : g.samples)
                    std::printf(" %.1f", s.ms);
                std::printf("\n");
                // Keystrokes: typed, whole, handlers, CPU, page faults.
                if (g.name.endsWith(QLatin1String("keystroke")))
                    for (const Sample& s : g.samples)
                        std::printf("  %-22s %7.1f  handled %6.1f  CPU %6.1f  faults %5ld  "
                                    "longest event %6.1f %s\n",
                                    qPrintable(QLatin1Char('"') + s.typed + QLatin1Char('"')), s.ms,
                                    s.handledMs, s.cpuMs, s.faults, s.longestEventMs,
                                    qPrintable(s.longestEvent));
            }
        }
        std::fflush(stdout);
        return 0;
    }

    // The first question of each kind, as the first of a quiz: the program
    // just started, nothing drawn before. Prints one time per kind.
    int firstQuestions(const QElapsedTimer& sinceMain)
    {
        double startMs = 0;
        const std::unique_ptr<Startup> startup = start(sinceMain, &startMs);
        if (!startup) return 1;
        QuizWindow* quiz = startup->windows().frmQuiz;
        quiz->show();
        settle();
        for (const QuizKind& k : quizKinds) {
            beginKind(quiz, k, 10);
            QElapsedTimer t;
            t.start();
            quiz->drawQuestion(k.kind, 1);
            settle();
            std::printf("%.3f ", double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("\n");
        return 0;
    }

private:
    // A run of the kind as the quiz starts one: its panel in front, nothing
    // asked yet, so question n carries n - 1 exclusions.
    static void beginKind(QuizWindow* quiz, const QuizKind& k, int questions)
    {
        quiz->findChild<QWidget*>(QLatin1String(k.panel))->raise();
        quiz->excludedValues.clear();
        quiz->questionCount = questions;
    }

    template <class T> T* control(const char* name) const
    {
        T* w = frm->findChild<T*>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }

    Group& group(const QString& name)
    {
        for (Group& g : groups)
            if (g.name == name) return g;
        groups.push_back({name, {}});
        return groups.back();
    }

    void record(Group& g, const QElapsedTimer& t)
    {
        g.samples.push_back({double(t.nsecsElapsed()) / 1e6,
                             {{rowsOf(dm, "lookup")->sql(), dm->lookupValues(), dm->lookupQuery()}},
                             dm->entryCount(),
                             {}});
    }

    // Questions 1 to 21 of a run of 100 for each kind, each timed from the
    // generator's call until its panel is painted: both statements, the
    // texts and pictures, the shuffle. The quiz window is shown with the
    // kind's panel in front, as during a run.
    void quizQuestions(QuizWindow* quiz)
    {
        std::vector<Ran> ran;
        const QMetaObject::Connection watch =
            QObject::connect(rowsOf(dm, "picks"), &Dataset::rowsReset, [this, &ran] {
                if (rowsOf(dm, "picks")->isOpen())
                    ran.push_back(
                        {rowsOf(dm, "picks")->sql(), rowsOf(dm, "picks")->values(), std::nullopt});
            });
        quiz->show();
        settle();
        for (const QuizKind& k : quizKinds) {
            Group& g = group(QString::fromLatin1(k.name));
            beginKind(quiz, k, 100);
            for (int n = 1; n <= 21; ++n) {
                ran.clear();
                QElapsedTimer t;
                t.start();
                quiz->drawQuestion(k.kind, n);
                settle();
                g.samples.push_back({double(t.nsecsElapsed()) / 1e6, ran, 0, {}});
            }
            if (k.kind == 5) shootQuiz(quiz, QStringLiteral("quiz5"));
        }
        QObject::disconnect(watch);
        quiz->hide();
        settle();
    }

    // The search in definitions through the window's "Definições" option
    // (the definitions' words read before, as the first such search reads
    // them); the entry panel showing entries spread over the list with their
    // definitions' links, and a link of each followed; the linked terms
    // alone, as the panel finds them.
    void definitionsAndLinks()
    {
        sqlite3* db = dm->database().handle();
        QElapsedTimer prepared;
        prepared.start();
        if (!SearchIndex::prepareDefinitions(db)) return;
        std::printf("definitions' words read in this run: %.1f ms (%.2f µs per entry)\n",
                    double(prepared.nsecsElapsed()) / 1e6,
                    double(prepared.nsecsElapsed()) / 1e3 /
                        std::max(1, SearchIndex::of(db)->size()));
        settle();
        click(control<QAbstractButton>("SpeedButton38"), nullptr);
        click(control<QAbstractButton>("CheckBox4"), nullptr);
        group(QStringLiteral("definitions keystroke")).reruns = false;
        typeWords(QStringLiteral("definitions keystroke"),
                  {QStringLiteral("viga"), QStringLiteral("girassol"), QStringLiteral("cliente"),
                   QStringLiteral("método"), QStringLiteral("garfos vaca")});
        shoot(QStringLiteral("definicoes"));
        click(control<QAbstractButton>("SpeedButton49"), nullptr);

        // Each entry made current in the whole list, timed until the panel
        // is painted; then its first link followed as a click does.
        Group& shown = group(QStringLiteral("entry shown (with links)"));
        shown.reruns = false;
        Group& followed = group(QStringLiteral("link followed"));
        followed.reruns = false;
        auto* definition = control<QLabel>("Label5");
        const SearchIndex* whole = SearchIndex::of(db);
        for (int i = 0; whole && i < 50; ++i) {
            dm->show({lookup::Query::WholeListPlain, {}});
            settle();
            // Midway between the fiftieths: never the row the whole list opens on.
            const int row = int(qint64(whole->size()) * (2 * i + 1) / 100);
            QElapsedTimer t;
            t.start();
            dm->moveToRow(row);
            settle();
            shown.samples.push_back({double(t.nsecsElapsed()) / 1e6, {}, row, {}});
            if (definition->focusPolicy() == Qt::NoFocus) continue; // no link
            t.start();
            Q_EMIT definition->linkActivated(QStringLiteral("0"));
            settle();
            followed.samples.push_back({double(t.nsecsElapsed()) / 1e6, {}, row, {}});
        }
        shoot(QStringLiteral("ligacao"));

        Group& links = group(QStringLiteral("linked terms of an entry"));
        links.reruns = false;
        Statement read(db,
                       QStringLiteral("SELECT nome, significado FROM verbetes WHERE rowid = ?"));
        const SearchIndex* index = SearchIndex::of(db);
        for (int i = 0; index && i < 50; ++i) {
            read.reset();
            read.bind({index->rowidAt(int(qint64(index->size()) * i / 50))});
            if (read.step() != SQLITE_ROW) continue;
            const QString nome = read.text(0), significado = read.text(1);
            QElapsedTimer t;
            t.start();
            const auto found = SearchIndex::links(db, significado, nome);
            links.samples.push_back({double(t.nsecsElapsed()) / 1e6, {}, int(found.size()), {}});
        }
    }

    // The forgiving search: terms of two words typed without their accents
    // (past the blank only the folded statement finds them), then words with
    // a wrong letter (past it neither statement finds anything, and the
    // suggestions are drawn). Each keystroke is filed by what it ran.
    void forgivingSearch()
    {
        QStringList phrases, typos;
        {
            Statement st(dm->database().handle(),
                         QStringLiteral("SELECT nome FROM verbetes ORDER BY rowid"));
            int seen = 0;
            while (st.step() == SQLITE_ROW && (phrases.size() < 6 || typos.size() < 6)) {
                const QString nome = st.text(0);
                const QString first = nome.section(QLatin1Char(' '), 0, 0);
                const bool accented = withoutAccents(first) != first;
                if (nome.contains(QLatin1Char(' ')) && accented && phrases.size() < 6 &&
                    ++seen % 500 == 0)
                    phrases.append(withoutAccents(nome).toLower());
                else if (!nome.contains(QLatin1Char(' ')) && nome.size() >= 8 &&
                         withoutAccents(nome) == nome && typos.size() < 6 && ++seen % 500 == 0)
                    typos.append(nome.toLower().replace(3, 1, QLatin1Char('q')));
            }
        }
        std::printf("forgiving search: typed %s; with a wrong letter %s\n",
                    qPrintable(phrases.join(QStringLiteral(", "))),
                    qPrintable(typos.join(QStringLiteral(", "))));
        auto typeFiled = [&](const QString& contains, const QStringList& words) {
            for (const QString& w : words) {
                for (const QChar ch : w) {
                    QElapsedTimer t;
                    t.start();
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), {});
                    settle();
                    // Nothing listed: the suggestions were drawn.
                    if (dm->hasNoEntries())
                        record(group(QStringLiteral("suggestions keystroke")), t);
                    else if (dm->lookupQuery() && lookup::isForgiving(*dm->lookupQuery()))
                        record(group(QStringLiteral("folded ") + contains +
                                     QStringLiteral(" keystroke")),
                               t);
                }
                key(nullptr, Qt::Key_A, QString(), Qt::ControlModifier);
                key(nullptr, Qt::Key_Backspace, QString());
            }
        };
        typeFiled(QStringLiteral("prefix"), phrases);
        typeFiled(QStringLiteral("prefix"), typos);
        shoot(QStringLiteral("sugestoes"));
        click(control<QAbstractButton>("SpeedButton38"), nullptr);
        click(control<QAbstractButton>("CheckBox2"), nullptr);
        typeFiled(QStringLiteral("contains"), phrases);
        click(control<QAbstractButton>("SpeedButton49"), nullptr);
    }

    // Eight entries spread over the whole list become favourites through the
    // real button, then each is clicked in the favourites list: the entry
    // list reopens whole and finds the favourite's row. The favourites are
    // cleared before and after, so the installation is left as it was.
    void followFavorites()
    {
        dm->favorites().clear();
        Group& added = group(QStringLiteral("favourite added"));
        added.reruns = false;
        const int rows = dm->entryCount();
        for (int k = 0; k < 8; ++k) {
            dm->moveToRow(int((2 * k + 1) * qint64(rows) / 16));
            settle();
            click(control<QAbstractButton>("SpeedButton34"), &added);
        }
        auto* favorites = control<QAbstractItemView>("DBGrid2");
        Group& followed = group(QStringLiteral("favourite followed"));
        followed.reruns = false;
        for (int pass = 0; pass < 2; ++pass) {
            for (int r = 0; r < favorites->model()->rowCount(); ++r) {
                const QModelIndex at = favorites->model()->index(r, 0);
                favorites->scrollTo(at);
                settle();
                const int before = dm->favorites().selectedRow();
                QElapsedTimer t;
                t.start();
                QTest::mouseClick(favorites->viewport(), Qt::LeftButton, {},
                                  favorites->visualRect(at).center());
                settle();
                // A click on the current favourite changes nothing.
                if (dm->favorites().selectedRow() != before) record(followed, t);
            }
        }
        shoot(QStringLiteral("favoritos"));
        dm->favorites().clear();
        settle();
    }

    static QString withoutAccents(const QString& text)
    {
        QString out;
        for (const QChar ch : text.normalized(QString::NormalizationForm_D))
            if (!ch.isMark()) out.append(ch);
        return out;
    }

    void key(Group* g, int code, const QString& text, Qt::KeyboardModifiers mods = {})
    {
        rusage before;
        getrusage(RUSAGE_THREAD, &before);
        QElapsedTimer t;
        t.start();
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(code), text, mods);
        const double handled = double(t.nsecsElapsed()) / 1e6;
        auto* timed = static_cast<TimedApplication*>(qApp);
        timed->slowest = {};
        settle();
        if (!g) return;
        record(*g, t);
        rusage after;
        getrusage(RUSAGE_THREAD, &after);
        auto ms = [](const timeval& a, const timeval& b) {
            return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_usec - a.tv_usec) / 1e3;
        };
        Sample& s = g->samples.back();
        s.typed = edit->text();
        s.handledMs = handled;
        s.cpuMs = ms(before.ru_utime, after.ru_utime) + ms(before.ru_stime, after.ru_stime);
        s.faults = after.ru_minflt - before.ru_minflt;
        s.longestEvent = timed->slowest.what;
        s.longestEventMs = timed->slowest.ms;
    }

    // Types each word letter by letter, then empties the box (select all and
    // erase): that last keystroke lists the whole dictionary.
    void typeWords(const QString& name, const QStringList& words)
    {
        Group& g = group(name);
        for (const QString& w : words) {
            for (const QChar ch : w)
                key(&g, Qt::Key_unknown, QString(ch));
            key(nullptr, Qt::Key_A, QString(), Qt::ControlModifier);
            key(name == QLatin1String("prefix keystroke") ? &group(QStringLiteral("empty box"))
                                                          : nullptr,
                Qt::Key_Backspace, QString());
        }
    }

    void click(QAbstractButton* button, Group* g)
    {
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        if (g) record(*g, t);
    }

    // A sample's lookup statements answered by the program's index, as the
    // list asks for them: the time until the rows are known in order, and
    // until every row found has also been read by its rowid (the list itself
    // reads only the rows it shows).
    struct IndexShare
    {
        double found = -1, read = -1;
    };
    IndexShare runIndexed(const Sample& sample, const SearchIndex* index)
    {
        sqlite3* db = dm->database().handle();
        IndexShare share;
        QElapsedTimer t;
        t.start();
        std::vector<SearchIndex::Rows> found;
        for (const Ran& st : sample.statements) {
            SearchIndex::Rows rows;
            if (!index || !st.query || !index->run(db, *st.query, st.values, &rows)) return share;
            found.push_back(std::move(rows));
        }
        share.found = double(t.nsecsElapsed()) / 1e6;
        Statement row(db, lookup::entryByRowidSql());
        // In one read transaction, as the copy's one statement reads its rows.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const SearchIndex::Rows& rows : found) {
            for (qint64 id : *rows) {
                row.bind({id});
                while (row.step() == SQLITE_ROW) {
                }
                row.reset();
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        share.read = double(t.nsecsElapsed()) / 1e6;
        return share;
    }

    double runBare(const Ran& s, sqlite3* db, const QString& sql)
    {
        QElapsedTimer t;
        t.start();
        Statement st(db, sql);
        st.bind(s.values);
        while (st.step() == SQLITE_ROW) {
        }
        return double(t.nsecsElapsed()) / 1e6;
    }

    void shootQuiz(QWidget* quiz, const QString& name)
    {
        if (shots.isEmpty()) return;
        QDir().mkpath(shots);
        quiz->grab().save(QDir(shots).filePath(QDir(install).dirName() + QLatin1Char('-') + name +
                                               QStringLiteral(".png")));
    }

    void shoot(const QString& name)
    {
        if (shots.isEmpty()) return;
        QDir().mkpath(shots);
        frm->grab().save(QDir(shots).filePath(QDir(install).dirName() + QLatin1Char('-') + name +
                                              QStringLiteral(".png")));
    }

    platform::ScriptedPlatform scripted;
    QString shots;
    QString install;
    MainWindow* frm = nullptr;
    Dictionary* dm = nullptr;
    QLineEdit* edit = nullptr;
    std::deque<Group> groups; // references stay valid as groups are added
};

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    allocator::settle(); // as the program's main does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // never the user's own settings
    QStringList args = app.arguments();
    QString shots;
    if (const qsizetype i = args.indexOf(QStringLiteral("--shots")); i > 0 && i + 1 < args.size()) {
        shots = QDir(args.at(i + 1)).absolutePath();
        args.remove(i, 2);
    }
    // Child modes: one index build alone, one start-up alone (each prints its
    // time), or one whole run.
    if (args.size() == 3 && args.at(1) == QLatin1String("--index")) {
        Database db;
        if (!db.open(Dictionary::databasePath(args.at(2)))) return 1;
        QElapsedTimer t;
        t.start();
        const SearchIndex* index = SearchIndex::of(db.handle());
        if (!index) return 1;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const SearchIndex::BuildTimes parts = index->buildTimes();
        const double mb = 1048576.0;
        // The build and its parts; then the memory of the whole index, of its
        // lookup lists and of the linked terms' table (MB). The definitions'
        // words are read in the whole run, at their first search.
        std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", ms, parts.folded, parts.lookup,
                    parts.links, double(index->memoryBytes()) / mb,
                    double(index->lookupMemoryBytes()) / mb, double(index->linkMemoryBytes()) / mb);
        return 0;
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("--definitions")) {
        // The definitions' words alone, after the index: their build time,
        // their memory (MB) and the process's peak memory (MB).
        Database db;
        if (!db.open(Dictionary::databasePath(args.at(2)))) return 1;
        const SearchIndex* index = SearchIndex::of(db.handle());
        if (!index || !SearchIndex::prepareDefinitions(db.handle())) return 1;
        std::printf("%.3f %.3f %ld\n", index->definitionsBuildMs(),
                    double(index->definitionsMemoryBytes()) / 1048576.0, peakMemoryMb());
        return 0;
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("--queries")) {
        // The index alone answering the search box's statements for short
        // texts (which select most of the rows), each kind several times:
        // median and largest (ms) per text and kind. For profiling the
        // index without the window around it.
        Database db;
        if (!db.open(Dictionary::databasePath(args.at(2)))) return 1;
        const SearchIndex* index = SearchIndex::of(db.handle());
        if (!index) return 1;
        index->waitForLists();
        lookup::SearchOptions kinds[5];
        const char* kindNames[5] = {"prefix", "contains", "synonyms", "synonyms+contains",
                                    "English"};
        for (int k = 1; k < 5; ++k)
            kinds[k].panelShown = true;
        kinds[1].contains = true;
        kinds[2].synonyms = true;
        kinds[3].synonyms = kinds[3].contains = true;
        kinds[4].english = true;
        QStringList texts = {QStringLiteral("c"),      QStringLiteral("co"),  QStringLiteral("es"),
                             QStringLiteral("\u00e1"), QStringLiteral("s"),   QStringLiteral("v"),
                             QStringLiteral("a_"),     QStringLiteral("con"), QStringLiteral("esc"),
                             QStringLiteral("viga")};
        // BENCH_TEXTS="esc,con" times only those, and not the definitions (for
        // perf record).
        if (qEnvironmentVariableIsSet("BENCH_TEXTS"))
            texts = qEnvironmentVariable("BENCH_TEXTS").split(QLatin1Char(','));
        const int rounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0
                               ? qEnvironmentVariableIntValue("BENCH_ROUNDS")
                               : 15;
        // BENCH_DEFINITIONS_ONLY=1 leaves the search box's kinds out.
        const bool definitionsOnly = qEnvironmentVariableIntValue("BENCH_DEFINITIONS_ONLY") > 0;
        for (const QString& typed : texts) {
            for (int k = 0; k < 5 && !definitionsOnly; ++k) {
                const lookup::Statement s = lookup::searchStatement(typed, kinds[k]);
                // Wall time, and the thread's CPU time, which a loaded
                // machine disturbs less.
                std::vector<double> times, cpu;
                size_t found = 0;
                auto cpuMs = [] {
                    timespec ts;
                    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
                    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
                };
                for (int i = 0; i < rounds; ++i) {
                    QElapsedTimer t;
                    t.start();
                    const double c0 = cpuMs();
                    SearchIndex::Rows rows;
                    if (!index->run(db.handle(), s.query, s.values, &rows)) return 1;
                    times.push_back(double(t.nsecsElapsed()) / 1e6);
                    cpu.push_back(cpuMs() - c0);
                    found = rows->size();
                }
                std::printf("%-6s %-18s %8zu rows  median %8.3f  max %8.3f ms  CPU median "
                            "%8.3f  max %8.3f ms\n",
                            qPrintable(typed), kindNames[k], found, median(times),
                            *std::max_element(times.begin(), times.end()), median(cpu),
                            *std::max_element(cpu.begin(), cpu.end()));
            }
        }
        // The search in definitions, its words read first (not with BENCH_TEXTS).
        if (qEnvironmentVariableIsSet("BENCH_TEXTS")) return 0;
        if (!SearchIndex::prepareDefinitions(db.handle())) return 1;
        const QStringList definitionTexts = {
            QStringLiteral("v"),        QStringLiteral("vi"),         QStringLiteral("vig"),
            QStringLiteral("viga"),     QStringLiteral("c"),          QStringLiteral("m\u00e9"),
            QStringLiteral("garfos v"), QStringLiteral("garfos vaca")};
        for (const QString& typed : definitionTexts) {
            const std::optional<lookup::Statement> s = lookup::definitionsStatement(typed);
            if (!s) return 1;
            std::vector<double> times;
            size_t found = 0;
            for (int i = 0; i < rounds; ++i) {
                QElapsedTimer t;
                t.start();
                SearchIndex::Rows rows;
                rusage r0;
                getrusage(RUSAGE_THREAD, &r0);
                if (!index->run(db.handle(), s->query, s->values, &rows)) return 1;
                times.push_back(double(t.nsecsElapsed()) / 1e6);
                rusage r1;
                getrusage(RUSAGE_THREAD, &r1);
                if (qEnvironmentVariableIsSet("BENCH_SAMPLES"))
                    std::printf("  %.3f ms, %ld faults\n", times.back(),
                                r1.ru_minflt - r0.ru_minflt);
                found = rows->size();
            }
            std::printf("%-12s definitions  %8zu rows  median %8.3f  max %8.3f ms\n",
                        qPrintable(typed), found, median(times),
                        *std::max_element(times.begin(), times.end()));
        }
        return 0;
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("--startup")) {
        // The main window shown; then the lookup lists made behind it.
        double ms = 0;
        Run run(args.at(2), {});
        const std::unique_ptr<Startup> startup = run.start(sinceMain, &ms);
        if (!startup) return 1;
        if (const SearchIndex* index =
                SearchIndex::of(startup->windows().dictionary->database().handle()))
            index->waitForLists();
        std::printf("%.3f %.3f\n", ms, double(sinceMain.nsecsElapsed()) / 1e6);
        return 0;
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("--first-questions"))
        return Run(args.at(2), {}).firstQuestions(sinceMain);
    if (args.size() == 3 && args.at(1) == QLatin1String("--child"))
        return Run(args.at(2), shots).exec(sinceMain);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_lookup FOLDER [SIZE...] [--shots DIR]\n"
                             "FOLDER holds the installations made by gendict\n");
        return 2;
    }
    int failures = 0;
    const int fresh = qEnvironmentVariableIntValue("BENCH_FRESH") > 0
                          ? qEnvironmentVariableIntValue("BENCH_FRESH")
                          : 5;
    // Each in its own process, as a user meets it: the times printed by the
    // child modes above.
    auto inFreshProcesses = [&](const char* mode, const QString& install) {
        std::vector<std::vector<double>> runs;
        for (int i = 0; i < fresh; ++i) {
            QProcess once;
            once.start(QCoreApplication::applicationFilePath(),
                       {QString::fromLatin1(mode), install});
            once.waitForFinished(-1);
            std::vector<double> times;
            for (const QByteArray& t : once.readAllStandardOutput().simplified().split(' '))
                if (!t.isEmpty()) times.push_back(t.toDouble());
            runs.push_back(times);
        }
        return runs;
    };
    auto line = [](const char* what, const std::vector<double>& v, double perEntry = 0) {
        if (v.empty()) return;
        std::printf("%-28s median %9.2f ms (%.2f to %.2f)", what, median(v),
                    *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
        if (perEntry > 0) std::printf(", %.2f µs per entry", median(v) * 1000 / perEntry);
        std::printf("\n");
    };
    const QStringList sizes =
        args.size() > 2 ? args.mid(2)
                        : QStringList{QStringLiteral("1000"), QStringLiteral("30000"),
                                      QStringLiteral("300000"), QStringLiteral("1000000")};
    for (const QString& size : sizes) {
        const QString install = QDir(args.at(1)).absoluteFilePath(size);
        if (!QDir(install).exists()) continue;
        std::printf("\n== %s entries, %d fresh processes each\n", qPrintable(size), fresh);
        std::vector<double> starts, listsMade;
        for (const auto& r : inFreshProcesses("--startup", install)) {
            if (!r.empty()) starts.push_back(r[0]);
            if (r.size() > 1) listsMade.push_back(r[1]);
        }
        std::vector<double> builds[7];
        for (const auto& r : inFreshProcesses("--index", install))
            for (size_t k = 0; k < r.size() && k < std::size(builds); ++k)
                builds[k].push_back(r[k]);
        line("start-up to main window", starts);
        line("  lookup lists made behind", listsMade);
        line("index build alone", builds[0], size.toDouble());
        line("  of which folded texts", builds[1]);
        line("  of which lookup lists", builds[2]);
        line("  of which linked terms", builds[3]);
        if (!builds[4].empty())
            std::printf("index memory: %.1f MB (lookup lists %.1f MB, linked terms %.1f MB)\n",
                        median(builds[4]), median(builds[5]), median(builds[6]));
        const auto questions = inFreshProcesses("--first-questions", install);
        for (size_t k = 0; k < std::size(quizKinds); ++k) {
            std::vector<double> v;
            for (const auto& r : questions)
                if (k < r.size()) v.push_back(r[k]);
            line((std::string(quizKinds[k].name) + ", first").c_str(), v);
        }
        std::fflush(stdout);
        QStringList childArgs = {QStringLiteral("--child"), install};
        if (!shots.isEmpty()) childArgs << QStringLiteral("--shots") << shots;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), childArgs);
        child.waitForFinished(-1);
        failures += child.exitCode() != 0;
    }
    return failures;
}
