// Writing a resolution into the files of the list's rows: the questions,
// the run, each row's Stato and the summary.
#include "writerun.h"

#include "batchwriter.h"
#include "imagelistmodel.h"
#include "refusaltext.h"

#include <QFileInfo>

#include <utility>

namespace dimvaro {

// Parented to the window, the run is deleted with it. The chooser defaults to askWhatToWrite, and
// setWriteChooser() can replace it.
WriteRun::WriteRun(QWidget *window, ImageListModel *model, const Dialogs &dialogs, Separators separators,
                   std::shared_ptr<ImageModule> module)
    : QObject(window),
      m_window(window),
      m_model(model),
      m_dialogs(dialogs),
      m_separators(separators),
      m_module(std::move(module)),
      m_chooseWrite(&askWhatToWrite)
{
}

WriteRun::~WriteRun()
{
    // The file in hand is finished; no other is begun.
    if (m_writing) {
        // Cancelling and then disconnecting keeps the writer's later fileDone or finished signals
        // from reaching a half-destroyed object. The unique_ptr then destroys the writer.
        m_writing->cancel();
        m_writing->disconnect(this);
    }
}

void WriteRun::setImageModule(std::shared_ptr<ImageModule> module)
{
    // The writer is dropped here without a cancel call from this object. m_writtenPaths is left
    // unchanged.
    m_writing.reset();
    m_module = std::move(module);
}

void WriteRun::setWriteChooser(WriteChooser chooser)
{
    m_chooseWrite = std::move(chooser);
}

bool WriteRun::isRunning() const
{
    return m_writing && m_writing->isRunning();
}

void WriteRun::cancel()
{
    if (m_writing)
        m_writing->cancel();
}

void WriteRun::waitForFinished()
{
    if (m_writing)
        m_writing->waitForFinished();
}

// stop() waits for a running writer to end before dropping it and forgetting its paths.
void WriteRun::stop()
{
    if (isRunning()) {
        m_writing->cancel();
        m_writing->waitForFinished();
    }
    m_writing.reset();
    m_writtenPaths.clear();
}

void WriteRun::start(const QList<int> &selected, const QList<int> &all, const QString &formatName, bool filtered)
{
    const std::optional<WriteChoice> choice =
        m_chooseWrite(m_window, WriteOffer{int(selected.size()), int(all.size()), formatName, filtered}, m_separators);
    if (!choice)
        return;
    // If the chosen set of rows is empty, nothing is asked or written.
    const QList<int> rows = choice->selectedOnly ? selected : all;
    if (rows.isEmpty())
        return;

    QList<BatchItem> items;
    for (int row : rows) {
        double dpi = choice->dotsPerInch;
        // In Intera mode, rows with no whole resolution for the format are skipped. Fewer items
        // than rows can result, and none at all ends here before the question.
        if (choice->fitForFormat) {
            const std::optional<double> whole = m_model->wholeDpiToFit(row);
            if (!whole)
                continue;
            dpi = *whole;
        }
        // The stamp is taken along with the path, so a file changed since listing is left
        // unwritten, as the question tells the user.
        items << BatchItem{m_model->path(row), m_model->stamp(row), dpi};
    }
    if (items.isEmpty())
        return;
    // A single file is named by its file name; otherwise it is counted, for example "in 3 file".
    const QString files = items.size() == 1 ? QStringLiteral("nel file «%1»").arg(QFileInfo(items.front().path).fileName())
                                            : QStringLiteral("in %1 file").arg(items.size());
    const QString what = choice->fitForFormat
        ? QStringLiteral("Scrivere %1 la risoluzione Intera di ciascuna immagine per il formato %2, "
                         "in dpi interi arrotondati per eccesso?")
              .arg(files, formatName)
        : QStringLiteral("Scrivere %1 dpi %2?").arg(realToText(choice->dotsPerInch, m_separators), files);
    const QString question =
        what + QStringLiteral("\n\nI pixel non cambiano. Un file cambiato dopo essere stato elencato non viene scritto.");
    // A missing ask function counts as a "no".
    if (!m_dialogs.ask || !m_dialogs.ask(m_window, question))
        return;

    // The paths are kept in item order so the writer's index maps back to a file. Rows are found
    // again by path at each report rather than kept as row numbers.
    m_writtenPaths.clear();
    for (const BatchItem &item : std::as_const(items))
        m_writtenPaths << item.path;
    m_writesReported = 0;
    m_writing = std::make_unique<BatchWriter>(m_module);
    connect(m_writing.get(), &BatchWriter::fileDone, this, &WriteRun::onFileWritten);
    connect(m_writing.get(), &BatchWriter::finished, this, &WriteRun::onWritingFinished);
    // started() is emitted before the writer begins, so listeners are ready before the first
    // fileDone.
    emit started(int(items.size()));
    m_writing->start(items);
}

void WriteRun::onFileWritten(int index, const WriteResult &result)
{
    const QString path = m_writtenPaths.value(index);
    // m_writesReported tracks how far the reports reached. onWritingFinished() marks every path
    // after it as not tried.
    m_writesReported = index + 1;
    const int row = m_model->rowOf(path);
    // A path no longer in the model gives -1, and its report only advances progress.
    if (row >= 0)
        m_model->setWritten(row, result); // with its new resolution, as the writer read it back
    emit progressed(index + 1);
}

void WriteRun::onWritingFinished(int written, int alreadySo, int failed, int notTried, bool flushed)
{
    // The rows the run never came to say so.
    for (qsizetype index = m_writesReported; index < m_writtenPaths.size(); ++index) {
        const int row = m_model->rowOf(m_writtenPaths[index]);
        if (row >= 0)
            m_model->setNotTried(row);
    }
    // finished() is emitted before the summary is shown.
    emit finished();
    QStringList parts;
    parts << (written == 1 ? QStringLiteral("Risoluzione scritta in 1 file")
                           : QStringLiteral("Risoluzione scritta in %1 file").arg(written));
    if (alreadySo > 0)
        parts << QStringLiteral("%1 già così").arg(alreadySo);
    if (failed > 0)
        parts << (failed == 1 ? QStringLiteral("1 non scritto") : QStringLiteral("%1 non scritti").arg(failed));
    if (notTried > 0)
        parts << (notTried == 1 ? QStringLiteral("1 non provato perché la scrittura è stata annullata")
                                : QStringLiteral("%1 non provati perché la scrittura è stata annullata").arg(notTried));
    // The parts are joined with "; " and end with a period. With 3 written and 1 failed:
    // "Risoluzione scritta in 3 file; 1 non scritto.", followed by the pointer to the Stato
    // column.
    QString summary = parts.join(QStringLiteral("; ")) + u'.';
    if (failed > 0)
        summary += QStringLiteral("\n\nLa colonna Stato dice perché.");
    // If the writes were not confirmed as flushed, notFlushedText() adds a warning.
    if (!flushed)
        summary += QStringLiteral("\n\nAttenzione: %1.").arg(notFlushedText());
    if (m_dialogs.notify)
        m_dialogs.notify(m_window, summary);
}

} // namespace dimvaro
