// --info and --set-dpi: each file's line on standard output, or why not on
// standard error.
#include "filecommands.h"

#include "conversions.h"
#include "imagefinder.h"
#include "printsize.h"
#include "refusaltext.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace dimvaro {
namespace {

// What the commands go through in turn: a file, or once a folder's files
// are done, what the folder left out.
struct Entry
{
    QString file;
    QString note;          // for a folder: its name and what it left out
    bool noteFails = false; // the folder held something that could not be read
};

QString counted(qint64 count, const char *one, const char *many)
{
    return QString::fromUtf8(count == 1 ? one : many).arg(count);
}

// The files named, a folder replaced by its images and a note.
QList<Entry> entriesOf(const QStringList &named)
{
    QList<Entry> entries;
    for (const QString &name : named) {
        if (!QFileInfo(name).isDir()) {
            entries << Entry{name, {}, false};
            continue;
        }
        // Its files named from the folder as it was given.
        QString shown = name;
        while (shown.size() > 1 && shown.endsWith(u'/'))
            shown.chop(1);
        const qsizetype walked = QDir(name).absolutePath().size();
        qint64 images = 0;
        const FolderWalk walk = findImages(name, [&](const QString &path) {
            const QString under = path.mid(walked);
            entries << Entry{shown.endsWith(u'/') && under.startsWith(u'/') ? shown + under.mid(1) : shown + under,
                             {}, false};
            ++images;
            return true;
        });
        QStringList leftOut;
        if (walk.notImages > 0)
            leftOut << counted(walk.notImages, "%1 file lasciato fuori perché non è un'immagine",
                               "%1 file lasciati fuori perché non sono immagini");
        if (walk.unreadableFolders > 0)
            leftOut << counted(walk.unreadableFolders, "%1 cartella non leggibile", "%1 cartelle non leggibili");
        if (images == 0 && leftOut.isEmpty())
            leftOut << QStringLiteral("nessuna immagine nella cartella");
        if (!leftOut.isEmpty())
            entries << Entry{{}, shown + QStringLiteral(": ") + leftOut.join(QStringLiteral("; ")),
                             walk.unreadableFolders > 0};
    }
    return entries;
}

// Centimetres to two decimals with a point, without one at the end: "20.32", "10".
QString centimetres(qint64 pixels, double dotsPerInch)
{
    return shortTwoDecimals(printCentimetres(double(pixels), dotsPerInch), pointSeparators).value_or(QString());
}

// Does `work` on each file in turn, a folder's images in its place and its
// note after them, each line out on standard output or standard error as
// soon as it is done, so that the lines of both, seen together, come in the
// order of the files. Between two files, a signal
// that came stops the work, with a last line that says how many files were
// left untreated, and exit status 128 + the signal. Otherwise 1 when the
// work failed on any file, else 0. However the work stops, `end` (when
// given) runs last, before that line; it writes its own line when it fails,
// which makes the status 1.
int eachFile(const QStringList &named, QTextStream &out, QTextStream &err, const Interruption &interrupted,
             const std::function<bool(const QString &file)> &work, const std::function<bool()> &end = {})
{
    const QList<Entry> entries = entriesOf(named);
    int status = 0;
    int signal = 0;
    qsizetype done = 0;
    for (;; ++done) {
        signal = interrupted ? interrupted() : 0;
        if (signal || done == entries.size())
            break;
        const Entry &entry = entries[done];
        if (!entry.note.isEmpty()) {
            err << entry.note << '\n';
            if (entry.noteFails)
                status = 1;
        } else if (!work(entry.file)) {
            status = 1;
        }
        out.flush();
        err.flush();
    }
    if (end && !end())
        status = 1;
    out.flush();
    err.flush();
    if (signal) {
        const qsizetype left =
            std::count_if(entries.cbegin() + done, entries.cend(), [](const Entry &entry) { return entry.note.isEmpty(); });
        err << (left == 1 ? QStringLiteral("Interrotto: 1 file non trattato.")
                          : QStringLiteral("Interrotto: %1 file non trattati.").arg(left))
            << '\n';
        err.flush();
        return 128 + signal;
    }
    return status;
}

} // namespace

int listImages(const QStringList &files, const ImageModule &module, QTextStream &out, QTextStream &err,
               const Interruption &interrupted)
{
    return eachFile(files, out, err, interrupted, [&](const QString &file) {
        const ImageRead result = module.read(file);
        const std::optional<ImageHeader> &image = result.header;
        if (!image || image->incomplete) {
            err << file << ": " << unreadText(result) << '\n';
            return false;
        }
        QStringList fields{file, QString::number(image->width), QString::number(image->height),
                           QString(), QString(), QString()};
        if (image->resolution) {
            const double dotsPerInch = image->resolution->value();
            fields[3] = shortTwoDecimals(dotsPerInch, pointSeparators).value_or(QString());
            fields[4] = centimetres(image->width, dotsPerInch);
            fields[5] = centimetres(image->height, dotsPerInch);
        }
        out << fields.join(u'\t') << '\n';
        return true;
    });
}

int setResolution(const QStringList &files, double dotsPerInch, const ImageModule &module, QTextStream &out,
                  QTextStream &err, const Interruption &interrupted)
{
    const QString dpi = realToText(dotsPerInch, pointSeparators);
    // One batch for all the files: each folder flushed once, at the end.
    const std::shared_ptr<WriteBatch> batch = module.startBatch();
    const auto flushed = [&] {
        if (!batch || module.flushBatch(*batch))
            return true;
        err << "Attenzione: " << notFlushedText() << ".\n";
        return false;
    };
    return eachFile(files, out, err, interrupted, [&](const QString &file) {
        const WriteResult result = module.write(file, dotsPerInch, std::nullopt, batch.get());
        switch (result.outcome) {
        case WriteResult::Outcome::Written:
            out << file << ": scritti " << dpi << " dpi\n";
            return true;
        case WriteResult::Outcome::AlreadySo:
            out << file << ": dichiara già " << dpi << " dpi, non riscritto\n";
            return true;
        case WriteResult::Outcome::Failed:
            break;
        }
        err << file << ": non scritto, " << notWrittenText(result) << '\n';
        return false;
    }, flushed);
}

int copyForLab(const QStringList &files, const LabCopyRequest &request, const ImageModule &module,
               QTextStream &out, QTextStream &err, const Interruption &interrupted)
{
    const std::shared_ptr<WriteBatch> batch = module.startBatch();
    const auto flushed = [&] {
        if (!batch || module.flushBatch(*batch))
            return true;
        err << "Attenzione: " << notFlushedText() << ".\n";
        return false;
    };
    const auto number = [](double value) { return shortTwoDecimals(value, pointSeparators).value_or(QString()); };
    return eachFile(files, out, err, interrupted, [&](const QString &file) {
        LabCopyRequest one = request;
        one.path = file;
        const LabCopyResult result = module.makeLabCopy(one, batch.get());
        if (!result.copy) {
            err << file << ": copia non fatta, " << notCopiedText(result) << '\n';
            return false;
        }
        const LabCopy &copy = *result.copy;
        const CopyGeometry &g = copy.geometry;
        // The copy as a script finds it: in the folder named, or beside the
        // file as named.
        const QString name = QFileInfo(copy.path).fileName();
        const QString folder = request.folder.isEmpty() ? QFileInfo(file).path() : request.folder;
        const QString named = folder == u"." && request.folder.isEmpty() ? name : QDir(folder).filePath(name);
        out << file << ": " << named << ", " << g.width << " × " << g.height << " pixel, "
            << number(g.resolution.value()) << " dpi, " << number(g.printWidthCm) << " × "
            << number(g.printHeightCm) << " cm, "
            << (copy.encoding == CopyEncoding::Lossless ? "senza perdita" : "ricodificata") << '\n';
        return true;
    }, flushed);
}

} // namespace dimvaro
