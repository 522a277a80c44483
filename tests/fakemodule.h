#pragma once

// The image module with a test's hand in it: every call goes to the real
// module (the one in the build tree, say), and a hook the test sets runs
// first, on the thread that makes the call, to note it or hold it back, or
// runs in the call's place and passes it on.

#include "imagemodule.h"

#include <QThread>

#include <functional>
#include <memory>

namespace dimvaro {

class FakeModule final : public ImageModule
{
public:
    explicit FakeModule(std::shared_ptr<ImageModule> real) : m_real(std::move(real)) {}

    std::function<void(const QString &path)> beforeRead;
    std::function<void(const QString &path)> beforePreview;
    // Runs in place of a write over many files, given the real module to
    // pass the call on to.
    using FileDone = std::function<void(int index, const WriteResult &result)>;
    std::function<bool(const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                       const FileDone &onDone, const ImageModule &real)>
        writeManyInstead;
    // Runs in place of copies for a print lab, given the real module to
    // pass the call on to.
    using CopyDone = std::function<void(int index, const LabCopyResult &result)>;
    std::function<bool(const std::vector<LabCopyRequest> &requests, const std::function<bool()> &isCancelled,
                       const CopyDone &onDone, const ImageModule &real)>
        makeLabCopiesInstead;

    // Holds a write over many files after its first report until the run
    // is cancelled: a cancel from that report finds the rest of the group
    // not yet in place.
    void holdWritesAfterFirstReport()
    {
        writeManyInstead = [](const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                              const FileDone &onDone, const ImageModule &real) {
            return real.writeMany(requests, isCancelled, [&](int index, const WriteResult &result) {
                onDone(index, result);
                while (index == 0 && !isCancelled())
                    QThread::msleep(1);
            });
        };
    }

    ImageRead read(const QString &path) const override
    {
        if (beforeRead)
            beforeRead(path);
        return m_real->read(path);
    }
    std::optional<FileStamp> stamp(const QString &path) const override { return m_real->stamp(path); }
    WriteResult write(const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs) const override
    {
        return m_real->write(path, dotsPerInch, openedAs);
    }
    bool writeMany(const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                   const FileDone &onDone) const override
    {
        if (writeManyInstead)
            return writeManyInstead(requests, isCancelled, onDone, *m_real);
        return m_real->writeMany(requests, isCancelled, onDone);
    }
    std::optional<WriteResult> check(const QString &path, double dotsPerInch,
                                     const std::optional<FileStamp> &openedAs) const override
    {
        return m_real->check(path, dotsPerInch, openedAs);
    }
    bool makeLabCopies(const std::vector<LabCopyRequest> &requests, const std::function<bool()> &isCancelled,
                       const CopyDone &onDone) const override
    {
        if (makeLabCopiesInstead)
            return makeLabCopiesInstead(requests, isCancelled, onDone, *m_real);
        return m_real->makeLabCopies(requests, isCancelled, onDone);
    }
    LabCopyResult planLabCopy(const LabCopyRequest &request) const override { return m_real->planLabCopy(request); }
    ImagePreview preview(const QString &path, QSize box) const override
    {
        if (beforePreview)
            beforePreview(path);
        return m_real->preview(path, box);
    }

private:
    const std::shared_ptr<ImageModule> m_real;
};

} // namespace dimvaro
