#include "mainwindow.h"

#include "controlfactory.h"
#include "controlinventory.h"
#include "logo.h"
#include "printformat.h"
#include "printsize.h"
#include "version.h"
#include "windowfonts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace dimvaro {
namespace {

// Qt presents a plain widget as a "filler" to assistive technology even
// when it is a window; the program's window is an application window, named
// by its caption.
void presentAsApplicationWindow()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &, QObject *object) -> QAccessibleInterface * {
            auto *window = qobject_cast<MainWindow *>(object);
            return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

// The pages that images fill: "Da pixel a dpi" when it shows, otherwise
// "Da pixel a cm".
constexpr int pixelsToCentimetresPage = 1;
constexpr int printFormatPage = 2;

// The first file a drag carries, when it is a file on this machine, which
// the drag then takes as a copy or a link, never as a move: the file stays
// where it is. Empty, and the drag refused, for anything else (text, a web
// address, a file that can only be moved).
QString acceptedFile(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QList<QUrl> urls = data && data->hasUrls() ? data->urls() : QList<QUrl>();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return {};
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return {};
    event->accept();
    return urls.front().toLocalFile();
}

// The file dialog's filters: the image types read, and every file.
QString imageFileFilters()
{
    QStringList patterns;
    for (const ImageType &type : readableImageTypes())
        patterns << QString::fromLatin1(type.patterns);
    return QStringLiteral("Immagini (%1);;Tutti i file (*)").arg(patterns.join(u' '));
}

} // namespace

MainWindow::MainWindow(Separators separators, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_separators(separators),
      m_reportError(&showErrorMessage),
      m_chooseFile(&chooseImageFile),
      m_readImage(imageReaderModule()),
      m_writer(imageWriterModule()),
      m_ask(&askQuestion),
      m_notify(&showNotice)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(DIMVARO_PRODUCT_NAME));
    setWindowIcon(logoIcon());
    // The window's colours were chosen for a light background: it keeps the
    // style's light palette on a dark desktop too.
    setPalette(lightPalette());
    setFont(windowFont());
    setFixedSize(twipsToPixels(clientWidthTwips), twipsToPixels(clientHeightTwips));
    presentAsApplicationWindow();

    createControls();
    // Fitted once the controls exist: looked up any earlier, before a
    // control has laid out its text, the face costs some 0.4 MiB more at
    // start-up.
    setFont(fittedFont(*this));
    fitTabCaptions(m_pages);
    createKeys();
    setAcceptDrops(true);
    setFocusOrder();
    setAccessibleNames();
    onLoad();
}

void MainWindow::showCentred()
{
    if (const QScreen *screen = this->screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    show();
    // The focus starts on the tab strip, and shows there as it would after
    // a Tab: the user sees where typing goes.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void MainWindow::setErrorReporter(ErrorReporter reporter)
{
    m_reportError = std::move(reporter);
}

void MainWindow::setFileChooser(FileChooser chooser)
{
    m_chooseFile = std::move(chooser);
}

void MainWindow::setImageReader(ImageReader reader)
{
    m_readImage = std::move(reader);
}

void MainWindow::setImageWriter(ImageWriter writer)
{
    m_writer = std::move(writer);
}

void MainWindow::setQuestionAsker(Question ask)
{
    m_ask = std::move(ask);
}

void MainWindow::setNoticeReporter(NoticeReporter reporter)
{
    m_notify = std::move(reporter);
}

void MainWindow::openImage(const QString &path)
{
    // What the file is before it is read: writing into it later is refused
    // if it has changed since.
    std::optional<FileStamp> stamp = m_writer.stamp ? m_writer.stamp(path) : std::nullopt;
    const std::optional<ImageHeader> image = m_readImage(path, m_separators.decimal);
    if (!image) {
        reportUnreadableImage(path);
        return;
    }
    m_imageFolder = QFileInfo(path).absolutePath();
    const bool forPrint = m_pages->currentIndex() == printFormatPage;
    if (!forPrint && m_pages->currentIndex() != pixelsToCentimetresPage)
        m_pages->setCurrentIndex(pixelsToCentimetresPage); // the page change empties the boxes
    m_opened = OpenedImage{QFileInfo(path).absoluteFilePath(), image->width, image->height, stamp};
    if (forPrint) {
        showImageForPrint(*image);
        updateWriteCommand();
        return;
    }
    m_text6->setText(QString::number(image->height));
    m_text7->setText(QString::number(image->width));
    // A resolution the user has typed stands, so that one can be set once
    // for a series of images; one that an earlier image filled in gives way
    // to this image's, or to none.
    if (m_text10->text().isEmpty() || m_resolutionFromImage) {
        m_text10->setText(image->dotsPerInch);
        m_resolutionFromImage = true;
    }
    updateWriteCommand();
    if (!m_text10->text().isEmpty()) {
        m_command2->click();
        return;
    }
    // No resolution: the results of an earlier image would belong to no
    // entries on the page; the user types the resolution next.
    m_text8->clear();
    m_text9->clear();
    m_text10->setFocus();
}

void MainWindow::showImageForPrint(const ImageHeader &image)
{
    m_text12->setText(QString::number(image.height));
    m_text13->setText(QString::number(image.width));
    turnFormatToImage();
    if (!m_text14->text().isEmpty() && !m_text15->text().isEmpty()) {
        m_command3->click();
        return;
    }
    // The results of an earlier image would belong to no entries on the page.
    clearPrintResults();
    (m_text15->text().isEmpty() ? m_text15 : m_text14)->setFocus();
}

void MainWindow::createControls()
{
    for (const ControlSpec &item : controlInventory())
        createControl(item, item.parent ? control<QWidget>(item.parent) : this);

    m_pages = control<QTabWidget>("MultiPage1");
    m_pages->lower();
    m_text1 = control<QLineEdit>("Text1");
    m_text2 = control<QLineEdit>("Text2");
    m_text3 = control<QLineEdit>("Text3");
    m_text4 = control<QLineEdit>("Text4");
    m_text5 = control<QLineEdit>("Text5");
    m_text6 = control<QLineEdit>("Text6");
    m_text7 = control<QLineEdit>("Text7");
    m_text8 = control<QLineEdit>("Text8");
    m_text9 = control<QLineEdit>("Text9");
    m_text10 = control<QLineEdit>("Text10");
    m_label10 = control<QLabel>("Label10");
    m_label11 = control<QLabel>("Label11");
    m_label12 = control<QLabel>("Label12");
    m_label13 = control<QLabel>("Label13");
    m_text12 = control<QLineEdit>("Text12");
    m_text13 = control<QLineEdit>("Text13");
    m_text14 = control<QLineEdit>("Text14");
    m_text15 = control<QLineEdit>("Text15");
    m_text16 = control<QLineEdit>("Text16");
    m_text17 = control<QLineEdit>("Text17");
    m_label25 = control<QLabel>("Label25");
    m_label26 = control<QLabel>("Label26");
    m_formats = control<QComboBox>("Combo1");
    for (const PrintFormat &format : printFormats())
        m_formats->addItem(format.name.toString());
    connect(m_formats, &QComboBox::activated, this, &MainWindow::onFormatChosen);
    // A centimetre typed is a size of the user's own, no longer the format's.
    connect(m_text14, &QLineEdit::textEdited, this, &MainWindow::onPrintSizeEdited);
    connect(m_text15, &QLineEdit::textEdited, this, &MainWindow::onPrintSizeEdited);
    m_text16->setToolTip(QStringLiteral("L'immagine entra tutta nel formato"));
    m_text17->setToolTip(QStringLiteral("L'immagine copre tutto il formato: una parte è tagliata"));

    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
    // The mouse wheel over the tabs does not change the page: a scroll on the
    // way to a box would empty every box.
    m_pages->tabBar()->installEventFilter(this);
    for (const char *name : entryBoxes()) {
        auto *box = control<QLineEdit>(name);
        connect(box, &QLineEdit::textChanged, this, &MainWindow::onEntryChanged);
        connect(box, &QLineEdit::returnPressed, this, &MainWindow::onEntryReturnPressed);
    }
    connect(m_text10, &QLineEdit::textEdited, this, &MainWindow::onResolutionEdited);
    m_command1 = control<QPushButton>("Command1");
    m_command2 = control<QPushButton>("Command2");
    m_command3 = control<QPushButton>("Command3");
    m_command4 = control<QPushButton>("Command4");
    for (QPushButton *command : {m_command1, m_command2, m_command3, m_command4})
        command->installEventFilter(this);
    connect(m_command1, &QPushButton::clicked, this, &MainWindow::onCommand1Clicked);
    connect(m_command2, &QPushButton::clicked, this, &MainWindow::onCommand2Clicked);
    connect(m_command3, &QPushButton::clicked, this, &MainWindow::onCommand3Clicked);
    connect(m_command4, &QPushButton::clicked, this, &MainWindow::onCommand4Clicked);

    // The pages that images fill say how to bring one.
    for (const char *frame : {"Frame4", "Frame7"})
        control<QWidget>(frame)->setToolTip(QStringLiteral("Trascina qui un'immagine oppure premi Ctrl+O"));
}

void MainWindow::createKeys()
{
    const auto addKeys = [this](const QList<QKeySequence> &keys, void (MainWindow::*handler)()) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    // Ctrl+Tab and Ctrl+PgDown go to the next page, Ctrl+Shift+Tab and
    // Ctrl+PgUp to the one before, from anywhere in the window: the controls
    // lie on the window, not on the pages, so the tab strip would hear them
    // only while it has the focus itself.
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
            &MainWindow::onNextPageKey);
    addKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            &MainWindow::onPreviousPageKey);
    addKeys({QKeySequence::Open}, &MainWindow::onOpenKey);
    addKeys({QKeySequence::Save}, &MainWindow::onWriteKey);
}

void MainWindow::setFocusOrder()
{
    const auto order = focusOrder();
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(control<QWidget>(order[i - 1]), control<QWidget>(order[i]));
    control<QWidget>(order.front())->setFocus();
}

void MainWindow::setAccessibleNames()
{
    for (const AccessibleControl &entry : accessibility())
        control<QWidget>(entry.name)->setAccessibleName(QString::fromUtf8(entry.accessibleName));
}

void MainWindow::setLabelBuddies()
{
    // Every label names its box. Label3, before the two resolution boxes
    // that share one place, names the one that shows. The labels hold no
    // '&', so being buddies changes nothing they show.
    for (const AccessibleControl &entry : accessibility()) {
        if (!entry.label)
            continue;
        auto *label = control<QLabel>(entry.label);
        QWidget *box = control<QWidget>(entry.name);
        if (!label->buddy() || box->isVisibleTo(this))
            label->setBuddy(box);
    }
}

void MainWindow::applyPageVisibility(int pageIndex)
{
    for (const VisibleFlag &flag : pageVisibility(pageIndex))
        control<QWidget>(flag.name)->setVisible(flag.visible);
    setLabelBuddies();
}

void MainWindow::onLoad()
{
    applyPageVisibility(0);
    updateWriteCommand();
}

void MainWindow::onPageChanged()
{
    const int index = m_pages->currentIndex();
    if (pageVisibility(index).empty())
        return;
    applyPageVisibility(index);
    m_opened.reset(); // its size goes with the boxes
    for (const char *name : boxesClearedOnPageChange())
        control<QLineEdit>(name)->clear();
    clearPrintResults();
    m_formats->setCurrentIndex(0);
    updateWriteCommand();
}

void MainWindow::onNextPageKey()
{
    showPageByKey((m_pages->currentIndex() + 1) % m_pages->count());
}

void MainWindow::onPreviousPageKey()
{
    showPageByKey((m_pages->currentIndex() + m_pages->count() - 1) % m_pages->count());
}

void MainWindow::showPageByKey(int index)
{
    const bool onTabStrip = m_pages->tabBar()->hasFocus();
    m_pages->setCurrentIndex(index);
    // Typing goes on in the new page's first control, not in whatever Qt
    // moved the focus to when the old page's control was hidden.
    if (!onTabStrip)
        focusFirstControlOfPage();
}

void MainWindow::focusFirstControlOfPage()
{
    const auto shownByPage = [this](const QWidget *widget) {
        for (const VisibleFlag &flag : pageVisibility(m_pages->currentIndex())) {
            const QWidget *shown = control<QWidget>(flag.name);
            if (flag.visible && (shown == widget || shown->isAncestorOf(widget)))
                return true;
        }
        return false;
    };
    for (const char *name : focusOrder()) {
        QWidget *widget = control<QWidget>(name);
        if (widget->isVisibleTo(this) && shownByPage(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pages->tabBar() && event->type() == QEvent::Wheel)
        return true;
    // Return and Enter press the focused button, as in a dialog. (An
    // auto-default button would do it too, but would also draw itself as
    // the default one while it has the focus: the window's look stays.)
    const std::array commands{m_command1, m_command2, m_command3, m_command4};
    if (event->type() == QEvent::KeyPress && std::ranges::find(commands, watched) != commands.end()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::onOpenKey()
{
    const QString folder = m_imageFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
        : m_imageFolder;
    const QString path = m_chooseFile(this, folder, imageFileFilters());
    if (!path.isEmpty())
        openImage(path);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    acceptedFile(event); // otherwise the no-drop cursor
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString file = acceptedFile(event);
    if (file.isEmpty())
        return;
    openImage(file);
    // The drop came from another program, which still has the keyboard:
    // what the user types next belongs here.
    raise();
    activateWindow();
}

void MainWindow::onEntryReturnPressed()
{
    // Return in an entry box runs its page's command, as the button would;
    // the boxes show only on their own page.
    const std::array commands{m_command1, m_command2, m_command3};
    commands.at(m_pages->currentIndex())->click();
}

void MainWindow::onResolutionEdited()
{
    m_resolutionFromImage = false; // the user's own now
}

void MainWindow::onEntryChanged()
{
    auto *box = qobject_cast<QLineEdit *>(sender());
    if (box && !isNumeric(box->text(), m_separators))
        box->clear(); // changes the text only when there is one to wipe
    // Pixels typed over an image's size are no longer that file's.
    updateWriteCommand();
}

void MainWindow::onCommand1Clicked()
{
    const auto size = centimetresToPixels(m_text1->text(), m_text2->text(), m_text3->text(),
                                          m_separators);
    if (!size) {
        clearBoxes({m_text1, m_text2, m_text3, m_text4, m_text5});
        reportBadEntries();
        return;
    }
    m_label10->setText(size->unroundedWidth);
    m_label11->setText(size->unroundedHeight);
    m_text4->setText(size->width);
    m_text5->setText(size->height);
}

void MainWindow::onCommand2Clicked()
{
    const auto size = pixelsToCentimetres(m_text6->text(), m_text7->text(), m_text10->text(),
                                          m_separators);
    if (!size) {
        clearBoxes({m_text6, m_text7, m_text8, m_text9, m_text10});
        reportBadEntries();
        return;
    }
    m_label12->setText(size->unroundedHeight);
    m_label13->setText(size->unroundedWidth);
    m_text8->setText(size->height);
    m_text9->setText(size->width);
}

void MainWindow::onCommand3Clicked()
{
    // A format chosen from the list lies as the image does now.
    turnFormatToImage();
    const auto print = pixelsToDotsPerInch(m_text12->text(), m_text13->text(), m_text14->text(),
                                           m_text15->text(), m_separators);
    if (!print) {
        clearBoxes({m_text12, m_text13, m_text14, m_text15, m_text16, m_text17});
        clearPrintResults();
        m_formats->setCurrentIndex(0);
        reportBadEntries();
        return;
    }
    m_text16->setText(print->fit.dpi);
    m_text17->setText(print->cover.dpi);
    const auto describe = [](const Resolution &resolution, const std::optional<Leftover> &leftover,
                             const char *what) {
        if (!leftover)
            return resolution.verdict;
        const QString side = leftover->side == Side::Width ? QStringLiteral("in larghezza")
                                                           : QStringLiteral("in altezza");
        return QStringLiteral("%1; %2 %3 cm %4").arg(resolution.verdict, QLatin1String(what),
                                                      leftover->centimetres, side);
    };
    setFittedTexts({{m_label25, describe(print->fit, print->margin, "margine")},
                    {m_label26, describe(print->cover, print->crop, "tagliati")}});
    m_text16->setAccessibleDescription(m_label25->text());
    m_text17->setAccessibleDescription(m_label26->text());
    updateWriteCommand();
}

void MainWindow::onFormatChosen(int index)
{
    if (printFormats()[index].isCustom())
        return;
    turnFormatToImage();
    if (!m_text12->text().isEmpty() && !m_text13->text().isEmpty())
        m_command3->click();
}

void MainWindow::onPrintSizeEdited()
{
    m_formats->setCurrentIndex(0);
}

void MainWindow::turnFormatToImage()
{
    const auto size = formatForImage(printFormats()[m_formats->currentIndex()], m_text13->text(),
                                     m_text12->text(), m_separators);
    if (!size)
        return;
    m_text14->setText(size->width);
    m_text15->setText(size->height);
}

void MainWindow::clearPrintResults()
{
    m_text16->clear();
    m_text17->clear();
    for (QLabel *verdict : {m_label25, m_label26})
        verdict->clear();
    m_text16->setAccessibleDescription({});
    m_text17->setAccessibleDescription({});
    updateWriteCommand();
}

void MainWindow::updateWriteCommand()
{
    const bool forPrint = m_pages->currentIndex() == printFormatPage;
    const QLineEdit *height = forPrint ? m_text12 : m_text6;
    const QLineEdit *width = forPrint ? m_text13 : m_text7;
    const QString name = m_opened ? QFileInfo(m_opened->path).fileName() : QString();
    QString why; // the command cannot run
    if (!m_opened || !m_opened->stamp) {
        why = QStringLiteral("Aprite un'immagine (trascinatela sulla finestra o premete Ctrl+O) "
                             "per scriverne la risoluzione nel file");
    } else if (height->text() != QString::number(m_opened->height)
               || width->text() != QString::number(m_opened->width)) {
        why = QStringLiteral("Le dimensioni in pixel non sono più quelle di «%1»: riaprite l'immagine").arg(name);
    } else if (forPrint && m_text16->text().isEmpty()) {
        why = QStringLiteral("Calcolate prima la risoluzione per il formato");
    }
    m_command4->setEnabled(why.isEmpty());
    m_command4->setToolTip(why.isEmpty()
        ? QStringLiteral("Scrive la risoluzione nel file «%1», senza toccarne i pixel (Ctrl+S)").arg(name)
        : why);
}

std::optional<double> MainWindow::resolutionToWrite() const
{
    const bool forPrint = m_pages->currentIndex() == printFormatPage;
    const QString text = forPrint ? m_text16->text() : m_text10->text();
    if (!isNumeric(text, m_separators))
        return std::nullopt;
    const double dotsPerInch = readNumber(text, m_separators);
    if (!std::isfinite(dotsPerInch) || dotsPerInch <= 0)
        return std::nullopt;
    // The resolution at which the whole image fits the format, in whole dots
    // per inch, which every field of every format holds; rounded up, so
    // that the image still fits.
    return forPrint ? std::ceil(dotsPerInch - 1e-9) : dotsPerInch;
}

void MainWindow::onCommand4Clicked()
{
    if (!m_opened)
        return;
    const bool forPrint = m_pages->currentIndex() == printFormatPage;
    const std::optional<double> dotsPerInch = resolutionToWrite();
    const QString dpiText = dotsPerInch ? realToText(*dotsPerInch, m_separators) : QString();
    const auto size = dotsPerInch ? pixelsToCentimetres(forPrint ? m_text12->text() : m_text6->text(),
                                                        forPrint ? m_text13->text() : m_text7->text(),
                                                        dpiText, m_separators)
                                  : std::nullopt;
    if (!size) {
        reportBadEntries();
        if (!forPrint)
            m_text10->setFocus();
        return;
    }
    const auto shown = [this](QString centimetres) {
        if (centimetres.endsWith(m_separators.decimal))
            centimetres.chop(1);
        return centimetres;
    };
    const QString name = QFileInfo(m_opened->path).fileName();
    const QString question = QStringLiteral("Scrivere %1 dpi nel file «%2»?\n\n"
                                            "Stampata a %1 dpi misurerà %3 × %4 cm; i pixel non cambiano.")
                                 .arg(dpiText, name, shown(size->width), shown(size->height));
    if (!m_ask || !m_ask(this, question))
        return;

    const WriteResult result = m_writer.write(m_opened->path, *dotsPerInch, m_opened->stamp);
    switch (result.outcome) {
    case WriteResult::Outcome::Failed:
        if (m_reportError) {
            m_reportError(this, QStringLiteral("Impossibile scrivere la risoluzione nel file «%1»: %2.")
                                    .arg(name, result.reason));
        }
        return;
    case WriteResult::Outcome::AlreadySo:
        if (m_notify)
            m_notify(this, QStringLiteral("Il file «%1» dichiara già %2 dpi: non è stato riscritto.").arg(name, dpiText));
        return;
    case WriteResult::Outcome::Written:
        break;
    }
    // What the file says now, read back from it.
    m_opened->stamp = m_writer.stamp(m_opened->path);
    const std::optional<ImageHeader> image = m_readImage(m_opened->path, m_separators.decimal);
    if (!image) {
        reportUnreadableImage(m_opened->path);
        return;
    }
    if (!forPrint) {
        m_text10->setText(image->dotsPerInch);
        m_resolutionFromImage = true;
        m_command2->click();
    }
    updateWriteCommand();
    if (m_notify)
        m_notify(this, QStringLiteral("Il file «%1» dichiara ora %2 dpi.").arg(name, image->dotsPerInch));
}

void MainWindow::onWriteKey()
{
    if (m_command4->isVisible())
        m_command4->click(); // a disabled button ignores it
}

void MainWindow::clearBoxes(std::initializer_list<QLineEdit *> boxes)
{
    for (QLineEdit *box : boxes)
        box->clear();
}

void MainWindow::reportBadEntries()
{
    if (m_reportError)
        m_reportError(this, badEntriesMessage());
}

void MainWindow::reportUnreadableImage(const QString &path)
{
    if (m_reportError)
        m_reportError(this, QStringLiteral("Impossibile leggere l'immagine «%1»").arg(QFileInfo(path).fileName()));
}

template<typename T>
T *MainWindow::control(const char *name) const
{
    T *found = findChild<T *>(QString::fromLatin1(name));
    Q_ASSERT_X(found, "MainWindow::control", name);
    return found;
}

QString badEntriesMessage()
{
    return QStringLiteral("Inserire i dati Correttamente");
}

void showErrorMessage(QWidget *window, const QString &message)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Dimvaro Error"), message, QMessageBox::Ok, window);
    box.setPalette(lightPalette()); // a separate window: it inherits nothing
    box.exec();
}

bool askQuestion(QWidget *window, const QString &question)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Dimvaro"), question, QMessageBox::Yes | QMessageBox::No,
                    window);
    box.setDefaultButton(QMessageBox::No);
    box.setPalette(lightPalette());
    return box.exec() == QMessageBox::Yes;
}

void showNotice(QWidget *window, const QString &message)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Dimvaro"), message, QMessageBox::Ok, window);
    box.setPalette(lightPalette());
    box.exec();
}

QString chooseImageFile(QWidget *window, const QString &folder, const QString &filters)
{
    return QFileDialog::getOpenFileName(window, QStringLiteral("Apri un'immagine"), folder, filters);
}

QPalette lightPalette()
{
    // Fusion's light colours, spelt out: Qt gives a style's standard palette
    // in the desktop's dark colours when the platform theme (GTK's, say)
    // asks for a dark appearance.
    const QColor window(239, 239, 239);
    const QColor dark = window.darker(150);
    const QColor mid = window.darker(130);
    const QColor shadow = dark.darker(135);
    const QColor disabledText(190, 190, 190);
    QColor placeholder(Qt::black);
    placeholder.setAlpha(128);

    QPalette light(Qt::black, window, window.lighter(150), dark, mid, Qt::black, Qt::white);
    light.setColor(QPalette::Midlight, mid.lighter(110));
    light.setColor(QPalette::Button, window);
    light.setColor(QPalette::Shadow, shadow);
    light.setColor(QPalette::HighlightedText, Qt::white);
    light.setColor(QPalette::Highlight, QColor(48, 140, 198));
    light.setColor(QPalette::PlaceholderText, placeholder);
    light.setColor(QPalette::AlternateBase, window.lighter(103));
    light.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    light.setColor(QPalette::ToolTipText, Qt::black);
    light.setColor(QPalette::Link, QColor(0, 0, 255));
    light.setColor(QPalette::LinkVisited, QColor(255, 0, 255));
    light.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    light.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    light.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    light.setColor(QPalette::Disabled, QPalette::Base, window);
    light.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    light.setColor(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    light.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    return light;
}

Separators separatorsOf(const QLocale &locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    return {decimal.isEmpty() ? QChar(u'.') : decimal.front(), group.isEmpty() ? QChar() : group.front()};
}

} // namespace dimvaro
