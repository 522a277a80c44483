// The Italian phrase for each reason the writer gives for not writing, and
// for each reason the reader gives for reading no header.
#include "refusaltext.h"

namespace dimvaro {

// Each Refusal maps to one fixed phrase, with no surrounding text, so callers can put it after
// their own words. The phrases that name limits, such as the dpi ceilings, only state them: the
// checks that enforce those limits are not in this function.
QString refusalText(Refusal refusal)
{
    // The switch has no default label, so each enumerator listed here must have its own case to
    // get words.
    switch (refusal) {
    case Refusal::ResolutionOutOfRange:
        return QStringLiteral("la risoluzione deve essere maggiore di 0 e al massimo 65535 dpi");
    case Refusal::Missing:
        return QStringLiteral("il file non esiste");
    case Refusal::NameNotUtf8:
        return QStringLiteral("il nome del file non è in UTF-8 e il programma non sa aprirlo: rinominate il file");
    case Refusal::Vanished:
        return QStringLiteral("il file non esiste più");
    case Refusal::ChangedSinceOpened:
        return QStringLiteral("il file è cambiato dopo l'apertura");
    case Refusal::Folder:
        return QStringLiteral("è una cartella, non un file");
    case Refusal::NotAFile:
        return QStringLiteral("non è un file");
    case Refusal::Unreadable:
        return QStringLiteral("il file non si può leggere");
    case Refusal::NotAReadableImage:
        return QStringLiteral("il file non è un'immagine che il programma sa leggere");
    case Refusal::ReadOnlyFile:
        return QStringLiteral("il file è di sola lettura");
    case Refusal::ReadOnlyFolder:
        return QStringLiteral("la cartella è di sola lettura");
    case Refusal::ReadOnlyDisk:
        return QStringLiteral("il disco è di sola lettura");
    case Refusal::DiskFull:
        return QStringLiteral("il disco è pieno");
    case Refusal::WriteError:
        return QStringLiteral("errore di scrittura sul disco");
    case Refusal::CannotCreateInFolder:
        return QStringLiteral("non si può creare un file nella cartella");
    case Refusal::CannotReplace:
        return QStringLiteral("il file non si può sostituire");
    case Refusal::CheckFailed:
        return QStringLiteral("il file scritto non ha superato la verifica");
    case Refusal::OwnerNotKept:
        return QStringLiteral("il file appartiene a un altro utente e il programma non può mantenerne il proprietario");
    case Refusal::GroupNotKept:
        return QStringLiteral("il programma non può mantenere il gruppo a cui appartiene il file");
    case Refusal::AttributesNotKept:
        return QStringLiteral("il programma non può mantenere gli attributi estesi del file");
    case Refusal::AclNotKept:
        return QStringLiteral("il programma non può mantenere i permessi ACL del file");
    case Refusal::NotAWritableType:
        return QStringLiteral("il file non è un'immagine di un tipo modificabile");
    case Refusal::Gif:
        return QStringLiteral("i file GIF non hanno un campo per la risoluzione");
    case Refusal::Os2Bmp:
        return QStringLiteral("i file BMP di OS/2 non hanno un campo per la risoluzione");
    case Refusal::BmpWithoutField:
        return QStringLiteral("questo file BMP non ha un campo per la risoluzione");
    case Refusal::WebpWithoutMetadata:
        return QStringLiteral("questo file WebP non ha dati EXIF o XMP in cui scrivere la risoluzione");
    case Refusal::BigTiff:
        return QStringLiteral("i file BigTIFF non sono modificabili");
    case Refusal::JpegNeedsWholeDpi:
        return QStringLiteral("questo file JPEG richiede un numero intero di dpi");
    case Refusal::PngCannotHoldExactly:
        return QStringLiteral("un file PNG non può contenere esattamente questa risoluzione");
    case Refusal::BmpCannotHoldExactly:
        return QStringLiteral("un file BMP non può contenere esattamente questa risoluzione");
    case Refusal::PhotoshopLimit:
        return QStringLiteral("il campo di Photoshop per la risoluzione arriva al massimo a 32767 dpi");
    case Refusal::Damaged:
        return QStringLiteral("il file è danneggiato o incompleto");
    case Refusal::Incomplete:
        return QStringLiteral("il file è incompleto");
    case Refusal::DamagedMetadata:
        return QStringLiteral("i metadati del file sono danneggiati");
    case Refusal::DamagedExif:
        return QStringLiteral("i dati EXIF del file sono danneggiati");
    case Refusal::DamagedXmp:
        return QStringLiteral("i dati XMP del file sono danneggiati");
    case Refusal::DamagedTiff:
        return QStringLiteral("i dati TIFF del file sono danneggiati");
    case Refusal::MetadataTooLarge:
        return QStringLiteral("i metadati del file sono troppo grandi");
    case Refusal::ExifTooLarge:
        return QStringLiteral("i dati EXIF del file sono troppo grandi per aggiungervi la risoluzione");
    case Refusal::XmpTooLarge:
        return QStringLiteral("i dati XMP del file sono troppo grandi per aggiungervi la risoluzione");
    case Refusal::XmpNotEditable:
        return QStringLiteral("i dati XMP del file non si possono modificare senza riscriverli");
    case Refusal::WithoutExifOrXmp:
        return QStringLiteral("questo file non ha dati EXIF o XMP in cui scrivere la risoluzione");
    case Refusal::ExifWithoutResolution:
        return QStringLiteral("i dati EXIF del file non hanno campi per la risoluzione da modificare");
    case Refusal::CompressedMetadata:
        return QStringLiteral("i dati EXIF o XMP del file sono compressi");
    case Refusal::MetadataInPieces:
        return QStringLiteral("i dati EXIF o XMP del file sono divisi in più parti");
    case Refusal::FileTooLarge:
        return QStringLiteral("il file è troppo grande per aggiungere la risoluzione");
    case Refusal::TiffChainLoops:
        return QStringLiteral("la catena delle directory TIFF del file è circolare");
    case Refusal::ExifOutsideBlock:
        return QStringLiteral("i dati EXIF del file puntano fuori dal loro blocco");
    case Refusal::TrailerWithOffsets:
        return QStringLiteral("il file ha in coda dati con posizioni assolute che la scrittura sposterebbe");
    case Refusal::FrameOutsideImage:
        return QStringLiteral("la parte da stampare uscirebbe dall'immagine");
    case Refusal::CopyIsOriginal:
        return QStringLiteral("il nome della copia è quello dell'originale");
    case Refusal::FolderMissing:
        return QStringLiteral("la cartella in cui salvare la copia non esiste");
    case Refusal::NoFreeName:
        return QStringLiteral("nella cartella non c'è un nome libero per la copia");
    case Refusal::TooFewPixels:
        return QStringLiteral("l'immagine ha troppo pochi pixel per stampare il formato con precisione");
    case Refusal::NeedsReencoding:
        return QStringLiteral("questo file JPEG non si può tagliare senza perdita, ma solo ricodificandolo");
    case Refusal::CannotDecode:
        return QStringLiteral("il programma non sa decodificare i pixel di questo file");
    case Refusal::NotACopyableType:
        return QStringLiteral("il programma non fa copie per la stampa di questo tipo di file");
    }
    // Reached only for a value outside the listed cases, such as an integer cast to Refusal. It
    // then gives an empty string rather than a phrase.
    return {};
}

// Maps the reader's own reasons to words, for use by both the window and the command line.
QString readFailureText(ReadFailure failure)
{
    // Where a ReadFailure has a matching Refusal, it borrows that refusal's phrase. This way the
    // same cause reads the same whether the reader or the writer reports it.
    switch (failure) {
    case ReadFailure::Missing:
        return refusalText(Refusal::Missing);
    case ReadFailure::NameNotUtf8:
        return refusalText(Refusal::NameNotUtf8);
    case ReadFailure::Folder:
        return refusalText(Refusal::Folder);
    case ReadFailure::NotAFile:
        return refusalText(Refusal::NotAFile);
    case ReadFailure::NoPermission:
        // A file the program lacks permission to open is described with the general
        // unreadable-file phrase, not a separate wording about permissions.
        return refusalText(Refusal::Unreadable);
    case ReadFailure::NotAnImage:
        // Only NotAnImage and UnsupportedKind have no Refusal counterpart, so they carry their own
        // phrases.
        return QStringLiteral("il file non è un'immagine");
    case ReadFailure::Damaged:
        return refusalText(Refusal::Damaged);
    case ReadFailure::UnsupportedKind:
        return QStringLiteral("il file è un'immagine di un tipo che il programma non sa leggere");
    }
    // As in refusalText, an unlisted value gives an empty string.
    return {};
}

// The checks run in a fixed order, and the first that holds gives the reason.
QString unreadText(const ImageRead &read)
{
    // This check comes first because a header cut short is still present, and the failure field
    // may say nothing useful about it. For example, a truncated file with a header marked
    // incomplete reads "il file è incompleto" even if the module flag is also set.
    if (read.header && read.header->incomplete)
        return refusalText(Refusal::Incomplete);
    // If the image module could not be loaded, no reader ever ran, so the failure field has
    // nothing to offer.
    if (read.moduleMissing)
        return QStringLiteral("il modulo che legge le immagini non si carica");
    // Otherwise the reader's failure is put into words.
    return readFailureText(read.failure);
}

QString unreadableImageMessage(const QString &fileName, const ImageRead &read)
{
    // The multi-argument arg() fills %1 and %2 in a single pass. A file name that itself contains
    // "%2" is therefore left as it is. For example, "foto.png" with a missing file gives
    // "Impossibile leggere l'immagine «foto.png»: il file non esiste."
    return QStringLiteral("Impossibile leggere l'immagine «%1»: %2.").arg(fileName, unreadText(read));
}

namespace {

// This phrase is shared by notWrittenText and notCopiedText, so a writer module that fails to load
// reads the same for both operations.
QString writerMissingText()
{
    return QStringLiteral("il modulo che scrive le immagini non si carica");
}

} // namespace

// The missing-module case is checked before the refusal, because a writer that never loaded cannot
// have judged the file.
QString notWrittenText(const WriteResult &result)
{
    if (moduleMissing(result))
        return writerMissingText();
    // A result that carries no refusal is reported as a write error, so the person still reads
    // some reason.
    const Refusal refusal = result.refusal.value_or(Refusal::WriteError);
    // A file the writer could not read as an image is described with the reader's more specific
    // words when the result carries them. For example, a folder gives "è una cartella, non un
    // file" instead of the generic unreadable-image phrase.
    if (refusal == Refusal::NotAReadableImage && result.readFailure)
        return readFailureText(*result.readFailure);
    // In every other case, the refusal's own phrase is used.
    return refusalText(refusal);
}

// Follows the same steps, in the same order, as notWrittenText, but for a copy made for a print
// lab.
QString notCopiedText(const LabCopyResult &result)
{
    if (moduleMissing(result))
        return writerMissingText();
    // A copy result with no refusal also falls back to the write-error phrase.
    const Refusal refusal = result.refusal.value_or(Refusal::WriteError);
    // This uses the same substitution as notWrittenText: the reader's reason takes the place of
    // NotAReadableImage when a ReadFailure is present.
    if (refusal == Refusal::NotAReadableImage && result.readFailure)
        return readFailureText(*result.readFailure);
    return refusalText(refusal);
}

// This is one fixed sentence, with no file or folder names, so a single line can cover a whole run
// of writes.
QString notFlushedText()
{
    return QStringLiteral("le cartelle dei file scritti non sono state salvate sul disco: dopo un arresto "
                          "improvviso del sistema potrebbero tornare i file di prima");
}

} // namespace dimvaro
