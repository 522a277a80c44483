// Writing the resolution into an XMP packet: the packet decoded from its
// encoding, read by QXmlStreamReader for what it says and where, and edited
// as text where the properties stand; the edited stretch is encoded back and
// spliced into the packet's own bytes, which elsewhere stay as they were.
#include "xmppacket.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>

namespace dimvaro::imagewrite {

namespace {

const QString rdfNamespace = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString tiffNamespace = QStringLiteral("http://ns.adobe.com/tiff/1.0/");

enum Property { XResolution, YResolution, ResolutionUnit };
const std::array<QString, 3> propertyNames = {QStringLiteral("XResolution"), QStringLiteral("YResolution"),
                                              QStringLiteral("ResolutionUnit")};

int propertyOf(QStringView name)
{
    const auto found = std::find(propertyNames.begin(), propertyNames.end(), name);
    return found == propertyNames.end() ? -1 : int(found - propertyNames.begin());
}

bool blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The packet's encoding, as XML tells it: by a byte-order mark, or else by
// the zero bytes around its first character.
struct Encoding
{
    QStringConverter::Encoding converter = QStringConverter::Utf8;
    qsizetype mark = 0;      // bytes of the byte-order mark
    qsizetype perLetter = 1; // bytes of a blank, or of any ASCII character
};

Encoding encodingOf(const QByteArray &packet)
{
    const auto starts = [&packet](const char *bytes, qsizetype length) {
        return packet.startsWith(QByteArrayView(bytes, length));
    };
    if (starts("\0\0\xfe\xff", 4))
        return {QStringConverter::Utf32BE, 4, 4};
    if (starts("\xff\xfe\0\0", 4))
        return {QStringConverter::Utf32LE, 4, 4};
    if (starts("\xfe\xff", 2))
        return {QStringConverter::Utf16BE, 2, 2};
    if (starts("\xff\xfe", 2))
        return {QStringConverter::Utf16LE, 2, 2};
    if (starts("\xef\xbb\xbf", 3))
        return {QStringConverter::Utf8, 3, 1};
    const auto zero = [&packet](qsizetype i) { return i < packet.size() && packet[i] == '\0'; };
    if (packet.size() >= 4 && zero(0) && zero(1) && zero(2) && !zero(3))
        return {QStringConverter::Utf32BE, 0, 4};
    if (packet.size() >= 4 && !zero(0) && zero(1) && zero(2) && zero(3))
        return {QStringConverter::Utf32LE, 0, 4};
    if (packet.size() >= 2 && zero(0) != zero(1))
        return {zero(0) ? QStringConverter::Utf16BE : QStringConverter::Utf16LE, 0, 2};
    return {};
}

QByteArray encoded(QStringView text, const Encoding &encoding)
{
    QStringEncoder encoder(encoding.converter);
    QByteArray bytes = encoder.encode(text);
    return encoder.hasError() ? QByteArray() : bytes;
}

// The packet as text, without its byte-order mark; empty where its bytes
// are not text in its encoding, or do not come back the same from it.
struct Text
{
    Encoding encoding;
    QString text;
    qsizetype end = 0; // of the XML: some writers end a packet with zeros

    // Where the character at `at` starts among the packet's bytes.
    qsizetype byteAt(qsizetype at) const { return encoding.mark + encoded(QStringView(text).left(at), encoding).size(); }
};

std::optional<Text> decoded(const QByteArray &packet)
{
    Text t;
    t.encoding = encodingOf(packet);
    const QByteArrayView body = QByteArrayView(packet).sliced(t.encoding.mark);
    QStringDecoder decoder(t.encoding.converter,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    t.text = decoder.decode(body);
    if (decoder.hasError() || encoded(t.text, t.encoding) != body)
        return std::nullopt;
    t.end = t.text.size();
    while (t.end > 0 && t.text[t.end - 1] == QChar(0))
        --t.end;
    return t;
}

// The attributes of a start tag as written, from '<' to '>': each one's
// qualified name, where the blanks before it start, and where its value
// lies between the quotes.
struct RawAttribute
{
    QStringView name;
    qsizetype blanks = 0;
    qsizetype nameStart = 0;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
    QChar quote;
};

struct RawTag
{
    qsizetype nameEnd = 0;
    std::vector<RawAttribute> attributes;
};

// The tag is one the reader found well-formed: '<', a name, attributes
// (name = "value" or 'value', with blanks around '=' allowed, no '<' and no
// quote of its own inside a value), then '>' or '/>'.
std::optional<RawTag> rawTag(QStringView text, qsizetype start, qsizetype end)
{
    RawTag tag;
    qsizetype i = start + 1;
    while (i < end && !blank(text[i]) && text[i] != u'/' && text[i] != u'>')
        ++i;
    tag.nameEnd = i;
    for (;;) {
        RawAttribute a;
        a.blanks = i;
        while (i < end && blank(text[i]))
            ++i;
        if (i >= end)
            return std::nullopt;
        if (text[i] == u'/' || text[i] == u'>')
            return tag;
        a.nameStart = i;
        while (i < end && !blank(text[i]) && text[i] != u'=')
            ++i;
        a.name = text.sliced(a.nameStart, i - a.nameStart);
        while (i < end && blank(text[i]))
            ++i;
        if (i >= end || text[i] != u'=')
            return std::nullopt;
        ++i;
        while (i < end && blank(text[i]))
            ++i;
        if (i >= end || (text[i] != u'"' && text[i] != u'\''))
            return std::nullopt;
        a.quote = text[i];
        a.valueStart = ++i;
        a.valueEnd = text.indexOf(a.quote, a.valueStart);
        if (a.valueEnd < 0 || a.valueEnd >= end)
            return std::nullopt;
        i = a.valueEnd + 1;
        tag.attributes.push_back(a);
    }
}

// One of the three properties where the packet has it: its value as read,
// and the stretch of text a new value replaces (between `before` and
// `after`, for an empty element, <tiff:XResolution/>, whose "/>" it replaces).
struct Occurrence
{
    int property = -1;
    QString value;
    qsizetype from = 0;
    qsizetype to = 0;
    QString before;
    QString after;
};

// A top-level rdf:Description, as a place to add properties to.
struct Description
{
    qsizetype attributesEnd = 0; // after its last attribute, or its name
    QString separator;           // what goes before an attribute added
    QChar quote = u'"';
    QString tiffPrefix; // bound to the tiff namespace where it stands; empty for none
    bool holdsProperty = false;
};

// The first rdf:RDF element, for a packet without a description.
struct RdfElement
{
    QString qualifiedName;
    QString prefix;
    bool empty = false;   // <rdf:RDF .../>
    qsizetype tagEnd = 0;
    qsizetype endTagStart = -1;
};

struct Packet
{
    std::optional<Refusal> refusal;
    std::vector<Occurrence> occurrences;
    std::vector<Description> descriptions;
    std::optional<RdfElement> rdf;
    QSet<QString> prefixes; // every one the packet declares
    qsizetype rootEnd = 0;  // right after the root element's end tag
};

// The innermost prefix bound to `uri`, among bindings in scope (outermost
// first), that no inner binding hides; empty for none (the default
// namespace does not name attributes).
QString prefixFor(const std::vector<std::pair<QString, QString>> &bindings, const QString &uri)
{
    QSet<QString> hidden;
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b) {
        if (hidden.contains(b->first))
            continue;
        if (b->second == uri && !b->first.isEmpty())
            return b->first;
        hidden.insert(b->first);
    }
    return {};
}

Packet parsed(const Text &t)
{
    Packet p;
    const QStringView text = QStringView(t.text).left(t.end);
    const auto refuse = [&p](Refusal why) {
        p.refusal = why;
        return p;
    };
    struct Open
    {
        QString qualifiedName;
        qsizetype tagEnd = 0;
        bool empty = false;
        int bindings = 0;
        bool rdf = false;            // an rdf:RDF element
        bool firstRdf = false;
        bool topDescription = false; // an rdf:Description right inside one
        int property = -1;           // a property element of a top-level description
        bool structured = false;     // it holds elements, or stands for a resource
        QString value;
    };
    std::vector<Open> open;
    std::vector<std::pair<QString, QString>> bindings; // prefix, namespace, outermost first
    // Where the reader stands after a tag is right after its '>'.
    const auto tagEnd = [&](const QXmlStreamReader &reader) -> qsizetype {
        const qsizetype end = reader.characterOffset();
        return end >= 2 && end <= text.size() && text[end - 1] == u'>' ? end : -1;
    };

    QXmlStreamReader reader(text.toString());
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return refuse(Refusal::XmpNotEditable);
        case QXmlStreamReader::StartElement: {
            Open e;
            e.tagEnd = tagEnd(reader);
            const qsizetype start = e.tagEnd < 0 ? -1 : text.lastIndexOf(u'<', e.tagEnd - 1);
            if (start < 0)
                return refuse(Refusal::XmpNotEditable);
            e.empty = text[e.tagEnd - 2] == u'/';
            e.qualifiedName = reader.qualifiedName().toString();
            for (const QXmlStreamNamespaceDeclaration &d : reader.namespaceDeclarations()) {
                bindings.emplace_back(d.prefix().toString(), d.namespaceUri().toString());
                p.prefixes.insert(d.prefix().toString());
                ++e.bindings;
            }
            Open *parent = open.empty() ? nullptr : &open.back();
            if (parent && parent->property >= 0)
                parent->structured = true;
            const QStringView uri = reader.namespaceUri(), name = reader.name();
            if (uri == rdfNamespace && name == u"RDF") {
                e.rdf = true;
                if (!p.rdf) {
                    e.firstRdf = true;
                    p.rdf = RdfElement{e.qualifiedName, reader.prefix().toString(), e.empty, e.tagEnd, -1};
                }
            } else if (parent && parent->rdf && uri == rdfNamespace && name == u"Description") {
                e.topDescription = true;
                const auto tag = rawTag(text, start, e.tagEnd);
                if (!tag)
                    return refuse(Refusal::XmpNotEditable);
                Description d;
                d.attributesEnd = tag->nameEnd;
                d.separator = QStringLiteral(" ");
                if (!tag->attributes.empty()) {
                    const RawAttribute &last = tag->attributes.back();
                    d.attributesEnd = last.valueEnd + 1;
                    d.quote = last.quote;
                    const QStringView blanks = text.sliced(last.blanks, last.nameStart - last.blanks);
                    if (blanks.contains(u'\n'))
                        d.separator = blanks.toString();
                }
                d.tiffPrefix = prefixFor(bindings, tiffNamespace);
                for (const QXmlStreamAttribute &a : reader.attributes()) {
                    const int property = a.namespaceUri() == tiffNamespace ? propertyOf(a.name()) : -1;
                    if (property < 0)
                        continue;
                    const auto raw = std::find_if(tag->attributes.begin(), tag->attributes.end(),
                                                  [&a](const RawAttribute &r) { return r.name == a.qualifiedName(); });
                    if (raw == tag->attributes.end())
                        return refuse(Refusal::XmpNotEditable);
                    p.occurrences.push_back({property, a.value().toString(), raw->valueStart, raw->valueEnd, {}, {}});
                    d.holdsProperty = true;
                }
                p.descriptions.push_back(d);
            } else if (parent && parent->topDescription && uri == tiffNamespace && propertyOf(name) >= 0) {
                e.property = propertyOf(name);
                p.descriptions.back().holdsProperty = true;
                for (const QXmlStreamAttribute &a : reader.attributes()) {
                    if (a.namespaceUri() == rdfNamespace
                        && (a.name() == u"resource" || a.name() == u"parseType" || a.name() == u"nodeID"))
                        e.structured = true;
                }
            }
            open.push_back(std::move(e));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.empty() && open.back().property >= 0)
                open.back().value += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            if (open.empty())
                return refuse(Refusal::DamagedXmp);
            Open e = std::move(open.back());
            open.pop_back();
            bindings.resize(bindings.size() - e.bindings);
            const qsizetype end = e.empty ? e.tagEnd : tagEnd(reader);
            const qsizetype endTagStart = e.empty || end < 0 ? end : text.lastIndexOf(u'<', end - 1);
            if (end < 0 || endTagStart < e.tagEnd || (!e.empty && text[endTagStart + 1] != u'/'))
                return refuse(Refusal::XmpNotEditable);
            if (e.property >= 0) {
                if (e.structured)
                    return refuse(Refusal::XmpNotEditable);
                if (e.empty)
                    p.occurrences.push_back({e.property, QString(), e.tagEnd - 2, e.tagEnd, QStringLiteral(">"),
                                             QStringLiteral("</") + e.qualifiedName + u'>'});
                else
                    p.occurrences.push_back({e.property, e.value, e.tagEnd, endTagStart, {}, {}});
            }
            if (e.firstRdf)
                p.rdf->endTagStart = endTagStart;
            if (open.empty())
                p.rootEnd = end;
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError())
        return refuse(Refusal::DamagedXmp);
    return p;
}

// A rational as XMP writes it, "300/1", or a whole number; empty for
// anything else, and for numbers of more than nine digits, which no
// resolution needs.
std::optional<std::pair<std::uint64_t, std::uint64_t>> rationalOf(QStringView text)
{
    text = text.trimmed();
    const auto number = [](QStringView digits) -> std::optional<std::uint64_t> {
        if (digits.isEmpty() || digits.size() > 9
            || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        return digits.toULongLong();
    };
    const qsizetype slash = text.indexOf(u'/');
    const auto numerator = number(slash < 0 ? text : text.left(slash));
    const auto denominator = slash < 0 ? std::optional<std::uint64_t>(1) : number(text.sliced(slash + 1));
    if (!numerator || !denominator)
        return std::nullopt;
    return std::pair{*numerator, *denominator};
}

// Whether the packet says the value: both resolutions there, each of their
// occurrences the value, the unit inches (2) wherever it is given.
bool says(const std::vector<Occurrence> &occurrences, const Target &target)
{
    bool x = false, y = false;
    for (const Occurrence &o : occurrences) {
        if (o.property == ResolutionUnit) {
            if (o.value.trimmed() != u"2")
                return false;
            continue;
        }
        const auto r = rationalOf(o.value);
        if (!r || !target.equals(r->first, r->second))
            return false;
        (o.property == XResolution ? x : y) = true;
    }
    return x && y;
}

struct Edit
{
    qsizetype from = 0;
    qsizetype to = 0;
    QString text;
};

// A prefix the packet binds nowhere: "tiff", or failing that "tiff1", ...
QString freePrefix(const QSet<QString> &taken)
{
    QString prefix = QStringLiteral("tiff");
    for (int n = 1; taken.contains(prefix); ++n)
        prefix = QStringLiteral("tiff") + QString::number(n);
    return prefix;
}

// The edits that make the packet say the value, its padding aside; empty
// where the properties cannot be added.
std::optional<std::vector<Edit>> editsFor(const Packet &p, QStringView text, const Target &target)
{
    const auto [numerator, denominator] = target.rational();
    const QString rational = QString::number(numerator) + u'/' + QString::number(denominator);
    const auto valueOf = [&rational](int property) {
        return property == ResolutionUnit ? QStringLiteral("2") : rational;
    };
    std::vector<Edit> edits;
    std::array<bool, 3> present = {};
    for (const Occurrence &o : p.occurrences) {
        present[o.property] = true;
        const QString value = valueOf(o.property);
        if (o.before.isEmpty() && text.sliced(o.from, o.to - o.from) == value)
            continue;
        edits.push_back({o.from, o.to, o.before + value + o.after});
    }
    if (std::all_of(present.begin(), present.end(), [](bool b) { return b; }))
        return edits;

    const auto attributes = [&](const QString &separator, const QString &prefix, QChar quote, bool declare) {
        QString added;
        if (declare)
            added += separator + QStringLiteral("xmlns:") + prefix + u'=' + quote + tiffNamespace + quote;
        for (int property = 0; property < 3; ++property) {
            if (!present[property])
                added += separator + prefix + u':' + propertyNames[property] + u'=' + quote + valueOf(property) + quote;
        }
        return added;
    };
    if (!p.descriptions.empty()) {
        // The description that holds the others, else one where the
        // namespace is declared, else the first.
        auto holder = std::find_if(p.descriptions.begin(), p.descriptions.end(),
                                   [](const Description &d) { return d.holdsProperty; });
        if (holder == p.descriptions.end())
            holder = std::find_if(p.descriptions.begin(), p.descriptions.end(),
                                  [](const Description &d) { return !d.tiffPrefix.isEmpty(); });
        if (holder == p.descriptions.end())
            holder = p.descriptions.begin();
        const bool declare = holder->tiffPrefix.isEmpty();
        const QString prefix = declare ? freePrefix(p.prefixes) : holder->tiffPrefix;
        edits.push_back({holder->attributesEnd, holder->attributesEnd,
                         attributes(holder->separator, prefix, holder->quote, declare)});
    } else if (p.rdf && !p.rdf->prefix.isEmpty()) {
        const QString &rdf = p.rdf->prefix;
        const QString description = u'<' + rdf + QStringLiteral(":Description ") + rdf + QStringLiteral(":about=\"\"")
                                    + attributes(QStringLiteral(" "), freePrefix(p.prefixes), u'"', true) + QStringLiteral("/>");
        if (p.rdf->empty)
            edits.push_back({p.rdf->tagEnd - 2, p.rdf->tagEnd, u'>' + description + QStringLiteral("</") + p.rdf->qualifiedName + u'>'});
        else
            edits.push_back({p.rdf->endTagStart, p.rdf->endTagStart, description});
    } else {
        return std::nullopt;
    }
    return edits;
}

} // namespace

Plan planXmp(const QByteArray &packet, const Target &target, XmpWithout without, qsizetype paddingWhenGrown)
{
    const auto t = decoded(packet);
    if (!t)
        return refused(Refusal::DamagedXmp);
    const Packet p = parsed(*t);
    if (p.refusal)
        return refused(*p.refusal);
    Plan plan;
    if (p.occurrences.empty() && without == XmpWithout::Leave)
        return plan;
    const bool saying = says(p.occurrences, target);
    plan.found(Place::Kind::Xmp, saying);
    if (saying)
        return plan;
    const QStringView text(t->text);
    auto edits = editsFor(p, text, target);
    if (!edits || edits->empty())
        return refused(Refusal::XmpNotEditable);

    // The padding, the blanks after the root element, takes up the growth
    // but for its last blank, and gives a shorter packet its length back.
    qsizetype grown = 0;
    for (const Edit &e : *edits)
        grown += encoded(e.text, t->encoding).size() - encoded(text.sliced(e.from, e.to - e.from), t->encoding).size();
    const qsizetype letters = grown / t->encoding.perLetter;
    qsizetype padding = p.rootEnd;
    while (padding < t->end && blank(text[padding]))
        ++padding;
    const qsizetype blanks = padding - p.rootEnd;
    const qsizetype insertAt = blanks > 0 ? padding - 1 : p.rootEnd;
    if (letters > 0 && blanks > letters)
        edits->push_back({padding - 1 - letters, padding - 1, {}});
    else if (letters < 0)
        edits->push_back({insertAt, insertAt, QString(-letters, u' ')});
    else if (letters > 0 && paddingWhenGrown > 0)
        edits->push_back({insertAt, insertAt, QString(paddingWhenGrown, u' ')});
    std::stable_sort(edits->begin(), edits->end(), [](const Edit &a, const Edit &b) { return a.from < b.from; });

    // One change, from the first edit to the end of the last.
    const qsizetype from = edits->front().from;
    qsizetype to = from;
    for (const Edit &e : *edits)
        to = std::max(to, e.to);
    QString stretch;
    qsizetype at = from;
    for (const Edit &e : *edits) {
        if (e.from < at) // edits that overlap: none should
            return refused(Refusal::XmpNotEditable);
        stretch += text.sliced(at, e.from - at);
        stretch += e.text;
        at = e.to;
    }
    stretch += text.sliced(at, to - at);
    const QByteArray bytes = encoded(stretch, t->encoding);
    if (bytes.isEmpty())
        return refused(Refusal::XmpNotEditable);
    const qsizetype byteFrom = t->byteAt(from);
    const Change change{byteFrom, t->byteAt(to) - byteFrom, bytes};

    // Read again, the packet must say the value.
    const auto again = decoded(applied(packet, {change}));
    const Packet edited = again ? parsed(*again) : Packet();
    if (!again || edited.refusal || !says(edited.occurrences, target))
        return refused(Refusal::XmpNotEditable);
    plan.changes.push_back(change);
    return plan;
}

} // namespace dimvaro::imagewrite
