// Qt's Italian texts loaded once the window has painted its first frame.
#include "translation.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace dimvaro;

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void loadedAfterTheFirstFrame();
};

void TestTranslation::loadedAfterTheFirstFrame()
{
    const QString english = QStringLiteral("Scroll Left");
    QTabWidget window;
    for (int i = 0; i < 12; ++i)
        window.addTab(new QWidget, QStringLiteral("Pagina numero %1").arg(i));
    window.resize(200, 120); // too narrow for the tabs: the strip scrolls
    auto *scrollLeft = window.tabBar()->findChild<QToolButton *>(QStringLiteral("ScrollLeftButton"));
    QVERIFY(scrollLeft);

    installItalianQtTextsAfterFirstPaint(&window);
    QCoreApplication::processEvents();
    QCOMPARE(QCoreApplication::translate("QTabBar", "Scroll Left"), english); // nothing painted yet

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(QCoreApplication::translate("QTabBar", "Scroll Left") != english);
    // The strip named its buttons before the texts came: named again.
    QCOMPARE(scrollLeft->accessibleName(), QCoreApplication::translate("QTabBar", "Scroll Left"));
    QVERIFY(QCoreApplication::translate("QLineEdit", "&Undo") != u"&Undo");
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
