// What the PNG sheet programs share: writing the finished bitmap as a PNG
// file, and the entry point that takes the output path and reports a
// failure on stderr with a non-zero exit.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace qmx::test {

inline void SavePngFile(const TBitmap& bitmap, const std::string& path) {
    TMemoryStream png;
    bitmap.SavePngToStream(png);
    TFileStream out(path, TFileMode::fmCreate);
    png.SetPosition(0);
    out.CopyFrom(png, png.GetSize());
}

// argv: the program and the output path; `what` names the sheet in messages.
template <class Run>
int SheetMain(int argc, char** argv, const char* what, Run run) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.png\n", argv[0]);
        return 2;
    }
    try {
        return run(std::string(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s failed: %s\n", what, e.what());
        return 1;
    }
}

}  // namespace qmx::test
