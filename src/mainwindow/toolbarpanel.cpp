/*
 * Connects the tool bar buttons to handlers that open the side windows, the manual, or an error
 * report on the shown entry. The favourites button only emits a signal. side is held by reference,
 * so its pointers are read at click time and may be filled in after construction. Each pointer
 * must be set before its button is clicked.
 */
#include "toolbarpanel.h"

#include "dialogs/aboutdialog.h"
#include "dialogs/configdialog.h"
#include "dialogs/feedbackdialog.h"
#include "mainwindow.h"
#include "platform/platform.h"
#include "quiz/quizwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QToolButton>

ToolBarPanel::ToolBarPanel(QObject* parent, const Controls& controls, const SideWindows& side,
                           std::function<Entry()> shownEntry)
    : QObject(parent), report(controls.report), side(side), shownEntry(std::move(shownEntry))
{
    connect(controls.settings, &QToolButton::clicked, this, &ToolBarPanel::openSettings);
    // Only forwarded as a signal; the panel itself does not change the favourites column.
    connect(controls.favorites, &QToolButton::clicked, this, &ToolBarPanel::favoritesToggled);
    connect(controls.manual, &QToolButton::clicked, this, &ToolBarPanel::openManual);
    connect(controls.report, &QToolButton::clicked, this, &ToolBarPanel::reportError);
    connect(controls.about, &QToolButton::clicked, this, &ToolBarPanel::showAbout);
    connect(controls.quiz, &QToolButton::clicked, this, &ToolBarPanel::openQuiz);
}

void ToolBarPanel::setReportEnabled(bool enabled)
{
    report->setEnabled(enabled);
}

void ToolBarPanel::openSettings()
{
    side.config->exec();
}

void ToolBarPanel::openManual()
{
    // The manual sits beside the program, relative to the current folder.
    // Unlike the shell alone, the user is told when it cannot be shown.
    const QString manual = QDir::toNativeSeparators(QStringLiteral("./docs/manual.pdf"));
    // Checked first so a missing file gets the reinstall message; a false result from shellOpen
    // then gets the PDF reader message.
    if (!QFileInfo(manual).isFile())
        platform::current().message(
            QStringLiteral("Erro"),
            QStringLiteral(
                "O manual do programa não foi encontrado. Por favor reinstale o programa."),
            platform::Icon::Error);
    else if (!platform::current().shellOpen(manual))
        platform::current().message(QStringLiteral("Erro"),
                                    QStringLiteral("Não foi possível abrir o manual do programa. "
                                                   "Verifique se há um leitor de PDF instalado."),
                                    platform::Icon::Error);
}

void ToolBarPanel::reportError()
{
    // The entry is asked for at click time, so the report names whatever is shown then.
    side.feedBack->open(shownEntry());
}

void ToolBarPanel::showAbout()
{
    side.about->exec();
}

void ToolBarPanel::openQuiz()
{
    side.quiz->exec();
}
