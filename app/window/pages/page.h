#pragma once

// What every page of the window has: the controls it makes from the
// inventory and shows over the tab strip, the boxes it empties when the
// pages change, the control where typing starts, and entry boxes that take
// only numbers and run its command on Return.

#include "controlfactory.h"
#include "conversions.h"
#include "dialogs.h"
#include "imageheader.h"

#include <QObject>

#include <optional>

class QLineEdit;
class QPushButton;

namespace dimvaro {

class Page : public QObject
{
    Q_OBJECT

public:
    // The controls the page shows on the window: its own, and those it
    // shares with another page.
    const QList<QWidget *> &controlsOnWindow() const { return m_onWindow; }
    // Its boxes inside a frame it shares with another page, which change
    // once the new page's controls show.
    const QList<QWidget *> &boxesInSharedFrame() const { return m_inSharedFrame; }

    // Where typing goes on when the page is brought forward by a key.
    virtual QWidget *firstControl() const = 0;

    // Empties the page's boxes, and what they led to, when the pages change.
    virtual void clear() {}

    // Runs the page's command, as its Calcola does: on Calcola, Return in
    // an entry box, an image opened or a format chosen.
    void run();

signals:
    // The page's command ran, whether or not it could use the entries.
    void ran();
    // A box or a result that the write command depends on changed.
    void changed();

protected:
    // Makes the inventory's controls of `owner` on the window, a child of
    // which the page is.
    Page(Owner owner, QWidget *window, Separators separators, const Dialogs &dialogs);

    // The page's command; none by default.
    virtual void runCommand() {}

    // The page's control of that name.
    template<typename T = QWidget>
    T *control(const char *name) const
    {
        return controlNamed<T>(m_controls, name);
    }

    // What the page shows when it comes to the front.
    void setShownControls(QList<QWidget *> onWindow, QList<QWidget *> inSharedFrame = {});

    // The box takes only numbers: what else is typed or pasted wipes it.
    // Return in it runs the page's command.
    void makeEntry(QLineEdit *box);

    // Says that the page's entries cannot be used.
    void reportBadEntries() const;

    QWidget *const m_window;
    const Separators m_separators;
    const Dialogs &m_dialogs;

private:
    const QList<QWidget *> m_controls;
    QList<QWidget *> m_onWindow;
    QList<QWidget *> m_inSharedFrame;
};

// A page that an opened image fills, and whose resolution the write command
// writes into the image's file.
class ImagePage : public Page
{
    Q_OBJECT

public:
    // Fills the page from an image just opened.
    virtual void showImage(const ImageHeader &image) = 0;

    // The page's pixel boxes, which hold the image's height and width until
    // they are typed over.
    virtual QString heightText() const = 0;
    virtual QString widthText() const = 0;

    // The resolution to write into the file, in dots per inch: none when
    // what the page holds is no number above zero.
    virtual std::optional<double> resolutionToWrite() const = 0;

    // Why the resolution to write is not the one the page shows, in a
    // sentence of its own; empty when it is the same.
    virtual QString roundingNote() const { return {}; }

    // Why the page has no resolution to write yet, though the image is
    // there; empty when it has one.
    virtual QString notReadyReason() const { return {}; }

    // Shows what the file declares once written, read back from it.
    virtual void showWritten(const ImageHeader &image) { Q_UNUSED(image); }

    // The resolution to write was refused as no resolution.
    virtual void resolutionRefused() {}

protected:
    using Page::Page;
};

// The resolution an image declares, as the resolution box shows it: the
// regional decimal separator, no grouping, no trailing zeros ("300",
// "101,6"); empty when it declares none.
QString resolutionText(const ImageHeader &image, Separators separators);

// Return or Enter on the focused button presses it, as in a dialog.
void pressOnReturn(QPushButton *button);

} // namespace dimvaro
