#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// The executable's version record and icon: the resource script compiles,
// the compiled record carries the product's strings in the Italian Unicode
// table, and the icon group holds the logo at 16 x 16 and 32 x 32.
class TestVersionRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void strings_data();
    void strings();
    void icon();

private:
    QTemporaryDir m_dir;
    QByteArray m_compiled;
};

void TestVersionRecord::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString output = m_dir.filePath(QStringLiteral("dimvaro.res"));
    QProcess windres;
    windres.start(QStringLiteral(WINDRES_PROGRAM),
                  {QStringLiteral("--input-format=rc"), QStringLiteral("--output-format=res"),
                   QStringLiteral(VERSION_RC), output});
    QVERIFY(windres.waitForFinished(60000));
    QVERIFY2(windres.exitCode() == 0, windres.readAllStandardError().constData());
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_compiled = file.readAll();
}

void TestVersionRecord::strings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("product name") << "ProductName" << "Dimvaro 1.0";
    QTest::newRow("file description") << "FileDescription" << "Dimvaro";
    QTest::newRow("file version") << "FileVersion" << "1.00";
    QTest::newRow("product version") << "ProductVersion" << "1.00";
}

static QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

void TestVersionRecord::strings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Inside the Italian (0410) table of the Unicode code page (04B0)...
    const qsizetype table = m_compiled.indexOf(utf16(QStringLiteral("041004B0")));
    QVERIFY(table >= 0);
    // ...the key, then its value, both as UTF-16 with a terminating zero.
    const qsizetype at = m_compiled.indexOf(utf16(key) + QByteArray(2, '\0'), table);
    QVERIFY2(at > table, qPrintable(key));
    const qsizetype valueAt = m_compiled.indexOf(utf16(value) + QByteArray(2, '\0'), at + 2 * key.size());
    QVERIFY2(valueAt > at, qPrintable(value));
    // No other key comes between them.
    QVERIFY(valueAt - at < 2 * (key.size() + value.size()) + 16);
}

namespace {

// One resource of a compiled .res file. A type or name given by number reads
// as "#" and the number.
struct Resource
{
    QString type;
    QString name;
    QByteArray data;
};

QString readNameOrNumber(QDataStream &in)
{
    quint16 first = 0;
    in >> first;
    if (first == 0xffff) {
        quint16 number = 0;
        in >> number;
        return QStringLiteral("#%1").arg(number);
    }
    QString name;
    for (quint16 c = first; c != 0 && in.status() == QDataStream::Ok; in >> c)
        name.append(QChar(c));
    return name;
}

// Each resource is a header (data size, header size, type, name, then fixed
// fields) followed by its data, both aligned to four bytes.
QList<Resource> readResources(const QByteArray &compiled)
{
    QList<Resource> resources;
    qsizetype at = 0;
    while (at + 8 <= compiled.size()) {
        QDataStream in(compiled.mid(at));
        in.setByteOrder(QDataStream::LittleEndian);
        quint32 dataSize = 0, headerSize = 0;
        in >> dataSize >> headerSize;
        Resource resource;
        resource.type = readNameOrNumber(in);
        resource.name = readNameOrNumber(in);
        resource.data = compiled.mid(at + headerSize, dataSize);
        if (in.status() != QDataStream::Ok || qsizetype(resource.data.size()) != qsizetype(dataSize))
            break;
        resources << resource;
        at += (headerSize + dataSize + 3) & ~3u;
    }
    return resources;
}

const Resource *findResource(const QList<Resource> &resources, const QString &type, const QString &name)
{
    const auto found = std::find_if(resources.begin(), resources.end(), [&](const Resource &r) {
        return r.type == type && r.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == resources.end() ? nullptr : &*found;
}

} // namespace

void TestVersionRecord::icon()
{
    const QString groupIcon = QStringLiteral("#14"), iconImage = QStringLiteral("#3");
    const QList<Resource> resources = readResources(m_compiled);
    const Resource *group = findResource(resources, groupIcon, QStringLiteral("IDI_ICON1"));
    QVERIFY(group);

    // The group: a directory of icon images, each naming an RT_ICON resource.
    QDataStream in(group->data);
    in.setByteOrder(QDataStream::LittleEndian);
    quint16 reserved = 0, kind = 0, count = 0;
    in >> reserved >> kind >> count;
    QCOMPARE(kind, 1); // an icon, not a cursor
    QList<int> sizes;
    for (int i = 0; i < count; ++i) {
        quint8 width = 0, height = 0, colours = 0, zero = 0;
        quint16 planes = 0, bitCount = 0, id = 0;
        quint32 bytes = 0;
        in >> width >> height >> colours >> zero >> planes >> bitCount >> bytes >> id;
        QCOMPARE(width, height);
        QVERIFY(bitCount >= 24);
        const Resource *image = findResource(resources, iconImage, QStringLiteral("#%1").arg(id));
        QVERIFY2(image, qPrintable(QStringLiteral("no image #%1").arg(id)));
        QCOMPARE(quint32(image->data.size()), bytes);
        // The image is a bitmap whose header gives its width, and twice its
        // height for the colour and the mask rows.
        QDataStream bitmap(image->data);
        bitmap.setByteOrder(QDataStream::LittleEndian);
        qint32 headerSize = 0, bitmapWidth = 0, bitmapHeight = 0;
        bitmap >> headerSize >> bitmapWidth >> bitmapHeight;
        QCOMPARE(headerSize, 40);
        QCOMPARE(bitmapWidth, int(width));
        QCOMPARE(bitmapHeight, 2 * int(height));
        sizes << width;
    }
    QCOMPARE(in.status(), QDataStream::Ok);
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, QList<int>({16, 32}));
}

QTEST_APPLESS_MAIN(TestVersionRecord)
#include "tst_versionrecord.moc"
