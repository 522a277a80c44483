// The words the window and the command line give for each reason a
// resolution was not written: one phrase per reason, each as the program
// has always shown it, byte for byte.
#include "refusaltext.h"

#include <QTest>

using namespace dimvaro;

// Registering Refusal lets it be a table column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Refusal)

class TestRefusalText : public QObject
{
    Q_OBJECT

private slots:
    void phrase_data();
    void phrase();
    void moduleMissing();
};

// One row per refusal reason, each with the exact text that refusalText must return for it.
void TestRefusalText::phrase_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("text");

    // The texts contain accented letters, so they are decoded as UTF-8 to give the QString
    // compared.
    const auto row = [](const char *name, Refusal refusal, const char *text) {
        QTest::newRow(name) << refusal << QString::fromUtf8(text);
    };
    // The text itself names the accepted range, above 0 and at most 65535 dpi. It must change if
    // that range changes.
    row("out of range", Refusal::ResolutionOutOfRange, "la risoluzione deve essere maggiore di 0 e al massimo 65535 dpi");
    row("missing", Refusal::Missing, "il file non esiste");
    // A file missing from the start and one gone after being found are separate reasons with
    // separate words.
    row("vanished", Refusal::Vanished, "il file non esiste più");
    row("changed", Refusal::ChangedSinceOpened, "il file è cambiato dopo l'apertura");
    row("name not UTF-8", Refusal::NameNotUtf8,
        "il nome del file non è in UTF-8 e il programma non sa aprirlo: rinominate il file");
    row("folder", Refusal::Folder, "è una cartella, non un file");
    row("not a file", Refusal::NotAFile, "non è un file");
    row("unreadable", Refusal::Unreadable, "il file non si può leggere");
    // Unreadable and not a readable image are separate reasons: one is a failed read, the other is
    // content the program cannot read.
    row("not a readable image", Refusal::NotAReadableImage, "il file non è un'immagine che il programma sa leggere");
    row("read-only file", Refusal::ReadOnlyFile, "il file è di sola lettura");
    row("read-only folder", Refusal::ReadOnlyFolder, "la cartella è di sola lettura");
    row("read-only disk", Refusal::ReadOnlyDisk, "il disco è di sola lettura");
    row("disk full", Refusal::DiskFull, "il disco è pieno");
    row("write error", Refusal::WriteError, "errore di scrittura sul disco");
    row("cannot create", Refusal::CannotCreateInFolder, "non si può creare un file nella cartella");
    row("cannot replace", Refusal::CannotReplace, "il file non si può sostituire");
    row("check failed", Refusal::CheckFailed, "il file scritto non ha superato la verifica");
    // Owner, group, extended attributes and ACL each have their own reason, so each is tested on
    // its own row.
    row("owner not kept", Refusal::OwnerNotKept,
        "il file appartiene a un altro utente e il programma non può mantenerne il proprietario");
    row("group not kept", Refusal::GroupNotKept, "il programma non può mantenere il gruppo a cui appartiene il file");
    row("attributes not kept", Refusal::AttributesNotKept, "il programma non può mantenere gli attributi estesi del file");
    row("ACL not kept", Refusal::AclNotKept, "il programma non può mantenere i permessi ACL del file");
    row("not a writable type", Refusal::NotAWritableType, "il file non è un'immagine di un tipo modificabile");
    // Three reasons name formats with no resolution field: GIF, OS/2 BMP and a BMP without the
    // field.
    row("gif", Refusal::Gif, "i file GIF non hanno un campo per la risoluzione");
    row("OS/2 bmp", Refusal::Os2Bmp, "i file BMP di OS/2 non hanno un campo per la risoluzione");
    row("bmp without field", Refusal::BmpWithoutField, "questo file BMP non ha un campo per la risoluzione");
    row("webp without metadata", Refusal::WebpWithoutMetadata,
        "questo file WebP non ha dati EXIF o XMP in cui scrivere la risoluzione");
    row("BigTIFF", Refusal::BigTiff, "i file BigTIFF non sono modificabili");
    // JPEG, PNG and BMP refusals cover values the format cannot store as given, each with its own
    // phrase.
    row("jpeg whole dpi", Refusal::JpegNeedsWholeDpi, "questo file JPEG richiede un numero intero di dpi");
    row("png exactly", Refusal::PngCannotHoldExactly, "un file PNG non può contenere esattamente questa risoluzione");
    row("bmp exactly", Refusal::BmpCannotHoldExactly, "un file BMP non può contenere esattamente questa risoluzione");
    // This phrase gives 32767 dpi, a lower bound than the 65535 in the out-of-range text.
    row("Photoshop limit", Refusal::PhotoshopLimit,
        "il campo di Photoshop per la risoluzione arriva al massimo a 32767 dpi");
    // Damaged and incomplete are distinct reasons, and the damaged text also says "incomplete".
    row("damaged", Refusal::Damaged, "il file è danneggiato o incompleto");
    row("incomplete", Refusal::Incomplete, "il file è incompleto");
    row("damaged metadata", Refusal::DamagedMetadata, "i metadati del file sono danneggiati");
    row("damaged EXIF", Refusal::DamagedExif, "i dati EXIF del file sono danneggiati");
    row("damaged XMP", Refusal::DamagedXmp, "i dati XMP del file sono danneggiati");
    row("damaged TIFF", Refusal::DamagedTiff, "i dati TIFF del file sono danneggiati");
    row("metadata too large", Refusal::MetadataTooLarge, "i metadati del file sono troppo grandi");
    row("EXIF too large", Refusal::ExifTooLarge,
        "i dati EXIF del file sono troppo grandi per aggiungervi la risoluzione");
    row("XMP too large", Refusal::XmpTooLarge, "i dati XMP del file sono troppo grandi per aggiungervi la risoluzione");
    row("XMP not editable", Refusal::XmpNotEditable, "i dati XMP del file non si possono modificare senza riscriverli");
    row("without EXIF or XMP", Refusal::WithoutExifOrXmp,
        "questo file non ha dati EXIF o XMP in cui scrivere la risoluzione");
    row("EXIF without resolution", Refusal::ExifWithoutResolution,
        "i dati EXIF del file non hanno campi per la risoluzione da modificare");
    row("compressed metadata", Refusal::CompressedMetadata, "i dati EXIF o XMP del file sono compressi");
    row("metadata in pieces", Refusal::MetadataInPieces, "i dati EXIF o XMP del file sono divisi in più parti");
    row("file too large", Refusal::FileTooLarge, "il file è troppo grande per aggiungere la risoluzione");
    row("TIFF chain loops", Refusal::TiffChainLoops, "la catena delle directory TIFF del file è circolare");
    row("EXIF outside its block", Refusal::ExifOutsideBlock, "i dati EXIF del file puntano fuori dal loro blocco");
    row("trailer with offsets", Refusal::TrailerWithOffsets,
        "il file ha in coda dati con posizioni assolute che la scrittura sposterebbe");
}

void TestRefusalText::phrase()
{
    QFETCH(Refusal, refusal);
    QFETCH(QString, text);
    // QCOMPARE on QString needs exact equality, so any change in accents, spacing or apostrophes
    // fails the row.
    QCOMPARE(refusalText(refusal), text);
}

void TestRefusalText::moduleMissing()
{
    // A write or a copy the missing module could not try.
    const QString text = QString::fromUtf8("il modulo che scrive le immagini non si carica");
    QCOMPARE(notWrittenText(WriteResult{}), text);
    QCOMPARE(notCopiedText(LabCopyResult{}), text);
}

// A core application without a GUI is created before the slots run.
QTEST_GUILESS_MAIN(TestRefusalText)
#include "tst_refusaltext.moc"
