#include "program.h"

bool ProgramFixture::launch()
{
    startup = std::make_unique<Startup>();
    if (!startup->prepare())
        return false;
    startup->showMainWindow();
    window = startup->windows().frmPrincipal;
    dm = startup->windows().DataModule1;
    return QTest::qWaitForWindowExposed(window);
}

void ProgramFixture::click(const QString& button) const
{
    auto* b = child<QAbstractButton>(button);
    QVERIFY2(b, qPrintable(button));
    QTest::mouseClick(b, Qt::LeftButton);
}

QString ProgramFixture::panelInFront() const
{
    QWidget* entry = child(QStringLiteral("Panel2"));
    QWidget* hit = entry->parentWidget()->childAt(entry->geometry().center());
    for (; hit; hit = hit->parentWidget())
        if (hit->objectName() == QLatin1String("Panel2") ||
            hit->objectName() == QLatin1String("Panel6"))
            return hit->objectName();
    return {};
}
