#pragma once

class Dictionary;
class MainWindow;
class TfrmConfig;
class TfrmFeedBack;
class TfrmAbout;
class TfrmUpdate;
class TfrmImage;
class TfrmQuiz;

// The program's windows and data module, each created once by the start-up
// and alive until the process ends. Only the start-up (and tests, through it)
// holds this; each window is handed what it needs.
struct Forms
{
    Dictionary* dictionary = nullptr;
    MainWindow* frmPrincipal = nullptr;
    TfrmConfig* frmConfig = nullptr;
    TfrmFeedBack* frmFeedBack = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmUpdate* frmUpdate = nullptr;
    TfrmImage* frmImage = nullptr;
    TfrmQuiz* frmQuiz = nullptr;
};
