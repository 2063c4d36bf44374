/*
 * Holds the same copy and share actions as a standalone object. The constructor hides the panel
 * and connects every control. setEntryShown turns buttons on or off as the window's entry changes.
 * The entry itself is pulled through the ShownEntry callback only when a button acts, and the
 * definition text comes from a second callback, so the panel never reads the dictionary itself.
 */
#include "sharepanel.h"

#include "data/entryrules.h"
#include "platform/platform.h"
#include "share/sharelinks.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>

SharePanel::SharePanel(QObject* parent, const Controls& controls, ShownEntry shownEntry,
                       std::function<QString()> shownDefinition)
    : QObject(parent), ui(controls), shownEntry(std::move(shownEntry)),
      shownDefinition(std::move(shownDefinition))
{
    ui.panel->hide();
    connect(ui.copyDefinition, &QAction::triggered, this, &SharePanel::copyDefinition);
    connect(ui.copyEntry, &QToolButton::clicked, this, &SharePanel::copyEntry);
    connect(ui.toggle, &QToolButton::clicked, this, &SharePanel::toggleSharePanel);
    connect(ui.close, &QToolButton::clicked, this, &SharePanel::closeSharePanel);
    connect(ui.facebook, &QToolButton::clicked, this, &SharePanel::shareOnFacebook);
    connect(ui.twitter, &QToolButton::clicked, this, &SharePanel::shareOnTwitter);
    connect(ui.linkedIn, &QToolButton::clicked, this, &SharePanel::shareOnLinkedIn);
    connect(ui.pinterest, &QToolButton::clicked, this, &SharePanel::shareOnPinterest);
}

void SharePanel::setEntryShown(const std::optional<Entry>& entry)
{
    // These five buttons follow only whether an entry exists; the copyDefinition action and the
    // close button are left as they are.
    for (QToolButton* b : {ui.copyEntry, ui.toggle, ui.facebook, ui.twitter, ui.linkedIn})
        b->setEnabled(entry.has_value());
    // Pinterest also needs a picture: it stays off when imagem is empty after entryrules::trimmed,
    // or when there is no entry.
    ui.pinterest->setEnabled(entry && !entryrules::trimmed(entry->imagem).isEmpty());
}

// The buttons are off while nothing is shown; a click that comes anyway acts
// on an empty entry, as it always has.
Entry SharePanel::entryShown() const
{
    return shownEntry().value_or(Entry{});
}

void SharePanel::copyDefinition()
{
    QGuiApplication::clipboard()->setText(shownDefinition());
}

void SharePanel::copyEntry()
{
    const Entry entry = entryShown();
    QGuiApplication::clipboard()->setText(entry.nome + QStringLiteral("\r\n") + entry.significado);
    platform::current().message(QStringLiteral("Dicionário Obravix Desktop"),
                                QStringLiteral("Verbete copiado para a Área de Transferência"),
                                platform::Icon::None);
}

void SharePanel::toggleSharePanel()
{
    // Flips the visibility; a panel just shown is raised so sibling widgets do not cover it.
    ui.panel->setVisible(ui.panel->isHidden());
    if (ui.panel->isVisible()) ui.panel->raise();
}

void SharePanel::closeSharePanel()
{
    ui.panel->hide();
}

void SharePanel::openShareLink(QString (*build)(const share::Hosts&, const share::Entry&))
{
    const Entry shown = entryShown();
    const share::Entry entry{shown.nome, shown.slug, shown.imagem};
    // The hosts are read from the settings on each click; build is the link function the clicked
    // button passed.
    platform::current().shellOpen(build(share::Hosts::fromSettings(), entry));
}

void SharePanel::shareOnFacebook()
{
    openShareLink(share::facebookLink);
}

void SharePanel::shareOnTwitter()
{
    openShareLink(share::twitterLink);
}

void SharePanel::shareOnLinkedIn()
{
    openShareLink(share::linkedInLink);
}

void SharePanel::shareOnPinterest()
{
    openShareLink(share::pinterestLink);
}
