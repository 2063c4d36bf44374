/*
 * Drives the program for tests the way a user would. launch() runs the start-up, shows the main
 * window and waits until it is exposed and some window is active. The other helpers find widgets
 * by object name under that window, then click, type or read them, so they need a successful
 * launch().
 */
#include "program.h"

#include "quiz/quizwindow.h"

#include <QApplication>
#include <QListView>

ProgramFixture::ProgramFixture(Installing installing)
{
    // With None, installation stays empty, so launchSample() and storedFavorites() need Fresh.
    if (installing == Installing::Fresh) installation.emplace();
}

bool ProgramFixture::launch()
{
    startup = std::make_unique<Startup>();
    if (!startup->prepare()) return false;
    startup->showMainWindow();
    window = startup->windows().frmPrincipal;
    dm = startup->windows().dictionary;
    if (!QTest::qWaitForWindowExposed(window)) return false;
    // Up as the user sees it: a window of the program in front, and what waited
    // for that (the update notice) done.
    (void)QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }, 2000);
    // The wait for an active window is capped at two seconds and its outcome is ignored. Pending
    // events are then handled once more before the test takes over.
    QCoreApplication::processEvents();
    return true;
}

bool ProgramFixture::launchSample(const QList<dictionary::Favorite>& favorites)
{
    // The database and settings are written before launch(), because the start-up reads them.
    if (!installation->createDatabase(sampleEntries(), 1, favorites)) return false;
    installation->writeSettings();
    if (!launch()) return false;
    scripted.events.clear();
    return true;
}

void ProgramFixture::click(const QString& button) const
{
    auto* b = child<QAbstractButton>(button);
    // On a missing button, QVERIFY2 fails the test with the button's name and returns before a
    // null pointer is clicked.
    QVERIFY2(b, qPrintable(button));
    QTest::mouseClick(b, Qt::LeftButton);
}

void ProgramFixture::clickRow(const char* list, int row) const
{
    auto* view = child<QListView>(list);
    QVERIFY2(view, list);
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    // A row the model lacks gives an invalid index and so an invalid rect, which fails here.
    QVERIFY2(rect.isValid(), qPrintable(QStringLiteral("%1 has no row %2").arg(list).arg(row)));
    // The click goes to the viewport, which receives the list's mouse events, at the row's centre
    // in viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

QStringList ProgramFixture::rowsShown(const char* list) const
{
    QStringList out;
    const QAbstractItemModel* model = child<QListView>(list)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out.append(model->index(r, 0).data().toString());
    return out;
}

QString ProgramFixture::selectedEntry() const
{
    return child<QListView>("DBGrid1")->currentIndex().data().toString();
}

QStringList ProgramFixture::storedFavorites() const
{
    QStringList out;
    // Rows arrive in slug order, each joined as for example "Viga|viga".
    for (const dictionary::Favorite& f : dictionary::favorites(installation->databaseFile()))
        out.append(f.nome + QLatin1Char('|') + f.slug);
    return out;
}

void ProgramFixture::typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

QString ProgramFixture::panelInFront() const
{
    QWidget* entry = child(QStringLiteral("Panel2"));
    // The widget under the centre of Panel2's place in the shared parent belongs to whichever
    // panel lies on top. Walking up from it finds that panel; if neither panel is an ancestor, the
    // result is an empty string.
    QWidget* hit = entry->parentWidget()->childAt(entry->geometry().center());
    for (; hit; hit = hit->parentWidget())
        if (hit->objectName() == QLatin1String("Panel2") ||
            hit->objectName() == QLatin1String("Panel6"))
            return hit->objectName();
    return {};
}

QuizWindow* ProgramFixture::showQuiz() const
{
    QuizWindow* quiz = startup->windows().frmQuiz;
    quiz->show();
    // nullptr when the quiz window is not exposed in time.
    return QTest::qWaitForWindowExposed(quiz) ? quiz : nullptr;
}

Dataset* rowsOf(Dictionary* dictionary, const char* name)
{
    Dataset* rows = dictionary->findChild<Dataset*>(QLatin1String(name));
    // qFatal ends the process, so a misspelt name never yields a null Dataset.
    if (!rows) qFatal("the dictionary has no statement named %s", name);
    return rows;
}

bool rerun(Dataset* rows, const QString& sql, const QVariantList& values)
{
    rows->close();
    rows->setSql(sql, values);
    return rows->open();
}
