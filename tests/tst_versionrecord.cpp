#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The executable's version record: the resource script compiles, and the
// compiled record carries the product's strings in the Italian Unicode table.
class TestVersionRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void strings_data();
    void strings();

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

QTEST_APPLESS_MAIN(TestVersionRecord)
#include "tst_versionrecord.moc"
