#pragma once

#include <QByteArray>

// Checks an EMF's records before libemf2svg sees them, since the library
// trusts the sizes, counts and offsets a file gives and reads past the
// record, or the file, where they lie. The copy it returns holds only
// records whose fixed part, counted arrays, strings and bitmaps lie within
// the record; a record that fails is left out, a chain of records that
// breaks (a size that is not a whole number of 4-byte words or runs past the
// end) is cut there, and the copy always ends with an end-of-file record.
// The header's counts are set to the copy's. Empty when the header itself
// cannot be used, or when no record after it can.
class EmfRecordCheck
{
public:
    static QByteArray checked(const QByteArray &emf);
};
