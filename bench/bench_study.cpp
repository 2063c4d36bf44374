// Times the study side of the quiz window on a dictionary that gendict built:
// bench_study FOLDER [--rounds N]
//
// The real program starts offscreen on FOLDER (Startup with the scripted
// platform, in a home of its own, so the study file is a fresh one). A study
// file is then written with 40 terms of the dictionary missed yesterday, in
// every kind, and 1,000 runs of "Significado / Nome" of ten answers each.
// Timed, each until every pending event is processed (the paint included):
//   review start      the click on "Revisar erros": the due terms read, the
//                     run kept, question 1 drawn
//   review question   question n of that run drawn by its kind's generator
//   answer            a click on "Próximo >>": the answer committed to the
//                     study file, the next question drawn
//   progress page     the click on "Meu progresso" with 1,000 runs kept
//   progress queries  the study file's two reads for that page alone
//   chart repaint     the chart of 1,000 runs painted again
// Each round (N, 5 by default) starts the review and the progress page anew,
// a day later than the one before, when the terms missed again are due.

#include "app/allocator.h"
#include "app/forms.h"
#include "app/startup.h"
#include "data/dictionary.h"
#include "platform/scriptedplatform.h"
#include "quiz/progresschart.h"
#include "quiz/quizwindow.h"
#include "quizlogic/quizkinds.h"
#include "settings/settingsstore.h"
#include "study/studyfile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
    }
}

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Figure
{
    std::vector<double> ms;
    void print(const char* name) const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        if (n == 0) return;
        const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        std::printf("%-18s %6zu %10.2f %10.2f %10.2f %10.2f\n", name, n, median, v.front(),
                    v[std::min(n - 1, size_t(double(n) * 0.9))], v.back());
    }
};

// Terms of the dictionary with what each kind asks of them, read straight
// from the file: 40 in all, spread over the kinds and over the table.
std::vector<study::DueTerm> termsToMiss(const QString& databaseFile)
{
    std::vector<study::DueTerm> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return out;
    qint64 rows = 0;
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT max(rowid) FROM verbetes", -1, &count, nullptr);
    if (sqlite3_step(count) == SQLITE_ROW) rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    for (qint64 rowid = 1; out.size() < 40 && rowid <= rows; rowid += rows / 400 + 1) {
        const int kind = int(out.size() % 7) + 1;
        const QString sql = QStringLiteral("SELECT nome, %1 FROM verbetes WHERE rowid = ?")
                                .arg(quiz::promptColumn(kind));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, rowid);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const QString nome =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const QString value =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            if (!nome.isEmpty() && !value.isEmpty()) out.push_back({kind, nome, value, 1});
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

void writeStudy(const std::vector<study::DueTerm>& missed, const QDate& today)
{
    QFile::remove(study::StudyFile::defaultPath());
    study::StudyFile file(study::StudyFile::defaultPath());
    file.open();
    const QDate yesterday = today.addDays(-1);
    const qint64 run = file.startRun(QDateTime(yesterday, QTime(20, 0)), 0, 40, false);
    for (const study::DueTerm& t : missed)
        file.recordAnswer(run, t.kind, t.term, t.value, false, yesterday);
    // 1,000 runs over the last three years, in one transaction's worth of
    // time: written through the same calls, each answer its own commit.
    for (int r = 0; r < 1000; ++r) {
        const QDate day = today.addDays(r - 1100);
        const qint64 id = file.startRun(QDateTime(day, QTime(18, 0)), 2, 10, false);
        for (int a = 0; a < 10; ++a)
            file.recordAnswer(id, 2, missed[size_t(a)].term, missed[size_t(a)].value,
                              (a * 7 + r) % 10 < 6 + (r % 4), day);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    allocator::settle(); // as the program's main does
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_study PASTA [--rounds N]\n");
        return 2;
    }
    int rounds = 5;
    if (argc == 4 && QByteArray(argv[2]) == "--rounds") rounds = std::max(1, atoi(argv[3]));
    // A home of its own: the settings and the study file are this run's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString install = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    platform::ScriptedPlatform scripted;
    QFile::remove(SettingsStore::location());
    settings::install(install);
    QDir::setCurrent(install);
    Startup::loadFonts();
    Startup startup;
    if (!startup.prepare()) {
        std::fprintf(stderr, "a inicialização falhou\n");
        return 1;
    }
    startup.showMainWindow();
    settle();
    Forms& f = startup.windows();
    QuizWindow* quiz = f.frmQuiz;

    const std::vector<study::DueTerm> missed =
        termsToMiss(Dictionary::databasePath(f.dictionary->installPath()));
    if (missed.size() < 40) {
        std::fprintf(stderr, "poucos termos no dicionário\n");
        return 1;
    }
    QElapsedTimer writing;
    writing.start();
    writeStudy(missed, scripted.now().date());
    const double writeMs = msSince(writing);

    Figure start, question, answer, progress, queries, repaint;
    for (int round = 0; round < rounds; ++round) {
        quiz->show();
        settle();
        // The review: its start, then each of its questions drawn again.
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(quiz->findChild<QAbstractButton*>(QStringLiteral("ButtonRevisar")),
                          Qt::LeftButton);
        settle();
        start.ms.push_back(msSince(t));
        const QList<study::DueTerm> due = quiz->studyFile()->due(scripted.now().date(), 100);
        for (int n = 2; n <= int(due.size()); ++n) {
            t.restart();
            quiz->drawQuestion(due[n - 1].kind, n);
            settle();
            question.ms.push_back(msSince(t));
        }
        // Answers, wrong so that the terms stay due for the next round: the
        // commit and the next question, in a review started again.
        QTest::mouseClick(quiz->findChild<QAbstractButton*>(QStringLiteral("ButtonRevisar")),
                          Qt::LeftButton);
        settle();
        for (int n = 1; n < 10; ++n) {
            const quiz::FormControls& form = quiz::kind(quiz->currentKind).form;
            // The middle option is never the correct one (the first or the last).
            quiz->findChild<QRadioButton*>(
                    QStringLiteral("RadioButton%1").arg(form.firstOption + 2))
                ->setChecked(true);
            t.restart();
            QTest::mouseClick(quiz->findChild<QAbstractButton*>(QLatin1String(form.next)),
                              Qt::LeftButton);
            settle();
            answer.ms.push_back(msSince(t));
        }
        // The progress page of 1,000 runs.
        quiz->findChild<QComboBox*>(QStringLiteral("ComboBoxTipo"))->setCurrentIndex(1);
        t.restart();
        QTest::mouseClick(quiz->findChild<QAbstractButton*>(QStringLiteral("ButtonProgresso")),
                          Qt::LeftButton);
        settle();
        progress.ms.push_back(msSince(t));
        for (int i = 0; i < 5; ++i) {
            t.restart();
            quiz->studyFile()->shares();
            quiz->studyFile()->mostMissed(10);
            queries.ms.push_back(msSince(t));
        }
        auto* chart = quiz->findChild<ProgressChart*>(QStringLiteral("ChartProgresso"));
        for (int i = 0; i < 10; ++i) {
            t.restart();
            chart->repaint();
            repaint.ms.push_back(msSince(t));
        }
        quiz->hide();
        settle();
        // The terms missed again today are due tomorrow: the next round is then.
        scripted.clock = scripted.clock.addDays(1);
    }
    std::printf("%d entries, study file written in %.0f ms (1,000 runs, 10,040 answers)\n",
                f.dictionary->entryCount(), writeMs);
    std::printf("%-18s %6s %10s %10s %10s %10s\n", "event", "n", "median ms", "min ms", "p90 ms",
                "max ms");
    start.print("review start");
    question.print("review question");
    answer.print("answer");
    progress.print("progress page");
    queries.print("progress queries");
    repaint.print("chart repaint");
    return 0;
}
