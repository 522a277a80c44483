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
#include <vector>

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

// Works on the files in turn through `run`, a folder's images in its place
// and its note after them, each line out on standard output or standard
// error as soon as a file is done, so that the lines of both, seen together,
// come in the order of the files. `run` is given the files, a test of
// whether to stop, and what to call with each file's index, in order, and
// what writes the file's lines and tells whether the work on it went well. Between two files, a signal that came
// stops the work, with a last line that says how many files were left
// untreated, and exit status 128 + the signal. Otherwise 1 when the work
// failed on any file, else 0. However the work stops, `end` (when given)
// runs last, before that line; it writes its own line when it fails, which
// makes the status 1.
using FileDone = std::function<void(int index, const std::function<bool()> &say)>;
using FileRun = std::function<void(const QStringList &files, const std::function<bool()> &stop, const FileDone &done)>;
int eachFileInRun(const QStringList &named, QTextStream &out, QTextStream &err, const Interruption &interrupted,
                  const FileRun &run, const std::function<bool()> &end = {})
{
    const QList<Entry> entries = entriesOf(named);
    QStringList files;
    QList<qsizetype> entryOf; // each file's place among the entries
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].note.isEmpty()) {
            files << entries[i].file;
            entryOf << i;
        }
    }
    int status = 0;
    int signal = 0;
    qsizetype done = 0; // entries done
    const auto stop = [&] {
        if (!signal && interrupted)
            signal = interrupted();
        return signal != 0;
    };
    // The notes of the folders before entry `upTo`.
    const auto notesUpTo = [&](qsizetype upTo) {
        for (; done < upTo; ++done) {
            const Entry &entry = entries[done];
            if (entry.note.isEmpty())
                continue;
            err << entry.note << '\n';
            if (entry.noteFails)
                status = 1;
        }
        out.flush();
        err.flush();
    };
    if (!stop()) {
        run(files, stop, [&](int index, const std::function<bool()> &say) {
            notesUpTo(entryOf[index]);
            if (!say())
                status = 1;
            done = entryOf[index] + 1;
            out.flush();
            err.flush();
        });
    }
    // The notes after the last file.
    while (done < entries.size() && !stop())
        notesUpTo(done + 1);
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

// As eachFileInRun, doing `work` on one file after the other.
int eachFile(const QStringList &named, QTextStream &out, QTextStream &err, const Interruption &interrupted,
             const std::function<bool(const QString &file)> &work, const std::function<bool()> &end = {})
{
    return eachFileInRun(named, out, err, interrupted, [&](const QStringList &files, const auto &stop, const auto &done) {
        for (int i = 0; i < files.size() && !stop(); ++i)
            done(i, [&] { return work(files[i]); });
    }, end);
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
    // The files written in groups, each group's folders flushed once.
    bool flushed = true;
    const auto run = [&](const QStringList &paths, const std::function<bool()> &stop, const FileDone &done) {
        std::vector<ResolutionRequest> requests;
        for (const QString &path : paths)
            requests.push_back({path, dotsPerInch, std::nullopt});
        flushed = module.writeMany(requests, stop, [&](int index, const WriteResult &result) {
            done(index, [&] {
                const QString &file = paths[index];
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
            });
        });
    };
    return eachFileInRun(files, out, err, interrupted, run, [&] {
        if (flushed)
            return true;
        err << "Attenzione: " << notFlushedText() << ".\n";
        return false;
    });
}

int copyForLab(const QStringList &files, const LabCopyRequest &request, const ImageModule &module,
               QTextStream &out, QTextStream &err, const Interruption &interrupted)
{
    const auto number = [](double value) { return shortTwoDecimals(value, pointSeparators).value_or(QString()); };
    // The copies made in groups, each group's copies flushed together and
    // its folders once; a line for each copy as it is linked.
    bool flushed = true;
    const auto run = [&](const QStringList &paths, const std::function<bool()> &stop, const FileDone &done) {
        std::vector<LabCopyRequest> requests;
        for (const QString &path : paths) {
            requests.push_back(request);
            requests.back().path = path;
        }
        flushed = module.makeLabCopies(requests, stop, [&](int index, const LabCopyResult &result) {
            done(index, [&] {
                const QString &file = paths[index];
                if (!result.copy) {
                    err << file << ": copia non fatta, " << notCopiedText(result) << '\n';
                    return false;
                }
                const LabCopy &copy = *result.copy;
                const CopyGeometry &g = copy.geometry;
                // The copy as a script finds it: in the folder named, or
                // beside the file as named.
                const QString name = QFileInfo(copy.path).fileName();
                const QString folder = request.folder.isEmpty() ? QFileInfo(file).path() : request.folder;
                const QString named =
                    folder == u"." && request.folder.isEmpty() ? name : QDir(folder).filePath(name);
                out << file << ": " << named << ", " << g.width << " × " << g.height << " pixel, "
                    << number(g.resolution.value()) << " dpi, " << number(g.printWidthCm) << " × "
                    << number(g.printHeightCm) << " cm, "
                    << (copy.encoding == CopyEncoding::Lossless ? "senza perdita" : "ricodificata") << '\n';
                return true;
            });
        });
    };
    return eachFileInRun(files, out, err, interrupted, run, [&] {
        if (flushed)
            return true;
        err << "Attenzione: " << notFlushedText() << ".\n";
        return false;
    });
}

} // namespace dimvaro
