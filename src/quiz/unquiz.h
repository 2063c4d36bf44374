#pragma once

#include "quizlogic/quizlogic.h"
#include "study/studyfile.h"

#include <QColor>
#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TfrmQuiz;
}
class QPushButton;
class QRadioButton;
class QToolButton;
class Dictionary;

// The quiz: a chooser of seven kinds of five-option question, the questions
// of one run drawn at random from the dictionary (or a theme, or the
// favourites), a one-second popup after each answer, and the results page.
// Every answer is kept in the user's study file: the terms missed come back
// in "Revisar erros" on their days, and "Meu progresso" charts the runs.
class TfrmQuiz : public QDialog
{
    Q_OBJECT
public:
    // toolBarColor gives the main window's accent colour 2, which the quiz's
    // panels take on each time it is shown; without it the design colour stays.
    // studyFile: where answers are kept; empty for the user's own
    // (study::StudyFile::defaultPath()).
    TfrmQuiz(Dictionary* dataModule, std::function<QColor()> toolBarColor,
             QWidget* parent = nullptr, const QString& studyFile = {});
    ~TfrmQuiz() override;

    std::unique_ptr<Ui::TfrmQuiz> ui;

    // Run state, kept from one run to the next until a new run starts.
    QString CorrectAnswer;
    QString RightAnswers;
    QString WrongAnswers;
    // The excluded value of each question so far: none comes back in the run.
    QStringList ExclusionValues;
    int RightCount = 0;
    int QuestionNumber = 1;
    int QuestionCount = 20;
    int QuizKind = 1;

    void FormShow();
    // Shared by the seven kind buttons; the sender names the kind.
    void SpeedButton1Click(QObject* sender);
    void Button2Click();
    void Button3Click();
    void Image2Click();
    void ShowAnswer(bool right);
    void ShowResults();

    // The generators: each puts question n of its kind on the kind's panel.
    void QuestionImageToName(int n);
    void QuestionMeaningToName(int n);
    void QuestionEnglishToPortuguese(int n);
    void QuestionPortugueseToEnglish(int n);
    void QuestionNameToImages(int n);
    void QuestionNameToMeaning(int n);
    void QuestionSynonymsToName(int n);
    void ShuffleOptions(int kind);
    int DrawSlot(QSet<int>& used);

    // "Revisar erros": a run of the terms due today, each in its own kind.
    void ButtonRevisarClick();
    // "Meu progresso", its kind chooser, "Salvar histórico" and "Voltar".
    void ButtonProgressoClick();
    void ComboBoxTipoChange();
    void ButtonSalvarCsvClick();
    void ButtonVoltarClick();
    // The study file, opened at the first showing.
    study::StudyFile* studyFile() const { return study.get(); }
    bool ReviewRun = false;

Q_SIGNALS:
    // A term of the most-missed list was clicked: its entry should be shown.
    void entryRequested(const QString& nome);

public:
    // "Próximo >>" of each kind.
    void Button1Click();
    void Button4Click();
    void Button11Click();
    void Button12Click();
    void Button15Click();
    void Button18Click();
    void Button21Click();
    // Click-to-choose on the pictures of kind 5 and the descriptions of kind 6.
    void Image5Click(QObject* sender);
    void Label23Click(QObject* sender);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The controls of one kind; what they show is decided by quiz::kind().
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
        void (TfrmQuiz::*generator)(int);
    };
    const KindControls& kind(int number) const { return kinds[number - 1]; }

    void connectHandlers();
    void startRun(int kindNumber);
    void drawQuestion(int kindNumber, int n);
    void showChoice(int kindNumber, int choice, const QString& value, const QString& term);
    void chooseByClick(int kindNumber, QObject* sender);
    void checkAnswer(int kindNumber);
    void setPanelColors(const QColor& color);
    // Opens the study file if it is not, and tells the user once what became
    // of a damaged one.
    void openStudy();
    void tellStudyNotice();
    void refreshReviewCount();
    quiz::Scope chosenScope() const;
    bool scopeHasEnough(int kindNumber, const quiz::Scope& scope, int questions);
    void beginRun(int kindNumber, int questions, bool review);
    void drawNext(int n);
    void showProgress();

    Dictionary* dm;
    std::function<QColor()> toolBarColor;
    std::array<KindControls, 7> kinds{};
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
