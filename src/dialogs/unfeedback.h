#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmFeedBack;
}
class Dictionary;
class CancelToken;

// The error report: a comment about the entry on screen, posted to the
// maker's web service. The comment box is never cleared, so a report that
// could not be sent can be sent again.
class TfrmFeedBack : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFeedBack(Dictionary* dataModule, QWidget* parent = nullptr);
    ~TfrmFeedBack() override;

    std::unique_ptr<Ui::TfrmFeedBack> ui;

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
    void FormShow();
    void SpeedButton11Click(); // OK: send the report
    void SpeedButton12Click(); // Cancelar
    void setSending(bool sending);

    Dictionary* dm;
    CancelToken* sending = nullptr; // while a report is on its way
};
