/*
 * Records text lines to a file the operator picks, converting each from UTF-8 to ANSI. The open
 * file is itself the recording state: BoxClicked creates it, WriteLine appends to it, and Stop or
 * a failed write closes it.
 */
#include "modes/service/service_terminal.h"

#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"

namespace qmx {

std::string RecordingLine(const std::string& utf8Line) {
    std::string line = Utf8ToAnsi(utf8Line);
    // The first escape is a literal backslash and n, so "AB" becomes six bytes: A, B, backslash,
    // n, CR, LF.
    line += "\\n\r\n";
    return line;
}

TRecordingFile::TRecordingFile() = default;
TRecordingFile::~TRecordingFile() = default;

bool TRecordingFile::BoxClicked(bool checked, const std::function<std::optional<std::string>()>& askFile,
                                const std::function<void(const std::string& fileName)>& cannotCreate) {
    if (!checked) {
        Stop();
        return false;
    }
    // A running recording ends before the question, so cancelling leaves none running.
    Stop();
    const std::optional<std::string> name = askFile ? askFile() : std::nullopt;
    if (!name) return false;  // cancelled: off, and the box unchecked again
    try {
        file_ = std::make_unique<TFileStream>(*name, TFileMode::fmCreate);
        fileName_ = *name;
    } catch (...) {
        // A ticked box that records nothing would mislead: off, and said.
        file_.reset();
        if (cannotCreate) cannotCreate(*name);
        return false;
    }
    return true;
}

bool TRecordingFile::WriteLine(const std::string& utf8Line) {
    // Not recording counts as success; false means a write failed.
    if (!file_) return true;
    buffer_ = RecordingLine(utf8Line);
    try {
        file_->WriteBuffer(buffer_.data(), buffer_.size());
    } catch (...) {
        Stop();
        return false;
    }
    return true;
}

void TRecordingFile::Stop() {
    file_.reset();
    fileName_.clear();
}

}  // namespace qmx
