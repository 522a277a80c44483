/*
 * Drives the whole main window through its named controls. It checks the geometry and looks
 * against the control inventory, the two converters' results and failure paths, page switching,
 * the filtering of typed and pasted entries, keyboard and mouse focus, Qt's Italian texts and
 * light colours under a dark palette. init builds a fresh window with a point decimal before each
 * test and cleanup destroys it; a test that needs a comma calls makeWindow again. makeWindow puts
 * an error reporter in place of the message box; it counts the failures in m_errors and notes in
 * m_boxesAtError which boxes still held text at that moment. Controls are found by object name
 * through control and box, so every name here must match the window's own.
 */
#include "cmtopixelspage.h"
#include "controlinventory.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "pixelstocmpage.h"
#include "printformatpage.h"
#include "separators.h"
#include "translation.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

using namespace dimvaro;

namespace {

// The entry and result boxes of the two converter pages. The error reporter scans these, and page
// switching is checked to empty them; Text11 and the print format page's boxes are not among them.
const QStringList allBoxes{"Text1", "Text2", "Text3", "Text4",  "Text5",
                           "Text6", "Text7", "Text8", "Text9", "Text10"};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The window and its controls.
    void windowFrame();
    void controlsFollowTheInventory();
    void pixelGeometry_data();
    void pixelGeometry();
    void coloursAndFonts_data();
    void coloursAndFonts();
    void textsFitTheirControls();
    void fontsWereReplaced();
    void startsOnTheFirstPage();
    void instructionsText();
    void resultBoxes();
    void focusOrder_data();
    void focusOrder();
    void messageBox();

    // Centimetres to pixels.
    void command1_data();
    void command1();
    void command1Fails_data();
    void command1Fails();

    // Page switching.
    void pagesShowTheirControls_data();
    void pagesShowTheirControls();
    void switchingEmptiesEveryBox();
    void instructionsKeepTheirEdits();
    void accessKeyPressesTheVisibleButton_data();
    void accessKeyPressesTheVisibleButton();

    // Pixels to centimetres.
    void command2_data();
    void command2();
    void command2Fails_data();
    void command2Fails();

    // Entry filtering.
    void typing_data();
    void typing();
    void pasting_data();
    void pasting();
    void wipeRunsTheHandlerTwice();
    void emptyingAnEmptyBoxRaisesNothing();
    void wipingLeavesOtherBoxesAlone();
    void longPaste_data();
    void longPaste();

    // On a desktop.
    void enterRunsTheCommand_data();
    void enterRunsTheCommand();
    void focusedCalcolaLooksAsAnyButton();
    void pageKeys_data();
    void pageKeys();
    void focusAfterAClickOnATab_data();
    void focusAfterAClickOnATab();
    void wheelLeavesThePage();
    void focusShowsAtStart();
    void controlsShowTheirFocus_data();
    void controlsShowTheirFocus();
    void qtTextsInItalian();
    void qtTextsMissing();
    void lightOnADarkDesktop();
    void lightUnderTheDesktopTheme();

private:
    // Replaces any window held with a new one built for this decimal separator, and resets the
    // error count and record.
    void makeWindow(QChar decimal);
    void showWindow();
    void selectPage(int index);
    QLineEdit *box(const QString &name) const;
    QStringList boxesEmptiedBy(const char *button);
    template<typename T = QWidget>
    T *control(const char *name) const
    {
        // Returns null when no widget of type T has that name.
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    QStringList visibleControls() const;

    // Owns the window under test; cleanup resets it, so no state passes from one test to the next.
    std::unique_ptr<MainWindow> m_window;
    // The count of errors reported since the last makeWindow.
    int m_errors = 0;
    QStringList m_boxesAtError; // boxes that held text when the message showed
};

void TestMainWindow::initTestCase()
{
    // As the program does at start-up.
    QVERIFY(installItalianQtTexts(*qApp));
}

void TestMainWindow::init()
{
    // Every test starts with a point-decimal window; tests that need a comma replace it through
    // makeWindow.
    makeWindow(u'.');
}

void TestMainWindow::cleanup()
{
    m_window.reset();
}

void TestMainWindow::makeWindow(QChar decimal)
{
    m_window = std::make_unique<MainWindow>(separatorsFor(decimal));
    m_errors = 0;
    m_boxesAtError.clear();
    // The reporter runs instead of the modal message box, so failure tests never block. It records
    // the boxes that are not empty when the error is raised; failure tests expect none.
    m_window->setErrorReporter([this](QWidget *, const QString &) {
        ++m_errors;
        for (const QString &name : allBoxes) {
            if (!box(name)->text().isEmpty())
                m_boxesAtError << name;
        }
    });
}

void TestMainWindow::showWindow()
{
    m_window->showCentred();
    // Key clicks and focus changes only reach the widgets of the active window. If the wait fails,
    // QVERIFY returns only from showWindow, with the test already marked as failed.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestMainWindow::selectPage(int index)
{
    // Changing the index goes through the same page switch as a click, emptying the boxes as
    // switchingEmptiesEveryBox shows.
    control<QTabWidget>("MultiPage1")->setCurrentIndex(index);
}

QLineEdit *TestMainWindow::box(const QString &name) const
{
    return m_window->findChild<QLineEdit *>(name);
}

// Clicks the button and returns the boxes it emptied, in the order it
// emptied them.
QStringList TestMainWindow::boxesEmptiedBy(const char *button)
{
    QStringList emptied;
    // Each connection uses this object as its context, so destroying it at return cuts them all;
    // later text changes never reach the local list once it is gone.
    QObject recording; // disconnects the recorders when this call ends
    for (const QString &name : allBoxes) {
        // name is copied into each recorder and emptied is taken by reference. Only empty texts
        // are noted, so the list follows the order in which the boxes were emptied.
        connect(box(name), &QLineEdit::textChanged, &recording, [&emptied, name](const QString &text) {
            if (text.isEmpty())
                emptied << name;
        });
    }
    control<QPushButton>(button)->click();
    return emptied;
}

QStringList TestMainWindow::visibleControls() const
{
    QStringList names;
    // The names come in inventory order, so the expected lists follow it too. isVisibleTo the
    // window, unlike isVisible, gives the answer before the window is ever shown.
    for (const ControlRow &item : controlInventory()) {
        if (control(item.name)->isVisibleTo(m_window.get()))
            names << QString::fromLatin1(item.name);
    }
    return names;
}

void TestMainWindow::windowFrame()
{
    QCOMPARE(m_window->objectName(), u"Form1");
    QCOMPARE(m_window->windowTitle(), u"Dimvaro 1.0");
    QCOMPARE(m_window->size(), QSize(325, 351));
    // The minimum and maximum sizes are equal, so the window cannot be resized.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    const QList<QSize> iconSizes = m_window->windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(16, 16)));
    QVERIFY(iconSizes.contains(QSize(32, 32)));

    showWindow();
    const QRect screen = m_window->screen()->availableGeometry();
    // A tolerance of one pixel allows for halving an odd size when centring.
    QVERIFY(qAbs(m_window->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(m_window->geometry().center().y() - screen.center().y()) <= 1);
}

void TestMainWindow::controlsFollowTheInventory()
{
    for (const ControlRow &item : controlInventory()) {
        const QWidget *widget = control(item.name);
        QVERIFY2(widget, item.name);
        // Rows with no parent sit directly on the window, named Form1.
        const QString parent = item.parent ? QString::fromLatin1(item.parent) : u"Form1"_qs;
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        // pixelRect turns the inventory row into pixels; geometry is relative to the parent just
        // checked.
        QCOMPARE(widget->geometry(), pixelRect(item));
        const char *expectedClass = [&] {
            switch (item.kind) {
            case ControlKind::TabStrip: return "QTabWidget";
            case ControlKind::Frame: return "QGroupBox";
            case ControlKind::Label: return "QLabel";
            case ControlKind::TextBox: return "QLineEdit";
            case ControlKind::MultiLineTextBox: return "QPlainTextEdit";
            case ControlKind::CommandButton: return "QPushButton";
            case ControlKind::PictureBox: return "QLabel";
            case ControlKind::ComboBox: return "QComboBox";
            }
            // Only reached by a kind the switch does not list; no class has an empty name, so the
            // check below then fails.
            return "";
        }();
        QVERIFY2(widget->inherits(expectedClass), item.name);
    }
    // The tab strip lies beneath everything else, and its pages hold nothing.
    auto *tabs = control<QTabWidget>("MultiPage1");
    // Qt stacks siblings in creation order, so being the first child puts the strip under every
    // later control.
    QCOMPARE(m_window->children().indexOf(tabs), 0);
    const QStringList captions{"Da cm a pixel", "Da pixel a cm", "Da pixel a dpi", "Istruzioni"};
    QCOMPARE(tabs->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(tabs->tabText(i), captions[i]);
        QCOMPARE(tabs->widget(i)->objectName(), u"Page%1"_qs.arg(i + 1));
        // The pages hold no controls: the controls sit on the window or in frames over the strip,
        // and switching shows and hides them.
        QVERIFY(tabs->widget(i)->findChildren<QWidget *>().isEmpty());
    }
    QCOMPARE(tabs->tabBar()->font().pointSizeF(), 8.25);
    // Frames and buttons keep their captions.
    QCOMPARE(control<QGroupBox>("Frame2")->title(), u"Risoluzione (dpi)");
    QCOMPARE(control<QGroupBox>("Frame4")->title(), u"Dimensioni in pixel");
    QCOMPARE(control<QPushButton>("Command2")->text(), u"&Calcola");
}

void TestMainWindow::pixelGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // Worked out by hand from twips, 15 to a pixel.
    QTest::newRow("tab strip") << "MultiPage1" << QRect(8, 8, 305, 281);
    QTest::newRow("width box") << "Text1" << QRect(192, 24, 81, 19);
    QTest::newRow("resolution box") << "Text10" << QRect(120, 24, 89, 19);
    QTest::newRow("button") << "Command1" << QRect(120, 176, 81, 25);
    QTest::newRow("instructions") << "Text11" << QRect(16, 32, 289, 249);
    QTest::newRow("scratch frame") << "Frame6" << QRect(320, 48, 153, 169);
    QTest::newRow("picture") << "Picture1" << QRect(48, 304, 36, 36);
    QTest::newRow("credit") << "Label17" << QRect(120, 320, 137, 17);
}

void TestMainWindow::pixelGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    // qPrintable's pointer lives only to the end of this full expression, which is as long as
    // findChild needs it.
    QCOMPARE(control(qPrintable(name))->geometry(), rect);
}

void TestMainWindow::coloursAndFonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");

    const QColor green(0, 192, 0), red(255, 0, 0), blue(0, 0, 255), black(0, 0, 0);
    for (const char *name : {"Label1", "Label2", "Label3", "Label6", "Label7"})
        QTest::newRow(name) << name << green << "Liberation Sans Narrow" << false;
    for (const char *name : {"Label4", "Label5", "Label8", "Label9"})
        QTest::newRow(name) << name << red << "Liberation Sans Narrow" << false;
    QTest::newRow("Frame2") << "Frame2" << black << "Liberation Sans Narrow" << false;
    // An invalid colour marks rows whose colour is not checked; coloursAndFonts skips the
    // comparison for them.
    QTest::newRow("Label14") << "Label14" << QColor() << "Times New Roman" << false;
    QTest::newRow("Label15") << "Label15" << blue << "Times New Roman" << true;
    QTest::newRow("Label16") << "Label16" << QColor() << "Times New Roman" << false;
    QTest::newRow("Label17") << "Label17" << red << "Times New Roman" << true;
}

void TestMainWindow::coloursAndFonts()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    const QWidget *widget = control(qPrintable(name));
    if (colour.isValid())
        QCOMPARE(widget->palette().color(QPalette::WindowText), colour);
    QCOMPARE(widget->font().family(), family);
    QCOMPARE(widget->font().bold(), bold);
    // Only the Times New Roman captions have their point size checked.
    if (family == u"Times New Roman")
        QCOMPARE(widget->font().pointSizeF(), 9.75);
}

void TestMainWindow::textsFitTheirControls()
{
    // Nothing the user reads may be clipped by its rectangle, the verdicts
    // of "Da pixel a dpi" at their longest included.
    selectPage(2);
    // These entries give Label26 its longest verdict, so the clipping checks below see the worst
    // case.
    for (const auto &[name, text] : {std::pair{"Text12", "10000"}, {"Text13", "10000"}, {"Text14", "10"},
                                     {"Text15", "10000"}})
        box(QString::fromLatin1(name))->setText(QString::fromLatin1(text));
    control<QPushButton>("Command3")->click();
    // Whole where the window has its narrow face; without it the side is
    // left out on the label, and said by its tooltip and to a screen reader.
    const QString whole = u"insufficiente; tagliati in larghezza 4995 cm per lato"_qs;
    // The variable marks the run with the font set lacking the narrow face, where the verdict is
    // shortened.
    const bool narrowFace = !qEnvironmentVariableIsSet("DIMVARO_TEST_NO_NARROW_FACE");
    QCOMPARE(control<QLabel>("Label26")->text(), narrowFace ? whole : u"insufficiente; tagliati 4995 cm per lato"_qs);
    QCOMPARE(control<QLabel>("Label26")->toolTip(), narrowFace ? QString() : whole);
    QCOMPARE(box(u"Text17"_qs)->accessibleDescription(), whole);
    for (QLabel *label : m_window->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        // The text is measured on one line in the label's own font, against contentsRect so that
        // the frame and margins don't count as room.
        const QSize needed = QFontMetrics(label->font()).size(Qt::TextSingleLine, label->text());
        QVERIFY2(needed.width() <= label->contentsRect().width(), qPrintable(label->objectName()));
        QVERIFY2(needed.height() <= label->contentsRect().height(), qPrintable(label->objectName()));
    }
    for (QGroupBox *frame : m_window->findChildren<QGroupBox *>()) {
        const int needed = QFontMetrics(frame->font()).horizontalAdvance(frame->title());
        // A title must leave more than 16 pixels of the frame's width free.
        QVERIFY2(needed < frame->width() - 16, qPrintable(frame->objectName()));
    }
    auto *tabs = control<QTabWidget>("MultiPage1");
    auto *tabBar = tabs->tabBar();
    for (int i = 0; i < tabBar->count(); ++i) {
        const int needed = QFontMetrics(tabBar->font()).horizontalAdvance(tabBar->tabText(i));
        // The comparison is strict: a caption must be narrower than its tab's rectangle.
        QVERIFY(needed < tabBar->tabRect(i).width());
    }
    for (QPushButton *button : m_window->findChildren<QPushButton *>()) {
        // The & only marks the access key and is not drawn, so it is taken out before measuring.
        const QString caption = button->text().remove(u'&');
        const int needed = QFontMetrics(button->font()).horizontalAdvance(caption);
        QVERIFY2(needed < button->width() - 8, qPrintable(button->objectName())); // less the frame
    }
    // Every tab shows, with no arrows to scroll to one.
    QVERIFY(tabBar->sizeHint().width() <= tabs->width());
    // And every format of the list shows whole in it.
    auto *formats = control<QComboBox>("Combo1");
    for (int i = 0; i < formats->count(); ++i) {
        const int needed = QFontMetrics(formats->font()).horizontalAdvance(formats->itemText(i));
        QVERIFY2(needed < formats->width() - 24, qPrintable(formats->itemText(i))); // less the arrow
    }
    for (QLineEdit *entry : m_window->findChildren<QLineEdit *>()) {
        // The boxes show a line of text whole.
        QVERIFY(QFontMetrics(entry->font()).height() <= entry->height() - 4);
    }
}

void TestMainWindow::fontsWereReplaced()
{
    // Run with a font set that lacks the window's faces (see CMakeLists.txt):
    // the captions above fit because the window took smaller sizes of the
    // faces it found.
    if (!qEnvironmentVariableIsSet("DIMVARO_TEST_NO_NARROW_FACE"))
        QSKIP("only with the font set without a narrow face");
    // QFontInfo reports the face actually matched, not the one asked for, so this sees the
    // replacement.
    const QFontInfo entryLabel(control("Label3")->font());
    QVERIFY(!entryLabel.family().contains(u"Narrow"));
    // A replacement is only accepted here below 8 points.
    QVERIFY(entryLabel.pointSizeF() < 8.0);
    const QFontInfo credit(control("Label17")->font());
    QVERIFY(!credit.family().contains(u"Liberation"));
}

void TestMainWindow::startsOnTheFirstPage()
{
    QCOMPARE(control<QTabWidget>("MultiPage1")->currentIndex(), 0);
    const QStringList shown{"MultiPage1", "Frame1", "Label2", "Text2", "Label1", "Text1",
                            "Frame2", "Label3", "Text3", "Command1", "Frame3", "Label5",
                            "Text5", "Label4", "Text4", "Picture1", "Label14", "Label15",
                            "Label16", "Label17"};
    // The first page's controls and the five shown on every page, in inventory order.
    QCOMPARE(visibleControls(), shown);
    for (const QString &name : allBoxes)
        QVERIFY(box(name)->text().isEmpty());
    for (const char *name : {"Label10", "Label11", "Label12", "Label13"})
        QVERIFY(control<QLabel>(name)->text().isEmpty());
    QVERIFY(!control<QLabel>("Picture1")->pixmap().isNull());
    // The picture's pixmap is 32 by 32, the size of the full logo's design.
    QCOMPARE(control<QLabel>("Picture1")->pixmap().size(), QSize(32, 32));

    showWindow();
    // At start the focus sits on the tab strip's bar, not on any entry.
    QCOMPARE(QApplication::focusWidget(), control<QTabWidget>("MultiPage1")->tabBar());
}

void TestMainWindow::instructionsText()
{
    QFile file(u":/dimvaro/instructions.txt"_qs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(file.readAll());
    // 1179 characters after UTF-8 decoding, each line end counting as two.
    QCOMPARE(stored.size(), 1179);
    QVERIFY(stored.endsWith(u"\r\n"));
    // Every line feed follows a carriage return: the file keeps CR LF line ends.
    QVERIFY(!stored.contains(QRegularExpression(u"[^\r]\n"_qs)));
    const QStringList lines = stored.split(u"\r\n"_qs);
    QCOMPARE(lines.size(), 18); // 17 lines and the empty rest after the last line end
    for (int line : {2, 6, 11})
        QVERIFY(lines[line - 1].isEmpty());
    for (int line = 1; line <= 17; ++line)
        QCOMPARE(lines[line - 1].endsWith(u' '), line == 4 || line == 10);
    QVERIFY(lines[0].startsWith(u"Dimvaro è un programma"));
    QCOMPARE(lines[15], u"300 DPI: ottima qualità");
    // Who wants a given print size is sent to the page that answers it.
    QVERIFY(lines[9].contains(u"\"Da pixel a dpi\""));
    QVERIFY(!stored.contains(u"tentativi"));

    auto *text11 = control<QPlainTextEdit>("Text11");
    // The editor holds the text with its CR LF pairs turned into plain line feeds.
    QCOMPARE(text11->toPlainText(), QString(stored).replace(u"\r\n"_qs, u"\n"_qs));
    QCOMPARE(text11->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The instructions stay editable; instructionsKeepTheirEdits relies on this.
    QVERIFY(!text11->isReadOnly());
}

void TestMainWindow::resultBoxes()
{
    showWindow();
    for (const char *name : {"Text4", "Text5"}) {
        QVERIFY(box(name)->isReadOnly());
        QTest::keyClicks(box(name), u"123"_qs);
        // Read-only result boxes ignore typed keys.
        QVERIFY(box(name)->text().isEmpty());
    }
    selectPage(1);
    for (const char *name : {"Text8", "Text9"}) {
        QVERIFY(box(name)->isReadOnly());
        QTest::keyClicks(box(name), u"123"_qs);
        QVERIFY(box(name)->text().isEmpty());
        box(name)->setText(u"123456789"_qs);
        // QLineEdit cuts setText to its maximum length, so these boxes hold at most 8 characters.
        QCOMPARE(box(name)->text(), u"12345678");
    }
}

void TestMainWindow::focusOrder_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("order");
    // Each order starts and ends on the tab strip, since Tab from the last control wraps round.
    // Picture1 is in every list because it shows on every page.
    QTest::newRow("first page") << 0 << QStringList{"MultiPage1", "Text2", "Text1", "Text3", "Command1", "Text5", "Text4", "Picture1", "MultiPage1"};
    QTest::newRow("second page") << 1 << QStringList{"MultiPage1", "Text6", "Text7", "Text10", "Command2", "Text8", "Text9", "Picture1", "MultiPage1"};
    QTest::newRow("print format") << 2 << QStringList{"MultiPage1", "Text12", "Text13", "Combo1", "Text15", "Text14", "Command3", "Text16", "Text17", "Picture1", "MultiPage1"};
    QTest::newRow("instructions") << 3 << QStringList{"MultiPage1", "Picture1", "Text11", "MultiPage1"};
}

void TestMainWindow::focusOrder()
{
    QFETCH(int, page);
    QFETCH(QStringList, order);
    showWindow();
    auto *tabs = control<QTabWidget>("MultiPage1");
    selectPage(page);
    // Focus given to the tab widget lands on its bar; that is what the first entry of each list
    // expects.
    tabs->setFocus();
    QStringList visited;
    for (int i = 0; i < order.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The bar is recorded under the tab widget's name, as the data rows name it.
        visited << (focus == tabs->tabBar() ? u"MultiPage1"_qs : focus->objectName());
        // The key goes to whichever widget has the focus, so the focus moves as it would for a
        // user.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, order);
}

void TestMainWindow::messageBox()
{
    // The real message: modal, its title and prompt, one OK button, no icon.
    showWindow();
    bool seen = false;
    // showErrorMessage blocks in the modal box's loop, so this zero-delay timer fires while the
    // box is up; clicking OK ends the loop.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->windowTitle(), u"Dimvaro - Errore");
        QCOMPARE(box->text(), u"Inserire i dati Correttamente");
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().front()), QMessageBox::Ok);
        QVERIFY(box->isModal());
        box->button(QMessageBox::Ok)->click();
    });
    showErrorMessage(m_window.get(), badEntriesMessage());
    // seen proves the checks ran while the box was shown rather than being skipped.
    QVERIFY(seen);
}

void TestMainWindow::command1_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("pixelWidth");
    QTest::addColumn<QString>("pixelHeight");
    QTest::addColumn<QString>("unroundedWidth");
    QTest::addColumn<QString>("unroundedHeight");

    // 2 cm is 2 / 2.54 inches; at 300 dpi that is 236.2204724... pixels, shown rounded as 236, and
    // 3 cm gives 354.33... as 354. The labels keep the unrounded value, with the window's decimal
    // separator.
    QTest::newRow("point: 2 by 3 cm at 300 dpi") << QChar(u'.') << "2" << "3" << "300" << "236" << "354" << "236.220472440945" << "354.330708661417";
    QTest::newRow("comma: 2 by 3 cm at 300 dpi") << QChar(u',') << "2" << "3" << "300" << "236" << "354" << "236,220472440945" << "354,330708661417";
    // 2.54 cm is one inch, so 100 dpi gives exactly 100 pixels, and 1.27 cm gives 50.
    QTest::newRow("comma: 2,54 cm at 100 dpi") << QChar(u',') << "2,54" << "1,27" << "100" << "100" << "50" << "100" << "50";
    // 1.27 cm at 5 dpi is exactly 2.5 pixels, rounded to the even 2.
    QTest::newRow("point: halves to even") << QChar(u'.') << "1.27" << "1.27" << "5" << "2" << "2" << "2.5" << "2.5";
    // A resolution of zero gives zero pixels and raises no error.
    QTest::newRow("point: no resolution") << QChar(u'.') << "2" << "3" << "0" << "0" << "0" << "0" << "0";
}

void TestMainWindow::command1()
{
    QFETCH(QChar, decimal);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, dpi);
    // Replaces the point-decimal window from init with one for this row's separator.
    makeWindow(decimal);
    box("Text1")->setText(width);
    box("Text2")->setText(height);
    box("Text3")->setText(dpi);
    control<QPushButton>("Command1")->click();
    QCOMPARE(m_errors, 0);
    QTEST(box("Text4")->text(), "pixelWidth");
    QTEST(box("Text5")->text(), "pixelHeight");
    QTEST(control<QLabel>("Label10")->text(), "unroundedWidth");
    QTEST(control<QLabel>("Label11")->text(), "unroundedHeight");
    QCOMPARE(box("Text1")->text(), width); // the entries stay
}

void TestMainWindow::command1Fails_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("dpi");
    QTest::newRow("empty height") << "2" << "" << "300";
    QTest::newRow("empty width") << "" << "3" << "300";
    // 900 cm at 300 dpi is about 106299 pixels, which the command turns down.
    QTest::newRow("too many pixels") << "900" << "3" << "300";
}

void TestMainWindow::command1Fails()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, dpi);
    // An earlier result, to see it go.
    box("Text1")->setText(u"2"_qs);
    box("Text2")->setText(u"3"_qs);
    box("Text3")->setText(u"300"_qs);
    control<QPushButton>("Command1")->click();
    // An earlier result fills the result boxes, so their emptying on failure can be seen.
    QCOMPARE(box("Text4")->text(), u"236");

    box("Text1")->setText(width);
    box("Text2")->setText(height);
    box("Text3")->setText(dpi);
    const QStringList emptied = boxesEmptiedBy("Command1");
    QCOMPARE(m_errors, 1);
    QVERIFY(m_boxesAtError.isEmpty()); // emptied before the message shows
    QStringList expected{"Text1", "Text2", "Text3", "Text4", "Text5"};
    // An entry that is already empty raises no textChanged when cleared, so it never shows up in
    // the recorded list.
    expected.removeIf([&](const QString &name) {
        return (name == u"Text1" && width.isEmpty()) || (name == u"Text2" && height.isEmpty());
    });
    // The failure empties the boxes in order, Text1 to Text5.
    QCOMPARE(emptied, expected);
    QCOMPARE(control<QLabel>("Label10")->text(), u"236.220472440945"); // left as it was
}

void TestMainWindow::pagesShowTheirControls_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("shown");
    const QStringList always{"Picture1", "Label14", "Label15", "Label16", "Label17"};
    // Frame2 and its Label3 are shared by the first two pages, holding Text3 on the first and
    // Text10 on the second. Command4 shows on the second and third pages.
    QTest::newRow("centimetres to pixels") << 0 << QStringList{"MultiPage1", "Frame1", "Label2", "Text2", "Label1", "Text1", "Frame2", "Label3", "Text3", "Command1", "Frame3", "Label5", "Text5", "Label4", "Text4"} + always;
    QTest::newRow("pixels to centimetres") << 1 << QStringList{"MultiPage1", "Frame4", "Label7", "Text6", "Label6", "Text7", "Frame2", "Label3", "Text10", "Command2", "Frame5", "Label9", "Text8", "Label8", "Text9", "Command4"} + always;
    QTest::newRow("print format") << 2 << QStringList{"MultiPage1", "Frame7", "Label18", "Text12", "Label19", "Text13", "Frame8", "Label20", "Combo1", "Label21", "Text15", "Label22", "Text14", "Command3", "Frame9", "Label23", "Text16", "Label25", "Label24", "Text17", "Label26", "Command4", "Command5"} + always;
    QTest::newRow("instructions") << 3 << QStringList{"MultiPage1", "Text11"} + always;
}

void TestMainWindow::pagesShowTheirControls()
{
    QFETCH(int, page);
    QFETCH(QStringList, shown);
    // Reach each page from each other page.
    for (int from : {0, 1, 2, 3}) {
        if (from == page)
            continue;
        selectPage(from);
        selectPage(page);
        QCOMPARE(visibleControls(), shown);
    }
}

void TestMainWindow::switchingEmptiesEveryBox()
{
    box("Text1")->setText(u"2"_qs);
    box("Text2")->setText(u"3"_qs);
    box("Text3")->setText(u"300"_qs);
    control<QPushButton>("Command1")->click();
    QCOMPARE(box("Text5")->text(), u"354");

    selectPage(1);
    for (const QString &name : allBoxes)
        QVERIFY2(box(name)->text().isEmpty(), qPrintable(name));
    box("Text6")->setText(u"100"_qs);
    box("Text7")->setText(u"100"_qs);
    box("Text10")->setText(u"100"_qs);
    control<QPushButton>("Command2")->click();
    // 100 pixels at 100 dpi is one inch, 2.54 cm.
    QCOMPARE(box("Text8")->text(), u"2.54");

    selectPage(0);
    for (const QString &name : allBoxes)
        QVERIFY2(box(name)->text().isEmpty(), qPrintable(name));
    // The scratch labels keep their captions.
    QCOMPARE(control<QLabel>("Label11")->text(), u"354.330708661417");
    // Label12 keeps the second page's unrounded height after going back to the first page.
    QCOMPARE(control<QLabel>("Label12")->text(), u"2.54");
}

void TestMainWindow::instructionsKeepTheirEdits()
{
    showWindow();
    selectPage(3);
    auto *text11 = control<QPlainTextEdit>("Text11");
    // The cursor goes to the end so the typed word is appended, which the check below relies on.
    text11->moveCursor(QTextCursor::End);
    QTest::keyClicks(text11, u"Appunto"_qs);
    const QString edited = text11->toPlainText();
    QVERIFY(edited.endsWith(u"Appunto"));
    selectPage(0);
    selectPage(1);
    selectPage(2);
    selectPage(3);
    // Leaving the instructions page and coming back keeps the user's edits; only the boxes in
    // allBoxes are emptied.
    QCOMPARE(text11->toPlainText(), edited);
}

void TestMainWindow::accessKeyPressesTheVisibleButton_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("centimetres to pixels") << 0 << "Command1";
    QTest::newRow("pixels to centimetres") << 1 << "Command2";
    QTest::newRow("print format") << 2 << "Command3";
    QTest::newRow("instructions") << 3 << "";
}

void TestMainWindow::accessKeyPressesTheVisibleButton()
{
    QFETCH(int, page);
    QFETCH(QString, pressed);
    showWindow();
    selectPage(page);
    QSignalSpy command1(control<QPushButton>("Command1"), &QPushButton::clicked);
    QSignalSpy command2(control<QPushButton>("Command2"), &QPushButton::clicked);
    QSignalSpy command3(control<QPushButton>("Command3"), &QPushButton::clicked);
    // Alt+C matches the C of "&Calcola". Only the button on the shown page may answer, though the
    // three captions share it.
    QTest::keyClick(m_window.get(), Qt::Key_C, Qt::AltModifier);
    if (pressed == u"Command1")
        QTRY_COMPARE(command1.size(), 1);
    if (pressed == u"Command2")
        QTRY_COMPARE(command2.size(), 1);
    if (pressed == u"Command3")
        QTRY_COMPARE(command3.size(), 1);
    QTest::qWait(300); // longer than the press animation
    QCOMPARE(command1.size(), pressed == u"Command1" ? 1 : 0);
    QCOMPARE(command2.size(), pressed == u"Command2" ? 1 : 0);
    QCOMPARE(command3.size(), pressed == u"Command3" ? 1 : 0);
    // The pressed button ran its command on the empty page.
    QCOMPARE(m_errors, pressed.isEmpty() ? 0 : 1);

    if (!pressed.isEmpty()) {
        // After the message, the window takes the key again.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_C, Qt::AltModifier);
        // The second press runs the command again and reports a second error.
        QTRY_COMPARE(m_errors, 2);
    }
}

void TestMainWindow::command2_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("cmHeight");
    QTest::addColumn<QString>("cmWidth");
    QTest::addColumn<QString>("unroundedHeight");
    QTest::addColumn<QString>("unroundedWidth");

    // 100 pixels at 300 dpi is 100 / 300 × 2.54 = 0.8466... cm, shown rounded as 0.85.
    QTest::newRow("point") << QChar(u'.') << "100" << "100" << "300" << "0.85" << "0.85" << "0.846666666666667" << "0.846666666666667";
    // 100 pixels at 127 dpi is exactly 2 cm and 500 pixels 10 cm; whole results keep a trailing
    // separator, as "2," and "10,".
    QTest::newRow("comma") << QChar(u',') << "100" << "500" << "127" << "2," << "10," << "2" << "10";
    // 1 pixel at 254 dpi is 0.01 cm, and 1175 pixels are 11.75 cm.
    QTest::newRow("comma fractions") << QChar(u',') << "1" << "1175" << "254" << "0,01" << "11,75" << "0,01" << "11,75";
    // With a comma decimal the point groups thousands: 1080 pixels at 150 dpi are 18.288 cm, shown
    // as 18,29, and 1920 pixels are 32.512 cm, shown as 32,51.
    QTest::newRow("comma: grouped pixels") << QChar(u',') << "1.080" << "1.920" << "150" << "18,29" << "32,51" << "18,288" << "32,512";
}

void TestMainWindow::command2()
{
    QFETCH(QChar, decimal);
    QFETCH(QString, height);
    QFETCH(QString, width);
    QFETCH(QString, dpi);
    makeWindow(decimal);
    selectPage(1);
    box("Text6")->setText(height);
    box("Text7")->setText(width);
    box("Text10")->setText(dpi);
    control<QPushButton>("Command2")->click();
    QCOMPARE(m_errors, 0);
    QTEST(box("Text8")->text(), "cmHeight");
    QTEST(box("Text9")->text(), "cmWidth");
    QTEST(control<QLabel>("Label12")->text(), "unroundedHeight");
    QTEST(control<QLabel>("Label13")->text(), "unroundedWidth");
}

void TestMainWindow::command2Fails_data()
{
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("dpi");
    QTest::newRow("empty width") << "100" << "" << "100";
    // A zero resolution fails on this page, unlike on the first page, where it gives zero pixels.
    QTest::newRow("zero resolution") << "100" << "100" << "0";
    // 123456789 pixels at 1 dpi are over 313 million centimetres, far more than the 8 characters a
    // result box holds.
    QTest::newRow("result too long for the box") << "123456789" << "1" << "1";
}

void TestMainWindow::command2Fails()
{
    QFETCH(QString, height);
    QFETCH(QString, width);
    QFETCH(QString, dpi);
    selectPage(1);
    box("Text6")->setText(u"100"_qs);
    box("Text7")->setText(u"100"_qs);
    box("Text10")->setText(u"100"_qs);
    control<QPushButton>("Command2")->click();
    QCOMPARE(box("Text9")->text(), u"2.54");

    box("Text6")->setText(height);
    box("Text7")->setText(width);
    box("Text10")->setText(dpi);
    const QStringList emptied = boxesEmptiedBy("Command2");
    QCOMPARE(m_errors, 1);
    QVERIFY(m_boxesAtError.isEmpty());
    QStringList expected{"Text6", "Text7", "Text8", "Text9", "Text10"};
    // Only the empty width raises no change when cleared, so only Text7 is left out.
    if (width.isEmpty())
        expected.removeOne(u"Text7"_qs);
    QCOMPARE(emptied, expected);
    QCOMPARE(control<QLabel>("Label13")->text(), u"2.54"); // left as it was
}

void TestMainWindow::typing_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("kept");

    // Every row is made once for each separator, with the separator named in the row's title.
    for (QChar d : {u'.', u','}) {
        const QString locale = d == u'.' ? u"point: "_qs : u"comma: "_qs;
        const QString sep(d);
        QTest::newRow(qPrintable(locale + QStringLiteral("digits"))) << d << u"12"_qs << u"12"_qs;
        // A character that cannot belong to a number wipes the whole box, not just that character.
        QTest::newRow(qPrintable(locale + QStringLiteral("a letter wipes"))) << d << u"12a"_qs << QString();
        // After "12a" is wiped, the 7 is typed into the empty box and kept.
        QTest::newRow(qPrintable(locale + QStringLiteral("typing goes on after a wipe"))) << d << u"12a7"_qs << u"7"_qs;
        QTest::newRow(qPrintable(locale + QStringLiteral("a lone minus"))) << d << u"-"_qs << QString();
        // A lone minus or separator is wiped as well, though a pasted "-2.54" is kept: each key is
        // judged with the text it makes.
        QTest::newRow(qPrintable(locale + QStringLiteral("a lone separator"))) << d << sep << QString();
        QTest::newRow(qPrintable(locale + QStringLiteral("a fraction"))) << d << u"0"_qs + sep + QStringLiteral("5") << u"0"_qs + sep + QStringLiteral("5");
        // "1e" on its own fails and is wiped, so only the 3 typed after it stays; a pasted "1e3"
        // arrives whole and is kept.
        QTest::newRow(qPrintable(locale + QStringLiteral("exponent wipes at the e"))) << d << u"1e3"_qs << u"3"_qs;
    }
}

void TestMainWindow::typing()
{
    QFETCH(QChar, decimal);
    QFETCH(QString, keys);
    QFETCH(QString, kept);
    makeWindow(decimal);
    showWindow();
    // The three entries of each converter page filter in the same way.
    for (const char *name : {"Text1", "Text2", "Text3"}) {
        QTest::keyClicks(box(name), keys);
        QCOMPARE(box(name)->text(), kept);
    }
    selectPage(1);
    for (const char *name : {"Text6", "Text7", "Text10"}) {
        QTest::keyClicks(box(name), keys);
        QCOMPARE(box(name)->text(), kept);
    }
}

void TestMainWindow::pasting_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("kept");
    QTest::newRow("point: negative") << QChar(u'.') << "-2.54" << true;
    QTest::newRow("comma: negative") << QChar(u',') << "-2,54" << true;
    QTest::newRow("point: exponent") << QChar(u'.') << "1e3" << true;
    // The other separator is taken as thousands grouping, so "1,000.5" passes under a point
    // decimal.
    QTest::newRow("point: grouped") << QChar(u'.') << "1,000.5" << true;
    QTest::newRow("comma: grouped") << QChar(u',') << "1.000,5" << true;
    QTest::newRow("point: text") << QChar(u'.') << "due" << false;
    // A number followed by text is wiped whole.
    QTest::newRow("comma: number and text") << QChar(u',') << "2,5 cm" << false;
}

void TestMainWindow::pasting()
{
    QFETCH(QChar, decimal);
    QFETCH(QString, pasted);
    QFETCH(bool, kept);
    makeWindow(decimal);
    showWindow();
    QApplication::clipboard()->setText(pasted);
    box("Text1")->setFocus();
    // Ctrl+V inserts the whole clipboard at once, so the filter judges the complete pasted text in
    // a single change.
    QTest::keyClick(box("Text1"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box("Text1")->text(), kept ? pasted : QString());
}

void TestMainWindow::wipeRunsTheHandlerTwice()
{
    showWindow();
    QTest::keyClicks(box("Text2"), u"12"_qs);
    QSignalSpy changes(box("Text2"), &QLineEdit::textChanged);
    QTest::keyClick(box("Text2"), Qt::Key_X);
    // "12x" fails the test and the wipe changes the text once more, nested
    // inside the first change (so this later listener hears it first); the
    // handler's second write of the empty text raises nothing.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(0).at(0).toString(), QString());
    QCOMPARE(changes.at(1).at(0).toString(), u"12x");
    QVERIFY(box("Text2")->text().isEmpty());
}

void TestMainWindow::emptyingAnEmptyBoxRaisesNothing()
{
    QSignalSpy changes(box("Text3"), &QLineEdit::textChanged);
    box("Text3")->setText(QString());
    box("Text3")->clear();
    // Neither way of emptying an empty box raises textChanged; the expected lists of the failure
    // tests depend on this.
    QCOMPARE(changes.size(), 0);
}

void TestMainWindow::wipingLeavesOtherBoxesAlone()
{
    showWindow();
    QTest::keyClicks(box("Text1"), u"2"_qs);
    QTest::keyClicks(box("Text2"), u"3"_qs);
    // The q wipes only the box it was typed in.
    QTest::keyClicks(box("Text3"), u"30q"_qs);
    QCOMPARE(box("Text1")->text(), u"2");
    QCOMPARE(box("Text2")->text(), u"3");
    QCOMPARE(box("Text3")->text(), QString());
}

void TestMainWindow::longPaste_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("shown"); // the first result; empty: the failure path

    // Texts of 300000 characters each, to push the number parsing far past the usual lengths.
    const QString nines(300000, u'9');
    const QString zeros(300000, u'0');
    // 300000 nines at 1 dpi is far too many pixels, so the command fails.
    QTest::newRow("first page: far too many pixels") << 0 << nines << "1" << "";
    // The leading zeros change nothing: 2.54 cm at 100 dpi gives 100 pixels.
    QTest::newRow("first page: leading zeros") << 0 << zeros + QStringLiteral("2.54") << "100" << "100";
    // A 1 followed by 300000 zeros, times 10 to the power -300000, is exactly 1 cm; at 254 dpi
    // that gives 100 pixels.
    QTest::newRow("first page: long number scaled down")
        << 0 << QStringLiteral("1") + zeros + QStringLiteral("e-300000") << "254" << "100";
    QTest::newRow("second page: far too many centimetres") << 1 << nines << "1" << "";
    // 100 pixels at 100 dpi, after the zeros, give 2.54 cm.
    QTest::newRow("second page: leading zeros") << 1 << zeros + QStringLiteral("100") << "100" << "2.54";
}

void TestMainWindow::longPaste()
{
    QFETCH(int, page);
    QFETCH(QString, pasted);
    QFETCH(QString, dpi);
    QFETCH(QString, shown);
    showWindow();
    selectPage(page);
    QLineEdit *entry = box(page == 0 ? u"Text1"_qs : u"Text6"_qs);
    // The other entry gets 1 and the resolution its row's value, so only the pasted box varies
    // between rows.
    box(page == 0 ? u"Text2"_qs : u"Text7"_qs)->setText(u"1"_qs);
    box(page == 0 ? u"Text3"_qs : u"Text10"_qs)->setText(dpi);

    QApplication::clipboard()->setText(pasted);
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
    // The paste is kept whole, however long: the entry sets no length limit.
    QCOMPARE(entry->text(), pasted);
    control<QPushButton>(page == 0 ? "Command1" : "Command2")->click();
    QCOMPARE(m_errors, shown.isEmpty() ? 1 : 0);
    QCOMPARE(box(page == 0 ? u"Text4"_qs : u"Text8"_qs)->text(), shown);
    // A failure empties the entry; a success leaves the pasted text in it.
    QCOMPARE(entry->text(), shown.isEmpty() ? QString() : pasted);

    // One character more that is not a number wipes the whole text.
    QApplication::clipboard()->setText(pasted + QChar(u'x'));
    // With everything selected, the paste replaces the text rather than being appended to it.
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(entry->text().isEmpty());
}

void TestMainWindow::enterRunsTheCommand_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("pressed"); // empty: none

    QTest::newRow("Return in the height in cm") << 0 << "Text2" << int(Qt::Key_Return) << "Command1";
    QTest::newRow("Enter in the width in cm") << 0 << "Text1" << int(Qt::Key_Enter) << "Command1";
    QTest::newRow("Return in the first resolution") << 0 << "Text3" << int(Qt::Key_Return) << "Command1";
    QTest::newRow("Return on the first Calcola") << 0 << "Command1" << int(Qt::Key_Return) << "Command1";
    QTest::newRow("Enter on the first Calcola") << 0 << "Command1" << int(Qt::Key_Enter) << "Command1";
    // Return in a read-only result runs no command.
    QTest::newRow("Return in a pixel result") << 0 << "Text4" << int(Qt::Key_Return) << "";
    QTest::newRow("Return in the height in pixels") << 1 << "Text6" << int(Qt::Key_Return) << "Command2";
    QTest::newRow("Enter in the width in pixels") << 1 << "Text7" << int(Qt::Key_Enter) << "Command2";
    QTest::newRow("Return in the second resolution") << 1 << "Text10" << int(Qt::Key_Return) << "Command2";
    QTest::newRow("Enter on the second Calcola") << 1 << "Command2" << int(Qt::Key_Enter) << "Command2";
    QTest::newRow("Return in a cm result") << 1 << "Text9" << int(Qt::Key_Return) << "";
    QTest::newRow("Return in the height of the image") << 2 << "Text12" << int(Qt::Key_Return) << "Command3";
    QTest::newRow("Enter in the print width") << 2 << "Text14" << int(Qt::Key_Enter) << "Command3";
    QTest::newRow("Return in the print height") << 2 << "Text15" << int(Qt::Key_Return) << "Command3";
    QTest::newRow("Return on the third Calcola") << 2 << "Command3" << int(Qt::Key_Return) << "Command3";
    QTest::newRow("Return in a resolution result") << 2 << "Text17" << int(Qt::Key_Return) << "";
    QTest::newRow("Return in the instructions") << 3 << "Text11" << int(Qt::Key_Return) << "";
    // Return on the logo runs no command either.
    QTest::newRow("Return on the logo") << 3 << "Picture1" << int(Qt::Key_Return) << "";
}

void TestMainWindow::enterRunsTheCommand()
{
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, pressed);
    showWindow();
    selectPage(page);
    // Every page's entries are filled, so whichever command runs succeeds and writes its result.
    for (const auto &[name, text] : {std::pair{"Text1", "2"}, {"Text2", "3"}, {"Text3", "300"},
                                     {"Text6", "100"}, {"Text7", "500"}, {"Text10", "127"},
                                     {"Text12", "4000"}, {"Text13", "6000"}, {"Text14", "50.8"},
                                     {"Text15", "40"}})
        box(QString::fromLatin1(name))->setText(QString::fromLatin1(text));
    // The pages' commands, as Command1, Command2 and Command3 run them.
    QSignalSpy command1(m_window->findChild<CmToPixelsPage *>(), &Page::ran);
    QSignalSpy command2(m_window->findChild<PixelsToCmPage *>(), &Page::ran);
    QSignalSpy command3(m_window->findChild<PrintFormatPage *>(), &Page::ran);

    QWidget *target = control(qPrintable(focus));
    // The focus is given as Tab would give it, and the next check makes sure it arrived before the
    // key is sent.
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key));

    QCOMPARE(command1.size(), pressed == u"Command1" ? 1 : 0);
    QCOMPARE(command2.size(), pressed == u"Command2" ? 1 : 0);
    QCOMPARE(command3.size(), pressed == u"Command3" ? 1 : 0);
    QCOMPARE(m_errors, 0);
    // The command ran on the page's entries, as a click would.
    QCOMPARE(box("Text4")->text(), pressed == u"Command1" ? u"236"_qs : QString());
    // 500 pixels at 127 dpi are 10 cm, shown as "10." under a point decimal.
    QCOMPARE(box("Text9")->text(), pressed == u"Command2" ? u"10."_qs : QString());
    // 300 dpi matches 6000 pixels across 50.8 cm, which is 20 inches.
    QCOMPARE(box("Text16")->text(), pressed == u"Command3" ? u"300"_qs : QString());
}

void TestMainWindow::focusedCalcolaLooksAsAnyButton()
{
    // Pressed by Enter, Calcola still draws as a plain push button with the
    // focus, not as a dialog's default button.
    showWindow();
    auto *calcola = control<QPushButton>("Command1");
    box("Text3")->setFocus(Qt::TabFocusReason);
    // Tab from the resolution box reaches Calcola by the keyboard, as a user would.
    QTest::keyClick(box("Text3"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), calcola);
    const QImage shown = calcola->grab().toImage();

    // A plain button with the same caption and place on the window is the reference. It is a child
    // of the window, so it goes with the window at cleanup.
    auto *plain = new QPushButton(calcola->text(), m_window.get());
    plain->setGeometry(calcola->geometry());
    // Calcola is hidden so the reference draws in its place and takes the focus for the same
    // reason.
    calcola->hide();
    plain->show();
    plain->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), plain);
    // The two images must match pixel for pixel.
    QCOMPARE(plain->grab().toImage(), shown);
}

void TestMainWindow::pageKeys_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus"); // empty: the tab strip
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("reached");
    QTest::addColumn<QString>("focusAfter"); // empty: the tab strip

    const int ctrl = int(Qt::ControlModifier);
    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Tab goes to the next page, and the focus moves to that page's first entry.
    QTest::newRow("Ctrl+Tab in an entry") << 0 << "Text2" << int(Qt::Key_Tab) << ctrl << 1 << "Text6";
    QTest::newRow("Ctrl+Tab on the tab strip") << 0 << "" << int(Qt::Key_Tab) << ctrl << 1 << "";
    QTest::newRow("Ctrl+Tab wraps round") << 3 << "Text11" << int(Qt::Key_Tab) << ctrl << 0 << "Text2";
    // From a result box on the print format page, Ctrl+Tab still reaches the instructions.
    QTest::newRow("Ctrl+Tab on a resolution") << 2 << "Text16" << int(Qt::Key_Tab) << ctrl << 3 << "Text11";
    QTest::newRow("Ctrl+Shift+Tab in an entry") << 1 << "Text10" << int(Qt::Key_Backtab) << ctrlShift << 0 << "Text2";
    QTest::newRow("Ctrl+Shift+Tab wraps round") << 0 << "Command1" << int(Qt::Key_Backtab) << ctrlShift << 3 << "Text11";
    QTest::newRow("Ctrl+PgDown on a result") << 1 << "Text8" << int(Qt::Key_PageDown) << ctrl << 2 << "Text12";
    QTest::newRow("Ctrl+PgDown on the format list") << 2 << "Combo1" << int(Qt::Key_PageDown) << ctrl << 3 << "Text11";
    QTest::newRow("Ctrl+PgDown on the tab strip") << 0 << "" << int(Qt::Key_PageDown) << ctrl << 1 << "";
    // The logo shows on every page, so a page key pressed on it switches pages too.
    QTest::newRow("Ctrl+PgUp on the logo") << 1 << "Picture1" << int(Qt::Key_PageUp) << ctrl << 0 << "Text2";
    QTest::newRow("Ctrl+PgUp wraps round") << 0 << "Text1" << int(Qt::Key_PageUp) << ctrl << 3 << "Text11";
    QTest::newRow("Ctrl+PgUp in the instructions") << 3 << "Text11" << int(Qt::Key_PageUp) << ctrl << 2 << "Text12";
    QTest::newRow("Ctrl+PgUp in the print width") << 2 << "Text14" << int(Qt::Key_PageUp) << ctrl << 1 << "Text6";
}

void TestMainWindow::pageKeys()
{
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, reached);
    QFETCH(QString, focusAfter);
    showWindow();
    auto *tabs = control<QTabWidget>("MultiPage1");
    selectPage(page);
    // Each page's first entry, indexed by page; the instructions page has none.
    const QStringList firstEntries{"Text2", "Text6", "Text12", ""};
    const QString entry = firstEntries[page];
    // The entry is filled so that its emptying by the switch can be seen.
    if (!entry.isEmpty())
        box(entry)->setText(u"12"_qs);
    const QString instructions = control<QPlainTextEdit>("Text11")->toPlainText();
    QSignalSpy pageChanges(tabs, &QTabWidget::currentChanged);

    QWidget *target = focus.isEmpty() ? tabs->tabBar() : control(qPrintable(focus));
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(tabs->currentIndex(), reached);
    // Exactly one change: the key switched the page once and was not handled a second time.
    QCOMPARE(pageChanges.size(), 1);
    // The same page change as a click: the new page shows, every box is empty.
    const char *pageShown[]{"Frame1", "Frame4", "Frame7", "Text11"};
    // A control found only on the reached page must be shown.
    QVERIFY(control(pageShown[reached])->isVisible());
    if (!entry.isEmpty())
        QVERIFY(box(entry)->text().isEmpty());
    QCOMPARE(control<QPlainTextEdit>("Text11")->toPlainText(), instructions); // no tab typed
    // Typing goes on where the new page begins; on the tab strip, the keys
    // leave the focus there.
    QWidget *expected = focusAfter.isEmpty() ? tabs->tabBar() : control(qPrintable(focusAfter));
    QCOMPARE(QApplication::focusWidget(), expected);
}

void TestMainWindow::focusAfterAClickOnATab_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("focus"); // on the page shown first
    QTest::addColumn<int>("to");        // the tab clicked
    QTest::addColumn<QString>("after"); // "MultiPage1": the tab strip
    // A click on a tab takes no focus: the control that had it hides, and
    // the focus goes on to the next control that shows. The resolution
    // frame of the two first pages stays and changes its box last, so the
    // first page's entries hand the focus on to the second page's.
    QTest::newRow("height in cm, to pixels to cm") << 0 << "Text2" << 1 << "Text6";
    QTest::newRow("resolution, to pixels to cm") << 0 << "Text3" << 1 << "Text6";
    QTest::newRow("Calcola, to pixels to cm") << 0 << "Command1" << 1 << "Picture1";
    QTest::newRow("a result, to pixels to cm") << 0 << "Text5" << 1 << "Picture1";
    QTest::newRow("resolution, to the print format") << 0 << "Text3" << 2 << "Picture1";
    QTest::newRow("height in pixels, back to cm to pixels") << 1 << "Text6" << 0 << "Picture1";
    QTest::newRow("second resolution, back to cm to pixels") << 1 << "Text10" << 0 << "Picture1";
    QTest::newRow("image height, to the instructions") << 2 << "Text12" << 3 << "Picture1";
    QTest::newRow("instructions, to cm to pixels") << 3 << "Text11" << 0 << "MultiPage1";
    QTest::newRow("the logo stays") << 2 << "Picture1" << 0 << "Picture1";
}

void TestMainWindow::focusAfterAClickOnATab()
{
    QFETCH(int, from);
    QFETCH(QString, focus);
    QFETCH(int, to);
    QFETCH(QString, after);
    showWindow();
    auto *tabs = control<QTabWidget>("MultiPage1");
    selectPage(from);
    control(qPrintable(focus))->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), control(qPrintable(focus)));
    // Clicks the centre of the target tab, in the bar's coordinates.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(to).center());
    QCOMPARE(tabs->currentIndex(), to);
    // "MultiPage1" stands for the tab bar, as in the data.
    QWidget *expected = after == u"MultiPage1" ? tabs->tabBar() : control(qPrintable(after));
    QCOMPARE(QApplication::focusWidget(), expected);
}

void TestMainWindow::wheelLeavesThePage()
{
    showWindow();
    auto *tabs = control<QTabWidget>("MultiPage1");
    QTabBar *tabBar = tabs->tabBar();
    QTest::keyClicks(box("Text2"), u"29.7"_qs);
    // A delta of 120 is one notch of the wheel; both directions are tried, on the bar and on the
    // body of the tab widget.
    for (int delta : {-120, 120, -120}) {
        for (QWidget *under : {static_cast<QWidget *>(tabBar), static_cast<QWidget *>(tabs)}) {
            const QPointF at = under == tabBar ? QPointF(tabBar->tabRect(0).center()) : QPointF(150, 150);
            // The event is sent straight to the widget, so the result does not depend on where the
            // mouse is.
            QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &wheel);
        }
    }
    QCOMPARE(tabs->currentIndex(), 0);
    // The entry is unchanged, so no page switch happened, since a switch would have emptied it.
    QCOMPARE(box("Text2")->text(), u"29.7");

    // A click still changes the page.
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
}

void TestMainWindow::focusShowsAtStart()
{
    // The focus starts on the tab strip, and shows there before any key.
    showWindow();
    QTabBar *tabBar = control<QTabWidget>("MultiPage1")->tabBar();
    QCOMPARE(QApplication::focusWidget(), tabBar);
    // The bar is grabbed while it has the focus; once the focus leaves, the image must differ, so
    // the focus was drawn without any key pressed.
    const QImage focused = tabBar->grab().toImage();
    box("Text2")->setFocus();
    QVERIFY(tabBar->grab().toImage() != focused);
}

void TestMainWindow::controlsShowTheirFocus_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("before"); // the control Tab leaves
    QTest::addColumn<QString>("name");

    QTest::newRow("logo") << 0 << "Text4" << "Picture1";
    QTest::newRow("instructions") << 3 << "Picture1" << "Text11";
}

void TestMainWindow::controlsShowTheirFocus()
{
    QFETCH(int, page);
    QFETCH(QString, before);
    QFETCH(QString, name);
    showWindow();
    selectPage(page);
    QWidget *widget = control(qPrintable(name));
    // The inner rectangle is set before any focus change: 24 pixels in from the text editor's
    // viewport, away from the caret, or 4 pixels in from other controls' contents.
    const auto inside = [&] {
        // What the control shows, away from the caret of the instructions.
        auto *text = qobject_cast<QPlainTextEdit *>(widget);
        return text ? text->viewport()->geometry().adjusted(24, 24, -24, -24)
                    : widget->contentsRect().adjusted(4, 4, -4, -4);
    }();
    // The image without focus is the reference for both checks below.
    const QImage unfocused = widget->grab().toImage();

    // Reached with the keyboard, from the control before it.
    control(qPrintable(before))->setFocus(Qt::TabFocusReason);
    // Tab from the control before reaches this one by the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), widget);
    const QImage focused = widget->grab().toImage();
    QVERIFY(focused != unfocused);
    // The frame lies round what the control shows, which stays as it was.
    QCOMPARE(focused.copy(inside), unfocused.copy(inside));

    QTest::keyClick(widget, Qt::Key_Tab);
    // The second Tab moves on, so the focus frame must go while the inside stays as it was.
    QVERIFY(!widget->hasFocus());
    QCOMPARE(widget->grab().toImage().copy(inside), unfocused.copy(inside));
}

void TestMainWindow::qtTextsInItalian()
{
    // Qt's own menu for an entry box speaks Italian, as the window does.
    std::unique_ptr<QMenu> menu(box("Text1")->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().remove(u'&').section(u'\t', 0, 0);
    }
    // The seven captions in the menu's own order.
    QCOMPARE(texts, QStringList({"Annulla", "Rifai", "Taglia", "Copia", "Incolla", "Elimina",
                                 "Seleziona tutto"}));
}

void TestMainWindow::qtTextsMissing()
{
    // Where the translation is not installed the program starts all the same.
    const QTemporaryDir empty;
    // The install fails with an empty folder and reports it. The menu below still starts with the
    // Italian "Annulla", the texts installed by initTestCase.
    QVERIFY(!installItalianQtTexts(*qApp, empty.path()));
    std::unique_ptr<QMenu> menu(box("Text1")->createStandardContextMenu());
    QVERIFY(menu->actions().front()->text().remove(u'&').startsWith(u"Annulla"));
}

void TestMainWindow::lightOnADarkDesktop()
{
    // A dark desktop theme, as Qt gives it to the application.
    const QPalette desktop = QApplication::palette();
    // Dark greys with white text in the three text roles.
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    QApplication::setPalette(dark);
    // The desktop palette is put back when the test leaves, even when a check fails and returns
    // early.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(desktop); });

    // The window is made after the palette change, so it starts under the dark palette.
    makeWindow(u'.');
    showWindow();
    const QImage shown = m_window->grab().toImage();
    // Behind each coloured caption the background is light, and the
    // caption's colour stands out from it as on a light desktop.
    for (const char *name : {"Label2", "Label3", "Label5", "Label15", "Label17", "Frame2"}) {
        const QWidget *widget = control(name);
        // The colour at the control's top-left corner, in window coordinates within the grab.
        const QColor background = shown.pixelColor(widget->mapTo(m_window.get(), QPoint(0, 0)));
        // Above 200 on the 0 to 255 lightness scale, both in the drawing and in the palette the
        // control holds.
        QVERIFY2(background.lightness() > 200, name);
        QVERIFY2(widget->palette().color(QPalette::Window).lightness() > 200, name);
    }
    QVERIFY(box("Text1")->palette().color(QPalette::Base).lightness() > 200);
    // A light base with dark text in the entries.
    QVERIFY(box("Text1")->palette().color(QPalette::Text).lightness() < 100);

    // The message box too: it is a window of its own.
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        // The message box, made after the palette change, must be light too.
        QVERIFY(box->palette().color(QPalette::Window).lightness() > 200);
        QVERIFY(box->palette().color(QPalette::WindowText).lightness() < 100);
        box->button(QMessageBox::Ok)->click();
    });
    showErrorMessage(m_window.get(), badEntriesMessage());
    QVERIFY(seen);
}

namespace {

// How many pixels of an image's rectangle are of a colour's hue, well
// saturated (the edges of antialiased text blend into the background), or
// for black, dark.
int pixelsOf(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Black and the greys have no hue, so for them dark pixels are counted. For a colour,
            // pixels within 20 degrees of its hue and saturated above 150 are counted.
            const bool near = colour.hsvHue() < 0
                ? pixel.lightness() < 80
                : pixel.hsvSaturation() > 150 && std::abs(pixel.hsvHue() - colour.hsvHue()) < 20;
            // The comparison gives 0 or 1, which is added to the count.
            count += near;
        }
    }
    return count;
}

// The window as the screen shows it.
QImage onScreen(QWidget *window)
{
    // grabWindow takes what the screen shows, while grab draws the widget again. This sees the
    // theme's real drawing; the format is fixed so pixelColor reads colours alike.
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestMainWindow::lightUnderTheDesktopTheme()
{
    // Run by CTest on a virtual X display with a dark desktop theme (GTK's
    // Adwaita dark, as GNOME sets it, and qt6ct's dark colours): the theme
    // must really be dark there, or the test would prove nothing.
    if (!qEnvironmentVariableIsSet("DIMVARO_TEST_DARK_DESKTOP"))
        QSKIP("run with a dark desktop theme only");
    // Makes sure the dark theme is really in force before any check that relies on it.
    QVERIFY2(QApplication::palette().color(QPalette::Window).lightness() < 128,
             "the desktop theme in force is not dark");

    m_window->showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::qWait(100); // the first frame reaches the screen
    const QImage shown = onScreen(m_window.get());
    // A control's rectangle in window coordinates, to match the screen image.
    const auto area = [&](const char *name) {
        const QWidget *widget = control(name);
        return QRect(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
    };
    // A light background round the captions, and each caption in its own
    // colour on it.
    for (const char *name : {"Frame1", "Frame2", "Frame3", "Label14", "Label15", "Label17"}) {
        // One pixel inside the top-left corner of each frame or caption.
        const QColor corner = shown.pixelColor(area(name).topLeft() + QPoint(1, 1));
        QVERIFY2(corner.lightness() > 200, name);
    }
    QVERIFY(box("Text1")->palette().color(QPalette::Base).lightness() > 200);
    // More than 10 pixels of the caption's colour show that the text is drawn in it.
    QVERIFY(pixelsOf(shown, area("Label2"), QColor(0, 192, 0)) > 10);
    QVERIFY(pixelsOf(shown, area("Label5"), QColor(255, 0, 0)) > 10);
    QVERIFY(pixelsOf(shown, area("Label15"), QColor(0, 0, 255)) > 10);
    QVERIFY(pixelsOf(shown, area("Label17"), QColor(255, 0, 0)) > 10);

    // The message box, a window of its own.
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QTest::qWait(100);
        const QImage message = onScreen(box);
        seen = true;
        // The box is closed before the checks, so a failing check does not leave it open; its
        // image was already taken.
        box->button(QMessageBox::Ok)->click();
        QVERIFY(message.pixelColor(2, 2).lightness() > 200);
        // qt_msgbox_label is the object name Qt gives the message box's text label.
        auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_qs);
        QVERIFY(label);
        const QRect text(label->mapTo(box, QPoint(0, 0)), label->size());
        // Black has no hue, so its count is of dark pixels in the text's area.
        QVERIFY(pixelsOf(message, text, Qt::black) > 10);
    });
    showErrorMessage(m_window.get(), badEntriesMessage());
    QVERIFY(seen);
}

// QTEST_MAIN builds the QApplication and runs the private slots in their order, with init and
// cleanup around each test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
