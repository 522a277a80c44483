#pragma once

// The words a person reads for each reason a file could not be read as an
// image, or a resolution was not written into it: a short phrase in Italian,
// lower case, without the file's name and without a final full stop, for the
// window's message and the command line's line to put after their own words.
// One table for both, so that the same reason reads the same everywhere.

#include "imageheader.h"
#include "imagemodule.h"
#include "refusal.h"
#include "resolutionwriter.h"

#include <QString>

namespace dimvaro {

QString refusalText(Refusal refusal);

// Why a file gives no header.
QString readFailureText(ReadFailure failure);

// Why the image module gave no header: the reader's reason, or the module
// that could not be loaded; or why the header it gave is of no use, for a
// file cut short.
QString unreadText(const ImageRead &read);

// Why a resolution was not written: the refusal's words, and for a file the
// reader gives no header for, the reader's reason in its own words.
QString notWrittenText(const WriteResult &result);

// Why no copy for a print lab was made: the refusal's words, and for a file
// the reader gives no header for, the reader's reason in its own words.
QString notCopiedText(const LabCopyResult &result);

// Why files reported written may not stay so: the folders they were
// written into could not be flushed to the disk after a run of writes.
QString notFlushedText();

// The window's message for an image file, named `fileName`, that it could
// not open (no header, or an incomplete file): its sentence, then the reason.
QString unreadableImageMessage(const QString &fileName, const ImageRead &read);

} // namespace dimvaro
