// Telling a metafile by its header needs none of the metafile libraries, so
// it lives apart from the conversion: the program links this, the helper both.
#include "metafile/MetafileConverter.h"

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr quint32 EmfHeaderRecord = 1;
constexpr quint32 EmfSignature = 0x464D4520; // " EMF"
constexpr int EmfHeaderMinimum = 88;
constexpr int WmfHeaderBytes = 18;
constexpr int PlaceableHeaderBytes = 22;

quint32 readLe(const QByteArray &data, int offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[offset + i]);
    return value;
}

bool isWmfHeader(const QByteArray &data, int offset)
{
    if (data.size() < offset + WmfHeaderBytes)
        return false;
    const quint32 type = readLe(data, offset, 2);
    const quint32 headerWords = readLe(data, offset + 2, 2);
    return (type == 1 || type == 2) && headerWords == WmfHeaderBytes / 2;
}

} // namespace

MetafileConverter::Kind MetafileConverter::kindOf(const QByteArray &metafile)
{
    if (metafile.size() >= EmfHeaderMinimum && readLe(metafile, 0, 4) == EmfHeaderRecord
        && readLe(metafile, 40, 4) == EmfSignature)
        return Kind::Emf;
    if (metafile.size() >= 4 && readLe(metafile, 0, 4) == PlaceableKey)
        return isWmfHeader(metafile, PlaceableHeaderBytes) ? Kind::Wmf : Kind::None;
    return isWmfHeader(metafile, 0) ? Kind::Wmf : Kind::None;
}
