// The mean of each block of pixels, summed a row at a time.
#include "rowscaler.h"

#include <algorithm>
#include <cmath>

namespace dimvaro {

// Negative source sizes count as zero. m_column maps each source column to its target column, and
// m_columnCount counts how many source columns fall into each target column. Both are worked out
// here once, so that each row added costs one lookup a pixel.
RowScaler::RowScaler(int sourceWidth, int sourceHeight, QSize target, Alpha alpha)
    : m_sourceWidth(std::max(sourceWidth, 0)),
      m_sourceHeight(std::max(sourceHeight, 0)),
      m_alpha(alpha),
      m_image(target, QImage::Format_RGBA8888_Premultiplied),
      m_column(std::size_t(m_sourceWidth)),
      m_columnCount(std::size_t(std::max(target.width(), 0))),
      m_sums(std::size_t(std::max(target.width(), 0)) * 4)
{
    // With an empty target the image is null, and addRow then does nothing.
    if (m_image.isNull())
        return;
    // Target rows that are never finished stay transparent, which is how a cut-short file shows
    // only the part that came.
    m_image.fill(Qt::transparent);
    const qint64 width = target.width();
    for (int x = 0; x < m_sourceWidth; ++x) {
        // Each source column goes to the target column floor(x × targetWidth / sourceWidth). With
        // 10 columns into 4, columns 0–2 go to 0, 3–4 to 1, 5–7 to 2 and 8–9 to 3, so the counts
        // are 3, 2, 3, 2.
        const int column = int(qint64(x) * width / m_sourceWidth);
        m_column[std::size_t(x)] = column;
        ++m_columnCount[std::size_t(column)];
    }
}

void RowScaler::addRow(const uchar *rgba)
{
    if (m_image.isNull() || m_row >= m_sourceHeight)
        return;
    const qint64 height = m_image.height();
    // The target row is found the same way. With 10 rows into 4, rows 0–2 go to target row 0.
    const int targetRow = int(qint64(m_row) * height / m_sourceHeight);
    for (int x = 0; x < m_sourceWidth; ++x) {
        const uchar *pixel = rgba + std::size_t(x) * 4;
        const std::uint64_t alpha = pixel[3];
        // Each colour summed as colour × alpha, in 255ths.
        const std::uint64_t weight = m_alpha == Alpha::Straight ? alpha : 255;
        // One set of four sums for each target column, shared by every source row of the target
        // row under way.
        std::uint64_t *sum = &m_sums[std::size_t(m_column[std::size_t(x)]) * 4];
        sum[0] += pixel[0] * weight;
        sum[1] += pixel[1] * weight;
        sum[2] += pixel[2] * weight;
        sum[3] += alpha;
    }
    ++m_row;
    ++m_rowsInTarget;
    // The target row is written once the next source row would land in another one, or at the last
    // row. With 10 into 4, after row 2 m_row is 3, 3 × 4 / 10 is 1, which is not 0, so row 0 is
    // finished.
    if (m_row == m_sourceHeight || int(qint64(m_row) * height / m_sourceHeight) != targetRow)
        finishTargetRow(targetRow);
}

void RowScaler::finishTargetRow(int targetRow)
{
    uchar *line = m_image.scanLine(targetRow);
    for (int x = 0; x < m_image.width(); ++x) {
        // A target column with no source column (a target wider than the source) has a count of
        // zero, and its pixel stays transparent.
        const std::uint64_t count = std::uint64_t(m_columnCount[std::size_t(x)]) * std::uint64_t(m_rowsInTarget);
        std::uint64_t *sum = &m_sums[std::size_t(x) * 4];
        uchar *pixel = line + std::size_t(x) * 4;
        if (count > 0) {
            // Premultiplied: each colour's sum of colour × alpha over 255.
            for (int c = 0; c < 3; ++c)
                pixel[c] = uchar((sum[c] + count * 255 / 2) / (count * 255));
            pixel[3] = uchar((sum[3] + count / 2) / count);
        }
        // The sums are cleared so the next target row starts from zero.
        std::fill(sum, sum + 4, 0);
    }
    m_rowsInTarget = 0;
}

QSize fittedWithin(QSize size, QSize box)
{
    if (size.isEmpty() || box.isEmpty())
        return {};
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    // The same scale is applied to both sides. For example, 6000×4000 into 800×600 scales by
    // min(0.133, 0.15), giving 800×533.
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

} // namespace dimvaro
