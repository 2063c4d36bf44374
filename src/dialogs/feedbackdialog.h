#pragma once

#include "data/entry.h"

#include <QDialog>
#include <memory>

namespace Ui {
class FeedbackDialog;
}
class CancelToken;

// The error report: a comment about the entry on screen, posted to the
// maker's web service. The comment box is never cleared, so a report that
// could not be sent can be sent again.
class FeedbackDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FeedbackDialog(QWidget* parent = nullptr);
    ~FeedbackDialog() override;

    // The report about an entry, modal: returns when the dialog has closed.
    using QDialog::open;
    int open(const Entry& entry);
    // The entry a report is about, for a dialog shown some other way.
    void setEntry(const Entry& entry);

    static const QString reportPath;
    // The body of a report, fields in the order the service reads them.
    static QByteArray reportBody(const QString& sender, const QString& email, const QString& slug,
                                 const QString& comment);

    // While a report is on its way, Escape, the close box and "Cancelar" stop it.
    void reject() override;

    static const QString sentText;
    static const QString notSentText;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // "OK"
    void sendReport();
    void setSending(bool sending);

    std::unique_ptr<Ui::FeedbackDialog> ui;
    Entry entry;
    CancelToken* sending = nullptr; // while a report is on its way
};
