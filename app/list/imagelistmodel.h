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

    // What became of a row when a resolution was written.
    enum class Written { NotTried, Written, AlreadySo, Failed };

    explicit ImageListModel(Separators separators, QObject *parent = nullptr);

    // Adds the files of a batch, each file once: a file already listed is
    // left out, unless it was read again, when it replaces its row. Rows
    // are added at the end, all in one go.
    void addFiles(const QList<ListedFile> &files);
    // Removes rows of the model, in any order.
    void removeModelRows(QList<int> rows);

    // The format the resolutions are for: an index into printFormats(),
    // whose first entry (the custom one) stands for none.
    void setFormatIndex(int index);
    int formatIndex() const { return m_format; }
    // The columns that mean something for the format chosen.
    bool columnShown(int column) const;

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
        ImageRead unread; // why there is no header, for a row not read as an image
        Written written = Written::NotTried;
        WriteResult result; // for a row Written::Failed
        std::optional<CopyOutcome> copied = std::nullopt; // once the row was in a run of copies
    };

    QString displayText(const Row &row, int column) const;
    QVariant sortValue(const Row &row, int column) const;
    std::optional<PrintFit> fitOf(const Row &row) const;
    QString number(double value) const;
    QString nameOf(const Row &row) const;
    void countName(const Row &row, int by);
    void reindex();

    const Separators m_separators;
    int m_format = 0;
    std::vector<Row> m_rows;
    QHash<QString, int> m_identities; // identity to row
    QHash<QString, int> m_paths;      // path to row
    QHash<QString, int> m_names;      // file name to how many rows have it
};

} // namespace dimvaro
