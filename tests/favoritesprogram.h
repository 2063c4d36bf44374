#pragma once

#include "app/startup.h"
#include "data/dataset.h"
#include "data/undata.h"
#include "mainwindow/unprincipal.h"
#include "platform/scriptedplatform.h"
#include "support/fixture.h"

#include <QListView>
#include <QTest>
#include <QToolButton>
#include <memory>

// The program as the user meets it: an installation, the start-up and the
// main window on screen, with boxes answered by the script.
struct Program
{
    enum Mode
    {
        NewInstallation,
        SettingsInstallation
    };
    explicit Program(Mode mode = NewInstallation)
    {
        if (mode == NewInstallation) own = std::make_unique<Installation>();
    }

    platform::ScriptedPlatform scripted;
    std::unique_ptr<Installation> own; // before the windows, so it outlives them
    std::unique_ptr<Startup> startup;
    TfrmPrincipal* window = nullptr;
    TDataModule1* dm = nullptr;

    bool start(const QList<dictionary::Favorite>& favorites)
    {
        if (!own->createDatabase(sampleEntries(), 1, favorites)) return false;
        own->writeSettings();
        return open();
    }

    // Starts on whatever installation the settings name.
    bool open()
    {
        startup = std::make_unique<Startup>();
        if (!startup->prepare()) return false;
        startup->showMainWindow();
        window = startup->windows().frmPrincipal;
        dm = startup->windows().DataModule1;
        scripted.events.clear();
        return window->isVisible();
    }

    template <typename T = QWidget> T* child(const char* name) const
    {
        return window->findChild<T*>(QLatin1String(name));
    }

    void click(const char* button) const
    {
        auto* b = child<QToolButton>(button);
        QVERIFY2(b, button);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Clicks a row of a list as the user would.
    void clickRow(const char* list, int row) const
    {
        auto* view = child<QListView>(list);
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QStringList shownFavorites() const
    {
        QStringList out;
        auto* model = child<QListView>("DBGrid2")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out.append(model->index(r, 0).data().toString());
        return out;
    }

    // What another connection reads right now: only committed changes.
    QStringList storedFavorites() const
    {
        QStringList out;
        for (const dictionary::Favorite& f : dictionary::favorites(own->databaseFile()))
            out.append(f.nome + QLatin1Char('|') + f.slug);
        return out;
    }

    QString currentEntry() const { return dm->SQLQuery1->fieldByName(QStringLiteral("slug")); }
};
