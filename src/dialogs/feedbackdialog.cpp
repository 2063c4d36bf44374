/*
 * Lets the user post a comment about one entry. open() or setEntry() stores the entry, the show
 * handler puts its name in the heading, and "OK" runs sendReport. sendReport builds the body with
 * reportBody and posts it while a CancelToken on its stack is reachable through sending. reject()
 * checks that pointer, so closing during a post cancels it and leaves the closing to sendReport.
 */
#include "feedbackdialog.h"

#include "net/formencoding.h"
#include "net/webclient.h"
#include "platform/platform.h"
#include "settings/settingsstore.h"
#include "ui_feedbackdialog.h"
#include "update/endpoints.h"
#include "widgets/controls.h"

#include <QShowEvent>

const QString FeedbackDialog::reportPath = update::path(update::Endpoint::ErrorReport);
const QString FeedbackDialog::sentText = QStringLiteral(
    "Seu comentário foi enviado. Obrigado por ajudar a melhorar o Dicionário Obravix!");
const QString FeedbackDialog::notSentText =
    QStringLiteral("Não foi possível enviar o seu comentário. Verifique se existe uma conexão à "
                   "Internet ativa e tente novamente: o texto foi mantido.");

FeedbackDialog::FeedbackDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::FeedbackDialog>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmFeedBack"));
    setFixedSize(538, 397);
    QPalette back = palette();
    back.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(back);
    // Without auto-fill, the window colour set in the palette is not painted behind the controls.
    setAutoFillBackground(true);

    QFont base(QStringLiteral("Open Sans"));
    base.setPixelSize(15);
    setFont(base);
    // The heading and comment fonts are copies of the base, so they keep its family and change
    // only the pixel size: 17 and 13 against 15.
    QFont term = base;
    term.setPixelSize(17);
    ui->Label1->setFont(term);
    QFont memo = base;
    memo.setPixelSize(13);
    ui->Memo1->setFont(memo);

    connect(ui->SpeedButton11, &QPushButton::clicked, this, &FeedbackDialog::sendReport);
    // "Cancelar" goes through reject(), so while a post is running it cancels the post instead of
    // closing.
    connect(ui->SpeedButton12, &QPushButton::clicked, this, &FeedbackDialog::reject);
}

FeedbackDialog::~FeedbackDialog() = default;

int FeedbackDialog::open(const Entry& about)
{
    // The entry must be set before exec(), because the show handler reads its name.
    setEntry(about);
    return exec();
}

void FeedbackDialog::setEntry(const Entry& about)
{
    entry = about;
}

QByteArray FeedbackDialog::reportBody(const QString& sender, const QString& email,
                                      const QString& slug, const QString& comment)
{
    return formBody({{QStringLiteral("nome"), sender},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("slug"), slug},
                     {QStringLiteral("comment"), comment}});
}

void FeedbackDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show that the program asks for sets up the dialog; a spontaneous one from the window
    // system keeps position and focus.
    if (event->spontaneous()) return;
    centreOnScreen(this);
    ui->Label1->setText(entry.nome);
    ui->Memo1->setFocus();
}

void FeedbackDialog::setSending(bool on)
{
    ui->LabelSending->setVisible(on);
    // While posting, the box is read-only and "OK" is disabled, so the text sent stays what is
    // shown.
    ui->Memo1->setReadOnly(on);
    ui->SpeedButton11->setEnabled(!on);
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void FeedbackDialog::sendReport()
{
    // A second call while the first post still waits in its event loop does nothing.
    if (sending) return;
    const QString slug = entry.slug;
    QString sender;
    QString host;
    QString email;
    {
        SettingsStore store;
        sender = store.openRead() ? QStringLiteral(" (via Dicionário Obravix Desktop)")
                                  : QStringLiteral("Anônimo");
        host = store.outsideValue(settings::Key::WebServiceHost);
        email = store.outsideValue(settings::Key::ContactEmail);
    }
    // The box holds LF; the report carries the lines as the user's system writes them.
    QString comment = ui->Memo1->toPlainText();
    comment.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    // The request waits in a local event loop: the dialog repaints, says that
    // it is sending, and "Cancelar" stops the request.
    CancelToken token;
    sending = &token;
    setSending(true);
    const bool sent =
        postForm(serviceUrl(host, reportPath), reportBody(sender, email, slug, comment), &token);
    // The token lives only in this call, so the pointer is cleared before the token goes out of
    // scope.
    sending = nullptr;
    setSending(false);
    // A cancelled post shows no message.
    if (!token.isCancelled()) {
        if (sent)
            platform::current().message(QStringLiteral("Concluído"), sentText,
                                        platform::Icon::Information);
        else
            platform::current().message(QStringLiteral("Erro"), notSentText,
                                        platform::Icon::Warning);
    }
    // Closes the dialog in every case: sent, failed or cancelled.
    accept();
}

void FeedbackDialog::reject()
{
    // Escape, the close box and "Cancelar" while a report is on its way stop
    // the request; the handler that sent it closes the dialog.
    if (sending) {
        sending->cancel();
        return;
    }
    QDialog::reject();
}
