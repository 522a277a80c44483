#pragma once

// The list window "Elenco immagini" and the dialog "Prepara per la stampa",
// as the main window opens them. Their code, and the Qt classes only they
// use, are a module of their own that the program loads when one of them is
// first opened, as the image module is loaded with the first image: the
// main window's start pays for neither (the loader looks up every Qt symbol
// a window's code names, and maps its pages, before the first frame). The
// tests link them in (laterwindowslinked.cpp); the executable loads them
// (windowsloader.cpp).

#include "conversions.h"
#include "dialogs.h"
#include "imagemodule.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace dimvaro {

// The image a copy is made of.
struct PrintCopySubject
{
    QString path; // absolute
    qint64 width = 0; // as seen
    qint64 height = 0;
    // What the file was when it was opened: a file changed since is refused.
    std::optional<FileStamp> stamp;
};

// The format a file of the list is judged by, as the page "Da pixel a dpi"
// takes it: an index into printFormats(), where 0 (Personalizzato) comes
// with the sides of the user's own as they lie on that image.
struct ListPrintChoice
{
    int formatIndex = 0;
    double widthCm = 0;
    double heightCm = 0;
};

// The list window, as the main window reaches it.
class ImageList
{
public:
    virtual ~ImageList() = default;

    // The window itself, a child of the main window.
    virtual QWidget *widget() = 0;
    // Lists files and folders, a folder with the images in it and in its
    // subfolders; a file listed already is read again.
    virtual void addPaths(const QStringList &paths) = 0;
    // Shows the window beside `window` where it is not shown yet, and
    // brings it forward.
    virtual void showBeside(const QWidget *window) = 0;
    // How the window reads, writes and copies images.
    virtual void setImageModule(std::shared_ptr<ImageModule> module) = 0;
    // The format a listed image is judged by; none without a format, or
    // for a file not listed as an image.
    virtual std::optional<ListPrintChoice> printChoiceFor(const QString &path) const = 0;
};

class LaterWindows
{
public:
    virtual ~LaterWindows() = default;

    // Shows the image of a row opened in the list (double-click, Enter,
    // Apri).
    using RowOpener = std::function<void(const QString &path)>;
    // The list window, a window of its own that `parent` owns.
    virtual ImageList *makeImageList(Separators separators, const Dialogs &dialogs,
                                     std::shared_ptr<ImageModule> module, RowOpener open, QWidget *parent) const = 0;
    // The dialog for a copy of `subject` in `format` (listed or typed), as
    // the image lies unless `turned`; `parent` owns it, and it is not shown
    // yet.
    virtual QDialog *makePrintCopyDialog(QWidget *parent, Separators separators, const PrintCopySubject &subject,
                                         const CopyFormat &format, bool turned,
                                         std::shared_ptr<ImageModule> module) const = 0;
};

// The windows: loaded on first use, then kept; null where the module cannot
// be loaded (said once, on standard error).
const LaterWindows *laterWindows();

// Where the module is found: its file's name (without "lib" and ".so"),
// and the one function it exports, which gives its windows.
inline constexpr char laterWindowsLibraryName[] = "dimvaro_windows";
inline constexpr char laterWindowsFactoryName[] = "dimvaroLaterWindows";
using LaterWindowsFactory = const LaterWindows *(*)();

} // namespace dimvaro
