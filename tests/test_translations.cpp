// Qt's own texts speak Brazilian Portuguese: the standard buttons and the
// file dialog's overwrite question, as the real desktop platform shows them.

#include "widgets/desktopplatform.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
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
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
