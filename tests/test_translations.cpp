// Qt's own texts speak Brazilian Portuguese: the standard buttons and the
// file dialog's overwrite question and file types, as the real desktop
// platform shows them.

#include "widgets/desktopplatform.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(platform::installPortugueseTranslations()); }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "Cancelar";
        QTest::newRow("Save") << int(QMessageBox::Save) << "Salvar";
        QTest::newRow("Yes") << int(QMessageBox::Yes) << "Sim";
        QTest::newRow("No") << int(QMessageBox::No) << "Não";
    }
    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::StandardButton(button));
        QCOMPARE(box.button(QMessageBox::StandardButton(button))->text().remove(QLatin1Char('&')),
                 text);
    }

    void overwriteQuestion()
    {
        const QString question = QCoreApplication::translate(
            "QFileDialog", "%1 already exists.\nDo you want to replace it?");
        QVERIFY2(question.contains(QStringLiteral("substitu")), qPrintable(question));
    }

    // The file dialog's "Tipo" column: Qt 6 asks for these under a context
    // the shipped translations do not have yet.
    void fileTypes()
    {
        QTemporaryDir dir;
        QAbstractFileIconProvider icons;
#ifdef Q_OS_WIN
        // Windows Explorer's name for a folder, as Qt asks for it there.
        QCOMPARE(icons.type(QFileInfo(dir.path())), QStringLiteral("Pasta de arquivos"));
#else
        QCOMPARE(icons.type(QFileInfo(dir.path())), QStringLiteral("Pasta"));
#endif
        // Other types come from the system's file type names, in the program's language.
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
