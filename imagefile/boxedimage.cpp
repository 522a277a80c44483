// What the readers of HEIF and JPEG XL files share.
#include "boxedimage.h"

#include <QtEndian>

namespace dimvaro::boxedimage {

QByteArray exifStructure(QByteArrayView stored)
{
    if (stored.size() < 4)
        return {};
    const quint32 skip = qFromBigEndian<quint32>(stored.data());
    if (skip > quint32(stored.size() - 4))
        return {};
    return stored.sliced(4 + qsizetype(skip)).toByteArray();
}

} // namespace dimvaro::boxedimage
