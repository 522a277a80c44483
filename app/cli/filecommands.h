#pragma once

// What the command line does with image files, without a window: list their
// sizes and resolutions, or write a resolution into them.

#include "imagemodule.h"

#include <QStringList>
#include <QTextStream>

#include <functional>

namespace dimvaro {

// The signal that asked the work to stop (interrupts.h), or 0 to go on.
using Interruption = std::function<int()>;

// Both commands write each file's line as soon as that file is done, and
// flush it, standard output and standard error alike, so that the lines come
// out in the order of the files wherever they go. When `interrupted` names a
// signal, the file in hand is finished and its line written, a last line on
// `err` says how many files were left ("Interrotto: 19 file non trattati.")
// and the exit status is 128 + the signal.

// Either command takes folders among the files: each stands for the images
// in it and in its subfolders, in the order the list window gives them
// (imagefinder.h), named by the folder as given ("vacanze/porto.jpg"). After
// a folder's files, a line on `err` says what it left out: files that are
// not images, folders that could not be read (which make the exit status
// 1), or that it held no image at all.

// dimvaro --info FILE...: a line on `out` for each file that can be read,
// tab-separated, numbers with a point: the file as named, its width and
// height in pixels, the resolution it declares in dpi (empty when none) and
// its print width and height in centimetres at that resolution, to two
// decimals (empty when none). A file that cannot be read, or that is cut
// short, gets a line on `err` instead: its name and why. Exit status 1 when
// any could not be read, else 0.
int listImages(const QStringList &files, const ImageModule &module, QTextStream &out, QTextStream &err,
               const Interruption &interrupted = {});

// dimvaro --set-dpi N FILE...: writes dotsPerInch into each file, a line
// for each on `out` saying it was written or already said so, or on `err`
// saying why it was not. The files are written in one batch: each folder is
// flushed to the disk once, after the last file (or the one in hand when a
// signal came); should that fail, a line on `err` says so. Exit status 1
// when any was not written or a folder not flushed, else 0.
int setResolution(const QStringList &files, double dotsPerInch, const ImageModule &module, QTextStream &out,
                  QTextStream &err, const Interruption &interrupted = {});

// dimvaro --crop FORMAT / --pad FORMAT FILE...: a copy of each file for a
// print lab, as `request` asks (its path each file's in turn), a line for
// each on `out` with the copy's name, its size in pixels, its resolution,
// its print size (numbers with a point) and whether it was cut without loss
// or re-encoded:
//     foto.jpg: foto_A4.jpg, 2844 × 4022 pixel, 344 dpi, 21 × 29.7 cm, senza perdita
// or on `err` why no copy was made. A JPEG that cannot be cut without loss
// is refused. The copies are made in groups, as --set-dpi writes: a
// group's copies flushed to the disk together, then each linked and its
// line out, then each folder flushed once; a signal stops after the copies
// in hand, which are finished and said. Exit status 1 when any copy was not
// made or a folder not flushed, else 0.
int copyForLab(const QStringList &files, const LabCopyRequest &request, const ImageModule &module,
               QTextStream &out, QTextStream &err, const Interruption &interrupted = {});

} // namespace dimvaro
