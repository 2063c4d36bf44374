// Crash soak of the favourites and the quiz's answers: a child runs the real
// main window offscreen and changes the favourites through its buttons, or
// answers a question of the quiz window, as told on standard input, saying
// "confirmed ..." once each handler has returned. The parent kills it with
// SIGKILL at random moments and, after each kill, checks that the dictionary
// file and the study file are sound and hold every change and every answer
// confirmed before the kill.
//
//   obravix-soak [--kills N] [--seed S]
//
// Prints the kills, confirmed changes and answers, lost ones and integrity
// errors; exits 1 when a change or an answer was lost or a file was damaged,
// 2 when the soak itself could not run.
#include "data/database.h"
#include "quiz/quizwindow.h"
#include "study/studyfile.h"
#include "support/program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QListView>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sqlite3.h>
#include <string>

namespace {

// slug → nome: a set of favourites, as the parent expects them.
using Favorites = QMap<QString, QString>;

QList<dictionary::Entry> soakEntries()
{
    QList<dictionary::Entry> out = sampleEntries();
    // A homonym, so one deletion takes two favourites.
    out.append({"viga-metalica", "Viga", "Viga de aço.", "", "", "estruturas", "", ""});
    const QString names[] = {"Água", "Tijolo", "Ponte", "Laje", "Pilar", "Reboco"};
    // Each with an English name, for the quiz's "Inglês / Português".
    for (int i = 0; i < 24; ++i) {
        const QString nome = names[i % 6] + QLatin1Char(' ') + QString::number(i);
        out.append({QStringLiteral("item-%1").arg(i), nome, nome + QStringLiteral(" — verbete."),
                    "", QStringLiteral("Item %1").arg(i), "tema", "", ""});
    }
    return out;
}

// ---- The child: the program, driven through its buttons.

bool clickButton(MainWindow* window, const char* name)
{
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool clickFavorite(MainWindow* window, const QString& nome)
{
    auto* view = window->findChild<QListView*>(QStringLiteral("DBGrid2"));
    if (!view) return false;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, 0);
        if (index.data().toString() != nome) continue;
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        return true;
    }
    return false;
}

// The run of the quiz the answers go to: "Inglês / Português", ten questions.
constexpr int quizKind = 3;
constexpr int runLength = 10;

bool click(QWidget* window, const char* name)
{
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!button) return false;
    // Near the left edge: a radio button's circle and the start of its caption.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    return true;
}

// Answers the question on screen with the correct option (RadioButton11) or
// another, starting a run first when none is going on.
bool answerQuestion(QuizWindow* quiz, bool right, int* answeredInRun)
{
    if (*answeredInRun % runLength == 0 && !click(quiz, "SpeedButton3")) return false;
    ++*answeredInRun;
    return !quiz->correctAnswer.isEmpty() &&
           click(quiz, right ? "RadioButton11" : "RadioButton13") && click(quiz, "Button11");
}

int childMain()
{
    ProgramFixture p(ProgramFixture::Installing::None);
    if (!p.launch()) return 3;
    QuizWindow* quiz = p.showQuiz();
    if (!quiz) return 3;
    quiz->findChild<QComboBox*>(QStringLiteral("ComboBox1"))
        ->setCurrentText(QString::number(runLength));
    int answeredInRun = 0;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line);
        const QString op = command.section(QLatin1Char(' '), 0, 0);
        const QString arg = command.section(QLatin1Char(' '), 1);
        bool done = false;
        p.scripted.answers = {true};
        if (op == QLatin1String("add"))
            done =
                p.dm->locate(QStringLiteral("slug"), arg) && clickButton(p.window, "SpeedButton34");
        else if (op == QLatin1String("delete"))
            done = clickFavorite(p.window, arg) && clickButton(p.window, "SpeedButton33");
        else if (op == QLatin1String("clear"))
            done = clickButton(p.window, "SpeedButton35");
        else if (op == QLatin1String("answer"))
            done = answerQuestion(quiz, arg == QLatin1String("right"), &answeredInRun);
        if (!done) {
            std::printf("failed %s\n", line.c_str());
            std::fflush(stdout);
            return 4;
        }
        std::printf("confirmed %s\n", line.c_str());
        std::fflush(stdout);
    }
    return 0;
}

// ---- The parent: changes, kills, checks.

struct Change
{
    QString command;
    Favorites after;
    // An answer: whether it is right; -1 for a change of the favourites.
    int answer = -1;
};

Change nextChange(const Favorites& now, const QList<dictionary::Entry>& entries,
                  QRandomGenerator& gen)
{
    const quint32 roll = gen.bounded(14u);
    if (roll >= 10) {
        const bool right = gen.bounded(2u) == 0;
        return {right ? QStringLiteral("answer right") : QStringLiteral("answer wrong"), now,
                right ? 1 : 0};
    }
    Favorites after = now;
    if (now.isEmpty() || roll < 6) {
        const dictionary::Entry& e = entries[gen.bounded(int(entries.size()))];
        after.insert(e.slug, e.nome);
        return {QStringLiteral("add ") + e.slug, after};
    }
    if (roll < 9) {
        const QString nome = now.values()[gen.bounded(int(now.size()))];
        for (auto it = after.begin(); it != after.end();)
            it = it.value() == nome ? after.erase(it) : std::next(it);
        return {QStringLiteral("delete ") + nome, after};
    }
    return {QStringLiteral("clear"), {}};
}

// A line of the child's output, waiting at most until the deadline; empty
// when the child has ended or the deadline has passed.
QString readLine(QProcess& child, const QDeadlineTimer& deadline)
{
    while (!child.canReadLine()) {
        if (child.state() == QProcess::NotRunning || deadline.hasExpired()) return {};
        child.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    return QString::fromUtf8(child.readLine()).trimmed();
}

struct Check
{
    bool sound = false;
    QString problem;
    Favorites stored;
};

// Opening read-write lets SQLite roll back a transaction the kill cut short.
Check checkFile(const QString& file)
{
    Check out;
    Database db;
    if (!db.open(file)) {
        out.problem = db.error();
        return out;
    }
    {
        Statement st(db.handle(), QStringLiteral("PRAGMA integrity_check"));
        QStringList lines;
        while (st.step() == SQLITE_ROW)
            lines.append(st.text(0));
        out.sound = lines == QStringList{QStringLiteral("ok")};
        if (!out.sound) out.problem = lines.join(QLatin1Char('\n')) + st.error();
    }
    Statement st(db.handle(), QStringLiteral("SELECT slug, nome FROM favoritos"));
    while (st.step() == SQLITE_ROW)
        out.stored.insert(st.text(0), st.text(1));
    return out;
}

// The study file's answers, right or wrong in the order given, and whether
// the file is sound.
struct StudyCheck
{
    bool sound = false;
    QString problem;
    QList<bool> answers;
};

StudyCheck checkStudy(const QString& file)
{
    StudyCheck out;
    if (!QFileInfo::exists(file)) {
        out.sound = true;
        return out;
    }
    Database db;
    if (!db.open(file)) {
        out.problem = db.error();
        return out;
    }
    {
        Statement st(db.handle(), QStringLiteral("PRAGMA integrity_check"));
        QStringList lines;
        while (st.step() == SQLITE_ROW)
            lines.append(st.text(0));
        out.sound = lines == QStringList{QStringLiteral("ok")};
        if (!out.sound) out.problem = lines.join(QLatin1Char('\n')) + st.error();
    }
    Statement st(db.handle(), QStringLiteral("SELECT right FROM answers ORDER BY id"));
    while (st.step() == SQLITE_ROW)
        out.answers.append(st.integer(0) != 0);
    return out;
}

struct Figures
{
    int kills = 0;
    qint64 confirmed = 0;
    qint64 lost = 0;
    qint64 answersConfirmed = 0;
    qint64 answersLost = 0;
    int integrityErrors = 0;
    // Committed by the handler but killed before it could say so: allowed.
    int committedUnconfirmed = 0;
    // Killed inside a transaction: SQLite's journal was left for the next opener.
    int insideTransaction = 0;
};

int parentMain(int kills, quint32 seed)
{
    // The settings the children read live in a home of this run's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    // Where Windows keeps the study file whatever HOME says: a fresh one for
    // each run too, not the one a runner named and an earlier run filled.
    qputenv("OBRAVIX_DATA_DIR", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    Installation inst;
    const QList<dictionary::Entry> entries = soakEntries();
    if (!inst.createDatabase(entries)) {
        std::fprintf(stderr, "could not create the dictionary\n");
        return 2;
    }
    inst.writeSettings();
    // Where the children keep their answers: the program's name is set by its start.
    QCoreApplication::setApplicationName(QStringLiteral("Dicionário Obravix Desktop"));
    const QString studyFile = study::StudyFile::defaultPath();
    QRandomGenerator gen(seed);
    Figures fig;
    Favorites now;
    QList<bool> answersNow;
    for (int round = 0; round < kills; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        const QDeadlineTimer deadline(60000);
        if (readLine(child, deadline) != QLatin1String("ready")) {
            std::fprintf(stderr, "round %d: the child did not start\n", round);
            child.kill();
            child.waitForFinished(10000);
            return 2;
        }
        // A burst of changes; the kill comes after a random number of them
        // were confirmed and a random moment more, so it lands anywhere: in
        // a handler, in a commit, between two changes.
        QList<Change> changes;
        Favorites state = now;
        const int burst = 4 + int(gen.bounded(12u));
        for (int i = 0; i < burst; ++i) {
            changes.append(nextChange(state, entries, gen));
            state = changes.last().after;
        }
        for (const Change& c : changes)
            child.write((c.command + QLatin1Char('\n')).toUtf8());
        const int waitFor = int(gen.bounded(quint32(burst)));
        int confirmed = 0;
        while (confirmed < waitFor) {
            const QString line = readLine(child, deadline);
            if (!line.startsWith(QLatin1String("confirmed "))) {
                std::fprintf(stderr, "round %d: unexpected answer \"%s\"\n", round,
                             qPrintable(line));
                child.kill();
                child.waitForFinished(10000);
                return 2;
            }
            ++confirmed;
        }
        QThread::usleep(gen.bounded(4000u));
        child.kill();
        child.waitForFinished(10000);
        ++fig.kills;
        // Confirmations written before the kill count too.
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.startsWith(QLatin1String("confirmed "))) {
                ++confirmed;
            } else {
                std::fprintf(stderr, "round %d: unexpected answer \"%s\"\n", round,
                             qPrintable(line));
                return 2;
            }
        }
        fig.confirmed += confirmed;
        if (QFileInfo(inst.databaseFile() + QStringLiteral("-journal")).size() > 0)
            ++fig.insideTransaction;

        const Check check = checkFile(inst.databaseFile());
        if (!check.sound) {
            ++fig.integrityErrors;
            std::fprintf(stderr, "round %d: integrity: %s\n", round, qPrintable(check.problem));
        }
        const Favorites confirmedState = confirmed == 0 ? now : changes[confirmed - 1].after;
        if (check.stored == confirmedState) {
        } else if (confirmed < changes.size() && check.stored == changes[confirmed].after) {
            ++fig.committedUnconfirmed;
        } else {
            // The changes lost: back to the last confirmed state the file matches.
            int j = confirmed - 1;
            while (j >= 0 && check.stored != changes[j].after)
                --j;
            const int lost = j >= 0 ? confirmed - 1 - j : confirmed;
            fig.lost += qMax(lost, 1);
            std::fprintf(stderr, "round %d: %d confirmed change(s) missing from the file\n", round,
                         qMax(lost, 1));
        }
        now = check.stored;

        // The answers: every one confirmed, and perhaps the next one, which
        // was committed when the kill came.
        QList<bool> expected = answersNow;
        for (int i = 0; i < confirmed; ++i)
            if (changes[i].answer >= 0) expected.append(changes[i].answer == 1);
        fig.answersConfirmed += expected.size() - answersNow.size();
        const StudyCheck studied = checkStudy(studyFile);
        if (!studied.sound) {
            ++fig.integrityErrors;
            std::fprintf(stderr, "round %d: study file: %s\n", round, qPrintable(studied.problem));
        }
        QList<bool> oneMore = expected;
        if (confirmed < changes.size() && changes[confirmed].answer >= 0)
            oneMore.append(changes[confirmed].answer == 1);
        if (studied.answers == oneMore && oneMore.size() > expected.size()) {
            ++fig.committedUnconfirmed;
        } else if (studied.answers != expected) {
            qsizetype same = 0;
            while (same < studied.answers.size() && same < expected.size() &&
                   studied.answers[same] == expected[same])
                ++same;
            const qsizetype lost = qMax<qsizetype>(expected.size() - same, 1);
            fig.answersLost += lost;
            std::fprintf(stderr, "round %d: %lld confirmed answer(s) missing from the study file\n",
                         round, qint64(lost));
        }
        answersNow = studied.answers;
        if ((round + 1) % 100 == 0)
            std::fprintf(stderr,
                         "%d kills: %lld confirmed, %lld lost, %lld answers, %lld lost, "
                         "%d integrity errors\n",
                         round + 1, fig.confirmed, fig.lost, fig.answersConfirmed, fig.answersLost,
                         fig.integrityErrors);
    }
    std::printf("seed: %u\nkills: %d\nconfirmed changes: %lld\nlost changes: %lld\n"
                "confirmed answers: %lld\nlost answers: %lld\n"
                "integrity errors: %d\nkilled inside a transaction: %d\n"
                "committed, killed before confirming: %d\n",
                seed, fig.kills, fig.confirmed, fig.lost, fig.answersConfirmed, fig.answersLost,
                fig.integrityErrors, fig.insideTransaction, fig.committedUnconfirmed);
    return fig.lost == 0 && fig.answersLost == 0 && fig.integrityErrors == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    useTestSettingsLocation();
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == QLatin1String("--child")) return childMain();

    int kills = 30;
    quint32 seed = QRandomGenerator::global()->generate();
    for (int i = 1; i < args.size(); ++i) {
        bool ok = i + 1 < args.size();
        if (ok && args[i] == QLatin1String("--kills"))
            kills = args[++i].toInt(&ok);
        else if (ok && args[i] == QLatin1String("--seed"))
            seed = args[++i].toUInt(&ok);
        else
            ok = false;
        if (!ok || kills < 1) {
            std::fprintf(stderr, "uso: obravix-soak [--kills N] [--seed S]\n");
            return 2;
        }
    }
    return parentMain(kills, seed);
}
