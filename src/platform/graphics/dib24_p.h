// Drawing a 24-bit bitmap onto a device that keeps 24-bit rows (the metafile
// recorder) without first widening every pixel to 32 bits and narrowing it
// again: the bitmap announces its rows, then draws through the canvas as
// usual (the canvas prepares the device as for any picture), and the device
// reads the view whose pixels are those rows as 24-bit rows.
#pragma once

#include <cstdint>

namespace qmx {

class IDib24Device {
public:
    virtual ~IDib24Device() = default;
    // The next StretchDIBits whose view's Bits are rows reads them as blue,
    // green, red triples in rows of the view's Stride bytes, top-down;
    // nullptr withdraws the announcement.
    virtual void ExpectDib24(const uint8_t* rows) = 0;
};

}  // namespace qmx
