#pragma once

// Pixels made smaller as their rows come, one at a time: each pixel of the
// result is the mean of the block of pixels it stands for, alpha weighing
// the colours. Only the sums of one row of the result are held, so that an
// image far larger than memory allows can be shown small.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace dimvaro {

class RowScaler
{
public:
    // Whether the colours that come are multiplied by their alpha already.
    enum class Alpha { Straight, Premultiplied };

    // Rows of sourceWidth pixels, sourceHeight of them, into a picture of
    // `target` pixels, no larger than the source either way.
    RowScaler(int sourceWidth, int sourceHeight, QSize target, Alpha alpha = Alpha::Straight);

    // The next row: sourceWidth pixels of four bytes each, red, green, blue
    // and alpha. Rows beyond the last are left out.
    void addRow(const uchar *rgba);

    // Whether every row has come.
    bool complete() const { return m_row == m_sourceHeight; }

    // The picture, in Format_RGBA8888_Premultiplied; rows not reached yet
    // are transparent.
    const QImage &image() const { return m_image; }

private:
    void finishTargetRow(int targetRow);

    const int m_sourceWidth;
    const int m_sourceHeight;
    const Alpha m_alpha;
    QImage m_image;
    std::vector<int> m_column;       // the target column of each source column
    std::vector<int> m_columnCount;  // how many source columns each target column takes
    std::vector<std::uint64_t> m_sums; // premultiplied red, green, blue and alpha of the row under way
    int m_row = 0;                   // source rows taken
    int m_rowsInTarget = 0;          // of them, in the target row under way
};

// The largest size with the proportions of `size` that fits within `box`,
// no larger than `size`; at least one pixel each way.
QSize fittedWithin(QSize size, QSize box);

} // namespace dimvaro
