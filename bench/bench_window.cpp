// In-process costs of the window: one Calcola on each page, one filtered
// keystroke, and building the window. Runs under the offscreen platform
// unless another is asked for; Qt Test's benchmark options apply, e.g.
// "-median 9" or "-o results.csv,csv".
#include "mainwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace dimvaro;

namespace {

QLineEdit *box(const QWidget &window, const QString &name)
{
    return window.findChild<QLineEdit *>(name);
}

} // namespace

class BenchWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void calcola_data();
    void calcola();
    void keystroke_data();
    void keystroke();
    void building_data();
    void building();

private:
    std::unique_ptr<MainWindow> m_window;
    int m_errors = 0;
};

void BenchWindow::init()
{
    m_window = std::make_unique<MainWindow>(pointSeparators);
    m_errors = 0;
    m_window->setErrorReporter([this](QWidget *, const QString &) { ++m_errors; });
    m_window->showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void BenchWindow::cleanup()
{
    m_window.reset();
}

void BenchWindow::calcola_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("repaint");
    // Two sets of entries, taken in turn, whose results differ, so that every
    // click changes what the window shows.
    QTest::addColumn<QStringList>("firstValues");
    QTest::addColumn<QStringList>("secondValues");

    const QStringList cm{"Text1", "Text2", "Text3"}, px{"Text6", "Text7", "Text10"},
                      print{"Text12", "Text13", "Text15", "Text14"};
    for (bool repaint : {false, true}) {
        const char *suffix = repaint ? ", repainted" : "";
        QTest::addRow("Da cm a pixel%s", suffix)
            << 0 << "Command1" << cm << "Text4" << repaint
            << QStringList{"21", "29.7", "300"} << QStringList{"10.5", "14.8", "150"};
        QTest::addRow("Da pixel a cm%s", suffix)
            << 1 << "Command2" << px << "Text9" << repaint
            << QStringList{"2480", "3508", "300"} << QStringList{"1240", "1754", "300"};
        QTest::addRow("Da pixel a dpi%s", suffix)
            << 2 << "Command3" << print << "Text16" << repaint
            << QStringList{"4000", "6000", "21", "29.7"} << QStringList{"3000", "4500", "10", "15"};
    }
}

// Typing the entries in (each goes through the filter) and clicking Calcola;
// with "repainted", also painting what changed.
void BenchWindow::calcola()
{
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(QStringList, entries);
    QFETCH(QString, result);
    QFETCH(bool, repaint);
    QFETCH(QStringList, firstValues);
    QFETCH(QStringList, secondValues);

    m_window->findChild<QTabWidget *>(u"MultiPage1"_qs)->setCurrentIndex(page);
    auto *command = m_window->findChild<QPushButton *>(button);
    QList<QLineEdit *> boxes;
    for (const QString &name : entries)
        boxes << box(*m_window, name);
    QCoreApplication::processEvents();

    int round = 0;
    QBENCHMARK {
        const QStringList &values = round++ % 2 ? secondValues : firstValues;
        for (int i = 0; i < boxes.size(); ++i)
            boxes[i]->setText(values[i]);
        command->click();
        if (repaint)
            QCoreApplication::processEvents();
    }
    QCOMPARE(m_errors, 0);
    QVERIFY(!box(*m_window, result)->text().isEmpty());
}

void BenchWindow::keystroke_data()
{
    QTest::addColumn<bool>("number");
    QTest::addColumn<bool>("repaint");
    for (bool repaint : {false, true}) {
        const char *suffix = repaint ? ", repainted" : "";
        QTest::addRow("digit kept%s", suffix) << true << repaint;
        QTest::addRow("letter wiped%s", suffix) << false << repaint;
    }
}

// One key typed into an entry box. A digit replaces the box's one digit, so
// the text changes each time and stays a number; a letter typed into the
// empty box makes the filter wipe it.
void BenchWindow::keystroke()
{
    QFETCH(bool, number);
    QFETCH(bool, repaint);

    QLineEdit *target = box(*m_window, u"Text1"_qs);
    QApplication::setActiveWindow(m_window.get());
    target->setFocus();
    target->setText(number ? u"4"_qs : QString());
    QCoreApplication::processEvents();
    int round = 0;
    QBENCHMARK {
        if (number) {
            target->selectAll();
            QTest::keyClick(target, round++ % 2 ? Qt::Key_4 : Qt::Key_7);
        } else {
            QTest::keyClick(target, Qt::Key_X);
        }
        if (repaint)
            QCoreApplication::processEvents();
    }
    QCOMPARE(target->text().isEmpty(), !number);
}

void BenchWindow::building_data()
{
    QTest::addColumn<bool>("paint");
    QTest::addRow("window built") << false;
    QTest::addRow("window built and painted") << true;
}

// Building the window again once the program runs: what start-up costs
// beyond the toolkit's own loading, which a second window no longer pays.
void BenchWindow::building()
{
    QFETCH(bool, paint);
    m_window.reset();
    QBENCHMARK {
        MainWindow window(pointSeparators);
        if (paint)
            window.grab();
    }
}

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchWindow bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_window.moc"
