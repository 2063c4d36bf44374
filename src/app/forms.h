#pragma once

class Dictionary;
class MainWindow;
class ConfigDialog;
class FeedbackDialog;
class AboutDialog;
class WhatsNewDialog;
class PictureViewer;
class QuizWindow;

// The program's windows and data module, each created once by the start-up
// and alive until the process ends. Only the start-up (and tests, through it)
// holds this; each window is handed what it needs.
struct Forms
{
    Dictionary* dictionary = nullptr;
    MainWindow* frmPrincipal = nullptr;
    ConfigDialog* frmConfig = nullptr;
    FeedbackDialog* frmFeedBack = nullptr;
    AboutDialog* frmAbout = nullptr;
    WhatsNewDialog* frmUpdate = nullptr;
    PictureViewer* frmImage = nullptr;
    QuizWindow* frmQuiz = nullptr;
};
