// Writing the resolution into an XMP packet: as text where it can be edited
// safely, else through Exiv2's XMP toolkit.
#include "xmppacket.h"

#include "imageheader.h"
#include "writertesting.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>

namespace dimvaro::imagewrite {

namespace {

bool xmpRationalSays(const Exiv2::XmpData &data, const char *key, const Target &target)
{
    const auto datum = data.findKey(Exiv2::XmpKey(key));
    if (datum == data.end() || datum->count() < 1)
        return false;
    const Exiv2::Rational r = datum->value().toRational(0);
    return datum->value().ok() && r.first > 0 && r.second > 0
           && target.equals(std::uint64_t(r.first), std::uint64_t(r.second));
}

// Every property but the three of the resolution, as text: what an edit of
// the packet must leave as it was.
std::vector<std::pair<std::string, std::string>> otherProperties(const Exiv2::XmpData &data)
{
    std::vector<std::pair<std::string, std::string>> properties;
    for (const auto &datum : data) {
        const std::string key = datum.key();
        if (key != "Xmp.tiff.XResolution" && key != "Xmp.tiff.YResolution" && key != "Xmp.tiff.ResolutionUnit")
            properties.emplace_back(key, datum.toString());
    }
    std::sort(properties.begin(), properties.end());
    return properties;
}

bool xmpSays(const Exiv2::XmpData &data, const Target &target)
{
    const auto unit = data.findKey(Exiv2::XmpKey("Xmp.tiff.ResolutionUnit"));
    const bool inches = unit == data.end() || (unit->count() > 0 && unit->value().toLong(0) == 2);
    return inches && xmpRationalSays(data, "Xmp.tiff.XResolution", target)
           && xmpRationalSays(data, "Xmp.tiff.YResolution", target);
}

} // namespace

std::optional<QByteArray> editedXmp(const QByteArray &packet, const QByteArray &resolution)
{
    QByteArray edited = packet;
    QByteArray missing;
    for (const auto &[name, value] : {std::pair{QByteArray("tiff:XResolution"), resolution},
                                      std::pair{QByteArray("tiff:YResolution"), resolution},
                                      std::pair{QByteArray("tiff:ResolutionUnit"), QByteArray("2")}}) {
        const qsizetype element = edited.indexOf("<" + name + ">");
        qsizetype attribute = -1;
        for (qsizetype from = 0; (from = edited.indexOf(name, from)) >= 0; ++from) {
            const qsizetype after = from + name.size();
            const bool startsName = from > 0 && std::isspace(static_cast<unsigned char>(edited[from - 1]));
            qsizetype equals = after;
            while (equals < edited.size() && std::isspace(static_cast<unsigned char>(edited[equals])))
                ++equals;
            if (startsName && equals < edited.size() && edited[equals] == '=') {
                attribute = equals;
                break;
            }
        }
        if (element >= 0 && attribute >= 0)
            return std::nullopt;
        if (element >= 0) {
            const qsizetype from = element + name.size() + 2;
            const qsizetype to = edited.indexOf("</" + name + ">", from);
            if (to < 0)
                return std::nullopt;
            edited.replace(from, to - from, value);
        } else if (attribute >= 0) {
            qsizetype quote = attribute + 1;
            while (quote < edited.size() && std::isspace(static_cast<unsigned char>(edited[quote])))
                ++quote;
            if (quote >= edited.size() || (edited[quote] != '"' && edited[quote] != '\''))
                return std::nullopt;
            const qsizetype close = edited.indexOf(edited[quote], quote + 1);
            if (close < 0)
                return std::nullopt;
            edited.replace(quote + 1, close - quote - 1, value);
        } else {
            missing += "\n   " + name + "=\"" + value + "\"";
        }
    }
    if (!missing.isEmpty()) {
        // The description that declares the namespace, else the first.
        const QByteArray start("<rdf:Description");
        qsizetype description = -1;
        for (qsizetype at = edited.indexOf(start); at >= 0 && description < 0; at = edited.indexOf(start, at + 1)) {
            const qsizetype end = edited.indexOf('>', at);
            if (end > 0 && edited.mid(at, end - at).contains("xmlns:tiff="))
                description = at;
        }
        const bool declared = description >= 0;
        if (!declared)
            description = edited.indexOf(start);
        if (description < 0 || edited.indexOf('>', description) < 0)
            return std::nullopt;
        if (!declared)
            missing.prepend("\n   xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"");
        edited.insert(description + start.size(), missing);
    }
    // The padding: blanks right before "<?xpacket end=".
    const qsizetype trailer = edited.lastIndexOf("<?xpacket end=");
    qsizetype blanks = trailer;
    while (blanks > 0 && std::isspace(static_cast<unsigned char>(edited[blanks - 1])))
        --blanks;
    const qsizetype grown = edited.size() - packet.size();
    if (trailer >= 0 && grown > 0 && trailer - blanks > grown)
        edited.remove(trailer - grown, grown);
    else if (trailer >= 0 && grown < 0 && trailer > blanks)
        edited.insert(trailer, QByteArray(-grown, ' '));
    return edited;
}

Plan planXmp(const QByteArray &packet, const Target &target)
{
    setUpExiv2();
    try {
        Exiv2::XmpData data;
        if (Exiv2::XmpParser::decode(data, packet.toStdString()) != 0)
            return refused(Refusal::DamagedXmp);
        Plan plan;
        const bool saying = xmpSays(data, target);
        plan.found(Place::Kind::Xmp, saying);
        if (saying)
            return plan;
        const auto [numerator, denominator] = target.rational();
        const std::string value = std::to_string(numerator) + '/' + std::to_string(denominator);
        if (const auto edited = editedXmp(packet, QByteArray::fromStdString(value))) {
            Exiv2::XmpData reread;
            if (Exiv2::XmpParser::decode(reread, edited->toStdString()) == 0 && xmpSays(reread, target)
                && otherProperties(reread) == otherProperties(data)) {
                plan.changes.push_back({0, packet.size(), *edited});
                return plan;
            }
        }
        if (imagewrite_testing::reached(imagewrite_testing::Step::SerialiseXmp))
            return refused(Refusal::DamagedXmp);
        data["Xmp.tiff.XResolution"] = value;
        data["Xmp.tiff.YResolution"] = value;
        data["Xmp.tiff.ResolutionUnit"] = std::string("2");
        std::string encoded;
        if (Exiv2::XmpParser::encode(encoded, data) != 0)
            return refused(Refusal::DamagedXmp);
        plan.changes.push_back({0, packet.size(), QByteArray::fromStdString(encoded)});
        return plan;
    } catch (const std::exception &) {
        return refused(Refusal::DamagedXmp);
    }
}

} // namespace dimvaro::imagewrite
