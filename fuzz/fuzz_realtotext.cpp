// Real to text, and reading it back.
//
// Properties, for any double: a value that is not finite has no text; any
// other gives a short text in the shortest plain or exponent form with at
// most 15 significant digits, which passes the numeric test and reads back
// as the value rounded to 15 significant digits, also with its whole part
// grouped by threes.

#include "fuzzinput.h"
#include "reference.h"

#include <QRegularExpression>

#include <bit>
#include <cmath>

using namespace dimvaro;

namespace {

void check(FuzzedDataProvider &provider, Separators s, const QString &seps)
{
    const double value = std::bit_cast<double>(provider.ConsumeIntegral<std::uint64_t>());
    const QString text = realToText(value, s);
    const QString input = QString::number(value, 'g', 17);

    if (!std::isfinite(value)) {
        FUZZ_CHECK(text.isEmpty(), input, text, seps);
        return;
    }
    FUZZ_CHECK(fuzz::showsNoNonNumber(text), input, text, seps);
    FUZZ_CHECK(text.size() <= 22, input, text, seps);
    FUZZ_CHECK(isNumeric(text, s), input, text, seps);
    FUZZ_CHECK(readNumber(text, s) == reference::roundedTo15Digits(value), input, text, seps);

    // Plain: no leading zeros but one before the separator, no trailing
    // fraction zeros, no separator after a whole value. Exponent form: one
    // digit before the separator and a signed exponent of two or three digits.
    const QString d = QRegularExpression::escape(QString(s.decimal));
    static QString lastDecimal;
    static QRegularExpression form;
    if (d != lastDecimal) {
        lastDecimal = d;
        form.setPattern(QStringLiteral("^-?(?:(?:0|[1-9][0-9]*)(?:%1[0-9]*[1-9])?|[1-9](?:%1[0-9]*[1-9])?E[+-][0-9]{2,3})$").arg(d));
    }
    FUZZ_CHECK(form.match(text).hasMatch(), input, text, seps);
    FUZZ_CHECK(value != 0.0 || text == u"0", input, text, seps);
    FUZZ_CHECK((value < 0) == text.startsWith(u'-'), input, text, seps);
    qsizetype significant = 0;
    bool leading = true;
    for (QChar c : text) {
        if (c == u'E')
            break;
        if (c >= u'1' && c <= u'9')
            leading = false;
        if (c >= u'0' && c <= u'9' && !leading)
            ++significant;
    }
    FUZZ_CHECK(significant <= 15, input, text, seps);

    // Grouped by threes, as a user may copy it from elsewhere, a plain text
    // is still a number and reads back the same.
    if (!text.contains(u'E')) {
        const qsizetype wholeStart = text.startsWith(u'-') ? 1 : 0;
        const qsizetype wholeEnd = text.contains(s.decimal) ? text.indexOf(s.decimal) : text.size();
        QString grouped = text;
        for (qsizetype at = wholeEnd - 3; at > wholeStart; at -= 3)
            grouped.insert(at, s.group);
        FUZZ_CHECK(isNumeric(grouped, s), input, grouped, seps);
        FUZZ_CHECK(readNumber(grouped, s) == readNumber(text, s), input, grouped, seps);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    return fuzz::runWithSeparators(data, length, check);
}
