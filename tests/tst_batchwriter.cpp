// Writing a resolution into many files off the owner's thread: what each
// file becomes and what is reported for it, in order; a cancel, a file
// changed since it was listed, a file that cannot be written, and the
// writer destroyed in the middle of a run. Real files in a temporary
// folder, written by the image module and read back by the program's
// reader.
#include "asnobody.h"
#include "batchwriter.h"
#include "imagefixtures.h"
#include "imageheader.h"
#include "fakemodule.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTestEventLoop>
#include <QThread>

#include <memory>
#include <mutex>

using namespace dimvaro;
using Outcome = WriteResult::Outcome;

namespace {

struct Report
{
    int index = 0;
    Outcome outcome = Outcome::Failed;
    std::optional<Refusal> refusal;
};

// The small images of every test: name, format, and the resolution they
// declare in dots per metre (2835 is 72 dpi, 11811 is 300).
struct Fixture
{
    const char *name;
    const char *format;
    int dotsPerMetre;
};
constexpr Fixture fixtures[] = {
    {"a.jpg", "JPEG", 2835},
    {"b.png", "PNG", 2835},
    {"c.jpg", "JPEG", 11811},
    {"d.jpg", "JPEG", 2835},
};
constexpr int fixtureCount = int(std::size(fixtures));

} // namespace

class TestBatchWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writing_data();
    void writing();
    void cancelFromTheFirstReport();
    void fromTheFirstReport_data();
    void fromTheFirstReport();
    void changedSinceListed();
    void readOnlyFile();
    void destroyedWithAFileInHand();
    void startWhileRunning();
    void oneBatch_data();
    void oneBatch();

private:
    QString path(int fixture) const { return m_dir->filePath(QString::fromLatin1(fixtures[fixture].name)); }
    BatchItem item(int fixture, double dotsPerInch) const
    {
        return {path(fixture), m_module->stamp(path(fixture)), dotsPerInch};
    }
    // As the program's reader reads it, in this process.
    std::optional<double> declared(int fixture) const
    {
        const auto header = readImageHeader(path(fixture));
        return header && header->resolution ? std::optional(header->resolution->value()) : std::nullopt;
    }
    // Reports as they come, on the thread they come on.
    void record(BatchWriter &writer)
    {
        m_reports.clear();
        m_wrongThread = false;
        connect(&writer, &BatchWriter::fileDone, this, [this](int index, const WriteResult &result) {
            m_wrongThread |= QThread::currentThread() != thread();
            m_reports.append({index, result.outcome, result.refusal});
        });
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_original[fixtureCount];
    const std::shared_ptr<ImageModule> m_module = imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)});
    QList<Report> m_reports;
    bool m_wrongThread = false;
};

void TestBatchWriter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (int i = 0; i < fixtureCount; ++i) {
        writeImage(path(i), {16, 12}, fixtures[i].dotsPerMetre, fixtures[i].format);
        m_original[i] = bytesOf(path(i));
    }
}

void TestBatchWriter::writing_data()
{
    QTest::addColumn<QList<int>>("chosen");     // the fixtures written, in this order
    QTest::addColumn<QList<double>>("dpi");     // the resolution for each
    QTest::addColumn<QList<int>>("outcomes");   // Outcome for each
    QTest::addColumn<bool>("waited");           // waitForFinished rather than the event loop

    const int w = int(Outcome::Written), s = int(Outcome::AlreadySo), f = int(Outcome::Failed);
    QTest::newRow("all, one resolution") << QList{0, 1, 2, 3} << QList{300.0, 300.0, 300.0, 300.0}
                                         << QList{w, w, s, w} << false;
    QTest::newRow("all, waited for") << QList{0, 1, 2, 3} << QList{300.0, 300.0, 300.0, 300.0}
                                     << QList{w, w, s, w} << true;
    QTest::newRow("each its own") << QList{0, 1, 2, 3} << QList{150.0, 254.0, 301.0, 72.0}
                                  << QList{w, w, w, s} << false;
    // JFIF holds whole dpi only: that file is refused, and the next written.
    QTest::newRow("one refused") << QList{0, 3, 1} << QList{150.0, 150.5, 200.0} << QList{w, f, w} << false;
    QTest::newRow("some, out of order") << QList{3, 1} << QList{96.0, 127.0} << QList{w, w} << false;
    QTest::newRow("some, waited for") << QList{2} << QList{240.0} << QList{w} << true;
    QTest::newRow("none") << QList<int>{} << QList<double>{} << QList<int>{} << false;
    QTest::newRow("none, waited for") << QList<int>{} << QList<double>{} << QList<int>{} << true;
}

void TestBatchWriter::writing()
{
    QFETCH(QList<int>, chosen);
    QFETCH(QList<double>, dpi);
    QFETCH(QList<int>, outcomes);
    QFETCH(bool, waited);

    // The writer as the module gives it, noting the threads it runs on.
    QList<QThread *> writingThreads;
    auto noting = std::make_shared<FakeModule>(m_module);
    noting->writeManyInstead = [&](const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                                        const FakeModule::FileDone &onDone, const ImageModule &real) {
        writingThreads << QThread::currentThread();
        return real.writeMany(requests, isCancelled, onDone);
    };
    BatchWriter writer(noting);
    record(writer);
    QSignalSpy finished(&writer, &BatchWriter::finished);
    QList<BatchItem> items;
    for (int i = 0; i < chosen.size(); ++i)
        items << item(chosen[i], dpi[i]);
    writer.start(items);
    QVERIFY(writer.isRunning());
    if (waited)
        writer.waitForFinished();
    else
        QVERIFY(finished.wait());
    QVERIFY(!writer.isRunning());

    QVERIFY(!m_wrongThread);
    for (QThread *thread : writingThreads)
        QVERIFY(thread != QThread::currentThread());
    QCOMPARE(m_reports.size(), chosen.size());
    int written = 0, alreadySo = 0;
    for (int i = 0; i < chosen.size(); ++i) {
        QCOMPARE(m_reports[i].index, i);
        QCOMPARE(int(m_reports[i].outcome), outcomes[i]);
        QCOMPARE(m_reports[i].refusal.has_value(), m_reports[i].outcome == Outcome::Failed);
        written += m_reports[i].outcome == Outcome::Written;
        alreadySo += m_reports[i].outcome == Outcome::AlreadySo;
        if (m_reports[i].outcome == Outcome::Failed)
            QCOMPARE(bytesOf(path(chosen[i])), m_original[chosen[i]]);
        else
            QCOMPARE(declared(chosen[i]), dpi[i]);
    }
    QCOMPARE(finished.size(), 1);
    const int failed = int(chosen.size()) - written - alreadySo;
    QCOMPARE(finished[0], (QVariantList{written, alreadySo, failed, 0, true}));
    // The files not chosen are left as they were.
    for (int i = 0; i < fixtureCount; ++i) {
        if (!chosen.contains(i))
            QCOMPARE(bytesOf(path(i)), m_original[i]);
    }
    // Late calls from the run find nothing more to report.
    QCoreApplication::processEvents();
    QCOMPARE(m_reports.size(), chosen.size());
    QCOMPARE(finished.size(), 1);
}

void TestBatchWriter::cancelFromTheFirstReport()
{
    // The next file of the group takes its original's place only once the
    // first report has been seen: a cancel from it leaves the others as
    // they were, written and checked beside them, and nothing of them.
    auto held = std::make_shared<FakeModule>(m_module);
    held->holdWritesAfterFirstReport();
    BatchWriter writer(held);
    record(writer);
    connect(&writer, &BatchWriter::fileDone, &writer, &BatchWriter::cancel);
    QSignalSpy finished(&writer, &BatchWriter::finished);
    writer.start({item(0, 300), item(3, 300), item(2, 240), item(1, 254)});
    QVERIFY(finished.wait());

    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports[0].outcome, Outcome::Written);
    QCOMPARE(declared(0), 300.0);
    for (int i : {1, 2, 3})
        QCOMPARE(bytesOf(path(i)), m_original[i]);
    QCOMPARE(finished[0], (QVariantList{1, 0, 0, 3, true}));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), fixtureCount);
}

void TestBatchWriter::fromTheFirstReport_data()
{
    QTest::addColumn<QString>("action"); // what a slot does on the first report
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("written");

    // The writer goes from under its own report: the files not yet in
    // place are left as they were, and nothing is reported after.
    QTest::newRow("destroyed") << "destroy" << 1 << 1;
    // The report's slot waits for the end: the others come inside it, in order.
    QTest::newRow("waited for") << "wait" << 4 << 4;
}

void TestBatchWriter::fromTheFirstReport()
{
    QFETCH(QString, action);
    QFETCH(int, reports);
    QFETCH(int, written);

    const QList<int> order{0, 3, 2, 1};
    // The second file takes its original's place once the first report
    // has been seen, or the run cancelled by the writer's end.
    QSemaphore reported;
    auto held = std::make_shared<FakeModule>(m_module);
    held->writeManyInstead = [&](const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                                 const FakeModule::FileDone &onDone, const ImageModule &real) {
        return real.writeMany(requests, isCancelled, [&](int index, const WriteResult &result) {
            onDone(index, result);
            while (index == 0 && !reported.tryAcquire(1, 1) && !isCancelled()) {
            }
        });
    };
    auto *writer = new BatchWriter(held);
    const auto cleanup = qScopeGuard([&] { delete writer; });
    record(*writer);
    int finishedWithin = -1; // the reports when finished came
    connect(writer, &BatchWriter::finished, this, [&] { finishedWithin = int(m_reports.size()); });
    connect(writer, &BatchWriter::fileDone, this, [&](int index) {
        if (index != 0)
            return;
        if (action == u"destroy") {
            delete std::exchange(writer, nullptr);
        } else {
            reported.release();
            writer->waitForFinished();
            QVERIFY(!writer->isRunning());
        }
    });
    QList<BatchItem> items;
    for (int fixture : order)
        items << item(fixture, 301);
    QTestEventLoop &loop = QTestEventLoop::instance();
    connect(writer, &BatchWriter::finished, &loop, &QTestEventLoop::exitLoop);
    connect(writer, &QObject::destroyed, &loop, &QTestEventLoop::exitLoop);
    writer->start(items);
    loop.enterLoop(60);
    QVERIFY(!loop.timeout());
    QCOMPARE(m_reports.size(), reports);

    for (int i = 0; i < order.size(); ++i) {
        if (i < reports)
            QCOMPARE(m_reports[i].index, i);
        if (i < written) {
            QCOMPARE(declared(order[i]), 301.0);
        } else {
            QCOMPARE(bytesOf(path(order[i])), m_original[order[i]]);
        }
    }
    QCOMPARE(finishedWithin, writer ? reports : -1);
    QCoreApplication::processEvents();
    QCOMPARE(m_reports.size(), reports);
}

void TestBatchWriter::changedSinceListed()
{
    const QList<BatchItem> items{item(0, 300), item(3, 300)};
    // Another program writes the first file again after it was listed.
    writeImage(path(0), {16, 13}, 2835, "JPEG");
    const QByteArray changed = bytesOf(path(0));

    BatchWriter writer(m_module);
    record(writer);
    QSignalSpy finished(&writer, &BatchWriter::finished);
    writer.start(items);
    writer.waitForFinished();

    QCOMPARE(m_reports.size(), 2);
    QCOMPARE(m_reports[0].outcome, Outcome::Failed);
    QCOMPARE(m_reports[0].refusal, Refusal::ChangedSinceOpened);
    QCOMPARE(bytesOf(path(0)), changed);
    QCOMPARE(m_reports[1].outcome, Outcome::Written);
    QCOMPARE(declared(3), 300.0);
    QCOMPARE(finished[0], (QVariantList{1, 0, 1, 0, true}));
}

void TestBatchWriter::readOnlyFile()
{
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path(0), readOnly));
    // Refused with its reason, and the run goes on to the next file.
    // Permissions do not stop root, who runs it as nobody in a child
    // process: there the list leaves out files that would be written, for
    // the writer's worker threads were not copied into the child.
    const auto run = [this] {
        BatchWriter writer(m_module);
        record(writer);
        QList<int> counts;
        connect(&writer, &BatchWriter::finished, this, [&](int written, int alreadySo, int failed, int notTried) {
            counts = {written, alreadySo, failed, notTried};
        });
        writer.start({item(0, 300), item(2, 300)});
        writer.waitForFinished();
        return m_reports.size() == 2 && m_reports[0].outcome == Outcome::Failed
               && m_reports[0].refusal == Refusal::ReadOnlyFile && m_reports[1].outcome == Outcome::AlreadySo
               && counts == QList{0, 1, 1, 0};
    };
    if (geteuid() != 0) {
        QVERIFY(run());
    } else {
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadOther | QFile::ExeOther));
        QCOMPARE(asNobody(run), 0); // 1: not refused as expected
    }
    QCOMPARE(bytesOf(path(0)), m_original[0]);
    QCOMPARE(bytesOf(path(2)), m_original[2]);
}

void TestBatchWriter::destroyedWithAFileInHand()
{
    // The owner goes once the first file is reported, the others written
    // and checked beside theirs, not yet in place: the first stays written,
    // the others are left as they were and nothing of them behind.
    auto *owner = new QObject;
    QSemaphore ownerGoing;
    connect(owner, &QObject::destroyed, this, [&] { ownerGoing.release(); }, Qt::DirectConnection);
    auto slowed = std::make_shared<FakeModule>(m_module);
    slowed->writeManyInstead = [&](const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                                   const FakeModule::FileDone &onDone, const ImageModule &real) {
        return real.writeMany(requests, isCancelled, [&](int index, const WriteResult &result) {
            onDone(index, result);
            if (index == 0) {
                // The next file is put in place only once the owner has
                // gone, and its run been cancelled as it went.
                ownerGoing.acquire();
                while (!isCancelled())
                    QThread::msleep(1);
            }
        });
    };
    auto *writer = new BatchWriter(slowed, owner);
    record(*writer);
    // Once the first file is reported.
    connect(writer, &BatchWriter::fileDone, this, [owner] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [owner] { delete owner; }, Qt::QueuedConnection);
    });
    QSignalSpy destroyed(owner, &QObject::destroyed);
    writer->start({item(0, 300), item(3, 300), item(2, 240), item(1, 254)});
    QVERIFY(destroyed.wait());

    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(declared(0), 300.0);
    for (int i : {1, 2, 3})
        QCOMPARE(bytesOf(path(i)), m_original[i]);
    // Nothing of the run is left to arrive.
    QCoreApplication::processEvents();
    QCOMPARE(m_reports.size(), 1);
    // Nor is anything left beside the files.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), fixtureCount);
}

void TestBatchWriter::startWhileRunning()
{
    // A run that has not ended keeps going, and the second list is left alone.
    QSemaphore go;
    auto held = std::make_shared<FakeModule>(m_module);
    held->writeManyInstead = [&](const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                                        const FakeModule::FileDone &onDone, const ImageModule &real) {
        go.acquire();
        return real.writeMany(requests, isCancelled, onDone);
    };
    BatchWriter writer(held);
    record(writer);
    writer.start({item(0, 300)});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"being written already"_qs));
    writer.start({item(3, 300)});
    go.release(2);
    writer.waitForFinished();
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(declared(0), 300.0);
    QCOMPARE(bytesOf(path(3)), m_original[3]);
    // Once it has ended, another can start.
    writer.start({item(3, 300)});
    writer.waitForFinished();
    QCOMPARE(m_reports.size(), 2);
    QCOMPARE(m_reports[1].index, 0);
    QCOMPARE(declared(3), 300.0);
}

void TestBatchWriter::oneBatch_data()
{
    QTest::addColumn<bool>("flushed"); // what the flush of the batch says
    QTest::addColumn<bool>("cancel");  // from the first report, the second file held until then

    QTest::newRow("flushed") << true << false;
    QTest::newRow("not flushed") << false << false;
    QTest::newRow("cancelled, flushed") << true << true;
    QTest::newRow("cancelled, not flushed") << false << true;
}

void TestBatchWriter::oneBatch()
{
    // The files of a run go to the writer in one call, which flushes their
    // folders before it returns, and whose answer the run's end gives.
    QFETCH(bool, flushed);
    QFETCH(bool, cancel);
    std::mutex mutex; // the worker writes, the test reads after the run
    QStringList steps;
    QSemaphore reported;
    auto batched = std::make_shared<FakeModule>(m_module);
    batched->writeManyInstead = [&](const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                                        const FakeModule::FileDone &onDone, const ImageModule &real) {
        {
            const std::lock_guard lock(mutex);
            steps << u"run"_qs;
        }
        // With a cancel from the first report, the next file is put in
        // place only once the cancel has come.
        const bool done = real.writeMany(requests, isCancelled, [&](int index, const WriteResult &result) {
            onDone(index, result);
            if (cancel && index == 0)
                reported.acquire();
        });
        const std::lock_guard lock(mutex);
        steps << u"returned"_qs;
        return done && flushed;
    };
    BatchWriter writer(batched);
    record(writer);
    if (cancel) {
        connect(&writer, &BatchWriter::fileDone, &writer, [&] {
            writer.cancel();
            reported.release();
        });
    }
    QSignalSpy finished(&writer, &BatchWriter::finished);
    connect(&writer, &BatchWriter::finished, this, [&] {
        const std::lock_guard lock(mutex);
        steps << u"finished"_qs;
    });
    writer.start({item(0, 300), item(3, 300), item(1, 254)});
    QVERIFY(finished.wait());

    const int tried = cancel ? 1 : 3;
    QCOMPARE(steps, (QStringList{u"run"_qs, u"returned"_qs, u"finished"_qs}));
    QCOMPARE(finished[0], (QVariantList{tried, 0, 0, 3 - tried, flushed}));
    QCOMPARE(declared(0), 300.0);
    if (cancel) {
        QCOMPARE(bytesOf(path(3)), m_original[3]);
        QCOMPARE(bytesOf(path(1)), m_original[1]);
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), fixtureCount);
}

QTEST_GUILESS_MAIN(TestBatchWriter)
#include "tst_batchwriter.moc"
