// --info and --set-dpi: each file's line on standard output, or why not on
// standard error.
#include "filecommands.h"

#include "conversions.h"
#include "printsize.h"
#include "refusaltext.h"

namespace dimvaro {
namespace {

// Centimetres to two decimals with a point, without one at the end: "20.32", "10".
QString centimetres(qint64 pixels, double dotsPerInch)
{
    return shortTwoDecimals(pixels / dotsPerInch * centimetresPerInch, pointSeparators).value_or(QString());
}

} // namespace

int listImages(const QStringList &files, const ImageReader &read, QTextStream &out, QTextStream &err)
{
    int status = 0;
    for (const QString &file : files) {
        const ImageRead result = read(file);
        const std::optional<ImageHeader> &image = result.header;
        if (!image) {
            err << file << ": " << unreadText(result) << '\n';
            status = 1;
            continue;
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
    }
    return status;
}

int setResolution(const QStringList &files, double dotsPerInch, const ImageWriter &writer, QTextStream &out,
                  QTextStream &err)
{
    const QString dpi = realToText(dotsPerInch, pointSeparators);
    int status = 0;
    for (const QString &file : files) {
        const WriteResult result = writer.write(file, dotsPerInch, std::nullopt);
        switch (result.outcome) {
        case WriteResult::Outcome::Written:
            out << file << ": scritti " << dpi << " dpi\n";
            break;
        case WriteResult::Outcome::AlreadySo:
            out << file << ": dichiara già " << dpi << " dpi, non riscritto\n";
            break;
        case WriteResult::Outcome::Failed:
            err << file << ": non scritto, " << notWrittenText(result) << '\n';
            status = 1;
            break;
        }
    }
    return status;
}

} // namespace dimvaro
