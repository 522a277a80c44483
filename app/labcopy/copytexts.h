#pragma once

// The words of the copies for a print lab, the same in the dialog
// "Prepara per la stampa" and in the list of images: what a copy is, and
// the message boxes that ask and tell about it.

#include "conversions.h"
#include "dialogs.h"
#include "labcopy.h"

#include <QString>

namespace dimvaro {

// The title of the dialog and of its message boxes.
QString printCopyTitle();

// The message boxes of the copies: modal, titled as the dialog, no icon;
// the question's buttons Sì and No, No the default.
Dialogs printCopyDialogs();

// A resolution as the copies say it: "300", "254,5".
QString copyDpiText(DotsPerInch resolution, Separators separators);

// Centimetres as the copies say them: "30", "29,7".
QString copyCentimetresText(double centimetres, Separators separators);

// How the copy is made: "senza perdita" or "ricodificata".
QString encodingWord(CopyEncoding encoding);

// What a copy made is, after its name: "5906 × 3937 pixel, 30 × 20 cm a
// 500 dpi, senza perdita".
QString copyFacts(const LabCopy &copy, Separators separators);

// What became of a file in a run of copies: tried, with what came of it,
// or not tried because the run was cancelled.
struct CopyOutcome
{
    bool tried = false;
    LabCopyResult result;
};

// What the list's Stato says of it: "copia «foto_20x30.jpg», 300 dpi,
// senza perdita", "non copiato: il file non esiste più", "non provato
// (annullato)".
QString copyOutcomeText(const CopyOutcome &outcome, Separators separators);

// Why the copy of the file named `fileName` was not made, in a sentence.
QString copyNotMadeMessage(const QString &fileName, const LabCopyResult &result);

} // namespace dimvaro
