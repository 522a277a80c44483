// The page "Da pixel a cm", its command, and what it does with an image.
#include "pixelstocmpage.h"

#include "printsize.h"
#include "resolutionentry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dimvaro {

PixelsToCmPage::PixelsToCmPage(QWidget *window, Separators separators, const Dialogs &dialogs,
                               OpenedImage &opened, QWidget *resolutionFrame, QWidget *writeCommand)
    : ImagePage(Owner::PixelsToCm, window, separators, dialogs),
      m_opened(opened),
      m_height(control<QLineEdit>("Text6")),
      m_width(control<QLineEdit>("Text7")),
      m_printHeight(control<QLineEdit>("Text8")),
      m_printWidth(control<QLineEdit>("Text9")),
      m_resolution(control<QLineEdit>("Text10")),
      m_unroundedHeight(control<QLabel>("Label12")),
      m_unroundedWidth(control<QLabel>("Label13")),
      m_command(control<QPushButton>("Command2"))
{
    QWidget *pixels = control("Frame4");
    setShownControls({pixels, resolutionFrame, m_command, control("Frame5"), writeCommand}, {m_resolution});
    for (QLineEdit *box : {m_height, m_width, m_resolution})
        makeEntry(box);
    connect(m_resolution, &QLineEdit::textEdited, this, &PixelsToCmPage::onResolutionEdited);
    pressOnReturn(m_command);
    connect(m_command, &QPushButton::clicked, this, &PixelsToCmPage::run);
    // The page that images fill says how to bring one.
    pixels->setToolTip(QStringLiteral("Trascinate qui un'immagine oppure premete Ctrl+O"));
}

QWidget *PixelsToCmPage::firstControl() const
{
    return m_height;
}

void PixelsToCmPage::clear()
{
    for (QLineEdit *box : {m_height, m_width, m_printHeight, m_printWidth, m_resolution})
        box->clear();
}

void PixelsToCmPage::runCommand()
{
    const auto size = pixelsToCentimetres(m_height->text(), m_width->text(), m_resolution->text(), m_separators);
    if (!size) {
        clear();
        reportBadEntries();
        return;
    }
    m_unroundedHeight->setText(size->unroundedHeight);
    m_unroundedWidth->setText(size->unroundedWidth);
    m_printHeight->setText(size->height);
    m_printWidth->setText(size->width);
}

void PixelsToCmPage::showImage(const ImageHeader &image)
{
    m_height->setText(QString::number(image.height));
    m_width->setText(QString::number(image.width));
    // A resolution the user has typed stands, so that one can be set once
    // for a series of images; one that an earlier image filled in gives way
    // to this image's, or to none.
    if (m_resolution->text().isEmpty() || m_opened.resolutionFromImage()) {
        m_resolution->setText(resolutionText(image, m_separators));
        m_opened.setResolutionFromImage(true);
    }
    emit changed();
    if (!m_resolution->text().isEmpty()) {
        run();
        return;
    }
    // No resolution: the results of an earlier image would belong to no
    // entries on the page; the user types the resolution next.
    m_printHeight->clear();
    m_printWidth->clear();
    m_resolution->setFocus();
}

QString PixelsToCmPage::heightText() const
{
    return m_height->text();
}

QString PixelsToCmPage::widthText() const
{
    return m_width->text();
}

std::optional<double> PixelsToCmPage::resolutionToWrite() const
{
    return readResolution(m_resolution->text(), m_separators);
}

void PixelsToCmPage::showWritten(const ImageHeader &image)
{
    m_resolution->setText(resolutionText(image, m_separators));
    m_opened.setResolutionFromImage(true);
    run();
}

void PixelsToCmPage::resolutionRefused()
{
    m_resolution->setFocus();
}

void PixelsToCmPage::onResolutionEdited()
{
    m_opened.setResolutionFromImage(false); // the user's own now
}

} // namespace dimvaro
