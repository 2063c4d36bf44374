/*
 * Connects the main window's copy and share controls to handlers. The definition or the current
 * entry goes to the clipboard, the share panel is shown or hidden, and the current entry's page is
 * opened through the shell. Each share button passes its own link builder to openShareLink, which
 * reads the entry and the hosts at click time.
 */
#include "data/dataset.h"
#include "data/dictionary.h"
#include "mainwindow.h"
#include "platform/platform.h"
#include "share/sharelinks.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>

void MainWindow::setupShare()
{
    // The panel starts hidden; only the toggle button shows it.
    ui->Panel10->hide();
    connect(ui->MenuItem1, &QAction::triggered, this, &MainWindow::copyDefinition);
    connect(ui->SpeedButton39, &QToolButton::clicked, this, &MainWindow::copyEntry);
    connect(ui->SpeedButton40, &QToolButton::clicked, this, &MainWindow::toggleSharePanel);
    connect(ui->SpeedButton46, &QToolButton::clicked, this, &MainWindow::closeSharePanel);
    connect(ui->SpeedButton41, &QToolButton::clicked, this, &MainWindow::shareOnFacebook);
    connect(ui->SpeedButton42, &QToolButton::clicked, this, &MainWindow::shareOnTwitter);
    connect(ui->SpeedButton43, &QToolButton::clicked, this, &MainWindow::shareOnLinkedIn);
    connect(ui->SpeedButton44, &QToolButton::clicked, this, &MainWindow::shareOnPinterest);
}

void MainWindow::copyDefinition()
{
    QGuiApplication::clipboard()->setText(shownDefinition());
}

void MainWindow::copyEntry()
{
    const Entry entry = dm->currentEntry();
    // The name, a CRLF break and then the definition, on every platform.
    QGuiApplication::clipboard()->setText(entry.nome + QStringLiteral("\r\n") + entry.significado);
    platform::current().message(QStringLiteral("Dicionário Obravix Desktop"),
                                QStringLiteral("Verbete copiado para a Área de Transferência"),
                                platform::Icon::None);
}

void MainWindow::toggleSharePanel()
{
    // Flips the visibility; a panel just shown is raised above its siblings so overlapping widgets
    // do not cover it.
    ui->Panel10->setVisible(ui->Panel10->isHidden());
    if (ui->Panel10->isVisible()) ui->Panel10->raise();
}

void MainWindow::closeSharePanel()
{
    ui->Panel10->hide();
}

void MainWindow::openShareLink(QString (*build)(const share::Hosts&, const share::Entry&))
{
    const Entry shown = dm->currentEntry();
    const share::Entry entry{shown.nome, shown.slug, shown.imagem};
    // The hosts are read from the settings on each click, so a changed setting applies to the next
    // share.
    platform::current().shellOpen(build(share::Hosts::fromSettings(), entry));
}

void MainWindow::shareOnFacebook()
{
    openShareLink(share::facebookLink);
}

void MainWindow::shareOnTwitter()
{
    openShareLink(share::twitterLink);
}

void MainWindow::shareOnLinkedIn()
{
    openShareLink(share::linkedInLink);
}

void MainWindow::shareOnPinterest()
{
    openShareLink(share::pinterestLink);
}
