#pragma once

// The rows of the list window: one per image file, its size, its declared
// resolution and print size, and for the format chosen the resolutions it
// prints at with their verdicts and what is left over, then what became of
// it. Rows hold numbers; every text is made when a view asks for it.

#include "conversions.h"
#include "copytexts.h"
#include "listreader.h"
#include "printformat.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

#include <array>
#include <vector>

namespace dimvaro {

class ImageListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        Name,
        Pixels,
        Declared,
        PrintSize,
        Fit,
        FitVerdict,
        Margin,
        Cover,
        CoverVerdict,
        Crop,
        State,
        ColumnCount
    };
    // The value a column sorts by: a number, or for the name a text.
    static constexpr int SortRole = Qt::UserRole + 1;
    // The row's file, absolute.
    static constexpr int PathRole = Qt::UserRole + 2;
    // The verdict of Intera for the format chosen, as an int (Verdict);
    // none where there is no format or the file is not an image.
    static constexpr int FitVerdictRole = Qt::UserRole + 3;
    // Whether the row's file was read as an image.
    static constexpr int ReadableRole = Qt::UserRole + 4;

    // What became of a row when a resolution was written: Cancelled, a
    // row the run was to write and never tried.
    enum class Written { NotTried, Written, AlreadySo, Failed, Cancelled };

    explicit ImageListModel(Separators separators, QObject *parent = nullptr);

    // Adds the files of a batch, each file once: a file already listed
    // takes its row again with what was read now, what became of it when
    // written forgotten. New rows are added at the end, all in one go.
    void addFiles(const QList<ListedFile> &files);
    // Removes rows of the model, in any order.
    void removeModelRows(QList<int> rows);
    // Removes every row, giving back the memory they took.
    void clear();

    // The format the resolutions are for: an index into printFormats(),
    // whose first entry (the custom one) stands for none.
    void setFormatIndex(int index);
    int formatIndex() const { return m_format; }
    // Sides of the user's own, in centimetres, which stand for the format
    // while the index is that of none: turned to each image as a format is,
    // the longer side across for a landscape image. None: no format.
    struct Sides
    {
        double widthCm = 0;
        double heightCm = 0;
        friend bool operator==(const Sides &, const Sides &) = default;
    };
    void setCustomSides(std::optional<Sides> sides);
    std::optional<Sides> customSides() const { return m_custom; }
    // Whether the rows are judged for a format, listed or the user's own.
    bool hasFormat() const { return m_format != 0 || m_custom.has_value(); }
    // The columns that mean something for the format chosen.
    bool columnShown(int column) const;
    // Those columns, in their order.
    QList<int> shownColumns() const;
    // The print's sides for a row's image in the format, as it lies on the
    // image; none without a format or for a file that is not an image.
    std::optional<Sides> sidesFor(int row) const;

    struct Counts
    {
        int images = 0;     // read as images
        int unreadable = 0; // that could not be
        std::array<int, 4> fitVerdicts{}; // by Verdict, for the format chosen
    };
    Counts counts() const;

    // A row's file and what it was when read.
    QString path(int row) const;
    std::optional<FileStamp> stamp(int row) const;
    bool readable(int row) const;
    // The whole resolution to write for the image to fit the format chosen.
    std::optional<double> wholeDpiToFit(int row) const;
    void setWritten(int row, const WriteResult &result);
    // The row was to be written, and the run was cancelled before it.
    void setNotTried(int row);
    // What became of the row's copy for a print lab, which its Stato says
    // until a resolution is written.
    void setCopied(int row, const CopyOutcome &outcome);
    // The row of a file, by the path it was listed with; -1 if none.
    int rowOf(const QString &path) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The mark and word shown for a verdict: "✔ ottima".
    static QString verdictText(Verdict verdict);

private:
    struct Row
    {
        QString path;
        QString identity;
        std::optional<FileStamp> stamp;
        qint64 width = 0; // 0: not read as an image
        qint64 height = 0;
        std::optional<DotsPerInch> declared;
        // Its size known, but the file cut short: no verdict, and counted
        // among the files that could not be read.
        bool incomplete = false;
        ImageRead unread; // why there is no header, or why it is of no use, for a row not read as an image
        Written written = Written::NotTried;
        // For a row Written::Failed: why (a WriteResult without the
        // header and stamp a written file's carries, which every row would
        // pay for).
        std::optional<Refusal> refusal;
        std::optional<ReadFailure> readFailure;
        std::optional<CopyOutcome> copied = std::nullopt; // once the row was in a run of copies
    };

    static bool usable(const Row &row) { return row.width != 0 && !row.incomplete; }
    QString displayText(const Row &row, int column) const;
    QVariant sortValue(const Row &row, int column) const;
    std::optional<PrintFit> fitOf(const Row &row) const;
    std::optional<Sides> sidesOf(const Row &row) const;
    QString number(double value) const;
    QString nameOf(const Row &row) const;
    void countName(const Row &row, int by);
    void reindex();

    const Separators m_separators;
    int m_format = 0;
    std::optional<Sides> m_custom;
    std::vector<Row> m_rows;
    QHash<QString, int> m_identities; // identity to row
    QHash<QString, int> m_paths;      // path to row
    QHash<QString, int> m_names;      // file name to how many rows have it
};

} // namespace dimvaro
