// The page "Da pixel a dpi" in the window: its Calcola, the verdicts' words
// and colours, the list of formats and what it fills, the error path, and a
// page change.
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

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace dimvaro;

namespace {

constexpr int printFormatPage = 2;

// The page's boxes in the order a user meets them.
const QStringList pageBoxes{"Text12", "Text13", "Text15", "Text14", "Text16", "Text17"};

// The relative luminance of a colour, and the contrast ratio of two, as the
// Web Content Accessibility Guidelines define them: 4.5 is the least for
// text of the window's size.
double luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double first = luminance(a), second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The colour most of an image is: the background behind a line of text.
QColor mostCommonColour(const QImage &image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    const auto most = std::ranges::max_element(counts, {}, [](const auto &entry) { return entry.second; });
    return QColor::fromRgb(most->first);
}

} // namespace

class TestPrintFormatPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void calcola_data();
    void calcola();
    void verdictColours_data();
    void verdictColours();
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
            {"513.13", "483.81", "ottima; margine in altezza 0.6 cm per lato",
             "ottima; tagliati in larghezza 0.9 cm per lato"});
        row("a portrait photo on 10×15", {"1800", "1200", "15", "10"},
            {"304.8", "304.8", "ottima", "ottima"});
        row("exactly 100 dpi, sufficient", {"10000", "10000", "254", "254"},
            {"100", "100", "sufficiente", "sufficiente"});
        row("a hair below 200", {"7873", "7873", "100", "100"},
            {"199.97", "199.97", "sufficiente", "sufficiente"});
        row("a poster far too large", {"1000", "1000", "1000", "10"},
            {"254", "2.54", "buona; margine in altezza 495 cm per lato",
             "insufficiente; tagliati in larghezza 495 cm per lato"});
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

void TestPrintFormatPage::verdictColours_data()
{
    QTest::addColumn<QStringList>("entries"); // Text12, Text13, Text15, Text14
    QTest::addColumn<QString>("fitWord");
    QTest::addColumn<QString>("coverWord");

    // A square image on a square print of 10 inches, then two that differ.
    QTest::newRow("50 dpi") << QStringList{"500", "500", "25.4", "25.4"} << "insufficiente" << "insufficiente";
    QTest::newRow("150 dpi") << QStringList{"1500", "1500", "25.4", "25.4"} << "sufficiente" << "sufficiente";
    QTest::newRow("250 dpi") << QStringList{"2500", "2500", "25.4", "25.4"} << "buona" << "buona";
    QTest::newRow("400 dpi") << QStringList{"4000", "4000", "25.4", "25.4"} << "ottima" << "ottima";
    QTest::newRow("254 and 195.38") << QStringList{"1000", "1000", "13", "10"} << "buona" << "sufficiente";
    QTest::newRow("381 and 76.2") << QStringList{"3000", "3000", "100", "20"} << "ottima" << "insufficiente";
}

void TestPrintFormatPage::verdictColours()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, fitWord);
    QFETCH(QString, coverWord);
    // The hue each word is drawn in, in degrees: red, amber, green.
    const QHash<QString, std::pair<int, int>> hues{
        {u"insufficiente"_qs, {0, 10}}, {u"sufficiente"_qs, {25, 50}},
        {u"buona"_qs, {100, 140}},      {u"ottima"_qs, {100, 140}},
    };
    m_window->show();
    for (int i = 0; i < entries.size(); ++i)
        box(pageBoxes[i])->setText(entries[i]);

    command3()->click();

    const QImage window = m_window->grab().toImage();
    for (const auto &[name, boxName, word] : {std::tuple{u"Label25"_qs, u"Text16"_qs, fitWord},
                                             std::tuple{u"Label26"_qs, u"Text17"_qs, coverWord}}) {
        const QLabel *verdict = label(name);
        // The word is there, on the label and for a screen reader: the
        // colour is never all there is.
        QVERIFY2(verdict->text().startsWith(word), qPrintable(verdict->text()));
        QVERIFY(box(boxName)->accessibleDescription().startsWith(word));
        const QColor ink = verdict->palette().color(QPalette::WindowText);
        const auto [lowest, highest] = hues.value(word);
        QVERIFY2(ink.hue() >= lowest && ink.hue() <= highest, qPrintable(ink.name()));
        // Readable on the background of the palette, and on what is drawn
        // behind the label.
        const QColor paper = verdict->palette().color(verdict->backgroundRole());
        QVERIFY2(contrast(ink, paper) >= 4.5, qPrintable(ink.name() + u" on "_qs + paper.name()));
        const QRect where(verdict->mapTo(m_window.get(), QPoint(0, 0)), verdict->size());
        const QColor behind = mostCommonColour(window.copy(where));
        QVERIFY2(contrast(ink, behind) >= 4.5, qPrintable(ink.name() + u" on "_qs + behind.name()));
    }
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
    // 1.79769313486232e308 dpi, the largest double to 15 digits, reads
    // beyond it and cannot be shown.
    QTest::newRow("a resolution a hair below the largest double")
        << QStringList{"1.7976931348623157e308", "1.7976931348623157e308", "2.54", "2.54"};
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
