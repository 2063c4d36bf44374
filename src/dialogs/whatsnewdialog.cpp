#include "whatsnewdialog.h"

#include "settings/settingsstore.h"
#include "ui_whatsnewdialog.h"
#include "widgets/controls.h"

#include <QDir>
#include <QFile>
#include <QShowEvent>
#include <QTimer>

const QString WhatsNewDialog::notesMissing =
    QStringLiteral("As novidades desta atualização não estão disponíveis.");

WhatsNewDialog::WhatsNewDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::WhatsNewDialog>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmUpdate"));
    setFixedSize(350, 420);
    setModal(false);

    QPalette header = ui->Panel1->palette();
    header.setColor(QPalette::Window, QColor(175, 175, 174));
    ui->Panel1->setPalette(header);
    QFont title(QStringLiteral("Open Sans"));
    title.setPixelSize(27);
    title.setBold(true);
    ui->Label1->setFont(title);
    QPalette titleColour = ui->Label1->palette();
    titleColour.setColor(QPalette::WindowText, QColor(31, 62, 97));
    ui->Label1->setPalette(titleColour);
    QFont desktop(QStringLiteral("Open Sans"));
    desktop.setItalic(true);
    ui->Label2->setFont(desktop);

    ui->Label3->setText(
        QStringLiteral("O Dicionário Obravix Desktop foi atualizado!\r\n\r\nO que há de novo?"));
    QFont body(QStringLiteral("Open Sans"));
    body.setPixelSize(13);
    ui->Label3->setFont(body);
    QFont memo(QStringLiteral("Open Sans"));
    memo.setPixelSize(12);
    ui->Memo1->setFont(memo);
    // The caption needs a little more than its laid-out width in this typeface;
    // the space up to "Fechar" is free.
    ui->CheckBox1->resize(
        std::min(ui->CheckBox1->sizeHint().width(), ui->Button1->x() - ui->CheckBox1->x() - 4),
        ui->CheckBox1->height());

    connect(ui->Button1, &QPushButton::clicked, this, &WhatsNewDialog::close);
}

WhatsNewDialog::~WhatsNewDialog() = default;

QString WhatsNewDialog::whatsNewPath(const QString& installPath)
{
    return QDir::toNativeSeparators(installPath + QStringLiteral("/update/whatsnew.txt"));
}

void WhatsNewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring from the taskbar is no new showing.
    if (event->spontaneous()) return;
    centreOnScreen(this);
    loadNotes();
}

void WhatsNewDialog::loadNotes()
{
    SettingsStore store;
    if (!store.openRead()) {
        // Closed once the showing is over, like a close from inside the show handler.
        QTimer::singleShot(0, this, &QDialog::close);
        return;
    }
    const QString path = store.readText(settings::Key::Path);
    store.close();
    QFile file(whatsNewPath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ui->Memo1->setPlainText(notesMissing);
        return;
    }
    // UTF-8 with CR LF, LF or CR line ends; a byte order mark written by an
    // editor is a signature, not text, and goes.
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ui->Memo1->setPlainText(text);
}

void WhatsNewDialog::done(int result)
{
    // Every way out ends here: the close box and close() through reject(),
    // Escape directly.
    storeShowAgain();
    QDialog::done(result);
}

void WhatsNewDialog::storeShowAgain()
{
    SettingsStore store;
    if (!store.openWrite()) return;
    store.writeBool(settings::Key::InfUpdate, !ui->CheckBox1->isChecked());
}
