#pragma once

// The live figures of the dialog "Prepara per la stampa", in words, as they
// change with the frame: the copy's pixels and print, and how it is made.

#include "conversions.h"
#include "labcopy.h"

#include <QString>

namespace dimvaro {

// "Ritaglio di 5906 × 3937 pixel, stampa di 30 × 20 cm a 500 dpi:", or
// "Copia di … con bordi bianchi, …" for white edges.
QString copyNumbersText(const CopyGeometry &geometry, CopyShape shape, Separators separators);

// How the copy is made, in a sentence: without loss (and how far the frame
// went onto the JPEG's grid of blocks), or encoded again, and why.
// `needsReencoding`: the JPEG cannot be cut without loss at all.
QString copyEncodingText(const LabCopy &copy, CopyShape shape, bool needsReencoding);

// Why the plan has no copy: "La copia non si può fare: ….".
QString copyImpossibleText(const LabCopyResult &plan);

} // namespace dimvaro
