#include "data/dataset.h"
#include "data/dictionary.h"
#include "platform/platform.h"
#include "share/sharelinks.h"
#include "ui_unprincipal.h"
#include "unprincipal.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>

void TfrmPrincipal::setupShare()
{
    ui->Panel10->hide();
    connect(ui->MenuItem1, &QAction::triggered, this, &TfrmPrincipal::MenuItem1Click);
    connect(ui->SpeedButton39, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton39Click);
    connect(ui->SpeedButton40, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton40Click);
    connect(ui->SpeedButton46, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton46Click);
    connect(ui->SpeedButton41, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton41Click);
    connect(ui->SpeedButton42, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton42Click);
    connect(ui->SpeedButton43, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton43Click);
    connect(ui->SpeedButton44, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton44Click);
}

void TfrmPrincipal::MenuItem1Click()
{
    QGuiApplication::clipboard()->setText(ui->Label5->text());
}

void TfrmPrincipal::SpeedButton39Click()
{
    const Dataset* q = dm->SQLQuery1;
    QGuiApplication::clipboard()->setText(q->fieldByName(QStringLiteral("nome")) +
                                          QStringLiteral("\r\n") +
                                          q->fieldByName(QStringLiteral("significado")));
    platform::current().message(QStringLiteral("Dicionário Obravix Desktop"),
                                QStringLiteral("Verbete copiado para a Área de Transferência"),
                                platform::Icon::None);
}

void TfrmPrincipal::SpeedButton40Click()
{
    ui->Panel10->setVisible(ui->Panel10->isHidden());
    if (ui->Panel10->isVisible()) ui->Panel10->raise();
}

void TfrmPrincipal::SpeedButton46Click()
{
    ui->Panel10->hide();
}

void TfrmPrincipal::openShareLink(QString (*build)(const share::Hosts&, const share::Entry&))
{
    const Dataset* q = dm->SQLQuery1;
    const share::Entry entry{q->fieldByName(QStringLiteral("nome")),
                             q->fieldByName(QStringLiteral("slug")),
                             q->fieldByName(QStringLiteral("imagem"))};
    platform::current().shellOpen(build(share::Hosts::fromSettings(), entry));
}

void TfrmPrincipal::SpeedButton41Click()
{
    openShareLink(share::facebookLink);
}

void TfrmPrincipal::SpeedButton42Click()
{
    openShareLink(share::twitterLink);
}

void TfrmPrincipal::SpeedButton43Click()
{
    openShareLink(share::linkedInLink);
}

void TfrmPrincipal::SpeedButton44Click()
{
    openShareLink(share::pinterestLink);
}
