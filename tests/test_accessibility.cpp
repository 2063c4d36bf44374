// Using the program without a mouse, and with a screen reader: the font keys,
// Escape in every window, a name for every control, the focus on the flat
// buttons.

#include "app/forms.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/configdialog.h"
#include "dialogs/feedbackdialog.h"
#include "dialogs/pictureviewer.h"
#include "dialogs/whatsnewdialog.h"
#include "mainwindow/mainwindow.h"
#include "platform/scriptedplatform.h"
#include "quiz/quizwindow.h"
#include "support/fixture.h"
#include "support/program.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

struct Term
{
    const char* slug;
    const char* nome;
    const char* ingles;
    const char* sinonimos;
};

const Term terms[] = {
    {"viga", "Viga", "Beam", "Trave"},         {"pilar", "Pilar", "Column", "Coluna"},
    {"laje", "Laje", "Slab", "Placa"},         {"tijolo", "Tijolo", "Brick", "Bloco"},
    {"telha", "Telha", "Roof tile", "Telhão"}, {"degrau", "Degrau", "Step", "Passo"},
    {"cupula", "Cúpula", "Dome", "Domo"},      {"concreto", "Concreto", "Concrete", "Betão"},
};

// Entries every kind of question can ask: each has a picture, a synonym and
// an English name.
QList<dictionary::Entry> fullEntries()
{
    QList<dictionary::Entry> out;
    for (const Term& t : terms) {
        const QString nome = QString::fromUtf8(t.nome);
        out.append(dictionary::Entry{
            QString::fromUtf8(t.slug), nome, QStringLiteral("Peça chamada %1 na obra.").arg(nome),
            QString::fromUtf8(t.sinonimos), QString::fromUtf8(t.ingles), QStringLiteral("concreto"),
            QString::fromUtf8(t.slug) + QStringLiteral(".jpg"), QStringLiteral("Equipe Obravix")});
    }
    return out;
}

struct Program : ProgramFixture
{
    bool start()
    {
        const QList<dictionary::Entry> entries = fullEntries();
        if (!installation->createDatabase(entries)) return false;
        for (int i = 0; i < entries.size(); ++i)
            installation->addPicture(entries[i].imagem.chopped(4), "PNG", {64, 48},
                                     QColor::fromHsv(i * 40, 200, 200));
        installation->writeSettings();
        if (!launch()) return false;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }
    const Forms& forms() const { return startup->windows(); }
};

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

// The controls of one window a user can reach, by Tab, by a click or by a
// screen reader's review, that a screen reader would only call "botão".
// Pictures that act as buttons are named by the caller.
QStringList unnamedControls(QWidget* window, const QStringList& clickablePictures = {})
{
    QStringList unnamed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // The side windows are the main window's children; each is walked on its own.
        if (w->window() != window) continue;
        // Hidden ones (the suggestions not needed now) nobody reaches.
        if (!w->isVisibleTo(window)) continue;
        // Qt's own parts of a control (scroll bars, viewports, a combo box's list).
        if (w->objectName().startsWith(QLatin1String("qt_"))) continue;
        const bool control = w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(w) ||
                             qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             clickablePictures.contains(w->objectName());
        if (control && accessibleName(w).trimmed().isEmpty())
            unnamed.append(w->objectName().isEmpty()
                               ? QString::fromLatin1(w->metaObject()->className())
                               : w->objectName());
    }
    return unnamed;
}

// Tabs round from a control; the controls met that another covers, or
// "no round" when Tab never came back.
QStringList coveredOnTabRound(QWidget* start)
{
    start->setFocus(Qt::TabFocusReason);
    QStringList covered;
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == start) return covered;
        if (now->visibleRegion().isEmpty()) covered.append(now->objectName());
    }
    return covered << QStringLiteral("no round from ") + start->objectName();
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each key does what its button does: the same size after either.
    void fontKeysDoWhatTheButtonsDo_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("startAt");
        QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << "SpeedButton47" << 11;
        QTest::newRow("Ctrl+= (+ without Shift)") << int(Qt::Key_Equal) << "SpeedButton47" << 11;
        QTest::newRow("Ctrl+- ") << int(Qt::Key_Minus) << "SpeedButton45" << 11;
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << "SpeedButton48" << 14;
        QTest::newRow("Ctrl++ at the largest") << int(Qt::Key_Plus) << "SpeedButton47" << 16;
        QTest::newRow("Ctrl+- at the smallest") << int(Qt::Key_Minus) << "SpeedButton45" << 9;
    }

    void fontKeysDoWhatTheButtonsDo()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(int, startAt);
        Program p;
        QVERIFY(p.start());
        const auto reachStart = [&] {
            p.click("SpeedButton48");
            while (p.window->definitionFontSize() < startAt)
                p.click("SpeedButton47");
            while (p.window->definitionFontSize() > startAt)
                p.click("SpeedButton45");
            QCOMPARE(p.window->definitionFontSize(), startAt);
        };
        reachStart();
        p.click(button);
        const int byButton = p.window->definitionFontSize();
        reachStart();
        // The search box has the focus, as when the user types a term.
        QTest::keyClick(p.child("Edit1"), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(p.window->definitionFontSize(), byButton);
        QCOMPARE(p.child<QLineEdit>("Edit1")->text(), QString());
    }

    void escapeClosesEveryDialog()
    {
        Program p;
        QVERIFY(p.start());
        const Forms& f = p.forms();
        const QList<QDialog*> dialogs{f.frmConfig, f.frmFeedBack, f.frmAbout, f.frmUpdate,
                                      f.frmImage};
        for (QDialog* dialog : dialogs) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY2(!dialog->isVisible(), dialog->metaObject()->className());
        }
    }

    // Escape asks before the quiz closes; "Não" leaves the question as it was.
    void escapeInTheQuizAsksFirst()
    {
        Program p;
        QVERIFY(p.start());
        QuizWindow* quiz = p.showQuiz();
        QVERIFY(quiz);
        QTest::mouseClick(quiz->findChild<QToolButton*>(QStringLiteral("SpeedButton2")),
                          Qt::LeftButton);
        auto* option = quiz->findChild<QRadioButton*>(QStringLiteral("RadioButton6"));
        QVERIFY(option->isVisible());
        option->setChecked(true);
        const QString question = quiz->windowTitle();
        p.scripted.events.clear();

        p.scripted.answers = {false};
        QTest::keyClick(quiz, Qt::Key_Escape);
        const auto asked = p.scripted.eventsOf(platform::ScriptedPlatform::Kind::Question);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QStringLiteral("Deseja encerrar o teste?"));
        QVERIFY(quiz->isVisible());
        QVERIFY(option->isVisible());
        QVERIFY(option->isChecked());
        QCOMPARE(quiz->windowTitle(), question);

        p.scripted.answers = {true};
        QTest::keyClick(quiz, Qt::Key_Escape);
        QCOMPARE(p.scripted.eventsOf(platform::ScriptedPlatform::Kind::Question).size(), 2);
        QVERIFY(!quiz->isVisible());
    }

    void everyControlHasAName()
    {
        Program p;
        QVERIFY(p.start());
        const Forms& f = p.forms();
        QStringList unnamed;
        const auto walk = [&](QWidget* window, const QString& shown,
                              const QStringList& pictures = {}) {
            for (const QString& name : unnamedControls(window, pictures))
                unnamed.append(shown + QLatin1Char(':') + name);
        };
        // Suggestions come with a term the dictionary does not have.
        p.typeText(p.child("Edit1"), QStringLiteral("vigq"));
        walk(p.window, QStringLiteral("MainWindow"),
             {QStringLiteral("Image2"), QStringLiteral("Image7"), QStringLiteral("Image8"),
              QStringLiteral("Image1")});
        // The "Recentes" list is a window of its own while it is open.
        QTest::keyClick(p.child("Edit1"), Qt::Key_H, Qt::ControlModifier);
        QWidget* recent = p.child("PanelRecentes");
        QVERIFY(recent && recent->isVisible());
        walk(recent, QStringLiteral("Recentes"));
        recent->close();
        for (QDialog* dialog :
             std::initializer_list<QDialog*>{f.frmConfig, f.frmFeedBack, f.frmAbout, f.frmUpdate}) {
            dialog->show();
            walk(dialog, QString::fromLatin1(dialog->metaObject()->className()));
            dialog->hide();
        }
        f.frmImage->show();
        walk(f.frmImage, QStringLiteral("PictureViewer"), {QStringLiteral("Image1")});
        f.frmImage->hide();

        QuizWindow* quiz = p.showQuiz();
        QVERIFY(quiz);
        const QStringList quizPictures{QStringLiteral("Image2"), QStringLiteral("Image5"),
                                       QStringLiteral("Image6"), QStringLiteral("Image7"),
                                       QStringLiteral("Image8"), QStringLiteral("Image9")};
        // Each kind's question panel with a question on it (the options have
        // their captions only then); its "Novo teste" goes back to the chooser.
        for (int kind = 1; kind <= 7; ++kind) {
            auto* chooser =
                quiz->findChild<QToolButton*>(QStringLiteral("SpeedButton%1").arg(kind));
            QTest::mouseClick(chooser, Qt::LeftButton);
            QVERIFY(!quiz->windowTitle().isEmpty());
            QPushButton* back = nullptr;
            for (QPushButton* b : quiz->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Novo teste") && b->isVisible() &&
                    !b->visibleRegion().isEmpty())
                    back = b;
            QVERIFY(back);
            QTest::mouseClick(back, Qt::LeftButton);
        }
        QTest::mouseClick(quiz->findChild<QPushButton*>(QStringLiteral("ButtonProgresso")),
                          Qt::LeftButton);
        walk(quiz, QStringLiteral("QuizWindow"), quizPictures);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // The icon buttons' own names, and the same text as their tooltip where
    // the button had none.
    void iconButtonsSayWhatTheyDo_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        const char* const rows[][2] = {
            {"SpeedButton29", "Página inicial"},
            {"SpeedButton28", "Configurações"},
            {"SpeedButton34", "Adicionar aos favoritos"},
            {"SpeedButton40", "Compartilhar"},
            {"SpeedButton39", "Copiar"},
            {"SpeedButton32", "Verbete anterior"},
            {"SpeedButton27", "Próximo verbete"},
            {"SpeedButton31", "Ajuda"},
            {"SpeedButtonRecentes", "Recentes"},
            {"SpeedButton52", "Sobre"},
            {"SpeedButton51", "Reportar erro"},
            {"SpeedButton47", "Aumentar a letra"},
            {"SpeedButton45", "Diminuir a letra"},
            {"SpeedButton48", "Letra normal"},
            {"SpeedButton41", "Facebook"},
            {"SpeedButton42", "Twitter"},
            {"SpeedButton43", "LinkedIn"},
            {"SpeedButton44", "Pinterest"},
            {"SpeedButton1", "Letra A"},
            {"SpeedButton26", "Letra Z"},
            {"Image8", "Minimizar"},
            {"Image7", "Maximizar"},
            {"Image2", "Fechar"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromUtf8(r[1]);
    }

    void iconButtonsSayWhatTheyDo()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        Program p;
        QVERIFY(p.start());
        QWidget* w = p.child(button);
        QVERIFY(w);
        QCOMPARE(accessibleName(w), name);
        if (auto* b = qobject_cast<QToolButton*>(w); b && b->text().isEmpty())
            QVERIFY(!b->toolTip().isEmpty());
    }

    void theMiddleCaptionButtonSaysWhatItWillDo()
    {
        Program p;
        QVERIFY(p.start());
        QWidget* middle = p.child("Image7");
        QTest::mouseClick(middle, Qt::LeftButton);
        QCOMPARE(accessibleName(middle), QStringLiteral("Restaurar"));
        QTest::mouseClick(middle, Qt::LeftButton);
        QCOMPARE(accessibleName(middle), QStringLiteral("Maximizar"));
    }

    // Panels that share one place stay shown behind the one in front: Tab
    // never lands on a control nobody sees, and comes round to where it began.
    void tabPassesOverCoveredPanels()
    {
        Program p;
        QVERIFY(p.start());
        QCOMPARE(p.panelInFront(), QStringLiteral("Panel6"));
        QStringList covered = coveredOnTabRound(p.child("Edit1"));

        QuizWindow* quiz = p.showQuiz();
        QVERIFY(quiz);
        quiz->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(quiz));
        auto* chooser = quiz->findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
        covered += coveredOnTabRound(chooser);
        QTest::mouseClick(chooser, Qt::LeftButton);
        covered += coveredOnTabRound(quiz->findChild<QWidget*>(QStringLiteral("RadioButton6")));
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral(", "))));
    }

    // Tab reaches the flat buttons, and the focused one is outlined.
    void focusShowsOnTheIconButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("showEntry");
        QTest::newRow("tool bar") << "SpeedButton29" << false;
        QTest::newRow("Recentes") << "SpeedButtonRecentes" << false;
        QTest::newRow("entry panel") << "SpeedButton39" << true;
    }

    void focusShowsOnTheIconButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, showEntry);
        Program p;
        QVERIFY(p.start());
        if (showEntry) p.clickRow("DBGrid1", 1);
        auto* b = p.child<QToolButton>(button);
        QVERIFY(!b->visibleRegion().isEmpty());
        // A click still leaves the focus where it was (in the search box);
        // a list the button opens has it until Escape closes the list.
        QWidget* before = QApplication::focusWidget();
        QTest::mouseClick(b, Qt::LeftButton);
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), before);
        QVERIFY(!b->hasFocus());
        bool reached = false;
        for (int i = 0; i < 200 && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached = b->hasFocus();
        }
        QVERIFY(reached);
        const QImage focused = b->grab().toImage();
        p.child("Edit1")->setFocus(Qt::TabFocusReason);
        QVERIFY(!b->hasFocus());
        const QImage resting = b->grab().toImage();
        QCOMPARE(focused.size(), resting.size());
        // A 2-pixel ring all round in the caption's colour, which the resting
        // button does not have.
        const QColor outline = b->palette().color(QPalette::ButtonText);
        QVERIFY(outline != b->palette().color(QPalette::Button));
        const int w = focused.width(), h = focused.height();
        int ring = 0, ringAtRest = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) {
                    ring += focused.pixelColor(x, y) == outline;
                    ringAtRest += resting.pixelColor(x, y) == outline;
                }
        QCOMPARE(ring, w * h - (w - 4) * (h - 4));
        QCOMPARE(ringAtRest, 0);
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
