#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class WhatsNewDialog;
}

// What's new: the release notes the update installer leaves behind, shown
// without blocking at the first start after an update. Its box decides
// whether it is shown again at the next start.
class WhatsNewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WhatsNewDialog(QWidget* parent = nullptr);
    ~WhatsNewDialog() override;

    // The release notes of an installation folder.
    static QString whatsNewPath(const QString& installPath);
    // Shown in place of the notes when their file cannot be read.
    static const QString notesMissing;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void loadNotes();
    // Whether the notes come back at the next start, as the box says.
    void storeShowAgain();

    std::unique_ptr<Ui::WhatsNewDialog> ui;
};
