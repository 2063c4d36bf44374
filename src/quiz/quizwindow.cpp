#include "quizwindow.h"

#include "data/dictionary.h"
#include "lookup/lookupsql.h"
#include "platform/platform.h"
#include "settings/textcolor.h"
#include "study/history.h"
#include "study/schedule.h"
#include "ui_quizwindow.h"
#include "widgets/captionpictures.h"
#include "widgets/controls.h"

#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSaveFile>
#include <algorithm>

namespace {

const QColor designPanelColor(175, 175, 174);
const QColor captionColor(68, 71, 73);
const QColor rightColor(0, 128, 0);
const QColor wrongColor(255, 0, 0);

// Colours go through the style sheet: the form's own style sheet would
// otherwise reset a palette colour whenever the control is polished again.
// The name selector keeps the colour off the controls inside.
void paint(QWidget* w, const QColor& color)
{
    w->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(w->objectName(), color.name()));
}

// A question panel on the accent colour: the options' captions stand on it
// directly, so they take the text colour that reads on it.
void paintPanel(QWidget* panel, const QColor& color)
{
    panel->setStyleSheet(QStringLiteral("#%1 { background: %2; } #%1 QRadioButton { color: %3; }")
                             .arg(panel->objectName(), color.name(), textcolor::on(color).name()));
}

// Keeps answers off the panel's right edge.
constexpr int edgeMargin = 8;

// Unchecks a radio button of an exclusive group, which Qt refuses while the
// group is exclusive.
void uncheck(QRadioButton* rb)
{
    rb->setAutoExclusive(false);
    rb->setChecked(false);
    rb->setAutoExclusive(true);
}

// Options grow with their text so long captions are not clipped; the design
// width is their minimum. One wider than the panel still has room for is cut
// with "…" and shows itself whole as its tooltip.
void setOptionText(QRadioButton* rb, const QString& text)
{
    rb->ensurePolished();
    rb->setText(text);
    const int room = rb->parentWidget()->width() - rb->x() - edgeMargin;
    QString shown = text;
    if (rb->sizeHint().width() > room) {
        const QFontMetrics fm = rb->fontMetrics();
        const int besideText = rb->sizeHint().width() - fm.horizontalAdvance(text);
        shown = fm.elidedText(text, Qt::ElideRight, room - besideText);
        rb->setText(shown);
    }
    rb->setToolTip(shown == text ? QString() : text);
    // A screen reader reads the whole option, not the part that fits.
    rb->setAccessibleName(text);
    rb->resize(std::min(rb->sizeHint().width(), room), rb->height());
}

// A wrapped text needing more room than its label has is cut after a whole
// word with "…" and shows itself whole as its tooltip: a line of the label
// crossed by what lies below it, or cut off halfway, could not be read.
void setWrappedText(QLabel* label, const QString& text)
{
    label->ensurePolished();
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | Qt::TextWordWrap;
    const QFontMetrics fm = label->fontMetrics();
    const auto fits = [&](const QString& t) {
        const QRect needed = fm.boundingRect(room, flags, t);
        return needed.height() <= room.height() && needed.width() <= room.width();
    };
    QString shown = text;
    if (!fits(text)) {
        QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        do {
            words.removeLast();
            shown = words.join(QLatin1Char(' ')) + QChar(0x2026);
        } while (!words.isEmpty() && !fits(shown));
        // Not even the first word fits a line: cut inside it.
        if (words.isEmpty()) shown = fm.elidedText(text, Qt::ElideRight, room.width());
    }
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

void loadPicture(QWidget* box, const QString& imagem)
{
    // Only this path is tried; without a file the control keeps what it showed.
    const QString path = quiz::mediaPath(imagem);
    if (QFileInfo(path).isFile()) qobject_cast<ImageBox*>(box)->loadFromFile(path);
}

void showText(QWidget* w, const QString& text)
{
    if (auto* rb = qobject_cast<QRadioButton*>(w))
        setOptionText(rb, text);
    else if (auto* label = qobject_cast<QLabel*>(w); label->wordWrap())
        setWrappedText(label, text);
    else
        label->setText(text);
}

} // namespace

// The longest review run: the longest run the chooser offers.
constexpr int longestReview = 100;

const QString programCaption = QStringLiteral("Dicionário Obravix Desktop");

QuizWindow::QuizWindow(Dictionary* dataModule, std::function<QColor()> toolBarColor,
                       QWidget* parent, const QString& studyFile)
    : QDialog(parent), ui(std::make_unique<Ui::QuizWindow>()), dm(dataModule),
      toolBarColor(std::move(toolBarColor)),
      studyPath(studyFile.isEmpty() ? study::StudyFile::defaultPath() : studyFile)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmQuiz"));
    // The ten most-missed terms of the progress page, each a link to its entry.
    for (size_t i = 0; i < missedLinks.size(); ++i) {
        auto* link = new QPushButton(ui->PanelProgresso);
        link->setObjectName(QStringLiteral("LinkTermo%1").arg(i + 1));
        link->setGeometry(566, 92 + int(i) * 27, 200, 25);
        link->setCursor(Qt::PointingHandCursor);
        link->setFlat(true);
        link->hide();
        missedLinks[i] = link;
    }
    for (const quiz::Kind& rule : quiz::kinds()) {
        KindControls k = findControls(rule);
        if (rule.layout == quiz::Layout::Options) {
            for (int choice = 0; choice < 5; ++choice)
                k.choices[size_t(choice)] = k.options[size_t(quiz::optionOf(rule, choice))];
            for (QRadioButton* rb : k.options)
                rb->setMinimumWidth(rb->width());
        }
        kinds.push_back(k);
    }

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(791, 478);
    // The window colour, RGB(48,50,52) from the form's style sheet, shows as a
    // 2-pixel frame around the client area.
    paint(ui->Panel20, captionColor);
    paint(ui->PanelResposta, Qt::white);
    paint(ui->Panel8, rightColor);
    setPanelColors(designPanelColor);
    ui->Image2->setPicture(captionpictures::picture(QStringLiteral("close")));
    new WindowDragger(this, {ui->Label9});

    ui->ComboBoxEscopo->addItem(QStringLiteral("Todo o dicionário"));
    ui->ComboBoxEscopo->addItem(QStringLiteral("Meus favoritos"));
    for (const lookup::Theme& theme : lookup::themes())
        ui->ComboBoxEscopo->addItem(QStringLiteral("Tema: ") + theme.label);
    for (const quiz::Kind& rule : quiz::kinds())
        ui->ComboBoxTipo->addItem(quiz::title(rule.number));
    ui->PanelProgresso->lower();

    connectHandlers();
}

QuizWindow::~QuizWindow() = default;

template <typename T> T* QuizWindow::control(const QString& name) const
{
    T* found = findChild<T*>(name);
    Q_ASSERT_X(found, "QuizWindow", qPrintable(name));
    return found;
}

QuizWindow::KindControls QuizWindow::findControls(const quiz::Kind& rule) const
{
    const quiz::FormControls& form = rule.form;
    const auto numbered = [](const char* prefix, int number) {
        return QLatin1String(prefix) + QString::number(number);
    };
    KindControls k{control<QToolButton>(QLatin1String(form.chooser)),
                   control<QWidget>(QLatin1String(form.panel)),
                   control<QPushButton>(QLatin1String(form.next)),
                   {},
                   control<QWidget>(QLatin1String(form.question)),
                   {}};
    for (int i = 0; i < 5; ++i) {
        k.options[size_t(i)] = control<QRadioButton>(numbered("RadioButton", form.firstOption + i));
        if (form.choicePrefix)
            k.choices[size_t(i)] =
                control<QWidget>(numbered(form.choicePrefix, form.firstChoice + i));
    }
    return k;
}

void QuizWindow::connectHandlers()
{
    for (const quiz::Kind& rule : quiz::kinds()) {
        const int number = rule.number;
        const KindControls& k = kind(number);
        connect(k.chooser, &QToolButton::clicked, this, [this, number] { startRun(number); });
        connect(k.next, &QPushButton::clicked, this, [this, number] { checkAnswer(number); });
        // Qt needs unique object names, so each question panel has its own
        // "Novo teste" and "Reiniciar" buttons.
        connect(control<QPushButton>(QLatin1String(rule.form.newRun)), &QPushButton::clicked, this,
                &QuizWindow::showChooser);
        connect(control<QPushButton>(QLatin1String(rule.form.restart)), &QPushButton::clicked, this,
                &QuizWindow::restartRun);
        if (rule.layout == quiz::Layout::Options) continue;
        for (QWidget* choice : k.choices) {
            const auto choose = [this, number, choice] { chooseByClick(number, choice); };
            if (auto* picture = qobject_cast<ImageBox*>(choice))
                connect(picture, &ImageBox::clicked, this, choose);
            else
                connect(qobject_cast<ClickLabel*>(choice), &ClickLabel::clicked, this, choose);
        }
    }
    // Those of the results page.
    connect(ui->Button3_8, &QPushButton::clicked, this, &QuizWindow::showChooser);
    connect(ui->Button2_8, &QPushButton::clicked, this, &QuizWindow::restartRun);

    // The close picture follows the pointer and the button.
    auto show = [this](const char* name) {
        ui->Image2->setPicture(captionpictures::picture(QString::fromLatin1(name)));
    };
    connect(ui->Image2, &ImageBox::mouseEntered, this, [show] { show("close-mo"); });
    connect(ui->Image2, &ImageBox::mousePressed, this, [show] { show("close-mc"); });
    connect(ui->Image2, &ImageBox::mouseReleased, this, [show] { show("close"); });
    connect(ui->Image2, &ImageBox::mouseLeft, this, [show] { show("close"); });
    connect(ui->Image2, &ImageBox::clicked, this, &QuizWindow::reject);

    connect(ui->ButtonRevisar, &QPushButton::clicked, this, &QuizWindow::startReview);
    connect(ui->ButtonProgresso, &QPushButton::clicked, this, &QuizWindow::showProgress);
    connect(ui->ComboBoxTipo, &QComboBox::currentIndexChanged, this, [this] {
        if (ui->PanelProgresso->isVisible()) showProgress();
    });
    connect(ui->ButtonSalvarCsv, &QPushButton::clicked, this, &QuizWindow::saveHistory);
    connect(ui->ButtonVoltar, &QPushButton::clicked, this, &QuizWindow::showChooser);
    for (QPushButton* link : missedLinks)
        connect(link, &QPushButton::clicked, this, [this, link] {
            // The term's entry shows in the main window, which the quiz covers.
            const QString nome = link->property("term").toString();
            reject();
            Q_EMIT entryRequested(nome);
        });
}

void QuizWindow::setPanelColors(const QColor& color)
{
    for (QWidget* panel : {ui->Panel1, ui->PanelResultado, ui->PanelProgresso})
        paintPanel(panel, color);
    for (const KindControls& k : kinds)
        paintPanel(k.panel, color);
    // The study's texts stand on the accent colour directly.
    const QString text = textcolor::on(color).name();
    const std::pair<QLabel*, int> labels[] = {{ui->LabelEscopo, 13},      {ui->LabelRevisar, 12},
                                              {ui->LabelProgresso, 29},   {ui->LabelTipo, 13},
                                              {ui->LabelMaisErrados, 13}, {ui->LabelSemErros, 12}};
    for (const auto& [label, size] : labels)
        label->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;%3")
                                 .arg(size)
                                 .arg(text, label == ui->LabelMaisErrados
                                                ? QStringLiteral(" font-weight: bold;")
                                                : QString()));
    for (QPushButton* link : missedLinks)
        link->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 13px; "
                                           "text-decoration: underline; border: none; "
                                           "text-align: left; }")
                                .arg(text));
}

void QuizWindow::openStudy()
{
    if (!study) {
        study = std::make_unique<study::StudyFile>(studyPath);
        study->open();
    }
    tellStudyNotice();
}

void QuizWindow::tellStudyNotice()
{
    const QString notice = study ? study->takeNotice() : QString();
    if (!notice.isEmpty())
        platform::current().message(programCaption, notice, platform::Icon::Warning);
}

void QuizWindow::refreshReviewCount()
{
    const int due = study ? study->dueCount(platform::current().now().date()) : 0;
    ui->LabelRevisar->setText(study::dueText(due));
    ui->ButtonRevisar->setEnabled(due > 0);
}

quiz::Scope QuizWindow::chosenScope() const
{
    const int item = ui->ComboBoxEscopo->currentIndex();
    if (item == 1) return {quiz::Scope::From::Favorites, {}};
    if (item >= 2 && item - 2 < lookup::themes().size())
        return {quiz::Scope::From::Theme, lookup::themes()[item - 2].slug};
    return {};
}

bool QuizWindow::scopeHasEnough(int kindNumber, const quiz::Scope& scope, int questions)
{
    // The whole dictionary keeps the quiz as it always was.
    if (scope.from == quiz::Scope::From::Dictionary) return true;
    const quiz::ScopedStatement count = quiz::eligibleCount(kindNumber, scope);
    const std::optional<int> eligible = dm->countWithin(count.sql, count.values);
    if (!eligible) return false;
    const int found = *eligible;
    const int needed = quiz::entriesNeeded(questions);
    if (found >= needed) return true;
    const QString where = ui->ComboBoxEscopo->currentText();
    platform::current().message(
        programCaption,
        QStringLiteral("O teste \"%1\" com %2 questões precisa de pelo menos %3 termos "
                       "diferentes; em \"%4\" %5.")
            .arg(quiz::title(kindNumber))
            .arg(questions)
            .arg(needed)
            .arg(where, found == 0   ? QStringLiteral("não há nenhum")
                        : found == 1 ? QStringLiteral("há apenas 1")
                                     : QStringLiteral("há apenas %1").arg(found)),
        platform::Icon::Information);
    return false;
}

void QuizWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring from the taskbar is no new showing; it would end the question.
    if (event->spontaneous()) return;
    const QSize screen = platform::current().screenSize();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    prepareShowing();
}

void QuizWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape is the keyboard's way out, as the close picture is the mouse's;
    // it asks first, so a key struck by mistake does not throw a run away.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (platform::current().question(programCaption, QStringLiteral("Deseja encerrar o teste?"),
                                         platform::Icon::Confirmation))
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool QuizWindow::focusNextPrevChild(bool next)
{
    // The chooser, the question panels and the results share one place.
    return focusPastCovered(this, [this, next] { return QDialog::focusNextPrevChild(next); });
}

void QuizWindow::prepareShowing()
{
    setPanelColors(toolBarColor ? toolBarColor() : designPanelColor);
    ui->Label9->setText(QStringLiteral("Quiz"));
    ui->Panel1->raise();
    openStudy();
    refreshReviewCount();
}

void QuizWindow::startRun(int kindNumber)
{
    const int questions = ui->ComboBox1->currentText().toInt();
    const quiz::Scope scope = chosenScope();
    if (!scopeHasEnough(kindNumber, scope, questions)) return;
    runScope = scope;
    reviewRun = false;
    currentKind = kindNumber;
    beginRun(kindNumber, questions, false);
}

void QuizWindow::startReview()
{
    openStudy();
    const QList<study::DueTerm> due = study->due(platform::current().now().date(), longestReview);
    // Nothing due (a review done, "Reiniciar" pressed): back to the chooser,
    // which says so.
    if (due.isEmpty()) {
        showChooser();
        return;
    }
    reviewTerms = due;
    reviewRun = true;
    runScope = {};
    currentKind = due.first().kind;
    beginRun(currentKind, int(due.size()), true);
}

void QuizWindow::beginRun(int kindNumber, int questions, bool review)
{
    rightAnswers.clear();
    wrongAnswers.clear();
    excludedValues.clear();
    rightCount = 0;
    questionNumber = 1;
    questionCount = questions;
    ui->PanelResposta->hide();
    openStudy();
    runId = study->startRun(platform::current().now(), review ? 0 : kindNumber, questions, review);
    tellStudyNotice();
    drawNext(1);
}

// Question n of the run on its kind's panel: the run's kind, or in a review
// the kind the term was missed in.
void QuizWindow::drawNext(int n)
{
    const int kindNumber = reviewRun ? reviewTerms[n - 1].kind : currentKind;
    currentKind = kindNumber;
    const KindControls& k = kind(kindNumber);
    k.next->setEnabled(true);
    drawQuestion(kindNumber, n);
    k.panel->raise();
}

void QuizWindow::restartRun()
{
    if (reviewRun)
        startReview();
    else
        startRun(currentKind);
}

void QuizWindow::showChooser()
{
    ui->Panel1->raise();
    ui->Label9->setText(QStringLiteral("Quiz"));
    refreshReviewCount();
}

// --- Progress ------------------------------------------------------------------

void QuizWindow::showProgress()
{
    openStudy();
    ui->Label9->setText(QStringLiteral("Meu progresso"));
    const int kindNumber = ui->ComboBoxTipo->currentIndex() + 1;
    ui->ChartProgresso->setRuns(study::sharesOf(study->shares(), kindNumber));
    const QList<study::Missed> missed = study->mostMissed(int(missedLinks.size()));
    for (size_t i = 0; i < missedLinks.size(); ++i) {
        QPushButton* link = missedLinks[i];
        const bool shown = qsizetype(i) < missed.size();
        link->setVisible(shown);
        if (!shown) continue;
        const study::Missed& m = missed[qsizetype(i)];
        link->setProperty("term", m.term);
        link->setText(QStringLiteral("%1 (%2 %3)")
                          .arg(m.term)
                          .arg(m.misses)
                          .arg(m.misses == 1 ? QStringLiteral("erro") : QStringLiteral("erros")));
        link->setToolTip(QStringLiteral("Abrir o verbete \"%1\"").arg(m.term));
    }
    ui->LabelSemErros->setVisible(missed.isEmpty());
    ui->PanelProgresso->raise();
}

void QuizWindow::saveHistory()
{
    openStudy();
    const platform::SaveChoice choice =
        platform::current().saveFileName(this, QStringLiteral("Arquivo CSV|*.csv"));
    if (choice.fileName.isEmpty()) return;
    QString name = choice.fileName;
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".csv");
    QSaveFile file(name);
    const QByteArray csv = study::historyCsv(study->history(), quiz::title);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        platform::current().message(
            programCaption,
            QStringLiteral("Não foi possível salvar o histórico em %1.\r\n%2")
                .arg(QDir::toNativeSeparators(name), file.errorString()),
            platform::Icon::Error);
    }
}

void QuizWindow::showAnswer(bool right)
{
    ui->Label12->setText(right ? QStringLiteral("Acertou!") : QStringLiteral("Errou!"));
    ui->Image3->setPicture(resourcePicture(right ? QStringLiteral(":/art/acertou.svg")
                                                 : QStringLiteral(":/art/errou.svg"),
                                           QSize(64, 64)));
    paint(ui->Panel8, right ? rightColor : wrongColor);
    ui->PanelResposta->show();
    ui->PanelResposta->raise();
    platform::current().processEvents();
    platform::current().sleep(1000);
    ui->PanelResposta->hide();
    ui->PanelResposta->lower();
}

void QuizWindow::showResults()
{
    ui->Label9->setText(QStringLiteral("Resultados do Quiz"));
    ui->Label2->setText(quiz::rightAnswersText(rightCount, questionCount, rightAnswers));
    ui->Label3->setText(quiz::wrongAnswersText(rightCount, questionCount, wrongAnswers));
    const quiz::ResultsChart chart = quiz::resultsChart(rightCount, questionCount);
    ui->Shape1->setGeometry(ui->Shape1->x(), chart.greenTop, ui->Shape1->width(),
                            chart.greenHeight);
    ui->Shape2->setGeometry(ui->Shape2->x(), chart.redTop, ui->Shape2->width(), chart.redHeight);
    ui->Label6->setText(QString::number(chart.rightPercent) + QLatin1Char('%'));
    ui->Label7->setText(QString::number(chart.wrongPercent) + QLatin1Char('%'));
    ui->Label6->move(ui->Label6->x(), chart.rightLabelTop);
    ui->Label7->move(ui->Label7->x(), chart.wrongLabelTop);
    ui->PanelResultado->raise();
    kind(currentKind).next->setEnabled(false);
}

// --- Questions ---------------------------------------------------------------

void QuizWindow::shuffleChoices(int kindNumber)
{
    const quiz::Kind& rule = quiz::kind(kindNumber);
    const KindControls& k = kind(kindNumber);
    const auto& places = quiz::slotPlaces(rule.layout);
    QSet<int> used;
    if (rule.layout == quiz::Layout::Options) {
        for (QRadioButton* rb : k.options)
            rb->move(rb->x(), places[quiz::drawSlot(used, random)]);
        return;
    }
    const bool inARow = rule.layout == quiz::Layout::Pictures;
    for (QWidget* c : k.choices) {
        const int place = places[quiz::drawSlot(used, random)];
        c->move(inARow ? place : c->x(), inARow ? c->y() : place);
    }
    // Each option follows its picture (under it) or its description (beside it).
    for (int choice = 0; choice < 5; ++choice) {
        QRadioButton* rb = k.options[quiz::optionOf(rule, choice)];
        const QWidget* c = k.choices[choice];
        rb->move(inARow ? c->x() + 5 : rb->x(), inARow ? rb->y() : c->y());
    }
}

void QuizWindow::drawQuestion(int kindNumber, int n)
{
    const quiz::Kind& rule = quiz::kind(kindNumber);
    const KindControls& k = kind(kindNumber);
    questionNumber = n;
    ui->PanelResposta->hide();
    k.next->setEnabled(true);
    if (rule.focusNext) k.next->setFocus();
    random.reseed(platform::current().tickCount());
    for (QRadioButton* rb : k.options)
        rb->hide();
    shuffleChoices(kindNumber);

    const auto pick = [this](const lookup::Pick& pick) {
        if (runScope.from == quiz::Scope::From::Dictionary) return dm->pick(pick);
        const quiz::ScopedStatement scoped = quiz::scopedPick(pick, runScope);
        return dm->pickWithin(scoped.sql, scoped.values);
    };
    // The correct row is the term and its prompt column: drawn at random, or
    // in a review the term as it was missed.
    QString term;
    QString prompt;
    if (reviewRun) {
        term = reviewTerms[n - 1].term;
        prompt = reviewTerms[n - 1].value;
    } else {
        const std::optional<QList<Entry>> correct =
            pick(quiz::correctAnswerPick(kindNumber, excludedValues));
        // A failing statement has been reported; the window stays as it is now.
        if (!correct) return;
        const Entry row = correct->value(0);
        term = row.value(quiz::columnName(quiz::Column::Nome));
        prompt = row.value(quiz::columnName(rule.prompt));
    }
    askedTerm = term;
    askedValue = prompt;
    // Every column a kind reads of its correct row is one of these two.
    const auto field = [&](quiz::Column c) {
        Q_ASSERT(c == quiz::Column::Nome || c == rule.prompt);
        return c == quiz::Column::Nome ? term : prompt;
    };
    correctAnswer = field(rule.answer);
    listedAnswer = field(rule.listed);
    // What must not come back in this run, and that no distractor may be.
    const QString excluded = field(rule.excluded);
    excludedValues.append(excluded);
    if (rule.questionIsPicture)
        loadPicture(k.question, field(rule.question));
    else
        showText(k.question, quiz::questionText(rule, field(rule.question), term));
    showChoice(kindNumber, 0, field(rule.choice), term);

    const std::optional<QList<Entry>> distractors =
        pick(quiz::distractorPick(kindNumber, excluded));
    if (!distractors) return;
    // The first row is passed over; past the last row the last one repeats.
    for (int choice = 1; choice < 5; ++choice) {
        const qsizetype row = std::min<qsizetype>(choice, distractors->size() - 1);
        const Entry shown = row < 0 ? Entry() : distractors->at(row);
        showChoice(kindNumber, choice, shown.value(quiz::columnName(rule.choice)), term);
    }

    setWindowTitle(quiz::questionCaption(n, questionCount));
    ui->Label9->setText(quiz::questionTitle(n, questionCount));
    for (QRadioButton* rb : k.options)
        uncheck(rb);
    for (QRadioButton* rb : k.options)
        rb->show();
}

void QuizWindow::showChoice(int kindNumber, int choice, const QString& value, const QString& term)
{
    const quiz::Kind& rule = quiz::kind(kindNumber);
    QWidget* shown = kind(kindNumber).choices[choice];
    if (rule.layout == quiz::Layout::Pictures)
        loadPicture(shown, value);
    else {
        const QString text = quiz::choiceText(rule, value, term, choice == 0);
        showText(shown, text);
        // The option beside a description has no caption of its own.
        kind(kindNumber).options[size_t(quiz::optionOf(rule, choice))]->setAccessibleName(text);
    }
}

// --- Answers -----------------------------------------------------------------

void QuizWindow::checkAnswer(int kindNumber)
{
    const KindControls& k = kind(kindNumber);
    const bool chosen = std::any_of(k.options.begin(), k.options.end(),
                                    [](QRadioButton* rb) { return rb->isChecked(); });
    if (!chosen) {
        platform::current().message(QStringLiteral("Dicionário Obravix Desktop"),
                                    QStringLiteral("Você precisa marcar uma das opções!"),
                                    platform::Icon::None);
        return;
    }
    const bool right = k.options[quiz::kind(kindNumber).correctOption]->isChecked();
    k.next->setEnabled(false);
    if (right)
        rightAnswers = quiz::appendAnswer(rightAnswers, listedAnswer);
    else
        wrongAnswers = quiz::appendAnswer(wrongAnswers, listedAnswer);
    // Kept before anything else happens: a crash from here on loses nothing.
    if (runId != 0 && !askedTerm.isEmpty()) {
        study->recordAnswer(runId, kindNumber, askedTerm, askedValue, right,
                            platform::current().now().date());
        tellStudyNotice();
    }
    platform::current().processEvents();
    if (right) ++rightCount;
    showAnswer(right);
    if (questionNumber == questionCount)
        showResults();
    else
        drawNext(questionNumber + 1);
}

void QuizWindow::chooseByClick(int kindNumber, QObject* sender)
{
    const KindControls& k = kind(kindNumber);
    for (int choice = 0; choice < 5; ++choice)
        if (k.choices[choice] == sender)
            k.options[quiz::optionOf(quiz::kind(kindNumber), choice)]->setChecked(true);
}
