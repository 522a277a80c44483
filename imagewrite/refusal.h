#pragma once

// Why a resolution was not written into a file, or a copy of it for a print
// lab not made. The writer says which; the words a person reads are chosen by
// whoever shows them.

namespace dimvaro {

enum class Refusal {
    // The value asked for.
    ResolutionOutOfRange, // not above 0, or above 65535 dpi

    // The file as a file.
    Missing,             // there is no such file (named, never opened)
    NameNotUtf8,         // not found under a name that held bytes that are not UTF-8
    Vanished,            // it was there when opened and is gone now
    ChangedSinceOpened,  // its size, time or identity differ from when it was opened
    Folder,              // a folder
    NotAFile,            // a device, a pipe, a socket
    Unreadable,          // it cannot be opened for reading
    NotAReadableImage,   // the reader does not open it (damaged, a camera raw file)
    ReadOnlyFile,        // no write permission on the file
    ReadOnlyFolder,      // no permission to create or rename in its folder
    ReadOnlyDisk,        // the file system is mounted read-only
    DiskFull,            // no space left, or over quota
    WriteError,          // any other error while writing the new file
    CannotCreateInFolder, // the new file cannot be made beside it for another reason
    CannotReplace,       // the rename over the original failed for another reason
    CheckFailed,         // the new file, read back, is not what was planned
    OwnerNotKept,        // the file belongs to another user, and only root may give a file away
    GroupNotKept,        // the file's group is one the process may not give a file to
    AttributesNotKept,   // an extended attribute of the file cannot be set on the new one
    AclNotKept,          // the file's ACL cannot be set on the new one

    // What the file holds.
    NotAWritableType,    // a type the writer does not handle
    Gif,                 // GIF has no field for a resolution
    Os2Bmp,              // an OS/2 bitmap's header has no field for it
    BmpWithoutField,     // a BMP header too short to hold one
    WebpWithoutMetadata, // a WebP with neither EXIF nor XMP
    BigTiff,             // BigTIFF files are not written
    JpegNeedsWholeDpi,   // the JPEG's only field (JFIF) holds whole dpi
    PngCannotHoldExactly, // pHYs counts whole dots per metre
    BmpCannotHoldExactly, // so do BMP's pixels per metre
    PhotoshopLimit,      // Photoshop's record holds at most 32767 dpi
    Damaged,             // the file is damaged or cut short
    Incomplete,          // the file ends before the image data its header points at
    DamagedMetadata,     // a metadata block cannot be read
    DamagedExif,
    DamagedXmp,
    DamagedTiff,
    MetadataTooLarge,    // a metadata block would outgrow its container
    ExifTooLarge,        // EXIF would outgrow its segment
    XmpTooLarge,         // XMP would outgrow its segment
    XmpNotEditable,      // an XMP packet laid out so that it cannot be edited as text where it is
    WithoutExifOrXmp,    // a HEIF, AVIF or JPEG XL file with neither EXIF nor XMP
    ExifWithoutResolution, // its EXIF lacks the resolution tags to change where they are
    CompressedMetadata,  // its EXIF or XMP is compressed (JPEG XL's Brotli boxes)
    MetadataInPieces,    // its EXIF or XMP is stored in several pieces, or built from other items
    FileTooLarge,        // a new directory at the end would pass 4 GiB
    TiffChainLoops,      // the chain of a TIFF file's directories leads back to one already seen
    ExifOutsideBlock,    // its EXIF offsets point outside the EXIF block, and the block would move or grow
    TrailerWithOffsets,  // a trailer after the image holds offsets from the file's start, and bytes would move

    // A copy for a print lab.
    FrameOutsideImage,   // the part asked for would leave the image
    CopyIsOriginal,      // the copy's name names the original
    FolderMissing,       // the folder the copy goes into is not there, or is no folder
    NoFreeName,          // every name tried for the copy is taken
    TooFewPixels,        // no resolution prints the format's sides within a tenth of a millimetre
    NeedsReencoding,     // a JPEG that cannot be cut without decoding it, and re-encoding was not allowed
    CannotDecode,        // the image's pixels cannot be decoded by the program
    NotACopyableType,    // a type of which no copy is made
};

} // namespace dimvaro
