// The page "Da pixel a dpi" in the window: its Calcola, the list of formats
// and what it fills, the error path, and a page change.
#include "mainwindow.h"
#include "printformatpage.h"
#include "separators.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace dimvaro;

namespace {

constexpr int printFormatPage = 2;

// The page's boxes in the order a user meets them.
const QStringList pageBoxes{"Text12", "Text13", "Text15", "Text14", "Text16", "Text17"};

} // namespace

class TestPrintFormatPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void calcola_data();
    void calcola();
    void badEntries_data();
    void badEntries();
    void formatFillsThePrintSizes_data();
    void formatFillsThePrintSizes();
    void typingASizeLeavesTheFormat();
    void pageChangeEmptiesThePage();

private:
    void makeWindow(QChar decimal);
    QLineEdit *box(const QString &name) const { return m_window->findChild<QLineEdit *>(name); }
    QLabel *label(const QString &name) const { return m_window->findChild<QLabel *>(name); }
    QComboBox *formats() const { return m_window->findChild<QComboBox *>(u"Combo1"_qs); }
    QPushButton *command3() const { return m_window->findChild<QPushButton *>(u"Command3"_qs); }
    QStringList texts() const;
    void choose(const QString &format);

    std::unique_ptr<MainWindow> m_window;
    QStringList m_messages;
};

void TestPrintFormatPage::init()
{
    makeWindow(u'.');
}

void TestPrintFormatPage::cleanup()
{
    m_window.reset();
}

void TestPrintFormatPage::makeWindow(QChar decimal)
{
    m_window = std::make_unique<MainWindow>(separatorsFor(decimal));
    m_messages.clear();
    m_window->setErrorReporter([this](QWidget *, const QString &message) { m_messages << message; });
    m_window->findChild<QTabWidget *>(u"MultiPage1"_qs)->setCurrentIndex(printFormatPage);
}

QStringList TestPrintFormatPage::texts() const
{
    QStringList all;
    for (const QString &name : pageBoxes)
        all << box(name)->text();
    return all;
}

// As the user chooses an entry of the list: with the mouse or the keys,
// which is what Qt's "activated" stands for.
void TestPrintFormatPage::choose(const QString &format)
{
    const int index = formats()->findText(format);
    QVERIFY2(index >= 0, qPrintable(format));
    formats()->setCurrentIndex(index);
    emit formats()->activated(index);
}

void TestPrintFormatPage::calcola_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QStringList>("entries"); // Text12, Text13, Text15, Text14: height, width in px; height, width in cm
    QTest::addColumn<QStringList>("shown");   // Text16, Text17, Label25, Label26

    for (QChar d : {u'.', u','}) {
        const auto row = [d](const char *name, QStringList entries, QStringList shown) {
            for (QString &text : entries)
                text.replace(u'.', d);
            for (QString &text : shown)
                text.replace(u'.', d);
            QTest::addRow("%s, %c", name, char(d.unicode())) << d << entries << shown;
        };
        row("a landscape photo on A4 turned", {"4000", "6000", "21", "29.7"},
            {"513.13", "483.81", "ottima; margine 1.2 cm in altezza", "ottima; tagliati 1.8 cm in larghezza"});
        row("a portrait photo on 10×15", {"1800", "1200", "15", "10"},
            {"304.8", "304.8", "ottima", "ottima"});
        row("exactly 100 dpi, sufficient", {"10000", "10000", "254", "254"},
            {"100", "100", "sufficiente", "sufficiente"});
        row("a hair below 200", {"7873", "7873", "100", "100"},
            {"199.97", "199.97", "sufficiente", "sufficiente"});
        row("a poster far too large", {"1000", "1000", "1000", "10"},
            {"254", "2.54", "buona; margine 990 cm in altezza", "insufficiente; tagliati 990 cm in larghezza"});
    }
}

void TestPrintFormatPage::calcola()
{
    QFETCH(QChar, decimal);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, shown);
    makeWindow(decimal);
    for (int i = 0; i < entries.size(); ++i)
        box(pageBoxes[i])->setText(entries[i]);

    command3()->click();

    QVERIFY(m_messages.isEmpty());
    const QStringList actual{box(u"Text16"_qs)->text(), box(u"Text17"_qs)->text(), label(u"Label25"_qs)->text(),
                             label(u"Label26"_qs)->text()};
    QCOMPARE(actual, shown);
    // What the labels show, a screen reader says with the box.
    QCOMPARE(box(u"Text16"_qs)->accessibleDescription(), shown[2]);
    QCOMPARE(box(u"Text17"_qs)->accessibleDescription(), shown[3]);
}

void TestPrintFormatPage::badEntries_data()
{
    QTest::addColumn<QStringList>("entries"); // as pasted: Text12, Text13, Text15, Text14

    QTest::newRow("no height in pixels") << QStringList{"", "6000", "21", "29.7"};
    QTest::newRow("no print width") << QStringList{"4000", "6000", "21", ""};
    QTest::newRow("a width of 0 pixels") << QStringList{"4000", "0", "21", "29.7"};
    QTest::newRow("a negative print height") << QStringList{"4000", "6000", "-21", "29.7"};
    QTest::newRow("a print of 0 cm") << QStringList{"4000", "6000", "0", "0"};
    QTest::newRow("beyond a double") << QStringList{"4000", "6000", "21", "1e999"};
}

void TestPrintFormatPage::badEntries()
{
    QFETCH(QStringList, entries);
    // An earlier result, to see it go.
    for (int i = 0; i < 4; ++i)
        box(pageBoxes[i])->setText(QStringList{"4000", "6000", "21", "29.7"}[i]);
    command3()->click();
    QVERIFY(!label(u"Label25"_qs)->text().isEmpty());
    choose(u"A4"_qs);

    for (int i = 0; i < entries.size(); ++i)
        box(pageBoxes[i])->setText(entries[i]);
    formats()->setCurrentIndex(0); // sizes of the user's own
    command3()->click();

    QCOMPARE(m_messages, QStringList{u"Inserire i dati Correttamente"_qs});
    QCOMPARE(texts(), QStringList(pageBoxes.size(), QString()));
    QCOMPARE(label(u"Label25"_qs)->text(), QString());
    QCOMPARE(label(u"Label26"_qs)->text(), QString());
    QCOMPARE(formats()->currentText(), u"Personalizzato");
}

void TestPrintFormatPage::formatFillsThePrintSizes_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("pixels"); // Text12, Text13: height, width
    QTest::addColumn<QStringList>("filled"); // Text15, Text14: height, width in cm
    QTest::addColumn<bool>("computed");

    QTest::newRow("A4, landscape photo") << QChar(u',') << "A4" << QStringList{"4000", "6000"}
                                         << QStringList{"21", "29,7"} << true;
    QTest::newRow("A4, portrait photo") << QChar(u',') << "A4" << QStringList{"6000", "4000"}
                                        << QStringList{"29,7", "21"} << true;
    QTest::newRow("A4, square") << QChar(u'.') << "A4" << QStringList{"3000", "3000"}
                                << QStringList{"29.7", "21"} << true;
    QTest::newRow("A4, no image yet") << QChar(u'.') << "A4" << QStringList{"", ""}
                                      << QStringList{"29.7", "21"} << false;
    QTest::newRow("10×15, landscape") << QChar(u'.') << "10×15" << QStringList{"1200", "1800"}
                                      << QStringList{"10", "15"} << true;
    QTest::newRow("A0") << QChar(u'.') << "A0" << QStringList{"14043", "9933"}
                        << QStringList{"118.9", "84.1"} << true;
    QTest::newRow("back to the typed sizes") << QChar(u'.') << "Personalizzato" << QStringList{"4000", "6000"}
                                             << QStringList{"", ""} << false;
}

void TestPrintFormatPage::formatFillsThePrintSizes()
{
    QFETCH(QChar, decimal);
    QFETCH(QString, format);
    QFETCH(QStringList, pixels);
    QFETCH(QStringList, filled);
    QFETCH(bool, computed);
    makeWindow(decimal);
    box(u"Text12"_qs)->setText(pixels[0]);
    box(u"Text13"_qs)->setText(pixels[1]);
    QSignalSpy runs(m_window->findChild<PrintFormatPage *>(), &Page::ran); // as Calcola

    choose(format);

    QCOMPARE(box(u"Text15"_qs)->text(), filled[0]);
    QCOMPARE(box(u"Text14"_qs)->text(), filled[1]);
    QCOMPARE(formats()->currentText(), format); // the sizes are the format's
    QCOMPARE(runs.size(), computed ? 1 : 0);
    QCOMPARE(!box(u"Text16"_qs)->text().isEmpty(), computed);
    QVERIFY(m_messages.isEmpty());
}

void TestPrintFormatPage::typingASizeLeavesTheFormat()
{
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    box(u"Text12"_qs)->setText(u"4000"_qs);
    box(u"Text13"_qs)->setText(u"6000"_qs);
    choose(u"A4"_qs);
    QCOMPARE(box(u"Text14"_qs)->text(), u"29.7");

    // A centimetre typed makes the sizes the user's own.
    QTest::keyClick(box(u"Text14"_qs), Qt::Key_Backspace);
    QCOMPARE(formats()->currentText(), u"Personalizzato");
    // And Calcola takes them as typed, not turned to the image.
    box(u"Text14"_qs)->setText(u"10"_qs);
    box(u"Text15"_qs)->setText(u"40"_qs);
    command3()->click();
    QCOMPARE(box(u"Text14"_qs)->text(), u"10");
    QCOMPARE(box(u"Text15"_qs)->text(), u"40");
    QCOMPARE(box(u"Text16"_qs)->text(), u"1524");
}

void TestPrintFormatPage::pageChangeEmptiesThePage()
{
    box(u"Text12"_qs)->setText(u"4000"_qs);
    box(u"Text13"_qs)->setText(u"6000"_qs);
    choose(u"A3"_qs);
    QVERIFY(!box(u"Text16"_qs)->text().isEmpty());
    auto *pages = m_window->findChild<QTabWidget *>(u"MultiPage1"_qs);

    pages->setCurrentIndex(1);
    pages->setCurrentIndex(printFormatPage);

    QCOMPARE(texts(), QStringList(pageBoxes.size(), QString()));
    QCOMPARE(label(u"Label25"_qs)->text(), QString());
    QCOMPARE(label(u"Label26"_qs)->text(), QString());
    QCOMPARE(formats()->currentText(), u"Personalizzato");
}

QTEST_MAIN(TestPrintFormatPage)
#include "tst_printformatpage.moc"
