// The list window's rows, their texts and the values they sort by.
#include "imagelistmodel.h"

#include "printfitwords.h"
#include "printsize.h"
#include "refusaltext.h"
#include "verdictlook.h"

#include <algorithm>
#include <limits>

namespace dimvaro {
namespace {

// What sorts before any value: a row without one.
constexpr double noValue = std::numeric_limits<double>::lowest();

// With no slash, lastIndexOf gives -1, so the name starts at 0 and is the whole text. For example,
// "/a/b.jpg" gives "b.jpg" and "b.jpg" stays "b.jpg".
QStringView fileNameOf(const QString &path)
{
    return QStringView(path).mid(path.lastIndexOf(u'/') + 1);
}

// This gives the path element just before the file name. For "/home/x/p.jpg", slash is 7 and
// before is 5, so mid(6, 1) is "x". A path with no slash, or with its only slash at 0 like
// "/p.jpg", gives an empty view.
QStringView folderNameOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0)
        return {};
    const qsizetype before = path.lastIndexOf(u'/', slash - 1);
    return QStringView(path).mid(before + 1, slash - before - 1);
}

} // namespace

ImageListModel::ImageListModel(Separators separators, QObject *parent)
    : QAbstractTableModel(parent), m_separators(separators)
{
}

// Excellent and Good share the tick. Insufficient, and any value the switch does not name, falls
// through to the cross.
QString ImageListModel::verdictText(Verdict verdict)
{
    // A mark beside the word, for whoever does not tell the colours apart.
    const QString word = verdictWord(verdict);
    switch (verdict) {
    case Verdict::Excellent:
    case Verdict::Good:
        return QStringLiteral("✔ ") + word;
    case Verdict::Sufficient:
        return QStringLiteral("● ") + word;
    case Verdict::Insufficient:
        break;
    }
    return QStringLiteral("✖ ") + word;
}

// Rows are keyed by identity. A known identity updates its row in place. A repeat within this
// batch is dropped after its first occurrence. Only new identities are appended, all in a single
// insertion at the end.
void ImageListModel::addFiles(const QList<ListedFile> &files)
{
    std::vector<Row> added;
    QSet<QString> inBatch;
    int firstChanged = std::numeric_limits<int>::max();
    int lastChanged = -1;
    for (const ListedFile &file : files) {
        // A row starts with zero pixel sides and no declared resolution, and it counts as not
        // written. Only a header read from the file fills in its sides.
        Row row{file.path, file.identity, file.stamp, 0, 0, std::nullopt, false, {}, Written::NotTried, {}, {}};
        if (file.read.header) {
            row.width = file.read.header->width;
            row.height = file.read.header->height;
            row.declared = file.read.header->resolution;
            row.incomplete = file.read.header->incomplete;
        }
        // The read result is kept only for a row that is not usable, so that Stato can say why the
        // file could not be read.
        if (!usable(row))
            row.unread = file.read;
        const auto listed = m_identities.constFind(file.identity);
        if (listed != m_identities.cend()) {
            // The same file once: its row takes what was read now.
            Row &old = m_rows[std::size_t(*listed)];
            // The old path is kept so that m_paths and the name counts in m_names, both built from
            // the listed path, still match this row.
            row.path = old.path; // as listed, and as counted among the names
            old = std::move(row);
            firstChanged = std::min(firstChanged, *listed);
            lastChanged = std::max(lastChanged, *listed);
            continue;
        }
        // Only the first file of a given identity within one call is added.
        if (inBatch.contains(row.identity))
            continue;
        inBatch.insert(row.identity);
        added.push_back(std::move(row));
    }
    // One signal for the rows told anew: a folder dropped again changes
    // thousands at once.
    if (lastChanged >= 0)
        emit dataChanged(index(firstChanged, 0), index(lastChanged, ColumnCount - 1));
    // With no new rows there is nothing to insert and no name can newly repeat.
    if (added.empty())
        return;

    // A name that now shows twice gains its folder in rows already there.
    QSet<QString> repeated;
    // This runs before the new rows are counted. A name counted exactly once so far will now be
    // counted twice or more, so its existing row must start to show its folder. A row whose name
    // already repeated shows its folder already, and the new rows are drawn by the insertion
    // itself.
    for (const Row &row : added) {
        const QString name = fileNameOf(row.path).toString();
        if (m_names.value(name) == 1)
            repeated.insert(name);
    }
    // The indices stored in m_identities and m_paths are positions in m_rows. Each one is taken
    // before its push_back, so it equals the new row's place.
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(added.size()) - 1);
    for (Row &row : added) {
        countName(row, 1);
        m_identities.insert(row.identity, int(m_rows.size()));
        m_paths.insert(row.path, int(m_rows.size()));
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
    if (!repeated.isEmpty()) {
        // Only rows below first existed before this call, so only they can need a refreshed name.
        for (int i = 0; i < first; ++i) {
            if (repeated.contains(fileNameOf(m_rows[std::size_t(i)].path).toString()))
                emit dataChanged(index(i, Name), index(i, Name));
        }
    }
}

void ImageListModel::removeModelRows(QList<int> rows)
{
    // Sorting rows from the highest down and dropping repeats lets each removal leave the rows
    // still to remove where they were. For example, {2, 5, 3, 4, 9} becomes 9, 5, 4, 3, 2. That
    // gives two runs, 9..9 and 2..5, and two removals.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Contiguous runs, from the bottom, one removal each.
    for (qsizetype i = 0; i < rows.size();) {
        const int last = rows[i];
        int first = last;
        while (++i < rows.size() && rows[i] == first - 1)
            first = rows[i];
        // A run that reaches outside the rows is skipped whole, and none of its rows is removed.
        if (first < 0 || last >= int(m_rows.size()))
            continue;
        beginRemoveRows({}, first, last);
        for (int row = first; row <= last; ++row)
            countName(m_rows[std::size_t(row)], -1);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
    }
    // Positions moved during the removals. The identity and path lookups are rebuilt once, after
    // the last removal, and are not used before then.
    reindex();
    // A name's count may have dropped to 1 here. The whole Name column is refreshed so that such a
    // row can lose its folder prefix.
    if (!m_rows.empty())
        emit dataChanged(index(0, Name), index(int(m_rows.size()) - 1, Name)); // names may no longer repeat
}

void ImageListModel::clear()
{
    beginResetModel();
    // Swapped with empty ones: clear() would keep their capacity.
    std::vector<Row>().swap(m_rows);
    QHash<QString, int>().swap(m_identities);
    QHash<QString, int>().swap(m_paths);
    QHash<QString, int>().swap(m_names);
    endResetModel();
}

// Only the position lookups are rebuilt. m_names is left alone, because countName already moved
// each name's count as rows came and went.
void ImageListModel::reindex()
{
    m_identities.clear();
    m_paths.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_identities.insert(m_rows[i].identity, int(i));
        m_paths.insert(m_rows[i].path, int(i));
    }
}

void ImageListModel::countName(const Row &row, int by)
{
    // operator[] inserts a zero count for an unknown name. A count that falls to zero or below is
    // removed, so m_names holds only names that are still listed.
    int &count = m_names[fileNameOf(row.path).toString()];
    count += by;
    if (count <= 0)
        m_names.remove(fileNameOf(row.path).toString());
}

void ImageListModel::setFormatIndex(int index)
{
    // Index 0 means no listed format; the custom sides apply instead. The same index, or one
    // outside printFormats(), changes nothing. Only the columns from Fit through Crop depend on
    // the format, so only they are refreshed.
    if (index == m_format || index < 0 || index >= int(printFormats().size()))
        return;
    m_format = index;
    if (!m_rows.empty())
        emit dataChanged(this->index(0, Fit), this->index(int(m_rows.size()) - 1, Crop));
    emit headerDataChanged(Qt::Horizontal, Fit, Crop);
}

void ImageListModel::setCustomSides(std::optional<Sides> sides)
{
    // The sides are stored even while a listed format is chosen. They then take effect when the
    // format goes back to 0, and until then there is nothing to refresh.
    if (sides == m_custom)
        return;
    m_custom = sides;
    if (m_format != 0)
        return; // a listed format stands
    if (!m_rows.empty())
        emit dataChanged(this->index(0, Fit), this->index(int(m_rows.size()) - 1, Crop));
    emit headerDataChanged(Qt::Horizontal, Fit, Crop);
}

bool ImageListModel::columnShown(int column) const
{
    // The columns from Fit through Crop are shown only while hasFormat() holds. Every other column
    // is always shown.
    return hasFormat() || column < Fit || column > Crop;
}

QList<int> ImageListModel::shownColumns() const
{
    QList<int> columns;
    for (int column = 0; column < ColumnCount; ++column) {
        if (columnShown(column))
            columns << column;
    }
    return columns;
}

std::optional<ImageListModel::Sides> ImageListModel::sidesFor(int row) const
{
    return sidesOf(m_rows.at(std::size_t(row)));
}

ImageListModel::Counts ImageListModel::counts() const
{
    Counts counts;
    for (const Row &row : m_rows) {
        // Unreadable rows are counted on their own. A readable row that has no fit, for example
        // when no format is chosen, counts among the images but in no verdict.
        if (!usable(row)) {
            ++counts.unreadable;
            continue;
        }
        ++counts.images;
        if (const std::optional<PrintFit> fit = fitOf(row))
            ++counts.fitVerdicts[std::size_t(fit->fitVerdict)];
    }
    return counts;
}

QString ImageListModel::path(int row) const
{
    // at() throws std::out_of_range for a row outside the list, and so do the other accessors by
    // row.
    return m_rows.at(std::size_t(row)).path;
}

std::optional<FileStamp> ImageListModel::stamp(int row) const
{
    return m_rows.at(std::size_t(row)).stamp;
}

bool ImageListModel::readable(int row) const
{
    return usable(m_rows.at(std::size_t(row)));
}

std::optional<double> ImageListModel::wholeDpiToFit(int row) const
{
    const std::optional<PrintFit> fit = fitOf(m_rows.at(std::size_t(row)));
    return fit ? std::optional(fit->wholeDpiToFit) : std::nullopt;
}

void ImageListModel::setWritten(int row, const WriteResult &result)
{
    Row &changed = m_rows.at(std::size_t(row));
    // The copy outcome is reset, so that Stato shows this write rather than an earlier copy.
    switch (result.outcome) {
    case WriteResult::Outcome::Written:
        changed.written = Written::Written;
        break;
    case WriteResult::Outcome::AlreadySo:
        changed.written = Written::AlreadySo;
        break;
    case WriteResult::Outcome::Failed:
        changed.written = Written::Failed;
        break;
    }
    changed.refusal = result.refusal;
    changed.readFailure = result.readFailure;
    changed.copied.reset();
    // Only a successful write that read its header back updates the row's sizes, resolution and
    // stamp. Then the whole row is refreshed, because every column may change; any other result
    // refreshes only Stato.
    if (result.outcome == WriteResult::Outcome::Written && result.header) {
        // What the file says now, as the writer read it back: the row is
        // not read again.
        changed.width = result.header->width;
        changed.height = result.header->height;
        changed.declared = result.header->resolution;
        changed.incomplete = result.header->incomplete;
        changed.unread = {};
        changed.stamp = result.stamp;
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return;
    }
    emit dataChanged(index(row, State), index(row, State));
}

void ImageListModel::setCopied(int row, const CopyOutcome &outcome)
{
    // In displayText, a copy outcome takes precedence over the write outcome for Stato.
    m_rows.at(std::size_t(row)).copied = outcome;
    emit dataChanged(index(row, State), index(row, State));
}

void ImageListModel::setNotTried(int row)
{
    m_rows.at(std::size_t(row)).written = Written::Cancelled;
    emit dataChanged(index(row, State), index(row, State));
}

int ImageListModel::rowOf(const QString &path) const
{
    // The path must match the one stored when the row was listed exactly. Otherwise the result is
    // -1.
    return m_paths.value(path, -1);
}

std::optional<ImageListModel::Sides> ImageListModel::sidesOf(const Row &row) const
{
    // A width of 0 means no header was read, so there are no sides.
    if (row.width == 0)
        return std::nullopt;
    if (m_format != 0) {
        const std::optional<FormatSides> sides =
            formatSidesForImage(printFormats()[std::size_t(m_format)], double(row.width), double(row.height));
        if (!sides)
            return std::nullopt;
        // formatSidesForImage gives millimetres, and the row shows centimetres.
        return Sides{sides->widthMm / 10.0, sides->heightMm / 10.0};
    }
    if (!m_custom)
        return std::nullopt;
    // Turned to the image as a format is.
    Sides sides = *m_custom;
    // The custom sides are turned so that their long side lies along the image's long side. A
    // square image counts as not landscape and so gets width ≤ height. For example, custom 10 × 15
    // on a 4000 × 3000 image becomes 15 × 10.
    const bool landscape = row.width > row.height;
    if ((landscape && sides.widthCm < sides.heightCm) || (!landscape && sides.widthCm > sides.heightCm))
        std::swap(sides.widthCm, sides.heightCm);
    return sides;
}

std::optional<PrintFit> ImageListModel::fitOf(const Row &row) const
{
    if (!usable(row))
        return std::nullopt;
    // A listed format goes straight to printFitInFormat. Custom sides are first turned by sidesOf
    // and then passed to printFit.
    if (m_format != 0)
        return printFitInFormat(printFormats()[std::size_t(m_format)], double(row.width), double(row.height));
    const std::optional<Sides> sides = sidesOf(row);
    if (!sides)
        return std::nullopt;
    return printFit(double(row.width), double(row.height), sides->widthCm, sides->heightCm);
}

int ImageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImageListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ImageListModel::number(double value) const
{
    // A value that shortTwoDecimals cannot write shows as an empty cell.
    return shortTwoDecimals(value, m_separators).value_or(QString());
}

QString ImageListModel::nameOf(const Row &row) const
{
    const QStringView name = fileNameOf(row.path);
    // Only names listed more than once gain their folder. For example, "a/p.jpg" and "b/p.jpg" are
    // shown rather than "p.jpg" twice.
    if (m_names.value(name.toString()) > 1)
        return folderNameOf(row.path).toString() + u'/' + name.toString();
    return name.toString();
}

QString ImageListModel::displayText(const Row &row, int column) const
{
    if (column == Name)
        return nameOf(row);
    if (column == State) {
        // Stato is chosen in this order: a copy outcome first, then the write outcome, then the
        // reason an unusable file could not be read, and otherwise nothing.
        if (row.copied)
            return copyOutcomeText(*row.copied, m_separators);
        switch (row.written) {
        case Written::Written:
            return QStringLiteral("scritto");
        case Written::AlreadySo:
            return QStringLiteral("già così");
        case Written::Failed:
            return QStringLiteral("non scritto: %1").arg(notWrittenText({WriteResult::Outcome::Failed, row.refusal, row.readFailure, std::nullopt, std::nullopt}));
        case Written::Cancelled:
            return QStringLiteral("non provato (annullato)");
        case Written::NotTried:
            break;
        }
        return usable(row) ? QString() : QStringLiteral("non leggibile: %1").arg(unreadText(row.unread));
    }
    // Every column past Stato needs the pixel sides, so a row without a header leaves them empty.
    if (row.width == 0)
        return {};
    switch (column) {
    case Pixels:
        return QStringLiteral("%1 × %2").arg(row.width).arg(row.height);
    case Declared:
        return row.declared ? number(row.declared->value()) : QStringLiteral("nessuna");
    case PrintSize:
        if (!row.declared)
            return {};
        return QStringLiteral("%1 × %2")
            .arg(number(printCentimetres(double(row.width), row.declared->value())),
                 number(printCentimetres(double(row.height), row.declared->value())));
    default:
        break;
    }
    // The columns still left all come from a fit. A row without one, because it has no format, no
    // custom sides or no usable data, leaves them empty.
    const std::optional<PrintFit> fit = fitOf(row);
    if (!fit)
        return {};
    const auto leftover = [this](const std::optional<SideLeftover> &side) {
        return side ? QStringLiteral("%1 cm %2").arg(number(side->centimetresPerSide), sideWords(side->side))
                    : QStringLiteral("nessuno");
    };
    switch (column) {
    case Fit:
        return number(fit->fitDpi);
    case FitVerdict:
        return verdictText(fit->fitVerdict);
    case Margin:
        return leftover(fit->margin);
    case Cover:
        return number(fit->coverDpi);
    case CoverVerdict:
        return verdictText(fit->coverVerdict);
    case Crop:
        return leftover(fit->crop);
    default:
        return {};
    }
}

QVariant ImageListModel::sortValue(const Row &row, int column) const
{
    // Missing values sort as the lowest double, so they come first in ascending order.
    switch (column) {
    case Name:
        return nameOf(row);
    case State:
        return displayText(row, column);
    case Pixels:
        // Pixels sort by area, so a 4000 × 3000 image sorts after a 3000 × 3000 one.
        return row.width == 0 ? noValue : double(row.width) * double(row.height);
    case Declared:
        return row.declared ? row.declared->value() : noValue;
    case PrintSize:
        // The print size sorts by pixel area divided by the square of the dpi. This value follows
        // the printed area.
        return row.declared && row.width != 0
            ? double(row.width) * double(row.height) / (row.declared->value() * row.declared->value())
            : noValue;
    default:
        break;
    }
    const std::optional<PrintFit> fit = fitOf(row);
    if (!fit)
        return noValue;
    switch (column) {
    case Fit:
        return fit->fitDpi;
    case FitVerdict:
        return double(fit->fitVerdict);
    case Margin:
        // No margin and no crop sort as 0, which is just below any real leftover.
        return fit->margin ? fit->margin->centimetresPerSide : 0.0;
    case Cover:
        return fit->coverDpi;
    case CoverVerdict:
        return double(fit->coverVerdict);
    case Crop:
        return fit->crop ? fit->crop->centimetresPerSide : 0.0;
    default:
        return noValue;
    }
}

QVariant ImageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, index.column());
    case SortRole:
        return sortValue(row, index.column());
    case PathRole:
        return row.path;
    case ReadableRole:
        // This role reports only whether the header gave pixel sides.
        return row.width != 0;
    case FitVerdictRole: {
        const std::optional<PrintFit> fit = fitOf(row);
        return fit ? QVariant(int(fit->fitVerdict)) : QVariant();
    }
    case Qt::ToolTipRole:
        if (index.column() == Name)
            return row.path;
        // The full text is given because the column can cut it.
        if (index.column() == State)
            return displayText(row, State); // whole, where the column cuts it
        return {};
    case Qt::ForegroundRole:
        if (index.column() == FitVerdict || index.column() == CoverVerdict) {
            const std::optional<PrintFit> fit = fitOf(row);
            if (!fit)
                return {};
            return verdictColour(index.column() == FitVerdict ? fit->fitVerdict : fit->coverVerdict);
        }
        return {};
    case Qt::TextAlignmentRole:
        // Text columns are aligned left and number columns right.
        if (index.column() == Name || index.column() == State || index.column() == FitVerdict
            || index.column() == CoverVerdict || index.column() == Margin || index.column() == Crop)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ImageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Both tables are indexed by column. They must list exactly ColumnCount entries, in the order
    // of the column constants. Vertical headers, sections out of range and other roles all go to
    // the base class.
    static const char *const captions[ColumnCount] = {
        "Nome", "Pixel", "Risoluzione (dpi)", "Stampa (cm)", "Intera (dpi)", "Giudizio intera",
        "Margine per lato", "Riempie (dpi)", "Giudizio riempie", "Taglio per lato", "Stato",
    };
    static const char *const explained[ColumnCount] = {
        "Il nome del file; la cartella quando il nome si ripete",
        "Larghezza × altezza in pixel, come l'immagine si vede",
        "La risoluzione che il file dichiara",
        "Larghezza × altezza di stampa in centimetri alla risoluzione dichiarata",
        "La risoluzione a cui l'immagine entra tutta nel formato",
        "Il giudizio sulla risoluzione a cui l'immagine entra tutta nel formato",
        "Il margine bianco su ciascuno dei due lati, con l'immagine intera",
        "La risoluzione a cui l'immagine copre tutto il formato",
        "Il giudizio sulla risoluzione a cui l'immagine copre tutto il formato",
        "La parte tagliata su ciascuno dei due lati, con il formato tutto coperto",
        "Che cosa è successo al file",
    };
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(captions[section]);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return QString::fromUtf8(explained[section]);
    default:
        return QAbstractTableModel::headerData(section, orientation, role);
    }
}

} // namespace dimvaro
