#pragma once

#include "app/startup.h"
#include "data/undata.h"
#include "fixture.h"
#include "mainwindow/unprincipal.h"
#include "platform/scriptedplatform.h"

#include <QAbstractButton>
#include <QTest>
#include <memory>

// The program as the user meets it: a scripted platform, an installation,
// the start-up and the main window on screen. Tests derive from it to fill
// the installation their own way, then call launch().
struct ProgramFixture
{
    platform::ScriptedPlatform scripted;
    Installation installation; // before the windows, so it outlives them
    std::unique_ptr<Startup> startup;
    TfrmPrincipal* window = nullptr;
    TDataModule1* dm = nullptr;

    // Runs the start-up on the installation as it is and shows the main window.
    bool launch();

    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    void click(const QString& button) const;

    // The panel the user sees where the entry panel and the home panel share
    // their place: "Panel2" or "Panel6".
    QString panelInFront() const;
};
