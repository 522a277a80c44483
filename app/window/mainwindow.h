#pragma once

#include "conversions.h"
#include "imagereader.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace dimvaro {

// The program's one window, "Form1": four pages on a tab strip, the
// centimetres-to-pixels, pixels-to-centimetres and print-format commands,
// and the instructions.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(Separators separators, QWidget *parent = nullptr);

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

    // How the window reports what it cannot use: a command's entries, or an
    // image. By default a modal message box; tests put their own here.
    using ErrorReporter = std::function<void(QWidget *window, const QString &message)>;
    void setErrorReporter(ErrorReporter reporter);

    // How the window reads an image's header. By default the image reader
    // module, loaded on first use; tests may name where it is.
    void setImageReader(ImageReader reader);

    // How the window writes a resolution into an image file, and knows the
    // file again. By default the same module.
    void setImageWriter(ImageWriter writer);

    // How the window asks before it writes into a file (true: yes), and
    // tells what it wrote. By default modal message boxes titled "Dimvaro",
    // the question's default answer no; tests put their own here.
    using Question = std::function<bool(QWidget *window, const QString &question)>;
    void setQuestionAsker(Question ask);
    using NoticeReporter = std::function<void(QWidget *window, const QString &message)>;
    void setNoticeReporter(NoticeReporter reporter);

    // How Ctrl+O asks for an image: the path chosen, or empty. By default
    // Qt's file dialog, opening in the folder given and offering the
    // filters given (";;" between them); tests put their own here.
    using FileChooser = std::function<QString(QWidget *window, const QString &folder, const QString &filters)>;
    void setFileChooser(FileChooser chooser);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void createKeys();
    void setFocusOrder();
    void setAccessibleNames();
    void setLabelBuddies();
    void applyPageVisibility(int pageIndex);
    void showPageByKey(int index);
    void focusFirstControlOfPage();

    // Event handlers.
    void onLoad();
    void onPageChanged();
    void onEntryChanged();
    void onEntryReturnPressed();
    void onNextPageKey();
    void onPreviousPageKey();
    void onResolutionEdited();
    void onOpenKey();
    void onCommand1Clicked();
    void onCommand2Clicked();
    void onCommand3Clicked();
    void onCommand4Clicked();
    void onWriteKey();
    void onFormatChosen(int index);
    void onPrintSizeEdited();

    void showImageForPrint(const ImageHeader &image);
    void updateWriteCommand();
    std::optional<double> resolutionToWrite() const;
    void turnFormatToImage();
    void clearPrintResults();
    void clearBoxes(std::initializer_list<QLineEdit *> boxes);
    void reportBadEntries();
    void reportUnreadableImage(const QString &path);

    template<typename T>
    T *control(const char *name) const;

    const Separators m_separators;
    ErrorReporter m_reportError;
    FileChooser m_chooseFile;
    ImageReader m_readImage;
    ImageWriter m_writer;
    Question m_ask;
    NoticeReporter m_notify;
    // The image last opened, which the write command writes into while the
    // page's pixel boxes hold its size.
    struct OpenedImage
    {
        QString path;
        qint64 width = 0;
        qint64 height = 0;
        std::optional<FileStamp> stamp; // as it was when it was read
    };
    std::optional<OpenedImage> m_opened;
    QString m_imageFolder; // of the last image opened, for the next Ctrl+O
    // Whether the resolution box holds what an image declared, rather than
    // what the user typed, pasted or edited there since.
    bool m_resolutionFromImage = false;

    QTabWidget *m_pages = nullptr;
    QLineEdit *m_text1 = nullptr, *m_text2 = nullptr, *m_text3 = nullptr, *m_text4 = nullptr,
              *m_text5 = nullptr, *m_text6 = nullptr, *m_text7 = nullptr, *m_text8 = nullptr,
              *m_text9 = nullptr, *m_text10 = nullptr, *m_text12 = nullptr, *m_text13 = nullptr,
              *m_text14 = nullptr, *m_text15 = nullptr, *m_text16 = nullptr, *m_text17 = nullptr;
    QComboBox *m_formats = nullptr;
    QPushButton *m_command1 = nullptr, *m_command2 = nullptr, *m_command3 = nullptr, *m_command4 = nullptr;
    QLabel *m_label10 = nullptr, *m_label11 = nullptr, *m_label12 = nullptr, *m_label13 = nullptr,
           *m_label25 = nullptr, *m_label26 = nullptr;
};

// The message for entries a command cannot use.
QString badEntriesMessage();

// Shows an error message over the window: modal, titled "Dimvaro Error",
// one OK button.
void showErrorMessage(QWidget *window, const QString &message);

// Asks a question over the window: modal, titled "Dimvaro", Sì and No, No
// the default. True for Sì.
bool askQuestion(QWidget *window, const QString &question);

// Tells the user something over the window: modal, titled "Dimvaro", one OK
// button.
void showNotice(QWidget *window, const QString &message);

// Asks for an image with Qt's file dialog.
QString chooseImageFile(QWidget *window, const QString &folder, const QString &filters);

// A light palette, which the window and its message boxes keep whatever the
// desktop's colours: the window's own colours need a light background.
QPalette lightPalette();

// The separators of a locale's numbers.
Separators separatorsOf(const QLocale &locale);

} // namespace dimvaro
