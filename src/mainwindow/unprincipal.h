#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmPrincipal;
}
class TDataModule1;
class DatasetColumnModel;
class TfrmSplash;

// The main window. Its handlers are split by concern over several files of
// this folder; this one class holds the controls and the state they share.
class TfrmPrincipal : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmPrincipal(TDataModule1* dataModule, QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    std::unique_ptr<Ui::TfrmPrincipal> ui;

    // Start-up's share of the update panel: with the check off the panel invites
    // the user to press "Verificar"; with it on the manifest is fetched.
    void startupUpdateCheck(bool checkOn, int installedVersion);
    // Commits what is pending; a failure is reported and the close goes on.
    bool SaveChanges();

    // Stops the favourites list from moving the entry list while code walks it.
    bool FavoritesScanning = false;
    // Set by the start-up update check only.
    bool updateAvailable = false;
    int installedDataVersion = 0;
    int availableDataVersion = 0;

    DatasetColumnModel* entryListModel() const { return entries; }
    DatasetColumnModel* favoritesListModel() const { return favorites; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void fillDidYouKnow();
    void DataSource1DataChange();
    void DataSource2DataChange();

    TDataModule1* dm;
    DatasetColumnModel* entries = nullptr;
    DatasetColumnModel* favorites = nullptr;
};
