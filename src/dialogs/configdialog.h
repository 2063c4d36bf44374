#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class ConfigDialog;
}

// The window the accent colours tint, as the configuration dialog sees it:
// the dialogs sit below the main window and reach it only through this.
class AccentTarget
{
public:
    enum class Paint
    {
        Font,
        Pen,
        // A picture drawn in one colour, its shape kept.
        Picture
    };

    virtual ~AccentTarget() = default;

    // Accent colour 1 tints the side columns, accent colour 2 the tool bar.
    virtual QColor accentColor1() const = 0;
    virtual QColor accentColor2() const = 0;
    virtual void setAccentColor1(const QColor& color) = 0;
    virtual void setAccentColor2(const QColor& color) = 0;
    // The window's own speed buttons, not those of the windows it owns; their
    // captions take the text colour that reads on it.
    virtual void setSpeedButtonColor(const QColor& color) = 0;
    // One control of the contrast table, named as in the window's form.
    virtual void setContrastColor(const QString& control, Paint paint, const QColor& color) = 0;
};

// Dark headings, lines, list texts and list picture where white text would not
// read on accent colour 1, white otherwise.
void ApplyContrast(AccentTarget& target);
// The stored pair, then the contrast; nothing changes when the settings
// cannot be opened. Runs when the main window is created and on "Cancelar".
void applyStoredAccent(AccentTarget& target);

// The accent colours and the update check at start: twelve swatches preview
// on the main window at once; "OK" stores, "Cancelar" puts the stored back.
class ConfigDialog : public QDialog
{
    Q_OBJECT
public:
    ConfigDialog(AccentTarget& mainWindow, QWidget* parent = nullptr);
    ~ConfigDialog() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadUpdateCheck();
    void previewSwatch(const QColor& color1, const QColor& color2);
    // "OK"
    void storeChoices();
    // "Cancelar"
    void putStoredBack();

    std::unique_ptr<Ui::ConfigDialog> ui;
    AccentTarget& target;
};
