#pragma once

#include "quizlogic/quizlogic.h"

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
class TDataModule1;

// The quiz: a chooser of seven kinds of five-option question, the questions
// of one run drawn at random from the dictionary, a one-second popup after
// each answer, and the results page.
class TfrmQuiz : public QDialog
{
    Q_OBJECT
public:
    // toolBarColor gives the main window's accent colour 2, which the quiz's
    // panels take on each time it is shown; without it the design colour stays.
    TfrmQuiz(TDataModule1* dataModule, std::function<QColor()> toolBarColor,
             QWidget* parent = nullptr);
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

    TDataModule1* dm;
    std::function<QColor()> toolBarColor;
    std::array<KindControls, 7> kinds{};
    quiz::SlotRandom random;
    // What the results list for the question on screen.
    QString listedAnswer;
};
