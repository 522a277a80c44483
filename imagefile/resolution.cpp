#include "resolution.h"

#include <cmath>

namespace dimvaro::resolution {

namespace {

// A dpi already rounded to `decimals` places, written with the given decimal
// separator, no grouping and no trailing zeros.
QString text(double dotsPerInch, int decimals, QChar decimalSeparator)
{
    QString written = QString::number(dotsPerInch, 'f', decimals);
    if (written.contains(u'.')) {
        while (written.endsWith(u'0'))
            written.chop(1);
        if (written.endsWith(u'.'))
            written.chop(1);
        written.replace(u'.', decimalSeparator);
    }
    return written;
}

} // namespace

QString fromWholeCount(std::uint32_t count, double unitsPerInch, QChar decimalSeparator)
{
    if (count == 0)
        return {};
    const double exact = count * unitsPerInch;
    // Two decimals always land within a counted unit (0.005 dpi is a fifth of
    // a dot per metre), so the loop ends with a text for any count.
    for (int decimals = 0; decimals <= 2; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double candidate = std::round(exact * scale) / scale;
        if (candidate > 0 && std::abs(candidate / unitsPerInch - count) <= 1.0)
            return text(candidate, decimals, decimalSeparator);
    }
    return {};
}

QString fromRatio(double dotsPerUnit, double unitsPerInch, QChar decimalSeparator)
{
    const double exact = dotsPerUnit * unitsPerInch;
    if (!std::isfinite(exact) || exact <= 0)
        return {};
    // Past 2^53 a double holds whole numbers only, and scaling could overflow.
    const double rounded = exact < 0x1p53 ? std::round(exact * 100) / 100 : exact;
    if (!(rounded > 0))
        return {};
    return text(rounded, 2, decimalSeparator);
}

std::optional<Declared> declared(const QString &horizontal, const QString &vertical)
{
    if (horizontal.isEmpty() || vertical.isEmpty())
        return std::nullopt;
    return Declared{horizontal, vertical};
}

QString chosen(std::initializer_list<std::optional<Declared>> inOrderOfPrecedence)
{
    for (const auto &place : inOrderOfPrecedence) {
        if (place)
            return place->horizontal == place->vertical ? place->horizontal : QString();
    }
    return {};
}

} // namespace dimvaro::resolution
