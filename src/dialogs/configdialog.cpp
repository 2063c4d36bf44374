#include "configdialog.h"

#include "settings/colortext.h"
#include "settings/settingsstore.h"
#include "settings/textcolor.h"
#include "ui_configdialog.h"
#include "widgets/controls.h"

#include <QShowEvent>
#include <QToolButton>

namespace {

// A swatch's face is its accent colour 1; accent colour 2 goes with it.
struct Swatch
{
    const char* button;
    QColor color1;
    QColor color2;
};

const Swatch swatches[] = {
    {"SpeedButton13", QColor(206, 206, 206), QColor(175, 175, 174)},
    {"SpeedButton1", QColor(202, 80, 16), QColor(232, 169, 145)},
    {"SpeedButton2", QColor(0, 99, 177), QColor(145, 185, 216)},
    {"SpeedButton4", QColor(116, 77, 169), QColor(191, 176, 213)},
    {"SpeedButton3", QColor(16, 124, 16), QColor(151, 195, 151)},
    {"SpeedButton5", QColor(71, 72, 75), QColor(175, 175, 174)},
    {"SpeedButton14", QColor(185, 213, 255), QColor(138, 183, 255)},
    {"SpeedButton6", QColor(204, 127, 41), QColor(227, 196, 161)},
    {"SpeedButton7", QColor(0, 119, 217), QColor(145, 193, 231)},
    {"SpeedButton8", QColor(136, 23, 152), QColor(199, 154, 206)},
    {"SpeedButton9", QColor(1, 133, 116), QColor(145, 198, 191)},
    {"SpeedButton10", QColor(132, 117, 69), QColor(198, 192, 173)},
};

struct ContrastRow
{
    const char* control;
    AccentTarget::Paint paint;
    QColor light;
    QColor other;
};

const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QColor lineGrey(175, 175, 174);

// The lists' dark text is the layout's dark grey: the lighter grey they were
// drawn in does not read on every swatch that needs dark text (the orange one).
const ContrastRow contrast[] = {
    {"Label1", AccentTarget::Paint::Font, black, white},
    {"Label2", AccentTarget::Paint::Font, black, white},
    {"Label8", AccentTarget::Paint::Font, black, white},
    {"Label18", AccentTarget::Paint::Font, black, white},
    {"Label6", AccentTarget::Paint::Font, black, white},
    {"Shape4", AccentTarget::Paint::Pen, lineGrey, white},
    {"Shape1", AccentTarget::Paint::Pen, lineGrey, white},
    {"Shape2", AccentTarget::Paint::Pen, lineGrey, white},
    {"DBGrid1", AccentTarget::Paint::Font, textcolor::darkGrey, white},
    {"DBGrid2", AccentTarget::Paint::Font, textcolor::darkGrey, white},
    {"Image4", AccentTarget::Paint::Picture, black, white},
};

} // namespace

void ApplyContrast(AccentTarget& target)
{
    // Decided by what reads, not by a list of light swatches: a colour of the
    // user's own (stored by name, say) gets readable headings as well.
    const bool light = !textcolor::whiteReadsOn(target.accentColor1());
    for (const ContrastRow& row : contrast)
        target.setContrastColor(QLatin1String(row.control), row.paint,
                                light ? row.light : row.other);
}

void applyStoredAccent(AccentTarget& target)
{
    SettingsStore store;
    if (!store.openRead()) return;
    // A colour missing or not in colour text leaves that part as it is.
    const auto color1 = store.readColor(settings::Key::Color1);
    const auto color2 = store.readColor(settings::Key::Color2);
    if (color1) target.setAccentColor1(*color1);
    if (color2) target.setAccentColor2(*color2);
    ApplyContrast(target);
    if (color2) target.setSpeedButtonColor(*color2);
}

ConfigDialog::ConfigDialog(AccentTarget& mainWindow, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ConfigDialog>()), target(mainWindow)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmConfig"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());

    for (const Swatch& swatch : swatches) {
        auto* button = findChild<QToolButton*>(QLatin1String(swatch.button));
        Q_ASSERT(button);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        QPalette face = button->palette();
        face.setColor(QPalette::Button, swatch.color1);
        // No caption: the text colour is the focus outline's, readable on the swatch.
        face.setColor(QPalette::ButtonText, textcolor::on(swatch.color1));
        button->setPalette(face);
        button->setBackgroundRole(QPalette::Button);
        button->setAutoFillBackground(true);
        outlineFocus(button);
        connect(button, &QToolButton::clicked, this,
                [this, &swatch] { previewSwatch(swatch.color1, swatch.color2); });
    }
    connect(ui->SpeedButton11, &QToolButton::clicked, this, &ConfigDialog::storeChoices);
    connect(ui->SpeedButton12, &QToolButton::clicked, this, &ConfigDialog::putStoredBack);
}

ConfigDialog::~ConfigDialog() = default;

void ConfigDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    centreOnScreen(this);
    loadUpdateCheck();
}

void ConfigDialog::loadUpdateCheck()
{
    SettingsStore store;
    if (store.openRead()) ui->CheckBox1->setChecked(store.readBool(settings::Key::CheckUpdate));
}

void ConfigDialog::previewSwatch(const QColor& color1, const QColor& color2)
{
    // A preview only: nothing is stored until "OK".
    target.setAccentColor1(color1);
    target.setAccentColor2(color2);
    ApplyContrast(target);
    target.setSpeedButtonColor(color2);
}

void ConfigDialog::storeChoices()
{
    SettingsStore store;
    if (store.openWrite()) {
        store.writeText(settings::Key::Color1, colorToText(target.accentColor1()));
        store.writeText(settings::Key::Color2, colorToText(target.accentColor2()));
        store.writeBool(settings::Key::CheckUpdate, ui->CheckBox1->isChecked());
    }
    store.close();
    accept();
}

void ConfigDialog::putStoredBack()
{
    // The box is not reset: it is loaded again the next time the dialog shows.
    applyStoredAccent(target);
    reject();
}
