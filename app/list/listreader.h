#pragma once

// Reading many image files for the list window off its thread (a run,
// run.h): the files and folders named are walked and each image's header
// read there, and the window is handed what has been read in batches, by a
// signal, without one per file.

#include "imageheader.h"
#include "imagefinder.h"
#include "imagemodule.h"
#include "resolutionwriter.h"
#include "run.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace dimvaro {

// One file as it was read.
struct ListedFile
{
    QString path;      // absolute, as named or found
    QString identity;  // the canonical path, or the path where there is none: the same file once
    std::optional<FileStamp> stamp;    // taken right before the header was read
    ImageRead read; // the header, or why there is none
    // Not a file read but one the walk left out, and why: path says which.
    std::optional<LeftOut> leftOut;
};

class ListReader : public QObject
{
    Q_OBJECT

public:
    explicit ListReader(std::shared_ptr<ImageModule> module, QObject *parent = nullptr);
    // Stops after the file in hand and waits for it; reports nothing more.
    ~ListReader() override;

    // Files and folders to read, in order; a folder is walked for the
    // images in it and in its subfolders.
    void add(const QStringList &paths);
    // Drops what is not read yet; the file in hand is finished.
    void cancel();
    // Work in hand, or not yet reported.
    bool isBusy() const;
    // Blocks until everything asked for is read, emitting on the way, on
    // this thread, the batches still to come.
    void waitUntilIdle();

    // What has been read since the last batch, and how far the work is.
    struct Batch
    {
        QList<ListedFile> files;
        // What the walks left out since the last batch, by absolute path:
        // the same file may come again from another walk.
        QStringList notImages;
        QStringList unreadableFolders;
        qint64 done = 0;              // files read since the work began
        qint64 total = 0;             // files to read, as far as known
        bool busy = false;            // more to come
        // The work was cancelled: done and total are what was read of what
        // was known then.
        bool cancelled = false;
    };

signals:
    // What the run has handed over, on the thread the reader belongs to;
    // the last of a piece of work is not busy.
    void read(const dimvaro::ListReader::Batch &batch);

private:
    void startRun();
    void onResults();
    void onRunFinished();
    Batch taken();

    const std::shared_ptr<ImageModule> m_module;
    work::Run<ListedFile> m_run;
    QStringList m_pending; // named while a run was going: the next run's
    // Counts of the runs of this piece of work that have ended.
    qint64 m_doneBefore = 0;
    qint64 m_totalBefore = 0;
    bool m_cancelled = false;
};

} // namespace dimvaro
