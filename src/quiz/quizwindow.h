#pragma once

#include "quizlogic/quizlogic.h"
#include "study/studyfile.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class QuizWindow;
}
class QPushButton;
class QRadioButton;
class QToolButton;
class Dictionary;

// The quiz: a chooser of the kinds of five-option question (quiz::kinds()),
// the questions of one run drawn at random from the dictionary (or a theme,
// or the favourites), a one-second popup after each answer, and the results
// page. Every answer is kept in the user's study file: the terms missed come
// back in "Revisar erros" on their days, and "Meu progresso" charts the runs.
class QuizWindow : public QDialog
{
    Q_OBJECT
public:
    // toolBarColor gives the main window's accent colour 2, which the quiz's
    // panels take on each time it is shown; without it the design colour stays.
    // studyFile: where answers are kept; empty for the user's own
    // (study::StudyFile::defaultPath()).
    QuizWindow(Dictionary* dataModule, std::function<QColor()> toolBarColor,
               QWidget* parent = nullptr, const QString& studyFile = {});
    ~QuizWindow() override;

    // Run state, kept from one run to the next until a new run starts.
    QString correctAnswer;
    QString rightAnswers;
    QString wrongAnswers;
    // The excluded value of each question so far: none comes back in the run.
    QStringList excludedValues;
    int rightCount = 0;
    int questionNumber = 1;
    int questionCount = 20;
    int currentKind = 1;
    bool reviewRun = false;

    // Puts question n of a run of the kind on the kind's panel.
    void drawQuestion(int kindNumber, int n);
    void showResults();
    // The study file, opened at the first showing.
    study::StudyFile* studyFile() const { return study.get(); }

Q_SIGNALS:
    // A term of the most-missed list was clicked: its entry should be shown.
    void entryRequested(const QString& nome);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The controls of one kind, found by the names its row of quiz::kinds()
    // gives; what they show is decided by that row.
    struct KindControls
    {
        QToolButton* chooser;
        QWidget* panel;
        QPushButton* next;
        // In number order.
        std::array<QRadioButton*, 5> options;
        // A picture box or a label.
        QWidget* question;
        // In choice order, the correct one first: pictures, descriptions, or
        // the options themselves when they carry the captions.
        std::array<QWidget*, 5> choices;
    };
    const KindControls& kind(int number) const { return kinds[size_t(number - 1)]; }
    template <typename T> T* control(const QString& name) const;
    KindControls findControls(const quiz::Kind& rule) const;

    void connectHandlers();
    // The window as each showing starts it: the chooser in front.
    void prepareShowing();
    // "Novo teste": back to the chooser.
    void showChooser();
    // A kind's button on the chooser: a run of it in the chosen scope.
    void startRun(int kindNumber);
    // "Reiniciar": the same run again, or the review again.
    void restartRun();
    // "Revisar erros": a run of the terms due today, each in its own kind.
    void startReview();
    void beginRun(int kindNumber, int questions, bool review);
    void drawNext(int n);
    void shuffleChoices(int kindNumber);
    void showChoice(int kindNumber, int choice, const QString& value, const QString& term);
    // A picture or description clicked checks the option that goes with it.
    void chooseByClick(int kindNumber, QObject* sender);
    // "Próximo >>" of a kind.
    void checkAnswer(int kindNumber);
    void showAnswer(bool right);
    // "Meu progresso" and its kind chooser; "Salvar histórico".
    void showProgress();
    void saveHistory();

    void setPanelColors(const QColor& color);
    // Opens the study file if it is not, and tells the user once what became
    // of a damaged one.
    void openStudy();
    void tellStudyNotice();
    void refreshReviewCount();
    quiz::Scope chosenScope() const;
    bool scopeHasEnough(int kindNumber, const quiz::Scope& scope, int questions);

    std::unique_ptr<Ui::QuizWindow> ui;
    Dictionary* dm;
    std::function<QColor()> toolBarColor;
    std::vector<KindControls> kinds;
    quiz::SlotRandom random;
    // What the results list for the question on screen.
    QString listedAnswer;

    QString studyPath;
    std::unique_ptr<study::StudyFile> study;
    qint64 runId = 0;
    quiz::Scope runScope;
    QList<study::DueTerm> reviewTerms;
    // The question on screen as the study file keeps it.
    QString askedTerm;
    QString askedValue;
    std::array<QPushButton*, 10> missedLinks{};
};
