/*
 * Sets up and drives the program for search tests: start builds the database from the test's
 * entries, adds a picture, writes the settings and launches, then keeps the search box for erase
 * and retype.
 */
#include "searchprogram.h"

#include <QCheckBox>
#include <QLineEdit>

bool SearchProgram::start(const QList<dictionary::Entry>& entries)
{
    if (!installation->createDatabase(entries)) return false;
    installation->addPicture(QStringLiteral("sem-imagem"));
    installation->writeSettings();
    if (!launch()) return false;
    // Reached only after a successful launch, so edit stays null whenever start returns false.
    edit = child<QLineEdit>("Edit1");
    return true;
}

void SearchProgram::setOption(const char* name, bool ticked) const
{
    // Clicks only on a mismatch, so a repeated call with the same value changes nothing.
    if (child<QCheckBox>(name)->isChecked() != ticked) click(name);
}

void SearchProgram::showOptions(const lookup::SearchOptions& o) const
{
    if (o.panelShown != child<QWidget>("Panel15")->isVisible()) click("SpeedButton38");
    if (!o.panelShown) return;
    setOption("CheckBox3", o.english);
    setOption("CheckBox1", o.synonyms);
    setOption("CheckBox2", o.contains);
}

void SearchProgram::erase() const
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
}

void SearchProgram::retype(const QString& text) const
{
    erase();
    typeText(edit, text);
}
