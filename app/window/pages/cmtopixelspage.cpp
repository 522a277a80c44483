// The page "Da cm a pixel" and its command.
#include "cmtopixelspage.h"

#include "printsize.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dimvaro {

CmToPixelsPage::CmToPixelsPage(QWidget *window, Separators separators, const Dialogs &dialogs,
                               QWidget *resolutionFrame)
    : Page(Owner::CmToPixels, window, separators, dialogs),
      m_width(control<QLineEdit>("Text1")),
      m_height(control<QLineEdit>("Text2")),
      m_resolution(control<QLineEdit>("Text3")),
      m_pixelWidth(control<QLineEdit>("Text4")),
      m_pixelHeight(control<QLineEdit>("Text5")),
      m_unroundedWidth(control<QLabel>("Label10")),
      m_unroundedHeight(control<QLabel>("Label11")),
      m_command(control<QPushButton>("Command1"))
{
    // The resolution box is listed apart, as a box in the frame it shares with the next page.
    setShownControls({control("Frame1"), resolutionFrame, m_command, control("Frame3")}, {m_resolution});
    // Only the three input boxes filter numbers and run on Return; the pixel boxes Text4 and Text5
    // are results.
    for (QLineEdit *box : {m_width, m_height, m_resolution})
        makeEntry(box);
    pressOnReturn(m_command);
    connect(m_command, &QPushButton::clicked, this, &CmToPixelsPage::run);
}

QWidget *CmToPixelsPage::firstControl() const
{
    // Typing starts at the height, not the width.
    return m_height;
}

void CmToPixelsPage::clear()
{
    // The unrounded labels are left as they were.
    for (QLineEdit *box : {m_width, m_height, m_resolution, m_pixelWidth, m_pixelHeight})
        box->clear();
}

void CmToPixelsPage::runCommand()
{
    // An empty result means the entries could not be used.
    const auto size = centimetresToPixels(m_width->text(), m_height->text(), m_resolution->text(), m_separators);
    if (!size) {
        // A failed run empties the entries as well as the results before the message shows.
        clear();
        reportBadEntries();
        return;
    }
    m_unroundedWidth->setText(size->unroundedWidth);
    m_unroundedHeight->setText(size->unroundedHeight);
    m_pixelWidth->setText(size->width);
    m_pixelHeight->setText(size->height);
}

} // namespace dimvaro
