// Draws the window's four pages, filled in with an example, the list
// window with a folder of holiday photos judged for 20×30 prints, and the
// dialog "Prepara per la stampa" over one of them, into PNG files for the
// README and the AppStream metainfo:
//
//     dimvaro-screenshots FOLDER
//
// tools/screenshots.sh runs it on the offscreen platform.

#include "frameview.h"
#include "imagelistmodel.h"
#include "imagelistwindow.h"
#include "localeseparators.h"
#include "mainwindow.h"
#include "printcopydialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>

#include <iterator>

namespace {

struct Entry
{
    const char *box; // nullptr: none
    const char *text;
};

struct Page
{
    const char *file;
    Entry entries[3];
    const char *command; // nullptr: none
};

// An A4 sheet at 300 dpi, a full HD image printed at 150 dpi, and a
// 24-megapixel photo printed on A4, written as an Italian user types them.
// A list box's entry is chosen by its caption.
const Page pages[]{
    {"screenshot-cm-to-pixels.png", {{"Text2", "29,7"}, {"Text1", "21"}, {"Text3", "300"}}, "Command1"},
    {"screenshot-pixels-to-cm.png", {{"Text6", "1080"}, {"Text7", "1920"}, {"Text10", "150"}}, "Command2"},
    {"screenshot-print-format.png", {{"Text12", "4000"}, {"Text13", "6000"}, {"Combo1", "A4"}}, "Command3"},
    {"screenshot-instructions.png", {}, nullptr},
};

// A folder of holiday photos for the list: name, pixels, dots per metre.
struct Photo
{
    const char *name;
    int width;
    int height;
    int dotsPerMetre;
};
const Photo photos[]{
    {"spiaggia.png", 3000, 2000, 11811}, {"porto.jpg", 1200, 1800, 2835},   {"tramonto.jpg", 6000, 4000, 9449},
    {"monti/cima 2.png", 1000, 800, 5906}, {"monti/cima 10.png", 900, 600, 3937}, {"monti/lago.png", 2480, 3508, 11811},
    {"monti/rifugio.jpg", 4032, 3024, 2835},
};

// A seaside photo, drawn: sky, sea, a sun and a headland, for the dialog
// "Prepara per la stampa".
QImage seaside(int width, int height)
{
    QImage photo(width, height, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, height * 0.6);
    sky.setColorAt(0, QColor(0x3a, 0x6e, 0xb5));
    sky.setColorAt(1, QColor(0xf2, 0xc0, 0x8a));
    painter.fillRect(QRectF(0, 0, width, height * 0.6), sky);
    QLinearGradient sea(0, height * 0.6, 0, height);
    sea.setColorAt(0, QColor(0x2c, 0x7d, 0x9a));
    sea.setColorAt(1, QColor(0x0e, 0x3b, 0x52));
    painter.fillRect(QRectF(0, height * 0.6, width, height * 0.4), sea);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xe3, 0x9a));
    painter.drawEllipse(QPointF(width * 0.68, height * 0.42), height * 0.08, height * 0.08);
    painter.setBrush(QColor(0x3d, 0x5a, 0x2e));
    const QPointF headland[] = {{0, height * 0.62}, {width * 0.08, height * 0.38}, {width * 0.2, height * 0.3},
                                {width * 0.33, height * 0.45}, {width * 0.42, height * 0.62}};
    painter.drawPolygon(headland, int(std::size(headland)));
    return photo;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: dimvaro-screenshots FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    dimvaro::MainWindow window(dimvaro::separatorsOf(QLocale(QLocale::Italian, QLocale::Italy)));
    bool rejected = false;
    window.setErrorReporter([&rejected](QWidget *, const QString &) { rejected = true; });
    window.showCentred();

    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("MultiPage1"));
    for (int index = 0; index < int(std::size(pages)); ++index) {
        const Page &page = pages[index];
        tabs->setCurrentIndex(index);
        for (const auto &[box, text] : page.entries) {
            const QString name = QString::fromLatin1(box), value = QString::fromUtf8(text);
            if (auto *entry = window.findChild<QLineEdit *>(name))
                entry->setText(value);
            else if (auto *list = window.findChild<QComboBox *>(name))
                list->setCurrentText(value);
        }
        if (page.command)
            window.findChild<QPushButton *>(QString::fromLatin1(page.command))->click();
        if (rejected) {
            err << "the example on page " << index + 1 << " was rejected\n";
            return 1;
        }
        QApplication::processEvents(); // let the page lay itself out as the user sees it
        const QString file = folder.filePath(QString::fromLatin1(page.file));
        if (!window.grab().save(file)) {
            err << "cannot write " << file << '\n';
            return 1;
        }
        err << "wrote " << file << '\n';
    }

    QTemporaryDir holiday;
    for (const Photo &photo : photos) {
        const QString path = QDir(holiday.path()).filePath(QString::fromUtf8(photo.name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(photo.width, photo.height, QImage::Format_RGB32);
        image.fill(QColor(0x44, 0x77, 0xaa));
        image.setDotsPerMeterX(photo.dotsPerMetre);
        image.setDotsPerMeterY(photo.dotsPerMetre);
        image.save(path);
    }
    QFile note(QDir(holiday.path()).filePath(QStringLiteral("appunti.txt")));
    note.open(QIODevice::WriteOnly);
    window.openImages({holiday.path()});
    auto *list = dynamic_cast<dimvaro::ImageListWindow *>(window.imageList());
    list->finishReading();
    list->findChild<QComboBox *>(QStringLiteral("formats"))->setCurrentText(QStringLiteral("20×30"));
    list->view()->sortByColumn(dimvaro::ImageListModel::Fit, Qt::DescendingOrder);
    list->resize(list->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 188, list->view()->rowHeight(0) * 16);
    QApplication::processEvents();
    const QString file = folder.filePath(QStringLiteral("screenshot-image-list.png"));
    if (!list->grab().save(file)) {
        err << "cannot write " << file << '\n';
        return 1;
    }
    err << "wrote " << file << '\n';

    // The dialog over a photo of the holiday, for an A4 print: the frame
    // made smaller and moved, onto the JPEG's grid of blocks.
    const QString photo = QDir(holiday.path()).filePath(QStringLiteral("mare.jpg"));
    seaside(3000, 2000).save(photo, "JPEG", 90);
    list->hide();
    tabs->setCurrentIndex(2);
    window.findChild<QComboBox *>(QStringLiteral("Combo1"))->setCurrentText(QStringLiteral("A4"));
    window.openImage(photo);
    window.findChild<QPushButton *>(QStringLiteral("Command5"))->click();
    auto *dialog = qobject_cast<dimvaro::PrintCopyDialog *>(window.printCopyDialog());
    if (!dialog) {
        err << "the dialog Prepara per la stampa did not open\n";
        return 1;
    }
    dialog->resize(760, 600);
    QApplication::processEvents();
    dialog->waitForPreview();
    for (const auto &[key, presses] : {std::pair{Qt::Key_Minus, 5}, {Qt::Key_Left, 2}, {Qt::Key_Down, 2}}) {
        for (int press = 0; press < presses; ++press) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::ShiftModifier);
            QApplication::sendEvent(dialog->view(), &event);
        }
    }
    QApplication::processEvents();
    const QString dialogFile = folder.filePath(QStringLiteral("screenshot-print-copy.png"));
    if (!dialog->grab().save(dialogFile)) {
        err << "cannot write " << dialogFile << '\n';
        return 1;
    }
    err << "wrote " << dialogFile << '\n';
    return 0;
}
