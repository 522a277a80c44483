// The list window and the copies' dialog as the executable gets them: from
// their module, loaded when first asked for, or not at all where it is
// missing.
#include "separators.h"
#include "windowsloader.h"

#include <QDialog>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace dimvaro;

class TestLaterWindows : public QObject
{
    Q_OBJECT

private slots:
    void windowsFromTheModule();
    void missingModule();
};

// The module's classes are its own copy, not the test's: they are told by
// their class names.
void TestLaterWindows::windowsFromTheModule()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The first folder has no module: the next one is tried.
    const LaterWindows *windows = loadLaterWindows({empty.path(), QStringLiteral(DIMVARO_WINDOWS_DIR)});
    QVERIFY(windows);

    const std::shared_ptr<ImageModule> module = imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)});
    QWidget main;
    const Dialogs dialogs;
    ImageList *list = windows->makeImageList(separatorsFor(u','), dialogs, module, {}, &main);
    QVERIFY(list);
    QCOMPARE(list->widget()->metaObject()->className(), "dimvaro::ImageListWindow");
    QCOMPARE(list->widget()->parentWidget(), &main);
    QCOMPARE(list->widget()->windowTitle(), QStringLiteral("Elenco immagini"));
    QVERIFY(!list->printChoiceFor(empty.filePath(QStringLiteral("nessuna.jpg"))));

    const QString photo = empty.filePath(QStringLiteral("foto.jpg"));
    QVERIFY(QImage(300, 200, QImage::Format_RGB32).save(photo, "JPEG"));
    QDialog *dialog = windows->makePrintCopyDialog(&main, separatorsFor(u','), {photo, 300, 200, std::nullopt},
                                                   {21, 29.7, QStringLiteral("A4")}, false, module);
    QVERIFY(dialog);
    QCOMPARE(dialog->metaObject()->className(), "dimvaro::PrintCopyDialog");
    QCOMPARE(dialog->parentWidget(), &main);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Prepara per la stampa"));
    QVERIFY(!dialog->isVisible());
    delete dialog;
}

void TestLaterWindows::missingModule()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^dimvaro: cannot load the windows' module: ")));
    QVERIFY(!loadLaterWindows({empty.path()}));
}

QTEST_MAIN(TestLaterWindows)
#include "tst_laterwindows.moc"
