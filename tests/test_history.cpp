// The entries a user has seen: the back and forward steps of a session, and
// the "Recentes" list kept in the user's data folder between sessions.
#include "history/history.h"
#include "history/recententries.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a key whose term is the slug in upper case, so "a" becomes {"a", "A"}; survivesARestart
// checks for that "A" after a reload.
EntryKey key(const QString& slug)
{
    // The term as the dictionary would hold it beside its slug.
    return {slug, slug.toUpper()};
}

// Joins the slugs with single spaces so a whole list compares against one table string; an empty
// list gives "", which is what the rows with nothing listed expect.
QString slugs(const QList<EntryKey>& keys)
{
    QStringList out;
    for (const EntryKey& k : keys)
        out.append(k.slug);
    return out.join(QLatin1Char(' '));
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty one compare
// the same.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY or QCOMPARE here returns only from this helper; the calling test goes on,
// already marked failed.
void write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at Qt's test-only locations, so the folder that
    // keptInTheUsersDataFolder removes is not the real user's; it must be set before any test
    // reads a standard location.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A script of steps: a slug is an entry shown, "<" a step back, ">" a
    // step forward; a step answers the slug to show, or "-" for none.
    void stepsAsInABrowser_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("answers");   // of the < and > steps, in order
        QTest::addColumn<QString>("steps");     // all() afterwards
        QTest::addColumn<QString>("current");   // "" for none
        QTest::addColumn<QString>("backAhead"); // canGoBack, canGoForward as "bf", "b-", ...

        QTest::newRow("nothing shown") << "< >"
                                       << "- -"
                                       << ""
                                       << ""
                                       << "--";
        QTest::newRow("one entry") << "a < >"
                                   << "- -"
                                   << "a"
                                   << "a"
                                   << "--";
        // Trace: after a, b, c the first "<" shows b, the second shows a, and ">" shows b again,
        // so a lies behind and c ahead.
        QTest::newRow("back twice, forward once") << "a b c < < >"
                                                  << "b a b"
                                                  << "a b c"
                                                  << "b"
                                                  << "bf";
        // At the first step "<" answers "-" and stays put, so the final ">" still moves from a to
        // b.
        QTest::newRow("back at the start stays there") << "a b < < < >"
                                                       << "a - - b"
                                                       << "a b"
                                                       << "b"
                                                       << "b-";
        // Going back twice leaves a current; visiting d drops b and c, so ">" finds nothing and
        // only a remains behind.
        QTest::newRow("a new entry after going back drops the steps ahead") << "a b c < < d >"
                                                                            << "b a -"
                                                                            << "a d"
                                                                            << "d"
                                                                            << "b-";
        // Repeats of the current entry add no step, so five visits give the two steps "a b".
        QTest::newRow("the same entry twice in a row is one step") << "a a b b b <"
                                                                   << "a"
                                                                   << "a b"
                                                                   << "a"
                                                                   << "-f";
        // The window records the entry a step shows, as any other: no new
        // step, and the way forward stays.
        QTest::newRow("the entry a step back shows is recorded again") << "a b c < b < a"
                                                                       << "b a"
                                                                       << "a b c"
                                                                       << "a"
                                                                       << "-f";
        // Only a repeat of the current entry collapses; a seen two steps earlier becomes a third
        // step, and "<" from it lands on b with a way forward.
        QTest::newRow("an entry seen earlier is a new step") << "a b a <"
                                                             << "b"
                                                             << "a b a"
                                                             << "b"
                                                             << "bf";
    }

    void stepsAsInABrowser()
    {
        QFETCH(QString, script);
        QFETCH(QString, answers);
        QFETCH(QString, steps);
        QFETCH(QString, current);
        QFETCH(QString, backAhead);
        History history;
        QStringList answered;
        // SkipEmptyParts makes the empty-looking scripts work and ignores doubled spaces.
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("<") || step == QLatin1String(">")) {
                // A step answers an optional key; an empty one means there was nowhere to go and
                // is written as "-".
                const std::optional<EntryKey> to =
                    step == QLatin1String("<") ? history.back() : history.forward();
                answered.append(to ? to->slug : QStringLiteral("-"));
            } else {
                history.visit(key(step));
            }
        }
        QCOMPARE(answered.join(QLatin1Char(' ')), answers);
        QCOMPARE(slugs(history.all()), steps);
        // No current entry compares as the empty string, which the "nothing shown" row expects.
        QCOMPARE(history.current() ? history.current()->slug : QString(), current);
        // Builds the two-letter flag, for example "b-" when only a way back exists.
        QCOMPARE(QString(history.canGoBack() ? "b" : "-") + (history.canGoForward() ? "f" : "-"),
                 backAhead);
    }

    void homonymsAreTwoEntriesAndNothingShownIsNoStep()
    {
        History history;
        history.visit({QStringLiteral("manga"), QStringLiteral("Manga")});
        // A default-constructed key is not recorded as a step, so the two mangas stay neighbours.
        history.visit({});
        history.visit({QStringLiteral("manga"), QStringLiteral("Manga (tubo)")});
        QCOMPARE(history.all().size(), 2);
        // The same slug with a different term counts as another entry, so one step back shows the
        // first "Manga".
        QCOMPARE(history.back()->nome, QStringLiteral("Manga"));
    }

    void aLongSessionKeepsItsLatestSteps()
    {
        History history;
        // Ten visits past the limit, so the ten oldest steps ("0" to "9") are the ones dropped.
        for (int i = 0; i < History::maxSteps + 10; ++i)
            history.visit(key(QString::number(i)));
        QCOMPARE(history.all().size(), History::maxSteps);
        QCOMPARE(history.all().first().slug, QStringLiteral("10"));
        // The newest visit is number maxSteps + 9, counting from 0.
        QCOMPARE(history.current()->slug, QString::number(History::maxSteps + 9));
        int back = 0;
        // Counts steps back until back() answers nothing; from the last of maxSteps entries that
        // is maxSteps - 1 steps.
        while (history.back())
            ++back;
        QCOMPARE(back, History::maxSteps - 1);
    }

    // Entries viewed, the list afterwards (newest first).
    void recentListOrder_data()
    {
        QTest::addColumn<QString>("viewed");
        QTest::addColumn<QString>("listed");
        QTest::newRow("newest first") << "a b c"
                                      << "c b a";
        // The second a is taken out of its old place and put first, so it appears once.
        QTest::newRow("seen again moves to the front, once") << "a b c a"
                                                             << "a c b";
        QTest::newRow("the same twice") << "a a b b"
                                        << "b a";
        QString fifty, listed;
        // Sixty distinct slugs "0" to "59"; the trailing space is harmless because the test splits
        // with SkipEmptyParts.
        for (int i = 0; i < 60; ++i)
            fifty += QString::number(i) + QLatin1Char(' ');
        // The expected list is the fifty newest, "59" down to "10", with no space after the last
        // one, matching what slugs() joins.
        for (int i = 59; i >= 10; --i)
            listed += QString::number(i) + (i > 10 ? " " : "");
        QTest::newRow("the last fifty") << fifty << listed;
    }

    void recentListOrder()
    {
        QFETCH(QString, viewed);
        QFETCH(QString, listed);
        // The temporary folder and any file written into it go away when the test ends.
        QTemporaryDir dir;
        RecentEntries recent(dir.filePath(QStringLiteral("recentes.json")));
        for (const QString& slug : viewed.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            recent.add(key(slug));
        QCOMPARE(slugs(recent.entries()), listed);
        // Whatever capacity is, the list never grows past it, even after sixty adds.
        QVERIFY(recent.entries().size() <= RecentEntries::capacity);
    }

    // In the user's data folder, beside the study file; the folder is made
    // when missing.
    void keptInTheUsersDataFolder()
    {
        const QString folder = platform::userDataFolder();
        // The default file must sit directly in the folder platform::userDataFolder() names.
        QCOMPARE(QFileInfo(RecentEntries::defaultPath()).absolutePath(),
                 QFileInfo(folder).absoluteFilePath());
        // Removing the folder first means save() has to create it again.
        QDir(folder).removeRecursively();
        {
            RecentEntries recent;
            recent.add({QStringLiteral("caixa-dagua"), QStringLiteral("Caixa d'água")});
            QVERIFY(recent.save());
        }
        RecentEntries again;
        QCOMPARE(again.load(), RecentEntries::Loaded::Read);
        QCOMPARE(again.entries(), (QList<EntryKey>{{QStringLiteral("caixa-dagua"),
                                                    QStringLiteral("Caixa d'água")}}));
        QDir(folder).removeRecursively();
    }

    // Showing entry after entry writes the file once things are quiet, and a
    // list that goes writes what it has not written yet.
    void survivesARestart()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sub/recentes.json"));
        {
            RecentEntries recent(file);
            // Neither the file nor its "sub" folder exists yet, so load() reports Missing and a
            // later write must create the folder.
            QCOMPARE(recent.load(), RecentEntries::Loaded::Missing);
            for (const char* slug : {"a", "b", "c"})
                recent.add(key(QString::fromLatin1(slug)));
            // An add marks the list as changed but does not write it at once; the file appears
            // only after the delay.
            QVERIFY(recent.hasUnsavedChange());
            QVERIFY(!QFileInfo::exists(file));
            // QTRY_VERIFY_WITH_TIMEOUT keeps the event loop running, so the save timer can fire
            // within four times its delay.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), RecentEntries::saveDelayMs * 4);
            QVERIFY(!recent.hasUnsavedChange());
            // This add comes after the timed write; the scope ends before the timer can fire, so
            // only the list's own destruction can put "a" on disk.
            recent.add(key(QStringLiteral("a")));
        }
        RecentEntries restarted(file);
        QCOMPARE(restarted.load(), RecentEntries::Loaded::Read);
        // The reloaded order "a c b" shows the last add reached the file.
        QCOMPARE(slugs(restarted.entries()), QStringLiteral("a c b"));
        QCOMPARE(restarted.entries().first().nome, QStringLiteral("A"));
    }

    // What is in the file where the list should be: read, or ignored (an
    // empty list) and replaced at the next change.
    void filesThatAreNoList_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("listed"); // "!" when damaged
        QTest::newRow("a list") << QByteArray("{\"recentes\":[{\"slug\":\"b\",\"termo\":\"B\"},"
                                              "{\"slug\":\"a\",\"termo\":\"A\"}]}")
                                << "b a";
        // Two identical objects load as a single entry.
        QTest::newRow("repeated entries read once")
            << QByteArray("{\"recentes\":[{\"slug\":\"b\",\"termo\":\"B\"},{\"slug\":\"b\","
                          "\"termo\":\"B\"}]}")
            << "b";
        QTest::newRow("fields of another program ignored")
            << QByteArray("{\"recentes\":[{\"slug\":\"b\",\"termo\":\"B\",\"x\":1}],\"y\":[]}")
            << "b";
        QTest::newRow("empty file") << QByteArray() << "!";
        QTest::newRow("cut short") << QByteArray("{\"recentes\":[{\"slug\":\"b\",\"ter") << "!";
        // Bytes that do not parse as JSON; the explicit length keeps the embedded zero byte.
        QTest::newRow("not JSON") << QByteArray("\x00\xff\xfe garbage", 12) << "!";
        QTest::newRow("an array") << QByteArray("[{\"slug\":\"b\",\"termo\":\"B\"}]") << "!";
        QTest::newRow("no list") << QByteArray("{\"outros\":[]}") << "!";
        QTest::newRow("the list not an array") << QByteArray("{\"recentes\":\"b\"}") << "!";
        QTest::newRow("an entry not an object") << QByteArray("{\"recentes\":[\"b\"]}") << "!";
        QTest::newRow("a number for a slug")
            << QByteArray("{\"recentes\":[{\"slug\":1,\"termo\":\"B\"}]}") << "!";
        // Entries whose slug and term are both empty make the whole file count as damaged.
        QTest::newRow("an empty entry")
            << QByteArray("{\"recentes\":[{\"slug\":\"\",\"termo\":\"\"}]}") << "!";
        // A 5000-character term is rejected, so the file loads as damaged.
        QTest::newRow("too long a term")
            << QByteArray("{\"recentes\":[{\"slug\":\"b\",\"termo\":\"") + QByteArray(5000, 'x') +
                   QByteArray("\"}]}")
            << "!";
        // 20001 entries in all, so the file is rejected as too large even though each entry is
        // valid.
        QTest::newRow("too large a file")
            << QByteArray("{\"recentes\":[") +
                   QByteArray("{\"slug\":\"b\",\"termo\":\"B\"},").repeated(20000) +
                   QByteArray("{\"slug\":\"a\",\"termo\":\"A\"}]}")
            << "!";
    }

    void filesThatAreNoList()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, listed);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("recentes.json"));
        write(file, bytes);
        RecentEntries recent(file);
        // "!" in the listed column marks the rows expected to load as Damaged.
        const bool damaged = listed == QLatin1String("!");
        QCOMPARE(recent.load(),
                 damaged ? RecentEntries::Loaded::Damaged : RecentEntries::Loaded::Read);
        // A damaged file loads as an empty list, never as part of what it held.
        QCOMPARE(slugs(recent.entries()), damaged ? QString() : listed);
        if (!damaged) return;
        QCOMPARE(readAll(file), bytes); // left as it was until a change
        // After a change and a save, the damaged bytes are replaced by a list holding only "c".
        recent.add(key(QStringLiteral("c")));
        QVERIFY(recent.save());
        RecentEntries again(file);
        QCOMPARE(again.load(), RecentEntries::Loaded::Read);
        QCOMPARE(slugs(again.entries()), QStringLiteral("c"));
    }

    // Nothing but whole lists on the disk: the old one stays until the new
    // one is complete, and no temporary file is left beside it.
    void writtenWhole()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("recentes.json"));
        RecentEntries recent(file);
        recent.add(key(QStringLiteral("a")));
        QVERIFY(recent.save());
        const QByteArray first = readAll(file);
        // An add alone leaves the earlier file untouched; only save() or the timer writes.
        recent.add(key(QStringLiteral("b")));
        QCOMPARE(readAll(file), first);
        QVERIFY(recent.save());
        // Hidden is included so a temporary file with a leading dot would also show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("recentes.json")});
        RecentEntries again(file);
        QCOMPARE(again.load(), RecentEntries::Loaded::Read);
        QCOMPARE(slugs(again.entries()), QStringLiteral("b a"));
    }

    // A folder where the file goes cannot be written: the list stays in
    // memory and the program goes on.
    void unwritableKeepsTheListInMemory()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("recentes.json"));
        // A folder takes the file's name, so the list can neither be read nor written there.
        QVERIFY(QDir().mkdir(file));
        RecentEntries recent(file);
        // A folder in place of the file loads as Damaged, not Missing.
        QCOMPARE(recent.load(), RecentEntries::Loaded::Damaged);
        recent.add(key(QStringLiteral("a")));
        QVERIFY(!recent.save());
        // The failed save keeps the change marked, so a later save can still try.
        QVERIFY(recent.hasUnsavedChange());
        QCOMPARE(slugs(recent.entries()), QStringLiteral("a"));
    }

    void removeAndClear()
    {
        QTemporaryDir dir;
        RecentEntries recent(dir.filePath(QStringLiteral("recentes.json")));
        // The spy counts every changed signal from here on.
        QSignalSpy changed(&recent, &RecentEntries::changed);
        for (const char* slug : {"a", "b", "c"})
            recent.add(key(QString::fromLatin1(slug)));
        recent.add(key(QStringLiteral("c"))); // already first: no change
        recent.remove(key(QStringLiteral("b")));
        recent.remove(key(QStringLiteral("x"))); // not listed: no change
        QCOMPARE(slugs(recent.entries()), QStringLiteral("c a"));
        recent.clear();
        recent.clear();
        QVERIFY(recent.entries().isEmpty());
        // Five changes: three adds, removing b, and the first clear; re-adding c, removing the
        // absent x and clearing an empty list emit nothing.
        QCOMPARE(changed.size(), 5);
    }
};

// QTEST_GUILESS_MAIN runs the tests with a core application's event loop, which the timed save in
// survivesARestart needs.
QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
