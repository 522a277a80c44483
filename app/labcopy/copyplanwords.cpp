// The words of the copy's figures in the dialog "Prepara per la stampa".
#include "copyplanwords.h"

#include "copytexts.h"
#include "refusaltext.h"

#include <QStringList>

#include <cstdlib>

namespace dimvaro {
namespace {

// How far the frame went onto the grid of blocks: "3 pixel a sinistra e
// di 5 pixel in alto"; empty when it did not move.
QString movedWords(qint64 movedX, qint64 movedY)
{
    // Each axis adds a part only when it moved: the sign picks the direction and the size is
    // absolute. For example, movedX −3 and movedY −5 give "3 pixel a sinistra e di 5 pixel in
    // alto", and 0, 0 gives an empty string.
    QStringList parts;
    if (movedX != 0)
        parts << QStringLiteral("%1 pixel %2").arg(std::abs(movedX)).arg(movedX < 0 ? u"a sinistra" : u"a destra");
    if (movedY != 0)
        parts << QStringLiteral("%1 pixel %2").arg(std::abs(movedY)).arg(movedY < 0 ? u"in alto" : u"in basso");
    // With one part there is nothing to join, so the phrase stands alone.
    return parts.join(QStringLiteral(" e di "));
}

} // namespace

QString copyNumbersText(const CopyGeometry &g, CopyShape shape, Separators separators)
{
    // The print half is the same for both shapes; centimetres and dpi use the copies' own wording
    // with the given separators.
    const QString print = QStringLiteral("stampa di %1 × %2 cm a %3 dpi:")
                              .arg(copyCentimetresText(g.printWidthCm, separators),
                                   copyCentimetresText(g.printHeightCm, separators),
                                   copyDpiText(g.resolution, separators));
    // Only Cut is a Ritaglio; any other shape gets the white-edge wording.
    return shape == CopyShape::Cut ? QStringLiteral("Ritaglio di %1 × %2 pixel, %3").arg(g.width).arg(g.height).arg(print)
                                   : QStringLiteral("Copia di %1 × %2 pixel con bordi bianchi, %3")
                                         .arg(g.width)
                                         .arg(g.height)
                                         .arg(print);
}

QString copyEncodingText(const LabCopy &copy, CopyShape shape, bool needsReencoding)
{
    // Checked before the encoding, since any shape other than Cut is always encoded again.
    if (shape != CopyShape::Cut)
        return QStringLiteral("Con i bordi bianchi la copia è sempre ricodificata.");
    if (copy.encoding == CopyEncoding::Lossless) {
        const QString moved = movedWords(copy.movedX, copy.movedY);
        // An empty movedWords means the frame already lay on the block grid.
        return moved.isEmpty()
                   ? QStringLiteral("Senza perdita: la cornice è sulla griglia dei blocchi del JPEG, "
                                    "i suoi pixel sono copiati come sono.")
                   : QStringLiteral("Senza perdita: la cornice è stata spostata di %1, sulla griglia dei "
                                    "blocchi del JPEG, perché i suoi pixel siano copiati come sono.")
                         .arg(moved);
    }
    // This separates a JPEG that cannot be cut without loss at all from a cut that was simply
    // encoded again.
    if (needsReencoding)
        return QStringLiteral("Questo JPEG non si può tagliare senza perdita: la copia sarà ricodificata a "
                              "qualità 95.");
    return QStringLiteral("Ricodificata: i pixel del ritaglio sono scritti in un nuovo file.");
}

QString copyImpossibleText(const LabCopyResult &plan)
{
    // The reason from notCopiedText follows the colon, and the sentence ends with a full stop.
    return QStringLiteral("La copia non si può fare: %1.").arg(notCopiedText(plan));
}

} // namespace dimvaro
