/*
 * Tests the quiz window end to end. Each test starts a fresh program on its own dictionary entries
 * through ProgramFixture, shows the quiz, drives its controls by their form names with QTest
 * clicks, and checks what the quiz shows and does: questions, options, the SQL statements run on
 * the "picks" dataset, result pages, the study file of answers, the progress page and the CSV
 * export. The helpers at namespace scope build entries and describe, for each question kind, its
 * controls and the entry field it needs. The TestQuiz members hold the running program, the quiz
 * window, the statements recorded and the entries by name. init deletes the study files before
 * each test, so only writeKnownHistory or the test's own answers fill the history. The scripted
 * platform's clock stands for today, and the review tests move it forward.
 */
#include "data/dictionary.h"
#include "platform/scriptedplatform.h"
#include "quiz/progresschart.h"
#include "quiz/quizwindow.h"
#include "quizlogic/quizlogic.h"
#include "study/studyfile.h"
#include "support/captionlook.h"
#include "support/program.h"
#include "support/readability.h"
#include "widgets/controls.h"

#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>

namespace {

// One complete fixture entry as raw UTF-8 literals, which fullEntry turns into QStrings.
struct Term
{
    // Also names the entry's picture, because fullEntry appends ".jpg" to it.
    const char* slug;
    const char* nome;
    const char* ingles;
    const char* sinonimos;
};

// Entries with every field; each has its own picture colour.
const Term fullTerms[] = {
    {"andaime", "Andaime", "Scaffold", "Bailéu"},
    {"argamassa", "Argamassa", "Mortar", "Massa"},
    {"betoneira", "Betoneira", "Concrete mixer", "Misturador"},
    {"caixa-dagua", "Caixa d'água", "Water tank", "Reservatório"},
    {"cupula", "Cúpula", "Dome", "Domo"},
    {"degrau", "Degrau", "Step", "Passo"},
    {"telha", "Telha", "Roof tile", "Telhão"},
    {"viga", "Viga", "Beam", "Trave"},
    {"pilar", "Pilar", "Column", "Coluna"},
    {"laje", "Laje", "Slab", "Placa"},
    {"tijolo", "Tijolo", "Brick", "Bloco"},
    {"concreto", "Concreto", "Concrete", "Betão"},
};

// Gives fixture picture i its own colour by stepping the hue 29 degrees modulo 360. For example, i
// = 13 gives 377 % 360 = 17, and the fifteen quiz entries get fifteen different hues. Converting
// through rgb() makes an RGB colour, so it compares equal to a colour read back from a QImage
// pixel; an HSV QColor would not, even with the same values.
QColor pictureColor(int i)
{
    return QColor(QColor::fromHsv((i * 29) % 360, 220, 200).rgb());
}

// Builds entry i of fullTerms, so i must lie in 0..11. Every field is filled and the theme is
// "concreto". The definition holds the term in upper and lower case, which lets checkQuestion
// confirm that blanking ignores case.
dictionary::Entry fullEntry(int i)
{
    const Term& t = fullTerms[i];
    const QString nome = QString::fromUtf8(t.nome);
    // The definition names its own term in other capitals.
    return dictionary::Entry{QString::fromUtf8(t.slug),
                             nome,
                             QStringLiteral("Definição de %1: o termo %2 aparece aqui.")
                                 .arg(nome.toUpper(), nome.toLower()),
                             QString::fromUtf8(t.sinonimos),
                             QString::fromUtf8(t.ingles),
                             QStringLiteral("concreto"),
                             QString::fromUtf8(t.slug) + QStringLiteral(".jpg"),
                             QStringLiteral("Equipe Obravix")};
}

// The twelve full entries and three that each lack what some kinds need.
QList<dictionary::Entry> quizEntries()
{
    // Indices 0..11 are the full entries and 12..14 the incomplete ones, in the order pictureColor
    // and colorOf count them.
    QList<dictionary::Entry> out;
    for (int i = 0; i < 12; ++i)
        out.append(fullEntry(i));
    // No picture, so kinds 1 and 5 (which need imagem) never ask it or offer it.
    out.append(dictionary::Entry{"alicerce", "Alicerce", "Base da construção.", "Fundação",
                                 "Foundation", "concreto", "", ""});
    // No English, so kinds 3 and 4 leave it out.
    out.append(dictionary::Entry{"reboco", "Reboco", "Camada de argamassa.", "Emboço", "",
                                 "concreto", "reboco.png", ""});
    // No synonyms, so kind 7 leaves it out. Its theme differs from the others.
    out.append(dictionary::Entry{"calha", "Calha", "Canal que recolhe a água.", "", "Gutter",
                                 "telhado", "calha.png", ""});
    return out;
}

// Returns the first n full entries, a prefix of quizEntries, so colorOf still finds each one's
// picture colour. n may be at most 12.
QList<dictionary::Entry> firstFull(int n)
{
    QList<dictionary::Entry> out;
    for (int i = 0; i < n; ++i)
        out.append(fullEntry(i));
    return out;
}

// Every panel the quiz stacks in one place. windowAsLaidOut expects them all to share one
// geometry, and frontPanel picks among them.
const char* const panelsInStack[] = {"Panel1",         "Panel2",        "Panel3", "Panel4",
                                     "Panel5",         "Panel6",        "Panel7", "Panel9",
                                     "PanelResultado", "PanelProgresso"};

// Each kind's controls by their names on the form, and the field an entry
// must have to be asked in it.
struct KindCase
{
    // The kind's question panel, raised when a run of that kind starts.
    const char* panel;
    // The "Próximo" button that records the choice and moves to the next question.
    const char* next;
    int firstRadio; // RadioButtonN to N+4
    // The control that shows the question: a picture box for picture questions, otherwise a label
    // read through text().
    const char* question;
    // The pictures or descriptions ("Image", 5 is Image5 to Image9); null
    // when the options carry the captions.
    const char* choicePrefix;
    // The number added to choicePrefix for choice 0. Choice c uses number firstChoice + c, so kind
    // 6 choice 2 is Label25.
    int firstChoice;
    // A pointer to the Entry member that must be non-empty for an entry to be asked or offered in
    // this kind. eligible() tests it.
    QString dictionary::Entry::*required;
};
// Indexed by kind - 1, so row order must follow the kind numbers 1..7. everyKindHasItsControls
// checks each row against the quiz's own form table.
const KindCase kindCases[] = {
    {"Panel2", "Button1", 1, "Image1", nullptr, 0, &dictionary::Entry::imagem},
    {"Panel3", "Button4", 6, "Label11", nullptr, 0, &dictionary::Entry::nome},
    {"Panel4", "Button11", 11, "Label15", nullptr, 0, &dictionary::Entry::ingles},
    {"Panel5", "Button12", 16, "Label17", nullptr, 0, &dictionary::Entry::ingles},
    {"Panel6", "Button15", 21, "Label20", "Image", 5, &dictionary::Entry::imagem},
    {"Panel7", "Button18", 26, "Label21", "Label", 23, &dictionary::Entry::nome},
    {"Panel9", "Button21", 31, "Label28", nullptr, 0, &dictionary::Entry::sinonimos},
};
// Kind numbers are 1-based and unchecked. Any value outside 1..7 reads past the table.
const KindCase& controls(int kind)
{
    return kindCases[kind - 1];
}

// The radio buttons of a kind in number order.
QList<int> optionNumbers(int kind)
{
    QList<int> out;
    for (int i = 0; i < 5; ++i)
        out.append(controls(kind).firstRadio + i);
    return out;
}

// Reads the Entry member behind a quiz column by matching the column's name. If a column has no
// case here, qFatal stops the whole test binary, so a new column cannot pass silently by comparing
// empty strings.
QString field(const dictionary::Entry& e, quiz::Column column)
{
    const std::pair<const char*, QString dictionary::Entry::*> fields[] = {
        {"nome", &dictionary::Entry::nome},
        {"significado", &dictionary::Entry::significado},
        {"sinonimos", &dictionary::Entry::sinonimos},
        {"ingles", &dictionary::Entry::ingles},
        {"imagem", &dictionary::Entry::imagem}};
    for (const auto& [name, member] : fields)
        if (quiz::columnName(column) == QLatin1String(name)) return e.*member;
    qFatal("no field %s", qPrintable(quiz::columnName(column)));
}

// A snapshot of the "picks" statement and its bound values, taken each time its rows reset while
// open.
struct Opened
{
    QString sql;
    QVariantList values;
};

} // namespace

// Drives one quiz window per test. The members below are filled by open() and cleared by
// cleanup(), and most helpers assume open() has run.
class TestQuiz : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramFixture> program;
    // Borrowed from the program. cleanup nulls it before the program is destroyed.
    Dictionary* dm = nullptr;
    // Owned by the program and shown by showQuiz. Valid only between open() and cleanup().
    QuizWindow* quiz = nullptr;
    // Filled by the rowsReset connection made in open(). A question adds two entries: the
    // correct-row statement, then the distractor statement.
    QList<Opened> opened;
    // Keyed by nome, so entries with the same name collapse to the last one. askedEntry and
    // checkQuestion search only these values.
    QMap<QString, dictionary::Entry> byName;
    // The boxes the quiz showed as it opened.
    QStringList messagesAtOpen;

    // The scripted platform: its clock, message boxes, sleeps, save-dialog answers and
    // processEvents hook.
    platform::ScriptedPlatform& scripted() const { return program->scripted; }
    Installation& installation() const { return *program->installation; }

    // The program started on these entries, with the quiz window on screen.
    void open(const QList<dictionary::Entry>& entries, bool withPictures = true,
              const QList<dictionary::Favorite>& favorites = {})
    {
        // Replacing the pointer destroys any program still running. answersKeptAfterARestart
        // relies on this when it opens a second program on the same study file.
        program = std::make_unique<ProgramFixture>();
        QVERIFY(installation().createDatabase(entries, 1, favorites));
        installation().writeSettings();
        byName.clear();
        // The picture colour comes from the entry's index in this list, while colorOf counts in
        // quizEntries. Colour checks therefore hold only for quizEntries, firstFull or lists
        // opened without pictures.
        for (int i = 0; i < entries.size(); ++i) {
            byName.insert(entries[i].nome, entries[i]);
            // Registers each picture under its file name without the four-character extension,
            // e.g. "andaime" for "andaime.jpg".
            if (withPictures && !entries[i].imagem.isEmpty())
                installation().addPicture(entries[i].imagem.chopped(4), "PNG", {64, 48},
                                          pictureColor(i));
        }
        QVERIFY(program->launch());
        dm = program->dm;
        // Connected after launch, so the start-up's own queries are not recorded. Resets that
        // leave the dataset closed are skipped too, which keeps exactly two snapshots per
        // question.
        connect(rowsOf(dm, "picks"), &Dataset::rowsReset, this, [this] {
            if (rowsOf(dm, "picks")->isOpen())
                opened.append({rowsOf(dm, "picks")->sql(), rowsOf(dm, "picks")->values()});
        });
        quiz = program->showQuiz();
        QVERIFY(quiz);
        // Taken before the events are cleared, so damagedStudyFile can still see the box shown
        // when the quiz opened.
        messagesAtOpen = scripted().messageTexts();
        // The start-up's pauses and boxes are not the quiz's.
        scripted().events.clear();
    }

    // Finds a control of the quiz window by object name. A missing name ends the whole run with
    // qFatal, so no test goes on with a null pointer.
    template <typename T = QWidget> T* w(const QString& name) const
    {
        T* found = quiz->findChild<T*>(name);
        if (!found) qFatal("no control %s", qPrintable(name));
        return found;
    }
    // Radio buttons are numbered across all kinds, 1 to 35. Each kind owns five of them, starting
    // at its firstRadio.
    QRadioButton* radio(int number) const
    {
        return w<QRadioButton>(QStringLiteral("RadioButton%1").arg(number));
    }
    // The text a label stands for: where the label had to cut a long one to
    // fit, its tooltip holds it whole.
    QString text(const QString& name) const { return whole(w<QLabel>(name)); }
    // Works for any widget with text() and toolTip(), so radio buttons and labels share it.
    template <typename T> static QString whole(const T* c)
    {
        return c->toolTip().isEmpty() ? c->text() : c->toolTip();
    }

    // The stacked panel seen: the last of the nine in the window's stacking order.
    QString frontPanel() const
    {
        // The last match wins. This relies on the raised panel coming last in children(), because
        // QWidget::raise moves it to the end of its parent's child list.
        QString front;
        for (QObject* child : quiz->children())
            for (const char* name : panelsInStack)
                if (child->objectName() == QLatin1String(name)) front = child->objectName();
        return front;
    }

    // Sets the run length first, because the kind button reads ComboBox1 when it starts the run.
    // On the non-editable combo, a text not in the list leaves the current length unchanged.
    void choose(int kind, const QString& length = QStringLiteral("20"))
    {
        w<QComboBox>("ComboBox1")->setCurrentText(length);
        QTest::mouseClick(w<QToolButton>(QStringLiteral("SpeedButton%1").arg(kind)),
                          Qt::LeftButton);
    }

    // The colour a picture control shows (the fixture pictures are plain).
    static QColor shown(const ImageBox* box)
    {
        // Fixture pictures are one plain colour, so pixel (1, 1) stands for the whole picture. A
        // null picture gives an invalid QColor, which matches no fixture colour.
        return box->picture().isNull() ? QColor() : QColor(box->picture().toImage().pixel(1, 1));
    }
    // Searches quizEntries by name and returns pictureColor of its index, or an invalid colour for
    // a name not there.
    QColor colorOf(const QString& nome) const
    {
        const QList<dictionary::Entry> all = quizEntries();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].nome == nome) return pictureColor(i);
        return {};
    }

    // The control of a choice: 0 the correct one, 1 to 4 the distractors in
    // the order they are filled.
    QWidget* choiceControl(int kind, int choice) const
    {
        // Option layouts show every choice on a radio button, placed by quiz::optionOf. Other
        // layouts have a picture or label per choice, named prefix plus number.
        const KindCase& c = controls(kind);
        if (!c.choicePrefix) return radio(c.firstRadio + quiz::optionOf(quiz::kind(kind), choice));
        return w(QLatin1String(c.choicePrefix) + QString::number(c.firstChoice + choice));
    }

    // What a choice shows: its text, or the colour of its picture.
    QString shownChoice(int kind, int choice) const
    {
        // Picture kinds return the colour's name (a "#rrggbb" string), so it compares directly
        // with optionFor.
        QWidget* c = choiceControl(kind, choice);
        if (quiz::kind(kind).layout == quiz::Layout::Pictures)
            return shown(qobject_cast<ImageBox*>(c)).name();
        if (auto* rb = qobject_cast<QRadioButton*>(c)) return whole(rb);
        return whole(qobject_cast<QLabel*>(c));
    }

    // What the four distractor options show, in the order they are filled.
    QStringList distractors(int kind) const
    {
        // Choices 1 to 4 in fill order. With fewer rows than options, repeats show up here.
        QStringList out;
        for (int choice = 1; choice < 5; ++choice)
            out.append(shownChoice(kind, choice));
        return out;
    }

    // What the correct option shows, comparable with distractors().
    QString correctShown(int kind) const { return shownChoice(kind, 0); }

    // The choice each entry would show in a kind, for the question of term.
    QString optionFor(int kind, const dictionary::Entry& e, const QString& term,
                      bool correct = false) const
    {
        // Picture kinds compare colours. The others build the expected text with the quiz's own
        // choiceText, passing the question's term so that any of its occurrences are blanked as on
        // screen.
        const quiz::Kind& k = quiz::kind(kind);
        if (k.layout == quiz::Layout::Pictures) return colorOf(e.nome).name();
        return quiz::choiceText(k, field(e, k.choice), term, correct);
    }

    // True when the entry has the field its kind needs, e.g. a non-empty imagem for kind 1.
    bool eligible(int kind, const dictionary::Entry& e) const
    {
        return !(e.*controls(kind).required).isEmpty();
    }

    // The entry the question on screen asks, found by its correct answer.
    dictionary::Entry askedEntry(int kind) const
    {
        // When no entry matches, e.g. once every entry has been asked, this returns a default
        // entry with an empty nome. If several match, the last in byName order wins.
        dictionary::Entry e;
        for (const dictionary::Entry& x : byName)
            if (field(x, quiz::kind(kind).answer) == quiz->correctAnswer) e = x;
        return e;
    }

    // Checks the question on screen against the dictionary; returns the term asked.
    void checkQuestion(int kind, QString* term)
    {
        // QVERIFY and QCOMPARE return from this helper only, so callers check
        // QTest::currentTestFailed() before going on.
        const quiz::Kind& k = quiz::kind(kind);
        const KindCase& c = controls(kind);
        const dictionary::Entry e = askedEntry(kind);
        // An empty nome means no entry's answer field equals correctAnswer. The message shows the
        // answer that failed to match.
        QVERIFY2(!e.nome.isEmpty(), qPrintable(quiz->correctAnswer));
        QVERIFY(eligible(kind, e));
        *term = e.nome;

        // Picture questions are checked by colour against the asked entry. Text questions must
        // equal the quiz's own questionText for that entry.
        if (k.questionIsPicture) {
            QCOMPARE(shown(w<ImageBox>(c.question)), colorOf(e.nome));
        } else {
            QCOMPARE(text(c.question), quiz::questionText(k, field(e, k.question), e.nome));
            // For kinds that blank the term in the question, the term may not appear in any
            // capitalisation.
            if (k.questionBlanks > 0)
                QVERIFY(!text(c.question).contains(e.nome, Qt::CaseInsensitive));
        }
        QCOMPARE(correctShown(kind), optionFor(kind, e, e.nome, true));
        // Same rule for the correct option in kinds that blank it there.
        if (k.choiceBlanks > 0) QVERIFY(!correctShown(kind).contains(e.nome, Qt::CaseInsensitive));

        // Four distractors, each another suitable entry.
        QStringList allowed;
        // Builds the distractors allowed: every eligible entry but the asked one, rendered as it
        // would be for this question's term.
        for (const dictionary::Entry& x : byName)
            if (x.nome != e.nome && eligible(kind, x)) allowed.append(optionFor(kind, x, e.nome));
        const QStringList shownDistractors = distractors(kind);
        QCOMPARE(shownDistractors.size(), 4);
        for (const QString& d : shownDistractors)
            QVERIFY2(allowed.contains(d), qPrintable(d));

        // All five visible and unchecked, each in its own slot.
        QSet<int> places;
        // Pictures lie in a row and are told apart by x; the other layouts stack their options and
        // are told apart by y. Five different positions mean no two options share a slot.
        for (int n : optionNumbers(kind)) {
            QVERIFY(radio(n)->isVisible());
            QVERIFY(!radio(n)->isChecked());
            places.insert(k.layout == quiz::Layout::Pictures ? radio(n)->x() : radio(n)->y());
        }
        QCOMPARE(places.size(), 5);
        QVERIFY(w<QPushButton>(c.next)->isEnabled());
    }

    // Chooses an option of the question on screen the way a user would: the
    // correct one or the second distractor.
    void pick(int kind, bool right)
    {
        // A wrong answer takes choice 2, the second distractor. A radio button is clicked 8 pixels
        // from its left edge, on the indicator, so long captions do not move the click. Pictures
        // and labels are clicked directly, since clicking them checks their radio button.
        QWidget* c = choiceControl(kind, right ? 0 : 2);
        if (auto* rb = qobject_cast<QRadioButton*>(c))
            QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(8, rb->height() / 2));
        else
            QTest::mouseClick(c, Qt::LeftButton);
    }

    // Records the checked option and moves on. With nothing checked the quiz shows a message
    // instead (see noChoiceIsRefused).
    void next(int kind) { QTest::mouseClick(w<QPushButton>(controls(kind).next), Qt::LeftButton); }

    // Every text on the question panel of a kind lies whole inside its
    // control and the panel above the bottom band, and no line of the panel
    // runs through it.
    void checkTextsClearOfLines(int kind) const
    {
        // Only direct children count: the lines are HLine and VLine frames, and the texts are
        // visible radio buttons and labels with non-empty text.
        QWidget* panel = w(controls(kind).panel);
        QList<QRect> lines;
        for (auto* f : panel->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
            if (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine)
                lines.append(f->geometry());
        // The usable area leaves out the bottom 73 pixels of the panel, where the buttons sit.
        const QRect room(0, 0, panel->width(), panel->height() - 73);
        int checked = 0;
        for (QWidget* c : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisible()) continue;
            QString shown;
            QRect inControl;
            // A radio button's text is measured inside the contents rectangle its style gives,
            // left-aligned and vertically centred as drawn.
            if (auto* rb = qobject_cast<QRadioButton*>(c)) {
                shown = rb->text();
                QStyleOptionButton option;
                option.initFrom(rb);
                option.text = shown;
                const QRect contents =
                    rb->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, rb);
                inControl = rb->fontMetrics().boundingRect(
                    contents, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, shown);
            } else if (auto* label = qobject_cast<QLabel*>(c)) {
                shown = label->text();
                const int flags =
                    int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
                inControl = label->fontMetrics().boundingRect(label->contentsRect(), flags, shown);
            }
            if (shown.isEmpty()) continue;
            ++checked;
            // Moves the text rectangle from control coordinates to panel coordinates, where the
            // room and the lines are measured.
            const QRect onPanel = inControl.translated(c->pos());
            const QString where = QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                                      .arg(c->objectName(), shown)
                                      .arg(onPanel.x())
                                      .arg(onPanel.y())
                                      .arg(onPanel.width())
                                      .arg(onPanel.height());
            // Each text must fit inside its own control, inside the room above the bottom band,
            // and clear of every line.
            QVERIFY2(c->rect().contains(inControl),
                     qPrintable(QStringLiteral("clipped: ") + where));
            QVERIFY2(room.contains(onPanel), qPrintable(QStringLiteral("off the panel: ") + where));
            for (const QRect& line : lines)
                QVERIFY2(!line.intersects(onPanel),
                         qPrintable(QStringLiteral("crossed by a line: ") + where));
        }
        // Makes sure at least one text was measured, so an empty or hidden panel cannot pass
        // without checking anything.
        QVERIFY(checked > 0);
    }

    // One data row per kind that the quiz defines, named "kind N", feeding the tests that run for
    // every kind.
    static void addKinds()
    {
        QTest::addColumn<int>("kind");
        for (const quiz::Kind& k : quiz::kinds())
            QTest::addRow("kind %d", k.number) << k.number;
    }

    // --- The study file ---------------------------------------------------------

    // The study file as the program finds it: the user's data folder under the
    // program's name (the start-up names the application before the quiz is made).
    static QString studyPath() { return study::StudyFile::defaultPath(); }
    // Deletes every file in the study file's folder whose name matches estudo.sqlite*, including
    // any copy set aside by an earlier test.
    static void removeStudyFiles()
    {
        const QFileInfo file(studyPath());
        for (const QString& name :
             file.absoluteDir().entryList({QStringLiteral("estudo.sqlite*")}, QDir::AllEntries))
            QFile::remove(file.absoluteDir().filePath(name));
    }
    // The quiz shown again, as the main window's button does: the chooser
    // reads the study file and the clock anew.
    void reopenQuiz()
    {
        // Hiding and showing again counts as a new showing, so the chooser rereads the study file
        // and the clock. restoringFromMinimisedKeepsTheQuestion shows that restoring from the
        // taskbar does not.
        quiz->hide();
        quiz->show();
    }
    // Moves today to the given day at 09:30. answersKeptAfterARestart expects that time on the
    // rows it reads back.
    void moveToDay(const QDate& day)
    {
        scripted().clock = QDateTime(day, QTime(9, 30));
        reopenQuiz();
    }
    QString reviewText() const { return text(QStringLiteral("LabelRevisar")); }
    bool reviewEnabled() const
    {
        return w<QPushButton>(QStringLiteral("ButtonRevisar"))->isEnabled();
    }
    // Picks the correct option or the second distractor, then presses "Próximo".
    void answer(int kind, bool right)
    {
        pick(kind, right);
        next(kind);
    }
    // Selects a scope by its visible text. A text not in the box fails the test.
    void chooseScope(const QString& item)
    {
        auto* box = w<QComboBox>(QStringLiteral("ComboBoxEscopo"));
        const int index = box->findText(item);
        QVERIFY2(index >= 0, qPrintable(item));
        box->setCurrentIndex(index);
    }
    void click(const QString& name) { QTest::mouseClick(w(name), Qt::LeftButton); }

    // A known history: kind 2 four runs of four answers, right 2, 4, 0 and 3
    // of them, a day apart; one run of kind 5; seven misses: Viga four times,
    // Laje twice, Telha once.
    static QDate historyStart() { return QDate(2026, 1, 5); }
    // Trace: runs 0..3 answer right first, then wrong, taking misses from the list in order. Run 0
    // misses Viga and Laje, run 1 none, run 2 Viga, Telha, Laje and Viga, run 3 Viga. That gives
    // Viga 4, Laje 2 and Telha 1, plus 16 answers and one more in the kind-5 run: 17 rows.
    static void writeKnownHistory()
    {
        study::StudyFile f(studyPath());
        QCOMPARE(f.open(), study::StudyFile::Opened::Ok);
        const int rights[] = {2, 4, 0, 3};
        const char* const missed[] = {"Viga", "Laje", "Viga", "Telha", "Laje", "Viga", "Viga"};
        int nextMiss = 0;
        for (int r = 0; r < 4; ++r) {
            const QDate day = historyStart().addDays(r);
            const qint64 run = f.startRun(QDateTime(day, QTime(14, 15)), 2, 4, false);
            for (int a = 0; a < 4; ++a) {
                const bool right = a < rights[r];
                const QString term =
                    right ? QStringLiteral("Degrau") : QString::fromUtf8(missed[nextMiss++]);
                QVERIFY(f.recordAnswer(run, 2, term, QStringLiteral("Definição"), right, day));
            }
        }
        // The kind-5 run lies nine days after historyStart(), after every kind-2 run, so it is the
        // CSV's last row.
        const qint64 run =
            f.startRun(QDateTime(historyStart().addDays(9), QTime(8, 0)), 5, 1, false);
        QVERIFY(f.recordAnswer(run, 5, QStringLiteral("Pilar"), QStringLiteral("pilar.jpg"), true,
                               historyStart().addDays(9)));
    }

    // Ten entries of the theme concreto, six of telhado, all complete.
    static QList<dictionary::Entry> twoThemes()
    {
        // Names are padded to two digits ("Termo 03"), which lets scopeByFavorites read the number
        // with mid(6). Slugs are not padded.
        QList<dictionary::Entry> out;
        for (int i = 0; i < 16; ++i) {
            const QString n = QStringLiteral("Termo %1").arg(i, 2, 10, QLatin1Char('0'));
            out.append(dictionary::Entry{
                QStringLiteral("termo-%1").arg(i), n, QStringLiteral("Significado %1.").arg(i),
                QStringLiteral("Sinônimo %1").arg(i), QStringLiteral("Term %1").arg(i),
                i < 10 ? QStringLiteral("concreto") : QStringLiteral("telhado"),
                QStringLiteral("termo-%1.png").arg(i), QString()});
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The study file's path depends on the application name, so it is set before any test asks
        // for studyPath().
        useTestSettingsLocation();
        // The program's name, under which its data folder is found.
        QCoreApplication::setApplicationName(QStringLiteral("Dicionário Obravix Desktop"));
    }
    // Every test starts with no stored answers unless it writes its own history.
    void init() { removeStudyFiles(); }

    // runOfTen's callback captures its local list by reference, and that list is gone by now.
    // Clearing the hook keeps events processed while the windows close from calling into it.
    void cleanup()
    {
        // What a test watched with goes before the windows do.
        if (program) scripted().onProcessEvents = nullptr;
        // Both are owned by the program, so they are nulled before the program that deletes them
        // is reset.
        quiz = nullptr;
        dm = nullptr;
        program.reset();
        opened.clear();
    }

    void windowAsLaidOut()
    {
        open(quizEntries());
        QCOMPARE(quiz->size(), QSize(791, 478));
        QVERIFY(quiz->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(quiz->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(quiz->palette().color(QPalette::Window), QColor(48, 50, 52));
        // The title strip runs across the top, and the panels fill the 446 pixels below it within
        // a 2-pixel border.
        QCOMPARE(w("Label9")->geometry(), QRect(2, 2, 787, 28));
        for (const char* name : panelsInStack)
            QCOMPARE(w(name)->geometry(), QRect(2, 30, 787, 446));
        QCOMPARE(w("PanelResposta")->geometry(), QRect(273, 195, 244, 89));
        // The answer popup sits over the middle of the panels and stays hidden until an answer is
        // given.
        QVERIFY(w("PanelResposta")->isHidden());

        auto* combo = w<QComboBox>("ComboBox1");
        QCOMPARE(combo->currentText(), QStringLiteral("20"));
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        QCOMPARE(items, (QStringList{"10", "20", "30", "50", "100"}));

        QCOMPARE(text("Label19"), QStringLiteral("Escolha um dos testes abaixo para iniciar."));
        const QStringList captions{"Imagem / Nome",      "Significado / Nome", "Inglês / Português",
                                   "Português / Inglês", "Nome / Imagens",     "Nome / Significado",
                                   "Sinônimos / Nome"};
        // The top-left corners of the seven chooser buttons, four in the first row and three in
        // the second. Each button is 170 by 170.
        const QPoint places[] = {{32, 65},  {216, 64},  {400, 65}, {584, 65},
                                 {32, 249}, {216, 249}, {400, 249}};
        for (int k = 1; k <= 7; ++k) {
            auto* b = w<QToolButton>(QStringLiteral("SpeedButton%1").arg(k));
            QCOMPARE(b->text(), captions[k - 1]);
            QCOMPARE(b->geometry(), QRect(places[k - 1], QSize(170, 170)));
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY(!b->icon().isNull());
        }
        // Every question panel and the results page carry "Novo teste" and "Reiniciar".
        const char* suffixes[] = {"", "_2", "_3", "_4", "_5", "_6", "_7", "_8"};
        for (const char* s : suffixes) {
            QCOMPARE(w<QPushButton>(QStringLiteral("Button3") + s)->text(),
                     QStringLiteral("Novo teste"));
            QCOMPARE(w<QPushButton>(QStringLiteral("Button2") + s)->text(),
                     QStringLiteral("Reiniciar"));
        }
        QCOMPARE(w("Button3_8")->geometry(), QRect(552, 388, 99, 42));
        QCOMPARE(w("Button2_8")->geometry(), QRect(668, 388, 99, 42));
        // Kind 7's "Próximo" takes the same place as the results page's "Reiniciar".
        QCOMPARE(w("Button21")->geometry(), QRect(668, 388, 99, 42));

        // The title label is part of the window's own surface, for dragging.
        auto* dragger = quiz->findChild<WindowDragger*>();
        QVERIFY(dragger);
        // Only the title label drags the frameless window; a panel is not part of its surface.
        QVERIFY(dragger->isSurface(w("Label9")));
        QVERIFY(!dragger->isSurface(w("Panel1")));
    }

    void showingStartsAtTheChooser()
    {
        open(quizEntries());
        QCOMPARE(frontPanel(), QStringLiteral("Panel1"));
        QCOMPARE(text("Label9"), QStringLiteral("Quiz"));
        // The panels take the tool bar's colour, here the installer's default.
        for (const char* name : panelsInStack)
            QCOMPARE(w(name)->palette().color(QPalette::Window), QColor(175, 175, 174));

        // Closing mid-run and opening again: the chooser, the run left as it was.
        choose(3, QStringLiteral("50"));
        // Answers the first question of a 50-question kind-3 run correctly, so there is state to
        // see survive the closing.
        pick(3, true);
        next(3);
        QCOMPARE(text("Label9"), QStringLiteral("Questão 2/50"));
        // Image2 is the close picture. Closing rejects the dialog and leaves the counters as they
        // were.
        QTest::mouseClick(w("Image2"), Qt::LeftButton);
        QVERIFY(!quiz->isVisible());
        QCOMPARE(quiz->result(), int(QDialog::Rejected));
        QCOMPARE(quiz->rightCount, 1);
        quiz->show();
        QCOMPARE(frontPanel(), QStringLiteral("Panel1"));
        QCOMPARE(text("Label9"), QStringLiteral("Quiz"));
        QCOMPARE(quiz->rightCount, 1);
        QCOMPARE(w<QComboBox>("ComboBox1")->currentText(), QStringLiteral("50"));
        // A kind button starts afresh.
        choose(3, QStringLiteral("50"));
        QCOMPARE(quiz->rightCount, 0);
        QCOMPARE(quiz->rightAnswers, QString());
        // A new run's exclusion list holds just the first question's value.
        QCOMPARE(quiz->excludedValues.size(), 1);
    }

    // The panels take the colour of the main window's tool bar at each showing.
    void panelsFollowMainToolBar()
    {
        open(quizEntries());
        // Panel4 of the main window is its tool bar, whose colour the quiz copies.
        auto* bar = program->child("Panel4");
        QVERIFY(bar);
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, QColor(10, 120, 200));
        bar->setPalette(p);
        // The colour is read when the quiz is shown, so it is hidden and shown again to pick up
        // the change.
        quiz->hide();
        quiz->show();
        for (const char* name : panelsInStack)
            QCOMPARE(w(name)->palette().color(QPalette::Window), QColor(10, 120, 200));
        // The popup and the close picture's box keep their own colours.
        QCOMPARE(w("Panel20")->palette().color(QPalette::Window), QColor(68, 71, 73));
    }

    void closePicture()
    {
        open(quizEntries());
        // captionlook::nameOf names which of the close picture's three looks is on screen:
        // "close", "close-mo" under the pointer, or "close-mc" while pressed.
        auto* image = w<ImageBox>("Image2");
        auto is = [&](const char* name) {
            return captionlook::nameOf(image->picture().toImage()) == QLatin1String(name);
        };
        QVERIFY(is("close"));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(image, &enter);
        QVERIFY(is("close-mo"));
        // A right press shows the pressed look, but its release only restores the plain look and
        // leaves the window open.
        QTest::mousePress(image, Qt::RightButton);
        QVERIFY(is("close-mc"));
        QTest::mouseRelease(image, Qt::RightButton);
        QVERIFY(is("close"));
        QVERIFY(quiz->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(image, &leave);
        QVERIFY(is("close"));
        // Only the left button's release closes the window.
        QTest::mousePress(image, Qt::LeftButton);
        QVERIFY(is("close-mc"));
        QTest::mouseRelease(image, Qt::LeftButton);
        QVERIFY(is("close"));
        QVERIFY(!quiz->isVisible());
    }

    // The window takes each kind's controls from the kinds table: the table
    // names those of the form, of the right types, one chooser button and one
    // progress-chart entry per kind, and "Novo teste" and "Reiniciar" on each
    // panel run the shared steps.
    void everyKindHasItsControls()
    {
        // One KindCase row per kind the quiz defines.
        QCOMPARE(int(std::size(kindCases)), quiz::kindCount());
        open(quizEntries());
        auto* chartKinds = w<QComboBox>(QStringLiteral("ComboBoxTipo"));
        QCOMPARE(chartKinds->count(), quiz::kindCount());
        for (const quiz::Kind& k : quiz::kinds()) {
            const KindCase& c = controls(k.number);
            const quiz::FormControls& form = k.form;
            QCOMPARE(chartKinds->itemText(k.number - 1), quiz::title(k.number));
            QCOMPARE(QString::fromLatin1(form.chooser),
                     QStringLiteral("SpeedButton%1").arg(k.number));
            QCOMPARE(QString::fromLatin1(form.panel), QString::fromLatin1(c.panel));
            QCOMPARE(QString::fromLatin1(form.next), QString::fromLatin1(c.next));
            QCOMPARE(QString::fromLatin1(form.question), QString::fromLatin1(c.question));
            QCOMPARE(form.firstOption, c.firstRadio);
            QCOMPARE(QString::fromLatin1(form.choicePrefix), QString::fromLatin1(c.choicePrefix));
            QCOMPARE(form.firstChoice, c.firstChoice);
            // A kind uses option layout exactly when the form gives it no choice prefix, i.e. its
            // options are radio buttons with captions.
            QCOMPARE(k.layout == quiz::Layout::Options, form.choicePrefix == nullptr);
            // The kind's "Novo teste", "Reiniciar" and "Próximo" buttons are children of the
            // kind's own panel.
            for (const char* name : {form.newRun, form.restart})
                QCOMPARE(w<QPushButton>(QLatin1String(name))->parentWidget(), w(c.panel));
            QCOMPARE(w<QPushButton>(c.next)->parentWidget(), w(c.panel));

            choose(k.number);
            QCOMPARE(frontPanel(), QString::fromLatin1(c.panel));
            // "Novo teste" goes back to the chooser.
            QTest::mouseClick(w<QPushButton>(QLatin1String(form.newRun)), Qt::LeftButton);
            QCOMPARE(frontPanel(), QStringLiteral("Panel1"));
            choose(k.number);
            // "Reiniciar" starts the same kind again on its own panel.
            QTest::mouseClick(w<QPushButton>(QLatin1String(form.restart)), Qt::LeftButton);
            QCOMPARE(frontPanel(), QString::fromLatin1(c.panel));
            QCOMPARE(quiz->currentKind, k.number);
        }
    }

    void kindButtonStartsRun_data() { addKinds(); }
    void kindButtonStartsRun()
    {
        QFETCH(int, kind);
        open(quizEntries());
        choose(kind);
        QCOMPARE(quiz->currentKind, kind);
        QCOMPARE(quiz->questionCount, 20);
        QCOMPARE(quiz->questionNumber, 1);
        QCOMPARE(frontPanel(), QString::fromLatin1(controls(kind).panel));
        QCOMPARE(text("Label9"), QStringLiteral("Questão 1/20"));
        QCOMPARE(quiz->windowTitle(), QStringLiteral("1/20"));
        QVERIFY(w("PanelResposta")->isHidden());
        // Two statements, the quiz query closed afterwards.
        QCOMPARE(opened.size(), 2);
        QVERIFY(!rowsOf(dm, "picks")->isOpen());
        QString term;
        checkQuestion(kind, &term);
        if (QTest::currentTestFailed()) return;
        // Some kinds move focus to "Próximo" when a question is shown.
        if (quiz::kind(kind).focusNext) QCOMPARE(quiz->focusWidget(), w(controls(kind).next));
    }

    // A whole run: questions checked against the dictionary, no correct answer
    // twice, each correct-answer statement excluding every earlier one.
    void wholeRun_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("distractorSql");
        // The statements SQLite would run for the window's picks.
        const QString pictures =
            R"(SELECT * FROM verbetes WHERE imagem <> "" AND nome <> ? ORDER BY RANDOM() LIMIT 5)";
        const QString names = "SELECT * FROM verbetes WHERE nome <> ? ORDER BY RANDOM() LIMIT 5";
        // Each row: the kind, the start of the correct-row statement, the condition added once for
        // each earlier question, and the distractor statement. Kind 4 excludes by ingles, the
        // others by nome.
        QTest::newRow("kind 1") << 1 << R"(SELECT nome,imagem FROM verbetes WHERE imagem <> "" )"
                                << "AND nome <> ? " << pictures;
        QTest::newRow("kind 2") << 2 << R"(SELECT nome,significado FROM verbetes WHERE nome <> "" )"
                                << "AND nome <> ? " << names;
        QTest::newRow("kind 3")
            << 3 << R"(SELECT nome,ingles FROM verbetes WHERE ingles <> "" )"
            << "AND nome <> ? "
            << R"(SELECT * FROM verbetes WHERE ingles <> "" AND nome <> ? ORDER BY RANDOM() LIMIT 5)";
        QTest::newRow("kind 4")
            << 4 << R"(SELECT nome,ingles FROM verbetes WHERE ingles <> "" )"
            << "AND ingles <> ? "
            << R"(SELECT * FROM verbetes WHERE ingles <> "" AND ingles <> ? ORDER BY RANDOM() LIMIT 5)";
        QTest::newRow("kind 5") << 5 << R"(SELECT nome,imagem FROM verbetes WHERE imagem <> "" )"
                                << "AND nome <> ? " << pictures;
        QTest::newRow("kind 6") << 6 << R"(SELECT nome,significado FROM verbetes WHERE nome <> "" )"
                                << "AND nome <> ? " << names;
        QTest::newRow("kind 7")
            << 7 << R"(SELECT nome,sinonimos FROM verbetes WHERE sinonimos <> "" )"
            << "AND nome <> ? "
            << R"(SELECT * FROM verbetes WHERE sinonimos <> "" AND nome <> ? ORDER BY RANDOM() LIMIT 5)";
    }

    void wholeRun()
    {
        QFETCH(int, kind);
        QFETCH(QString, start);
        QFETCH(QString, condition);
        QFETCH(QString, distractorSql);
        open(quizEntries());
        choose(kind, QStringLiteral("10"));
        QStringList asked;
        for (int n = 1; n <= 10; ++n) {
            QString term;
            checkQuestion(kind, &term);
            if (QTest::currentTestFailed()) return;
            // The value this kind excludes for the asked entry, e.g. its English text in kind 4.
            // It must not repeat an earlier question's.
            const QString excluded = field(askedEntry(kind), quiz::kind(kind).excluded);
            QVERIFY2(!asked.contains(excluded), qPrintable(term));

            // Two statements per question so far. The correct one is the second to last.
            QCOMPARE(opened.size(), 2 * n);
            const Opened correct = opened[2 * n - 2];
            // Trace for question 3: start + "AND nome <> ? " twice + "ORDER BY RANDOM() LIMIT 1",
            // bound to the two values asked before.
            QCOMPARE(correct.sql, start + condition.repeated(n - 1) +
                                      QStringLiteral("ORDER BY RANDOM() LIMIT 1"));
            QCOMPARE(correct.values, QVariantList(asked.cbegin(), asked.cend()));
            const Opened others = opened[2 * n - 1];
            QCOMPARE(others.sql, distractorSql);
            QCOMPARE(others.values, QVariantList{excluded});
            // The list now holds every value asked up to and including this question, and must
            // equal the quiz's own exclusion list.
            asked.append(excluded);
            QCOMPARE(quiz->excludedValues, asked);
            QCOMPARE(text("Label9"), QStringLiteral("Questão %1/10").arg(n));
            QCOMPARE(quiz->windowTitle(), QStringLiteral("%1/10").arg(n));

            pick(kind, true);
            next(kind);
        }
        // Every answer was right, and after the tenth the results page is in front.
        QCOMPARE(quiz->rightCount, 10);
        QCOMPARE(frontPanel(), QStringLiteral("PanelResultado"));
    }

    // Fewer than five distractor rows: the last one fills the remaining options.
    void fewDistractorRows_data()
    {
        // With n full entries, the distractor statement, which leaves out the correct entry,
        // returns n - 1 rows: 2 or 4 here.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("entries");
        for (const quiz::Kind& k : quiz::kinds()) {
            QTest::addRow("kind %d, 3 entries", k.number) << k.number << 3;
            QTest::addRow("kind %d, 5 entries", k.number) << k.number << 5;
        }
    }

    void fewDistractorRows()
    {
        QFETCH(int, kind);
        QFETCH(int, entries);
        // Full entries only, so every kind can ask each of them.
        open(firstFull(entries));
        choose(kind);
        const QStringList d = distractors(kind);
        const QString correct = correctShown(kind);
        // Even when rows run short, no distractor repeats the correct option.
        for (const QString& x : d)
            QVERIFY(x != correct);
        if (entries == 3) {
            // Two rows: the second fills all four options.
            QCOMPARE(QSet<QString>(d.begin(), d.end()).size(), 1);
        } else {
            // Four rows: the second to the fourth, then the fourth again.
            QCOMPARE(QSet<QString>(d.begin(), d.begin() + 3).size(), 3);
            QCOMPARE(d[3], d[2]);
        }
    }

    // Once every suitable entry has been asked, the correct row is missing:
    // empty texts, and an empty value joins the exclusion.
    void noCorrectRow_data() { addKinds(); }
    void noCorrectRow()
    {
        QFETCH(int, kind);
        // Two entries and a run of ten: after two questions both are excluded, so the third
        // question's correct-row statement returns nothing.
        open(firstFull(2));
        choose(kind, QStringLiteral("10"));
        pick(kind, true);
        next(kind);
        pick(kind, false);
        next(kind);
        QCOMPARE(quiz->questionNumber, 3);
        // No row: the answer is empty, and the empty value is added to the exclusions as the third
        // entry.
        QCOMPARE(quiz->correctAnswer, QString());
        QCOMPARE(quiz->excludedValues.size(), 3);
        QCOMPARE(quiz->excludedValues.last(), QString());
        QCOMPARE(text("Label9"), QStringLiteral("Questão 3/10"));
        const quiz::Kind& k = quiz::kind(kind);
        const char* question = controls(kind).question;
        // Nothing to load: a picture of the last question stays.
        if (k.questionIsPicture)
            QVERIFY(!w<ImageBox>(question)->picture().isNull());
        else
            QCOMPARE(text(question), QString());
        if (k.layout == quiz::Layout::Pictures)
            QVERIFY(!qobject_cast<ImageBox*>(choiceControl(kind, 0))->picture().isNull());
        else
            QCOMPARE(correctShown(kind), QString());
        // The distractors are still drawn from the two entries.
        for (const QString& d : distractors(kind))
            QVERIFY(!d.isEmpty());
    }

    void emptyDictionary_data() { addKinds(); }
    void emptyDictionary()
    {
        QFETCH(int, kind);
        // No entries at all: starting a run must show no message box and still show question 1.
        open({});
        choose(kind);
        QCOMPARE(quiz->correctAnswer, QString());
        // Picture kinds are left out because an empty picture reads as an invalid colour, whose
        // name is not an empty string.
        if (quiz::kind(kind).layout != quiz::Layout::Pictures)
            for (const QString& d : distractors(kind))
                QCOMPARE(d, QString());
        QCOMPARE(text("Label9"), QStringLiteral("Questão 1/20"));
        QVERIFY(scripted().messageTexts().isEmpty());
    }

    // Pictures come only from the media path of `imagem`: no slug-named file,
    // no fall-back picture, no folder.
    void picturesOnlyFromImagemPath()
    {
        // Two entries whose picture files are named apart from their slugs.
        QList<dictionary::Entry> entries{
            dictionary::Entry{"viga", "Viga", "Peça.", "", "Beam", "", "viga-foto.jpg", ""},
            dictionary::Entry{"laje", "Laje", "Placa.", "", "Slab", "", "laje.png", ""}};
        // Opened without pictures, so only the decoys below lie in the install folder.
        open(entries, false);
        // Decoys: a picture named by the slug, a picture under "sem-imagem", and a folder in the
        // place of laje.png. None of them may be shown.
        installation().addPicture(QStringLiteral("viga"), "PNG", {64, 48}, Qt::red);
        installation().addPicture(QStringLiteral("sem-imagem"), "PNG", {64, 48}, Qt::blue);
        QVERIFY(QDir(installation().path()).mkpath(QStringLiteral("media/laje")));
        auto* image = w<ImageBox>("Image1");
        // A green placeholder set beforehand must survive starting the run, because no picture
        // loads.
        QPixmap before(10, 10);
        before.fill(Qt::green);
        image->setPicture(before);
        choose(1);
        QCOMPARE(shown(image), QColor(Qt::green));

        // With the files in place they are loaded, whatever their content type.
        QVERIFY(QDir(installation().path()).rmdir(QStringLiteral("media/laje")));
        // A JPEG under a .jpg name and a PNG under a .png name, both white.
        installation().addPicture(QStringLiteral("viga-foto"), "JPEG", {64, 48}, Qt::white);
        installation().addPicture(QStringLiteral("laje"), "PNG", {64, 48}, Qt::white);
        // "Reiniciar" draws a new question, which now finds its picture.
        QTest::mouseClick(w("Button2"), Qt::LeftButton);
        // A lightness threshold rather than exact white, because JPEG encoding can shift pixel
        // values slightly.
        QVERIFY(shown(image).lightness() > 245);
    }

    // Byte counts traced: 9 + 1 + 2 + 1 + 12 + 1 + 10 ("reforçada", ç taking 2 bytes) = 36 for
    // full. The plural adds one byte, 37. The cut keeps "Argamassas de assentamento refor", 32
    // bytes, because the next character's two bytes would cross 33. Then "..." is added.
    void cutsOnOptions()
    {
        // 36 bytes (accent inside) and 37 bytes (the 33-byte cut falls inside ç).
        const QString full = QStringLiteral("Argamassa de assentamento reforçada");
        const QString longer = QStringLiteral("Argamassas de assentamento reforçada");
        open({dictionary::Entry{"a", full, "", "", "Mortar A", "", "", ""},
              dictionary::Entry{"b", longer, "", "", "Mortar B", "", "", ""}});
        choose(3);
        const QString shownWhole = full;
        const QString shownCut = QStringLiteral("Argamassas de assentamento refor...");
        const QStringList d = distractors(3);
        // With two entries, one is the answer and the other the only distractor. The branch on
        // which one is correct sets which text radio 11 and the first distractor show.
        if (quiz->correctAnswer == full) {
            QCOMPARE(whole(radio(11)), shownWhole);
            QCOMPARE(d.first(), shownCut);
        } else {
            QCOMPARE(whole(radio(11)), shownCut);
            QCOMPARE(d.first(), shownWhole);
        }
    }

    // In kind 1 the correct option is cut at 30 bytes, a distractor of the same length is not.
    void cutsOnKind1()
    {
        // 5 + 1 + 2 + 1 + 8 + 1 + 10 + 1 + 5 ("ção") = 34 bytes. At 30 bytes the cut keeps "Bloco
        // de concreto estrutural ", 29 bytes, because ç would reach 31. Then "..." follows.
        const QString name = QStringLiteral("Bloco de concreto estrutural ção"); // 34 bytes
        open({dictionary::Entry{"a", name, "", "", "", "", "a.png", ""},
              dictionary::Entry{"b", QStringLiteral("Tijolo"), "", "", "", "", "b.png", ""}});
        choose(1);
        // Eight questions in all, each after "Reiniciar" draws anew, so both entries are very
        // likely to come up as the correct answer.
        for (int i = 0; i < 8; ++i) {
            if (i > 0) QTest::mouseClick(w("Button2"), Qt::LeftButton);
            if (quiz->correctAnswer == name)
                QCOMPARE(whole(radio(1)), QStringLiteral("Bloco de concreto estrutural ..."));
            else
                QCOMPARE(whole(radio(2)), name);
        }
    }

    void cutsAndBlankingOnDescriptions()
    {
        // 150 bytes shows whole; 151 bytes loses the character across the cut.
        const QString d150 =
            QStringLiteral("Telha ") + QString(142, QLatin1Char('a')) + QStringLiteral("ã");
        // 13 bytes of prefix + 136 + 2 for ã = 151. The 150-byte cut would split ã, so the whole
        // character goes and "..." follows.
        const QString d151 =
            QStringLiteral("Viga e TELHA ") + QString(136, QLatin1Char('b')) + QStringLiteral("ã");
        QCOMPARE(d150.toUtf8().size(), 150);
        QCOMPARE(d151.toUtf8().size(), 151);
        open({dictionary::Entry{"telha", "Telha", d150, "", "", "", "", ""},
              dictionary::Entry{"viga", "Viga", d151, "", "", "", "", ""}});
        choose(6);
        // Kind 6 shows the term in Label21. Label23 holds the correct description with the term
        // blanked as five underscores for "Telha".
        if (text("Label21") == QStringLiteral("Telha")) {
            QCOMPARE(text("Label23"), QStringLiteral("_____ ") + QString(142, QLatin1Char('a')) +
                                          QStringLiteral("ã"));
            // A wrong description shows the question's term blanked, not its own.
            QCOMPARE(text("Label24"), QStringLiteral("Viga e _____ ") +
                                          QString(136, QLatin1Char('b')) + QStringLiteral("..."));
        } else {
            QCOMPARE(text("Label23"), QStringLiteral("_____ e TELHA ") +
                                          QString(136, QLatin1Char('b')) + QStringLiteral("..."));
            // The other entry's description is shown whole, since at 150 bytes it needs no cut and
            // holds no "Viga".
            QCOMPARE(text("Label24"), d150);
        }
    }

    void blankingInKind2()
    {
        // Three spellings of the term. Each is replaced by nine underscores, one per letter,
        // whatever its capitals.
        open({dictionary::Entry{"argamassa", "Argamassa",
                                "ARGAMASSA: mistura; a argamassa une tijolos. ArgaMassa!", "", "",
                                "", "", ""}});
        choose(2);
        QCOMPARE(text("Label11"),
                 QStringLiteral("_________: mistura; a _________ une tijolos. _________!"));
    }

    // The longest answers of the demo data, as each kind shows them, are
    // neither clipped nor crossed by the lines between them; a text too long
    // for its place is cut with "…" and keeps the whole as its tooltip.
    void answersClearOfLines_data() { addKinds(); }
    void answersClearOfLines()
    {
        QFETCH(int, kind);
        const quiz::Kind& k = quiz::kind(kind);
        QList<dictionary::Entry> demo;
        QString error;
        // DEMO_ENTRIES is a path given to the build. Reading it must succeed, otherwise its error
        // message fails the test.
        QVERIFY2(dictionary::readEntries(QStringLiteral(DEMO_ENTRIES), &demo, &error),
                 qPrintable(error));
        QList<dictionary::Entry> longest;
        for (const dictionary::Entry& e : demo)
            if (eligible(kind, e)) longest.append(e);
        // Sorts by the UTF-8 length of the field the options show, longest first, and keeps the
        // six longest. That is the fewest that still give four distractors besides the answer.
        std::sort(longest.begin(), longest.end(),
                  [&](const dictionary::Entry& a, const dictionary::Entry& b) {
                      return field(a, k.choice).toUtf8().size() >
                             field(b, k.choice).toUtf8().size();
                  });
        longest = longest.mid(0, 6);
        open(longest);
        // A run of ten, although only five questions are checked, so it does not end early.
        choose(kind, QStringLiteral("10"));
        for (int question = 1; question <= 5; ++question) {
            checkTextsClearOfLines(kind);
            if (QTest::currentTestFailed()) return;
            // What was cut shows its beginning, and its whole as the tooltip.
            for (int choice = 0; choice < 5; ++choice) {
                const auto* c = choiceControl(kind, choice);
                const QString shown = c->property("text").toString();
                const QString tip = c->toolTip();
                // A choice with no tooltip was not cut. One with a tooltip must end in "…"
                // (U+2026), and the tooltip must begin with what is shown minus that character.
                if (tip.isEmpty()) continue;
                QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
                QVERIFY2(tip.startsWith(shown.chopped(1)), qPrintable(tip));
            }
            pick(kind, true);
            next(kind);
        }
    }

    // The correct option lands in each slot about equally often; the
    // arrangement of every question is a permutation of the five slots.
    void slotsAreUniform_data() { addKinds(); }
    void slotsAreUniform()
    {
        QFETCH(int, kind);
        open(quizEntries());
        choose(kind);
        const quiz::Kind& k = quiz::kind(kind);
        const bool inARow = k.layout == quiz::Layout::Pictures;
        // The five slot positions of this layout. A choice's x (in a row) or y (stacked) must be
        // one of them.
        const auto& slotTable = quiz::slotPlaces(k.layout);
        int counts[5] = {};
        const int draws = 250;
        for (int q = 0; q < draws; ++q) {
            // Clears the exclusions and the question number before each draw, so 250 draws cannot
            // run out of entries and each draw starts as question 1.
            quiz->excludedValues.clear();
            quiz->questionNumber = 0;
            quiz->drawQuestion(kind, 1);
            QWidget* c = choiceControl(kind, 0);
            const int at = inARow ? c->x() : c->y();
            const int slot =
                int(std::find(slotTable.begin(), slotTable.end(), at) - slotTable.begin());
            // The correct option's position was not in the layout's table.
            QVERIFY(slot < 5);
            ++counts[slot];
            // The caption-less radio buttons follow their picture or description.
            if (k.layout == quiz::Layout::Options) continue;
            // In picture and description layouts, each radio button without a caption sits 5
            // pixels right of its picture, or level with its description.
            for (int choice = 0; choice < 5; ++choice) {
                const QRadioButton* rb =
                    radio(controls(kind).firstRadio + quiz::optionOf(k, choice));
                const QWidget* shownChoice = choiceControl(kind, choice);
                if (inARow)
                    QCOMPARE(rb->x(), shownChoice->x() + 5);
                else
                    QCOMPARE(rb->y(), shownChoice->y());
            }
        }
        // Chi-square against 50 per slot. For example, counts 60, 40, 50, 50, 50 give (100 + 100)
        // / 50 = 4, well under the limit.
        double chi2 = 0;
        const double expected = draws / 5.0;
        for (int n : counts)
            chi2 += (n - expected) * (n - expected) / expected;
        // 4 degrees of freedom: 18.5 is the 99.9th percentile.
        QVERIFY2(chi2 < 18.5, qPrintable(QString::number(chi2)));
    }

    // Right, wrong, right, then seven wrong: the counts, lists and results.
    void runOfTen_data() { addKinds(); }
    void runOfTen()
    {
        QFETCH(int, kind);
        open(quizEntries());
        struct Seen
        {
            // Whether the answer popup was visible, and its label and panel colour, each time the
            // platform processed events.
            bool popupShown;
            QString label;
            QColor color;
        };
        QList<Seen> seen;
        // Records a snapshot each time the quiz processes events through the platform. runOfTen
        // expects two per answer.
        scripted().onProcessEvents = [&] {
            seen.append({!w("PanelResposta")->isHidden(), text("Label12"),
                         w("Panel8")->palette().color(QPalette::Window)});
        };
        choose(kind, QStringLiteral("10"));
        QStringList right, wrong;
        for (int n = 1; n <= 10; ++n) {
            // Questions 1 and 3 right, the other eight wrong: 2 of 10, which is 20% and 80%.
            const bool answerRight = n == 1 || n == 3;
            // The value the results lists use for this kind: the English text in kind 4, the term
            // in the others.
            const QString term = field(askedEntry(kind), quiz::kind(kind).listed);
            (answerRight ? right : wrong).append(term);
            if (n == 1)
                pick(kind, false); // changed before "Próximo >>": only the last choice counts
            pick(kind, answerRight);
            next(kind);
            if (n < 10) {
                QCOMPARE(quiz->questionNumber, n + 1);
                QCOMPARE(text("Label9"), QStringLiteral("Questão %1/10").arg(n + 1));
                QCOMPARE(frontPanel(), QString::fromLatin1(controls(kind).panel));
            }
            QVERIFY(w("PanelResposta")->isHidden());
        }
        QCOMPARE(quiz->rightCount, 2);
        QCOMPARE(quiz->rightAnswers, right.join(QStringLiteral(", ")));
        QCOMPARE(quiz->wrongAnswers, wrong.join(QStringLiteral(", ")));
        QVERIFY(!quiz->rightAnswers.startsWith(QLatin1Char(',')));
        // Kind 4 lists English texts, the others terms.
        for (const QString& answer : right + wrong)
            QVERIFY(std::any_of(byName.begin(), byName.end(), [&](const dictionary::Entry& e) {
                return field(e, quiz::kind(kind).listed) == answer;
            }));
        QCOMPARE(text("Label9"), QStringLiteral("Resultados do Quiz"));
        QCOMPARE(frontPanel(), QStringLiteral("PanelResultado"));
        QVERIFY(!w("PanelResposta")->isVisible());
        // Once on the results page, the kind's "Próximo" is disabled.
        QVERIFY(!w(controls(kind).next)->isEnabled());
        // Each results text uses CRLF line breaks and ends with the answers joined by ", " in
        // brackets.
        QCOMPARE(text("Label2"), QStringLiteral("Acertos:\r\nVocê acertou 2 de 10 questões.\r\n(") +
                                     right.join(QStringLiteral(", ")) + QStringLiteral(")"));
        QCOMPARE(text("Label3"), QStringLiteral("Erros:\r\nVocê errou 8 de 10 questões.\r\n(") +
                                     wrong.join(QStringLiteral(", ")) + QStringLiteral(")"));
        QCOMPARE(text("Label6"), QStringLiteral("20%"));
        QCOMPARE(text("Label7"), QStringLiteral("80%"));

        // One popup per answer, one second each, through the platform's sleep.
        const auto sleeps = scripted().eventsOf(platform::ScriptedPlatform::Kind::Sleep);
        QCOMPARE(sleeps.size(), 10);
        for (const auto& s : sleeps)
            QCOMPARE(s.ms, 1000);
        // Per answer: one pass before the popup, one with it on screen.
        QCOMPARE(seen.size(), 20);
        for (int n = 0; n < 10; ++n) {
            QVERIFY(!seen[2 * n].popupShown);
            QVERIFY(seen[2 * n + 1].popupShown);
            const bool answerRight = n == 0 || n == 2;
            QCOMPARE(seen[2 * n + 1].label,
                     answerRight ? QStringLiteral("Acertou!") : QStringLiteral("Errou!"));
            QCOMPARE(seen[2 * n + 1].color, answerRight ? QColor(0, 128, 0) : QColor(255, 0, 0));
        }
        // Image3, on the results page, shows a picture.
        QVERIFY(!w<ImageBox>("Image3")->picture().isNull());
    }

    void noChoiceIsRefused_data() { addKinds(); }
    void noChoiceIsRefused()
    {
        QFETCH(int, kind);
        open(quizEntries());
        choose(kind);
        const QString answer = quiz->correctAnswer;
        // "Próximo" with nothing checked. The expected result is one message, no pause, and the
        // question unchanged.
        next(kind);
        QCOMPARE(scripted().messageTexts(), QStringList{"Você precisa marcar uma das opções!"});
        // The refusal box carries no icon.
        QCOMPARE(scripted().events.first().icon, platform::Icon::None);
        QCOMPARE(quiz->questionNumber, 1);
        QCOMPARE(quiz->rightCount, 0);
        QCOMPARE(quiz->rightAnswers, QString());
        QCOMPARE(quiz->wrongAnswers, QString());
        QCOMPARE(quiz->correctAnswer, answer);
        QVERIFY(scripted().eventsOf(platform::ScriptedPlatform::Kind::Sleep).isEmpty());
        QVERIFY(w(controls(kind).next)->isEnabled());
        QCOMPARE(text("Label9"), QStringLiteral("Questão 1/20"));
    }

    // The picture or the description chooses its own radio button, wherever
    // the shuffle has put it.
    void clickToChoose()
    {
        open(quizEntries());
        // In kind 5, Image5..Image9 check radios 21..25 in the same order.
        choose(5);
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(w(QStringLiteral("Image%1").arg(5 + i)), Qt::LeftButton);
            QVERIFY(radio(21 + i)->isChecked());
        }
        // In kind 6 the pairing is reversed: Label23..Label27 check radios 30..26.
        choose(6);
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(w(QStringLiteral("Label%1").arg(23 + i)), Qt::LeftButton);
            QVERIFY(radio(30 - i)->isChecked());
            for (int other = 26; other <= 30; ++other)
                if (other != 30 - i) QVERIFY(!radio(other)->isChecked());
        }
        // The description in the second row checks the radio button beside it.
        QWidget* second = nullptr;
        // Finds the description now at y = 120, the second row, wherever the shuffle placed it.
        for (int i = 0; i < 5; ++i)
            if (w(QStringLiteral("Label%1").arg(23 + i))->y() == 120)
                second = w(QStringLiteral("Label%1").arg(23 + i));
        QVERIFY(second);
        QTest::mouseClick(second, Qt::LeftButton);
        for (int n = 26; n <= 30; ++n)
            if (radio(n)->y() == 120) QVERIFY(radio(n)->isChecked());
    }

    void results_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("greenHeight");
        QTest::addColumn<int>("greenTop");
        QTest::addColumn<int>("redHeight");
        QTest::addColumn<int>("redTop");
        QTest::addColumn<QString>("rightPercent");
        QTest::addColumn<QString>("wrongPercent");
        QTest::addColumn<int>("rightLabelTop");
        QTest::addColumn<int>("wrongLabelTop");

        // The bars share a bottom at 315, are 200 pixels at full height, and round to whole
        // pixels. For 13 of 20, green is 130 tall with its top at 185, and red is 70 with its top
        // at 245. Each percentage label sits 20 above its bar's top.
        QTest::newRow("13 of 20") << 20 << 13 << 130 << 185 << 70 << 245 << "65%"
                                  << "35%" << 165 << 225;
        // 1 of 30: 200 / 30 = 6.67 rounds to 7 (top 308) and 193.3 to 193 (top 122). The shares
        // 3.3% and 96.7% round to 3% and 97%.
        QTest::newRow("1 of 30") << 30 << 1 << 7 << 308 << 193 << 122 << "3%"
                                 << "97%" << 288 << 102;
        QTest::newRow("none right") << 20 << 0 << 0 << 315 << 200 << 115 << "0%"
                                    << "100%" << 295 << 95;
        QTest::newRow("all right") << 20 << 20 << 200 << 115 << 0 << 315 << "100%"
                                   << "0%" << 95 << 295;
        // 20 of 30: 133.3 rounds to 133 and 66.7 to 67. The percentages round to 67% and 33%.
        QTest::newRow("20 of 30") << 30 << 20 << 133 << 182 << 67 << 248 << "67%"
                                  << "33%" << 162 << 228;
    }

    void results()
    {
        QFETCH(int, count);
        QFETCH(int, right);
        QFETCH(int, greenHeight);
        QFETCH(int, greenTop);
        QFETCH(int, redHeight);
        QFETCH(int, redTop);
        QFETCH(QString, rightPercent);
        QFETCH(QString, wrongPercent);
        QFETCH(int, rightLabelTop);
        QFETCH(int, wrongLabelTop);
        open(quizEntries());
        choose(2);
        // A page shown before must not shift this one.
        quiz->questionCount = 30;
        quiz->rightCount = 11;
        quiz->showResults();

        quiz->questionCount = count;
        quiz->rightCount = right;
        quiz->rightAnswers = right == 0 ? QString() : QStringLiteral("Viga, Telha");
        quiz->wrongAnswers = right == count ? QString() : QStringLiteral("Laje");
        quiz->showResults();
        QCOMPARE(text("Label9"), QStringLiteral("Resultados do Quiz"));
        QCOMPARE(frontPanel(), QStringLiteral("PanelResultado"));
        // Button4 is kind 2's "Próximo", the run that was under way, and it is disabled on the
        // results page.
        QVERIFY(!w("Button4")->isEnabled());
        QCOMPARE(text("Label2"),
                 QStringLiteral("Acertos:\r\nVocê acertou %1 de %2 questões.\r\n(%3)")
                     .arg(right)
                     .arg(count)
                     .arg(quiz->rightAnswers));
        QCOMPARE(text("Label3"), QStringLiteral("Erros:\r\nVocê errou %1 de %2 questões.\r\n(%3)")
                                     .arg(count - right)
                                     .arg(count)
                                     .arg(quiz->wrongAnswers));
        QCOMPARE(w("Shape1")->geometry(), QRect(552, greenTop, 65, greenHeight));
        QCOMPARE(w("Shape2")->geometry(), QRect(632, redTop, 65, redHeight));
        QCOMPARE(text("Label6"), rightPercent);
        QCOMPARE(text("Label7"), wrongPercent);
        QCOMPARE(w("Label6")->pos(), QPoint(575, rightLabelTop));
        QCOMPARE(w("Label7")->pos(), QPoint(651, wrongLabelTop));
    }

    void restartFromResultsWithNewLength()
    {
        open(quizEntries());
        choose(7, QStringLiteral("10"));
        for (int n = 1; n <= 10; ++n) {
            // Right on even questions, so 5 of 10.
            pick(7, n % 2 == 0);
            next(7);
        }
        QCOMPARE(frontPanel(), QStringLiteral("PanelResultado"));
        QVERIFY(text("Label2").startsWith(
            QStringLiteral("Acertos:\r\nVocê acertou 5 de 10 questões.")));
        // The length is changed on the results page before "Reiniciar", which restarts kind 7 with
        // 30 questions.
        w<QComboBox>("ComboBox1")->setCurrentText(QStringLiteral("30"));
        QTest::mouseClick(w("Button2_8"), Qt::LeftButton);
        QCOMPARE(quiz->rightCount, 0);
        QCOMPARE(quiz->rightAnswers, QString());
        QCOMPARE(quiz->wrongAnswers, QString());
        QCOMPARE(quiz->excludedValues.size(), 1);
        // The new run's first correct-row statement binds no exclusions, so nothing carries over
        // from the run before.
        QCOMPARE(opened[opened.size() - 2].values, QVariantList{});
        QCOMPARE(frontPanel(), QStringLiteral("Panel9"));
        QCOMPARE(text("Label9"), QStringLiteral("Questão 1/30"));
        QVERIFY(w("Button21")->isEnabled());
    }

    // Coming back from the taskbar is no new showing: the question stays, and
    // so does the place the user moved the window to.
    void restoringFromMinimisedKeepsTheQuestion()
    {
        open(quizEntries());
        choose(3);
        pick(3, true);
        next(3);
        // Moves the window, then minimises and restores it, processing events between, so the
        // window system sees each change.
        quiz->move(40, 50);
        quiz->showMinimized();
        QApplication::processEvents();
        quiz->showNormal();
        QApplication::processEvents();
        QVERIFY(QTest::qWaitForWindowExposed(quiz));
        QCOMPARE(frontPanel(), QStringLiteral("Panel4"));
        QCOMPARE(text("Label9"), QStringLiteral("Questão 2/20"));
        // The moved position stays after restoring.
        QCOMPARE(quiz->pos(), QPoint(40, 50));
    }

    // The close picture is the window's only way out: Escape leaves it open,
    // in the middle of a run as on the chooser.
    void escapeDoesNotClose()
    {
        open(quizEntries());
        // Escape is tried on the chooser, then on a question with an option checked and focus on
        // "Próximo".
        QTest::keyClick(quiz, Qt::Key_Escape);
        QVERIFY(quiz->isVisible());
        choose(3);
        pick(3, true);
        QTest::keyClick(w(controls(3).next), Qt::Key_Escape);
        QVERIFY(quiz->isVisible());
        QCOMPARE(quiz->result(), 0);
        QCOMPARE(frontPanel(), QStringLiteral("Panel4"));
        QCOMPARE(text("Label9"), QStringLiteral("Questão 1/20"));
    }

    void restartAndNewTestFromAQuestion()
    {
        open(quizEntries());
        choose(3);
        pick(3, true);
        next(3);
        pick(3, false);
        next(3);
        QCOMPARE(text("Label9"), QStringLiteral("Questão 3/20"));
        // "Novo teste" goes back to the chooser and leaves the counters.
        QTest::mouseClick(w("Button3_3"), Qt::LeftButton);
        QCOMPARE(frontPanel(), QStringLiteral("Panel1"));
        QCOMPARE(text("Label9"), QStringLiteral("Quiz"));
        QCOMPARE(quiz->rightCount, 1);
        QCOMPARE(quiz->questionNumber, 3);
        QCOMPARE(quiz->wrongAnswers.isEmpty(), false);

        choose(3);
        pick(3, true);
        next(3);
        // Button2_3 is "Reiniciar" on the same panel. It resets the counters and starts at
        // question 1 with a single exclusion.
        QTest::mouseClick(w("Button2_3"), Qt::LeftButton);
        QCOMPARE(text("Label9"), QStringLiteral("Questão 1/20"));
        QCOMPARE(quiz->rightCount, 0);
        QCOMPARE(quiz->excludedValues.size(), 1);
        QCOMPARE(frontPanel(), QStringLiteral("Panel4"));
    }

    // --- Study: answers kept, review, scope, progress ------------------------------

    void answersKeptAfterARestart()
    {
        open(quizEntries());
        QCOMPARE(reviewText(), QStringLiteral("Nenhum termo para revisar hoje"));
        QVERIFY(!reviewEnabled());
        choose(3, QStringLiteral("10"));
        QStringList asked;
        QList<bool> rights;
        for (int q = 0; q < 10; ++q) {
            asked.append(askedEntry(3).nome);
            // Wrong on questions 0, 3, 6 and 9: four misses, the count due the next day.
            rights.append(q % 3 != 0);
            answer(3, rights.last());
        }
        QCOMPARE(frontPanel(), QStringLiteral("PanelResultado"));
        const QDate today = scripted().clock.date();

        // Closes the program and starts it again on the same study file. init runs only once per
        // test, so the file stays.
        cleanup();
        open(quizEntries());
        QVERIFY(messagesAtOpen.isEmpty());
        const QList<study::HistoryRow> rows = quiz->studyFile()->history();
        QCOMPARE(rows.size(), 10);
        for (int q = 0; q < 10; ++q) {
            QCOMPARE(rows[q].term, asked[q]);
            QCOMPARE(rows[q].right, rights[q]);
            QCOMPARE(rows[q].kind, 3);
            QCOMPARE(rows[q].questions, 10);
            // Every answer is stamped with the run's start on the scripted clock, 09:30 today.
            QCOMPARE(rows[q].at, QDateTime(today, QTime(9, 30)));
        }
        // Missed today, due tomorrow.
        QCOMPARE(reviewText(), QStringLiteral("Nenhum termo para revisar hoje"));
        moveToDay(today.addDays(1));
        QCOMPARE(reviewText(), QStringLiteral("4 termos para revisar hoje"));
        QVERIFY(reviewEnabled());
    }

    // A term missed comes back in "Revisar erros" on its day, after 1, 2, 4, 8
    // and 16 days, and leaves after the fifth right answer.
    void missedTermComesBackOnItsDays()
    {
        open(quizEntries());
        choose(7, QStringLiteral("10"));
        const QString missed = askedEntry(7).nome;
        answer(7, false);
        // The run is left halfway: the answer is kept all the same.
        QDate day = scripted().clock.date();
        // Trace for each interval: one day before the due day nothing is due; on the due day the
        // term is due. After the first wait of 1 day, the term is due the next day. Each right
        // review lengthens the wait: 1, 2, 4, 8, then 16 days.
        for (const int wait : {1, 2, 4, 8, 16}) {
            moveToDay(day.addDays(wait - 1));
            QCOMPARE(reviewText(), QStringLiteral("Nenhum termo para revisar hoje"));
            QVERIFY(!reviewEnabled());
            day = day.addDays(wait);
            moveToDay(day);
            QCOMPARE(reviewText(), QStringLiteral("1 termo para revisar hoje"));
            click(QStringLiteral("ButtonRevisar"));
            // Review runs ask only the due terms, here one kind-7 question.
            QCOMPARE(frontPanel(), QStringLiteral("Panel9"));
            QCOMPARE(text(QStringLiteral("Label9")), QStringLiteral("Questão 1/1"));
            QString term;
            checkQuestion(7, &term);
            QCOMPARE(term, missed);
            answer(7, true);
            QCOMPARE(frontPanel(), QStringLiteral("PanelResultado"));
            QCOMPARE(text(QStringLiteral("Label2")), quiz::rightAnswersText(1, 1, missed));
        }
        // "Reiniciar" after the last review: nothing is due, so the chooser.
        QTest::mouseClick(w("Button2_8"), Qt::LeftButton);
        QCOMPARE(frontPanel(), QStringLiteral("Panel1"));
        // A year later nothing is due, so five right reviews retired the term.
        moveToDay(day.addYears(1));
        QCOMPARE(reviewText(), QStringLiteral("Nenhum termo para revisar hoje"));
        QVERIFY(!reviewEnabled());
    }

    // A review asks each term in the kind it was missed in; a miss there puts
    // it back in the first box.
    void reviewAsksInTheKindMissed()
    {
        open(quizEntries());
        choose(1, QStringLiteral("10"));
        const QString first = askedEntry(1).nome;
        answer(1, false);
        // "Novo teste" on kind 1's panel goes back to the chooser after the first answer.
        click(QStringLiteral("Button3_2"));
        choose(4, QStringLiteral("10"));
        const QString second = askedEntry(4).nome;
        answer(4, false);
        const QDate day = scripted().clock.date().addDays(1);
        moveToDay(day);
        QCOMPARE(reviewText(), QStringLiteral("2 termos para revisar hoje"));
        click(QStringLiteral("ButtonRevisar"));
        // The review starts with the kind-1 miss on Panel2 and then asks the kind-4 miss on
        // Panel5.
        QCOMPARE(frontPanel(), QStringLiteral("Panel2"));
        QCOMPARE(askedEntry(1).nome, first);
        // A second miss of the first term puts it back to a one-day wait, so it is the one term
        // due the next day.
        answer(1, false);
        QCOMPARE(frontPanel(), QStringLiteral("Panel5"));
        QCOMPARE(text(QStringLiteral("Label9")), QStringLiteral("Questão 2/2"));
        QCOMPARE(askedEntry(4).nome, second);
        answer(4, true);
        QCOMPARE(frontPanel(), QStringLiteral("PanelResultado"));
        moveToDay(day.addDays(1));
        QCOMPARE(reviewText(), QStringLiteral("1 termo para revisar hoje"));
    }

    // A run of one theme draws its questions and its options from that theme.
    void scopeByTheme()
    {
        open(twoThemes(), false);
        chooseScope(QStringLiteral("Tema: Concreto"));
        choose(3, QStringLiteral("10"));
        QCOMPARE(frontPanel(), QStringLiteral("Panel4"));
        for (int q = 0; q < 10; ++q) {
            const dictionary::Entry asked = askedEntry(3);
            QCOMPARE(asked.tema, QStringLiteral("concreto"));
            for (const QString& d : distractors(3))
                QCOMPARE(byName.value(d).tema, QStringLiteral("concreto"));
            answer(3, true);
        }
        QCOMPARE(frontPanel(), QStringLiteral("PanelResultado"));
    }

    void scopeByFavorites()
    {
        QList<dictionary::Favorite> favorites;
        const QList<dictionary::Entry> entries = twoThemes();
        // Favourites are entries 3 to 12, ten terms, just enough for a run of ten.
        for (int i = 3; i < 13; ++i)
            favorites.append({entries[i].nome, entries[i].slug, entries[i].significado});
        open(entries, false, favorites);
        chooseScope(QStringLiteral("Meus favoritos"));
        choose(7, QStringLiteral("10"));
        QSet<QString> askedTerms;
        for (int q = 0; q < 10; ++q) {
            const QString asked = askedEntry(7).nome;
            askedTerms.insert(asked);
            const QStringList shown = distractors(7) << asked;
            for (const QString& d : shown) {
                // Reads the number after "Termo ", e.g. 7 from "Termo 07", and checks it lies in
                // the favourite range 3..12.
                const int n = d.mid(6).toInt();
                QVERIFY2(d.startsWith(QStringLiteral("Termo ")) && n >= 3 && n < 13, qPrintable(d));
            }
            answer(7, q % 2 == 0);
        }
        // Ten different terms asked, so each favourite was asked once.
        QCOMPARE(askedTerms.size(), 10);
    }

    // Too few entries in the scope: the user is told how many are needed and
    // no run starts.
    void tooFewInTheScope_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("message");
        // Telhado holds entries 10 to 15, six terms, fewer than the ten a run of ten needs.
        QTest::newRow("theme") << QStringLiteral("Tema: Telhado") << 3 << QStringLiteral("10")
                               << QStringLiteral(
                                      "O teste \"Inglês / Português\" com 10 questões precisa "
                                      "de pelo menos 10 termos diferentes; em \"Tema: "
                                      "Telhado\" há apenas 6.");
        // Concreto holds ten terms, enough for 10 questions but not for 20.
        QTest::newRow("theme, longer run")
            << QStringLiteral("Tema: Concreto") << 1 << QStringLiteral("20")
            << QStringLiteral("O teste \"Imagem / Nome\" com 20 questões "
                              "precisa de pelo menos 20 termos diferentes; "
                              "em \"Tema: Concreto\" há apenas 10.");
        // No entry has this theme, and the message says so instead of giving a count.
        QTest::newRow("empty theme")
            << QStringLiteral("Tema: Escadas") << 6 << QStringLiteral("10")
            << QStringLiteral("O teste \"Nome / Significado\" com 10 questões "
                              "precisa de pelo menos 10 termos diferentes; em "
                              "\"Tema: Escadas\" não há nenhum.");
        QTest::newRow("no favourites")
            << QStringLiteral("Meus favoritos") << 7 << QStringLiteral("10")
            << QStringLiteral("O teste \"Sinônimos / Nome\" com 10 questões "
                              "precisa de pelo menos 10 termos diferentes; em "
                              "\"Meus favoritos\" não há nenhum.");
    }
    void tooFewInTheScope()
    {
        QFETCH(QString, scope);
        QFETCH(int, kind);
        QFETCH(QString, length);
        QFETCH(QString, message);
        open(twoThemes(), false);
        chooseScope(scope);
        choose(kind, length);
        // Only the one message appears. The chooser stays in front and no answer is stored.
        QCOMPARE(scripted().messageTexts(), QStringList{message});
        QCOMPARE(frontPanel(), QStringLiteral("Panel1"));
        QCOMPARE(quiz->studyFile()->history().size(), 0);
    }

    // The chart of a kind is drawn from the known history: a mark at each run's
    // share, spread over the plot in time order.
    void progressChart()
    {
        writeKnownHistory();
        open(quizEntries());
        click(QStringLiteral("ButtonProgresso"));
        QCOMPARE(frontPanel(), QStringLiteral("PanelProgresso"));
        QCOMPARE(text(QStringLiteral("Label9")), QStringLiteral("Meu progresso"));
        // Index 1 is kind 2, whose items follow kind numbers from 0.
        w<QComboBox>(QStringLiteral("ComboBoxTipo"))->setCurrentIndex(1);
        auto* chart = w<ProgressChart>(QStringLiteral("ChartProgresso"));
        const QImage picture = chart->grab().toImage();
        const QRectF plot = chart->plotArea();
        // Rights per run over four answers: 2, 4, 0 and 3 give 0.5, 1, 0 and 0.75.
        const double shares[] = {0.5, 1.0, 0.0, 0.75};
        const QColor line = ProgressChart::lineColor;
        for (int i = 0; i < 4; ++i) {
            // The four runs are spread evenly: run i at left + width * i / 3, with its height as
            // its share of the plot.
            const QPoint mark(qRound(plot.left() + plot.width() * i / 3.0),
                              qRound(plot.bottom() - plot.height() * shares[i]));
            QCOMPARE(QColor(picture.pixel(mark)), line);
            // Off the line, a mark's width above or below, the card shows.
            const QPoint beside(mark.x(), mark.y() + (shares[i] > 0.5 ? 12 : -12));
            QVERIFY2(QColor(picture.pixel(beside)) != line,
                     qPrintable(QStringLiteral("run %1").arg(i)));
        }
        // Kind 5 has one run, at 100%, in the middle.
        w<QComboBox>(QStringLiteral("ComboBoxTipo"))->setCurrentIndex(4);
        const QImage one = chart->grab().toImage();
        QCOMPARE(QColor(one.pixel(QPointF(plot.center().x(), plot.top()).toPoint())), line);
        QCOMPARE(QColor(one.pixel(QPointF(plot.left(), plot.top()).toPoint())) == line, false);

        // The most-missed terms, most first, each a link to its entry.
        QCOMPARE(w<QPushButton>(QStringLiteral("LinkTermo1"))->text(),
                 QStringLiteral("Viga (4 erros)"));
        QCOMPARE(w<QPushButton>(QStringLiteral("LinkTermo2"))->text(),
                 QStringLiteral("Laje (2 erros)"));
        QCOMPARE(w<QPushButton>(QStringLiteral("LinkTermo3"))->text(),
                 QStringLiteral("Telha (1 erro)"));
        // Only three terms were missed, so the fourth link is hidden, and so is the "no misses"
        // label.
        QVERIFY(!w<QPushButton>(QStringLiteral("LinkTermo4"))->isVisible());
        QVERIFY(!w<QLabel>(QStringLiteral("LabelSemErros"))->isVisible());
        click(QStringLiteral("LinkTermo2"));
        // Following a link closes the quiz and shows that entry in the main window.
        QVERIFY(!quiz->isVisible());
        QCOMPARE(program->selectedEntry(), QStringLiteral("Laje"));
        QCOMPARE(program->panelInFront(), QStringLiteral("Panel2"));
    }

    // The history saved as CSV and read back: a header in Portuguese and one
    // row per answer.
    void historyAsCsv()
    {
        writeKnownHistory();
        open(quizEntries());
        click(QStringLiteral("ButtonProgresso"));
        const QString file = installation().file(QStringLiteral("histórico"));
        // Queues the answer for the save dialog: the path, given without an extension, and the
        // value 0.
        scripted().saveChoices.append({file, 0});
        click(QStringLiteral("ButtonSalvarCsv"));
        QCOMPARE(scripted().eventsOf(platform::ScriptedPlatform::Kind::SaveDialog).size(), 1);
        QFile saved(file + QStringLiteral(".csv"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QByteArray bytes = saved.readAll();
        // The file starts with the UTF-8 byte order mark, EF BB BF, skipped before splitting into
        // CRLF lines.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines =
            QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // A header plus one line per stored answer: 16 from the kind-2 runs and one from kind 5.
        QCOMPARE(lines.size(), 1 + 17);
        QCOMPARE(lines[0], QStringLiteral("Data,Hora,Tipo,Questões,Revisão,Termo,Resultado"));
        QCOMPARE(lines[1],
                 QStringLiteral("2026-01-05,14:15:00,Significado / Nome,4,não,Degrau,acerto"));
        // The third line of the first run is its first miss, Viga, because each run lists its
        // right answers first.
        QCOMPARE(lines[3],
                 QStringLiteral("2026-01-05,14:15:00,Significado / Nome,4,não,Viga,erro"));
        QCOMPARE(lines[17],
                 QStringLiteral("2026-01-14,08:00:00,Nome / Imagens,1,não,Pilar,acerto"));
        // The seven misses that writeKnownHistory wrote.
        QCOMPARE(lines.filter(QStringLiteral(",erro")).size(), 7);
        QVERIFY(scripted().messageTexts().isEmpty());
    }

    // A damaged study file: told once, kept aside as it was, a new one started,
    // and the quiz goes on keeping answers.
    void damagedStudyFile()
    {
        // Writes plain text where the study database should be, creating its folder first.
        QDir().mkpath(QFileInfo(studyPath()).absolutePath());
        {
            QFile f(studyPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("isto não é um banco de dados");
        }
        open(quizEntries());
        QCOMPARE(messagesAtOpen.size(), 1);
        QVERIFY2(messagesAtOpen[0].contains(QStringLiteral("danificado")),
                 qPrintable(messagesAtOpen[0]));
        // The damaged bytes are kept unchanged beside the study file under the ".danificado"
        // suffix.
        QFile aside(studyPath() + QStringLiteral(".danificado"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("isto não é um banco de dados"));
        choose(3, QStringLiteral("10"));
        answer(3, false);
        // Showing the quiz again shows no new box, and the fresh file holds the one answer given.
        reopenQuiz();
        QVERIFY(scripted().messageTexts().isEmpty());
        QCOMPARE(quiz->studyFile()->history().size(), 1);
    }

    // The study's texts on the chooser and the progress page read on the
    // accent colour the quiz takes (the swatches' second colours, and a dark
    // one for the other side of the rule); the chart keeps its white card.
    void studyTextsReadOnEveryAccent_data()
    {
        QTest::addColumn<QColor>("accent");
        // Twelve accents for the tool bar: the swatches' second colours, plus a dark blue from the
        // other side of the rule.
        for (const QColor& c : {QColor(175, 175, 174), QColor(232, 169, 145), QColor(145, 185, 216),
                                QColor(191, 176, 213), QColor(151, 195, 151), QColor(138, 183, 255),
                                QColor(227, 196, 161), QColor(145, 193, 231), QColor(199, 154, 206),
                                QColor(145, 198, 191), QColor(198, 192, 173), QColor(0, 60, 110)})
            QTest::addRow("%s", qPrintable(c.name())) << c;
    }
    void studyTextsReadOnEveryAccent()
    {
        QFETCH(QColor, accent);
        writeKnownHistory();
        open(quizEntries());
        auto* bar = program->child("Panel4");
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, accent);
        bar->setPalette(palette);
        reopenQuiz();
        // Each named control's area of a grab of the whole window must show the accent as its
        // ground, and its text must reach a contrast ratio of 4.5 against it.
        const auto check = [&](const char* const names[], size_t count) {
            const QImage shot = quiz->grab().toImage();
            for (size_t i = 0; i < count; ++i) {
                QWidget* c = w(QLatin1String(names[i]));
                const InkOnGround seen =
                    inkOnGround(shot, QRect(c->mapTo(quiz, QPoint(0, 0)), c->size()));
                QCOMPARE(seen.ground, accent);
                QVERIFY2(seen.contrast >= 4.5,
                         qPrintable(
                             QStringLiteral("%1: %2 on %3 (%4)")
                                 .arg(QLatin1String(names[i]), seen.ink.name(), seen.ground.name())
                                 .arg(seen.contrast)));
            }
        };
        // The chooser's scope and review labels, then the progress page's labels and first
        // most-missed link.
        const char* const chooser[] = {"LabelEscopo", "LabelRevisar"};
        check(chooser, 2);
        click(QStringLiteral("ButtonProgresso"));
        const char* const progress[] = {"LabelProgresso", "LabelTipo", "LabelMaisErrados",
                                        "LinkTermo1"};
        check(progress, 4);
        auto* chart = w<ProgressChart>(QStringLiteral("ChartProgresso"));
        // A pixel near the chart's top-right corner keeps the card colour whatever the accent.
        QCOMPARE(QColor(chart->grab().toImage().pixel(chart->width() - 4, 4)),
                 ProgressChart::cardColor);
    }
};

// Creates the application the widgets need, then runs every test slot of TestQuiz.
QTEST_MAIN(TestQuiz)
#include "test_quiz.moc"
