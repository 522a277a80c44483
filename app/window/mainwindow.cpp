// The window: its frame, its own controls and its pages, the page change,
// the keys, drops and Ctrl+O, focus order and accessible names.
#include "mainwindow.h"

#include "applicationwindow.h"
#include "cmtopixelspage.h"
#include "controlfactory.h"
#include "controlinventory.h"
#include "droppedfiles.h"
#include "help.h"
#include "instructionspage.h"
#include "lightpalette.h"
#include "logo.h"
#include "pixelstocmpage.h"
#include "printcopycommand.h"
#include "printformatpage.h"
#include "refusaltext.h"
#include "startfolder.h"
#include "version.h"
#include "windowfonts.h"
#include "writecommand.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace dimvaro {
namespace {

// The pages' places on the tab strip.
constexpr int cmToPixelsIndex = 0;
constexpr int pixelsToCmIndex = 1;
constexpr int printFormatIndex = 2;
constexpr int instructionsIndex = 3;

template<typename T = QWidget>
T *control(const QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    Q_ASSERT_X(found, "control", name);
    return found;
}

} // namespace

MainWindow::MainWindow(Separators separators, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_separators(separators),
      m_module(imageModule())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(DIMVARO_PRODUCT_NAME));
    setWindowIcon(logoIcon());
    // The window's colours were chosen for a light background: it keeps the
    // style's light palette on a dark desktop too.
    setPalette(lightPalette());
    setFont(windowFont());
    setFixedSize(twipsToPixels(clientWidthTwips), twipsToPixels(clientHeightTwips));
    presentAsApplicationWindow<MainWindow>();

    // The window's own controls first, the tab strip beneath the others;
    // then the pages', which lie on the window over the tab strip.
    const QList<QWidget *> own = createControls(Owner::Window, this);
    m_tabs = controlNamed<QTabWidget>(own, "MultiPage1");
    m_tabs->lower();
    QWidget *resolutionFrame = controlNamed(own, "Frame2");
    auto *writeButton = controlNamed<QPushButton>(own, "Command4");
    m_cmToPixels = new CmToPixelsPage(this, separators, m_dialogs, resolutionFrame);
    m_pixelsToCm = new PixelsToCmPage(this, separators, m_dialogs, m_opened, resolutionFrame, writeButton);
    m_printFormat = new PrintFormatPage(this, separators, m_dialogs, writeButton);
    m_instructions = new InstructionsPage(this, separators, m_dialogs);
    m_writeCommand = std::make_unique<WriteCommand>(writeButton, this, separators, m_dialogs, m_opened,
                                                    m_module);
    for (const Page *shown : std::initializer_list<Page *>{m_cmToPixels, m_pixelsToCm, m_printFormat})
        connect(shown, &Page::changed, m_writeCommand.get(), &WriteCommand::update);
    m_printCopyCommand = std::make_unique<PrintCopyCommand>(findChild<QPushButton *>(QStringLiteral("Command5")),
                                                            this, separators, m_dialogs, m_opened, *m_printFormat,
                                                            m_module);
    connect(m_printFormat, &Page::changed, m_printCopyCommand.get(), &PrintCopyCommand::update);

    // Fitted once the controls exist: looked up any earlier, before a
    // control has laid out its text, the face costs some 0.4 MiB more at
    // start-up.
    setFont(fittedFont(*this));
    fitTabCaptions(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
    // The mouse wheel over the tabs does not change the page: a scroll on the
    // way to a box would empty every box.
    m_tabs->tabBar()->installEventFilter(this);
    createKeys();
    setAcceptDrops(true);
    setFocusOrder();
    setAccessibleNames();

    // The first page in front: the others' controls hide.
    const Page &first = page(cmToPixelsIndex);
    for (int index : {pixelsToCmIndex, printFormatIndex, instructionsIndex}) {
        for (QWidget *control : page(index).controlsOnWindow()) {
            if (!first.controlsOnWindow().contains(control))
                control->hide();
        }
        for (QWidget *box : page(index).boxesInSharedFrame())
            box->hide();
    }
    setLabelBuddies();
    m_writeCommand->setPage(m_pixelsToCm);
    m_writeCommand->update();
    m_printCopyCommand->update();
}

MainWindow::~MainWindow()
{
    // The tab strip changes its current tab as it goes, for no page to hear.
    m_tabs->disconnect(this);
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
    m_dialogs.reportError = std::move(reporter);
}

void MainWindow::setFileChooser(FileChooser chooser)
{
    m_dialogs.chooseFile = std::move(chooser);
}

void MainWindow::setImageModule(std::shared_ptr<ImageModule> module)
{
    m_module = std::move(module);
    if (m_list)
        m_list->setImageModule(m_module);
}

QDialog *MainWindow::printCopyDialog() const
{
    return m_printCopyCommand->dialog();
}

void MainWindow::setQuestionAsker(Question ask)
{
    m_dialogs.ask = std::move(ask);
}

void MainWindow::setNoticeReporter(NoticeReporter reporter)
{
    m_dialogs.notify = std::move(reporter);
}

void MainWindow::openImage(const QString &path)
{
    // What the file is before it is read: writing into it later is refused
    // if it has changed since.
    std::optional<FileStamp> stamp = m_module->stamp(path);
    const ImageRead read = m_module->read(path);
    if (!read.header || read.header->incomplete) {
        reportUnreadableImage(path, read);
        return;
    }
    const std::optional<ImageHeader> &image = read.header;
    // "Da pixel a dpi" when it shows, otherwise "Da pixel a cm".
    const bool forPrint = m_tabs->currentIndex() == printFormatIndex;
    if (!forPrint && m_tabs->currentIndex() != pixelsToCmIndex)
        m_tabs->setCurrentIndex(pixelsToCmIndex); // the page change empties the boxes
    m_opened.open(QFileInfo(path).absoluteFilePath(), *image, std::move(stamp));
    m_writeCommand->imageOpened();
    ImagePage &filled = forPrint ? static_cast<ImagePage &>(*m_printFormat) : *m_pixelsToCm;
    filled.showImage(*image);
    m_writeCommand->update();
}

void MainWindow::openImages(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (paths.size() == 1 && !QFileInfo(paths.front()).isDir()) {
        openImage(paths.front());
        return;
    }
    ImageList *list = imageList();
    if (!list) {
        if (m_dialogs.reportError)
            m_dialogs.reportError(this, QStringLiteral("L'elenco delle immagini non si apre: il modulo che lo mostra "
                                                       "non si carica."));
        return;
    }
    list->addPaths(paths);
    list->showBeside(this);
}

ImageList *MainWindow::imageList()
{
    if (!m_list) {
        if (const LaterWindows *windows = laterWindows())
            m_list = windows->makeImageList(m_separators, m_dialogs, m_module,
                                            std::bind_front(&MainWindow::onListRowOpened, this), this);
    }
    return m_list;
}

void MainWindow::onListRowOpened(const QString &path)
{
    // Judged for a format in the list, the image is judged for it here too.
    if (const auto choice = m_list->printChoiceFor(path)) {
        m_tabs->setCurrentIndex(printFormatIndex);
        m_printFormat->choosePrintSize(choice->formatIndex, choice->widthCm, choice->heightCm);
    }
    openImage(path);
    raise();
    activateWindow();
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
    // lie on the window, not on the tab pages, so the tab strip would hear
    // them only while it has the focus itself.
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
            &MainWindow::onNextPageKey);
    addKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            &MainWindow::onPreviousPageKey);
    addKeys({QKeySequence::Open}, &MainWindow::onOpenKey);
    addKeys({QKeySequence::Save}, &MainWindow::onWriteKey);
    addKeys({QKeySequence::HelpContents}, &MainWindow::onHelpKey);
    addKeys({QKeySequence(Qt::CTRL | Qt::Key_R)}, &MainWindow::onPrintCopyKey);
}

void MainWindow::setFocusOrder()
{
    const auto order = focusOrder();
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(control(this, order[i - 1]), control(this, order[i]));
    control(this, order.front())->setFocus();
}

void MainWindow::setAccessibleNames()
{
    for (const AccessibleControl &entry : accessibility())
        control(this, entry.name)->setAccessibleName(QString::fromUtf8(entry.accessibleName));
}

void MainWindow::setLabelBuddies()
{
    // Every label names its box. Label3, before the two resolution boxes
    // that share one place, names the one that shows. The labels hold no
    // '&', so being buddies changes nothing they show.
    for (const AccessibleControl &entry : accessibility()) {
        if (!entry.label)
            continue;
        auto *label = control<QLabel>(this, entry.label);
        QWidget *box = control(this, entry.name);
        if (!label->buddy() || box->isVisibleTo(this))
            label->setBuddy(box);
    }
}

Page &MainWindow::page(int index) const
{
    switch (index) {
    case cmToPixelsIndex:
        return *m_cmToPixels;
    case pixelsToCmIndex:
        return *m_pixelsToCm;
    case printFormatIndex:
        return *m_printFormat;
    default:
        return *m_instructions;
    }
}

void MainWindow::showPage(int index)
{
    const Page &old = page(m_shownPage);
    const Page &next = page(index);
    for (QWidget *control : old.controlsOnWindow()) {
        if (!next.controlsOnWindow().contains(control))
            control->hide();
    }
    for (QWidget *control : next.controlsOnWindow())
        control->show();
    // The resolution frame of the two first pages changes its box once the
    // new page's controls show: the focus that the old box gives up goes on
    // to them.
    for (QWidget *box : old.boxesInSharedFrame())
        box->hide();
    for (QWidget *box : next.boxesInSharedFrame())
        box->show();
    m_shownPage = index;
    setLabelBuddies();
}

void MainWindow::onPageChanged(int index)
{
    if (index < cmToPixelsIndex || index > instructionsIndex)
        return;
    showPage(index);
    m_opened.forget(); // its size goes with the boxes
    m_writeCommand->setPage(index == printFormatIndex ? static_cast<ImagePage *>(m_printFormat) : m_pixelsToCm);
    for (Page *emptied : std::initializer_list<Page *>{m_cmToPixels, m_pixelsToCm, m_printFormat})
        emptied->clear();
    m_writeCommand->update();
}

void MainWindow::onNextPageKey()
{
    showPageByKey((m_tabs->currentIndex() + 1) % m_tabs->count());
}

void MainWindow::onPreviousPageKey()
{
    showPageByKey((m_tabs->currentIndex() + m_tabs->count() - 1) % m_tabs->count());
}

void MainWindow::showPageByKey(int index)
{
    const bool onTabStrip = m_tabs->tabBar()->hasFocus();
    m_tabs->setCurrentIndex(index);
    // Typing goes on in the new page's first control, not in whatever Qt
    // moved the focus to when the old page's control was hidden.
    if (!onTabStrip)
        page(index).firstControl()->setFocus(Qt::TabFocusReason);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tabs->tabBar() && event->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, event);
}

void MainWindow::onOpenKey()
{
    QStringList paths = m_dialogs.chooseFile(this, openDialogFolder(m_opened.folder()), imageFileFilters());
    paths.removeAll(QString());
    openImages(paths);
}

void MainWindow::onWriteKey()
{
    m_writeCommand->press();
}

void MainWindow::onHelpKey()
{
    showHelp(this);
}

void MainWindow::onPrintCopyKey()
{
    m_printCopyCommand->press();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    acceptedFiles(event); // otherwise the no-drop cursor
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList files = acceptedFiles(event);
    if (files.isEmpty())
        return;
    // One image fills the page; several, or a folder, go to the list.
    openImages(files);
    // The drop came from another program, which still has the keyboard:
    // what the user types next belongs here.
    raise();
    activateWindow();
}

void MainWindow::reportUnreadableImage(const QString &path, const ImageRead &read)
{
    if (m_dialogs.reportError)
        m_dialogs.reportError(this, unreadableImageMessage(QFileInfo(path).fileName(), read));
}

} // namespace dimvaro
