#pragma once

// The program's one window, "Form1": the tab strip over its four pages,
// the keys that change the page, open an image and write its resolution,
// the images dropped on it, and the seams through which tests replace its
// dialogs, the image reader and the writer.

#include "conversions.h"
#include "dialogs.h"
#include "imagemodule.h"
#include "laterwindows.h"
#include "openedimage.h"

#include <QWidget>

#include <memory>

class QDragEnterEvent;
class QDropEvent;
class QTabWidget;

namespace dimvaro {

class CmToPixelsPage;
class InstructionsPage;
class Page;
class PixelsToCmPage;
class PrintCopyCommand;
class PrintFormatPage;
class WriteCommand;

class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(Separators separators, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Shows the window at the centre of its screen.
    void showCentred();

    // Fills the page "Da pixel a dpi" from an image file when it shows: its
    // height and width in pixels, computed at once when the print's sizes
    // are there. Otherwise fills "Da pixel a cm": its height and width in
    // pixels, and its resolution unless the user has typed one since the
    // last image;
    // with a resolution, the page's command runs at once. A file that cannot
    // be read as an image changes nothing and is reported.
    void openImage(const QString &path);

    // Opens one image as openImage does; several, or a folder, in the list
    // window "Elenco immagini" beside this one, which they are added to
    // when it is open already.
    void openImages(const QStringList &paths);

    // The list window, made when first asked for and shown by openImages;
    // null where its module cannot be loaded.
    ImageList *imageList();

    // How the window reports what it cannot use: a command's entries, or an
    // image. By default a modal message box; tests put their own here.
    using ErrorReporter = dimvaro::ErrorReporter;
    void setErrorReporter(ErrorReporter reporter);

    // How the window reads an image's header, writes a resolution into an
    // image file and knows the file again, makes copies for a print lab and
    // shows them. By default the image module, loaded on first use; tests
    // may name where it is, or put their own.
    void setImageModule(std::shared_ptr<ImageModule> module);

    // How the window asks before it writes into a file (true: yes), and
    // tells what it wrote. By default modal message boxes titled "Dimvaro",
    // the question's default answer no; tests put their own here.
    using Question = dimvaro::Question;
    void setQuestionAsker(Question ask);
    using NoticeReporter = dimvaro::NoticeReporter;
    void setNoticeReporter(NoticeReporter reporter);

    // How Ctrl+O asks for images: the paths chosen, or none. By default
    // Qt's file dialog, opening in the folder given and offering the
    // filters given (";;" between them); tests put their own here.
    using FileChooser = dimvaro::FileChooser;
    void setFileChooser(FileChooser chooser);

    // The dialog "Prepara per la stampa" while it is open.
    QDialog *printCopyDialog() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createKeys();
    void setFocusOrder();
    void setAccessibleNames();
    void setLabelBuddies();
    Page &page(int index) const;
    void showPage(int index);
    void showPageByKey(int index);

    // Event handlers.
    void onPageChanged(int index);
    void onNextPageKey();
    void onPreviousPageKey();
    void onOpenKey();
    void onWriteKey();
    void onHelpKey();
    void onPrintCopyKey();

    void reportUnreadableImage(const QString &path, const ImageRead &read);
    void onListRowOpened(const QString &path);

    const Separators m_separators;
    Dialogs m_dialogs;
    std::shared_ptr<ImageModule> m_module;
    OpenedImage m_opened;

    QTabWidget *m_tabs = nullptr;
    int m_shownPage = 0;
    // The pages, children of the window.
    CmToPixelsPage *m_cmToPixels = nullptr;
    PixelsToCmPage *m_pixelsToCm = nullptr;
    PrintFormatPage *m_printFormat = nullptr;
    InstructionsPage *m_instructions = nullptr;
    std::unique_ptr<WriteCommand> m_writeCommand;
    std::unique_ptr<PrintCopyCommand> m_printCopyCommand;
    ImageList *m_list = nullptr; // a window of its own, a child of this one
};

} // namespace dimvaro
